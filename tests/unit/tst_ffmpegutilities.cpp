/*
 * Checks which output sizes and bitrates FFmpegUtilities offers for a given source size. Most
 * tests pass fixtureProfile directly, so their results do not depend on the selected profile;
 * sharedSelectionDecidesTheMenu instead loads profiles into the shared ProfileStore and calls the
 * overloads that take none. Options are flattened to text by describe, so a whole menu, including
 * its order, is compared as one string list. Expected rates come either from an encode preset or
 * from the dynamicBitrates thresholds, and the fixture keeps the two distinguishable.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "encoding/FFmpegUtilities.h"
#include "encoding/ProfileStore.h"

using namespace Qt::StringLiterals;

namespace {

// A small profile with a distinct bit rate per threshold, so every option shows which entry
// it was given.
QJsonObject fixtureProfile()
{
    // One preset width and one minSize are text instead of numbers, so the ordinary rows also
    // cover profiles that store numbers as strings. The thresholds run from largest to smallest
    // and end at 0, which gives even the smallest source a matching entry.
    return QJsonDocument::fromJson(R"({
        "profileName": "Fixture",
        "encodePresets": {
            "16_9": [
                {"width": 1920, "height": 1080, "minBitrate": "5000k", "maxBitrate": "7000k"},
                {"width": "1280", "height": 720, "minBitrate": "3000k", "maxBitrate": "4500k"},
                {"width": 640, "height": 360, "minBitrate": "1000k", "maxBitrate": "1400k"}
            ],
            "4_3": [
                {"width": 1440, "height": 1080, "minBitrate": "4000k", "maxBitrate": "6000k"},
                {"width": 640, "height": 480, "minBitrate": "900k", "maxBitrate": "1300k"}
            ]
        },
        "dynamicBitrates": [
            {"minSize": 1920, "minBitrate": "4000k", "maxBitrate": "6000k"},
            {"minSize": "1280", "minBitrate": "2500k", "maxBitrate": "4000k"},
            {"minSize": 960, "minBitrate": "1500k", "maxBitrate": "2250k"},
            {"minSize": 640, "minBitrate": "800k", "maxBitrate": "1200k"},
            {"minSize": 0, "minBitrate": "400k", "maxBitrate": "600k"}
        ]
    })")
        .object();
}

// Formats an option as description, size and rate range, such as "640x360 640x360 1000k-1400k". Do
// Not Encode is reduced to its description; its size and rates are checked in
// doNotEncodeOptionCarriesNoRates.
QString describe(const EncodingOption &option)
{
    if (option.isDoNotEncode())
        return option.sizeDescription;
    // The last arg() call takes both strings at once, so a percent sign in the first could not be
    // taken for a placeholder by the second.
    return u"%1 %2x%3 %4-%5"_s.arg(option.sizeDescription)
        .arg(option.width)
        .arg(option.height)
        .arg(option.minBitrate, option.maxBitrate);
}

QStringList describe(const QList<EncodingOption> &options)
{
    QStringList result;
    for (const EncodingOption &option : options)
        result.append(describe(option));
    return result;
}

} // namespace

class TestFFmpegUtilities final : public QObject
{
    Q_OBJECT

private slots:
    // Sizes are written as doubles because Qt Test requires the streamed type to match the column
    // type; a plain 1920 would be an int and abort the run.
    void menu_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("hasDoNotEncode");
        QTest::addColumn<QStringList>("expected");

        const QString p1080 = u"1920x1080 1920x1080 5000k-7000k"_s;
        const QString p720 = u"1280x720 1280x720 3000k-4500k"_s;
        const QString p360 = u"640x360 640x360 1000k-1400k"_s;

        QTest::newRow("16:9 source equal to the first preset")
            << 1920.0 << 1080.0 << false << QStringList{p1080, p720, p360};
        QTest::newRow("16:9 source equal to a smaller preset")
            << 1280.0 << 720.0 << false << QStringList{p720, p360};
        // No preset equals 1600x900, so the source size leads with threshold rates: 1600 falls
        // between 1280 and 1920 and takes the 1280 entry. Smaller presets follow with their own
        // rates, and the larger 1920 preset is left out to avoid upscaling.
        QTest::newRow("16:9 source between presets gets its own size first")
            << 1600.0 << 900.0 << false
            << QStringList{u"1600x900 1600x900 2500k-4000k"_s, p720, p360};
        QTest::newRow("16:9 source smaller than every preset")
            << 480.0 << 270.0 << false << QStringList{u"480x270 480x270 400k-600k"_s};
        QTest::newRow("16:9 up to 4096 wide keeps its own size")
            << 3840.0 << 2160.0 << false
            << QStringList{u"3840x2160 3840x2160 4000k-6000k"_s, p1080, p720, p360};
        // Above 4096 a standard shape loses its own-size entry and starts at the largest preset. A
        // non-standard shape of 5000x3000, further down, keeps its own size.
        QTest::newRow("16:9 wider than 4096: presets only")
            << 5120.0 << 2880.0 << false << QStringList{p1080, p720, p360};
        QTest::newRow("4:3 presets")
            << 1440.0 << 1080.0 << false
            << QStringList{u"1440x1080 1440x1080 4000k-6000k"_s, u"640x480 640x480 900k-1300k"_s};
        // Width and height of the 16:9 presets are swapped, while the bitrates stay with their
        // preset.
        QTest::newRow("portrait 9:16 turns the presets upright")
            << 1080.0 << 1920.0 << false
            << QStringList{u"1080x1920 1080x1920 5000k-7000k"_s,
                           u"720x1280 720x1280 3000k-4500k"_s,
                           u"360x640 360x640 1000k-1400k"_s};
        QTest::newRow("portrait 3:4 turns the presets upright")
            << 480.0 << 640.0 << false << QStringList{u"480x640 480x640 900k-1300k"_s};
        // With no presets for this shape, rates are looked up per scaled size: 1000 takes the 960
        // entry, 750 the 640 entry and 500 the 0 entry.
        QTest::newRow("non-standard: source, 75 % and 50 %, each with its own rates")
            << 1000.0 << 700.0 << false
            << QStringList{u"1000x700 1000x700 1500k-2250k"_s,
                           u"750x525 750x525 800k-1200k"_s,
                           u"500x350 500x350 400k-600k"_s};
        // The even-width requirement applies to the scaled entries, not to the source. Scaled
        // widths are truncated first: 750.75 becomes 750 and 500.5 becomes 500, so both stay.
        QTest::newRow("odd source width stays") << 1001.0 << 700.0 << false
                                                << QStringList{u"1001x700 1001x700 1500k-2250k"_s,
                                                               u"750x525 750x525 800k-1200k"_s,
                                                               u"500x350 500x350 400k-600k"_s};
        // 75 % of 1002 is 751.5, truncated to 751, and 50 % is 501. Both are odd, so only the
        // source size remains.
        QTest::newRow("odd scaled widths are left out")
            << 1002.0 << 700.0 << false << QStringList{u"1002x700 1002x700 1500k-2250k"_s};
        // 854/480 is about 1.779 rather than 1.778, so the shape match is strict and no presets
        // apply. 75 % gives 640x360; 50 % would be 427 wide, which is odd and dropped.
        QTest::newRow("almost 16:9 is non-standard")
            << 854.0 << 480.0 << false
            << QStringList{u"854x480 854x480 800k-1200k"_s, u"640x360 640x360 800k-1200k"_s};
        QTest::newRow("non-standard wider than 4096 still starts with its own size")
            << 5000.0 << 3000.0 << false
            << QStringList{u"5000x3000 5000x3000 4000k-6000k"_s,
                           u"3750x2250 3750x2250 4000k-6000k"_s,
                           u"2500x1500 2500x1500 4000k-6000k"_s};
        QTest::newRow("square is non-standard") << 720.0 << 720.0 << false
                                                << QStringList{u"720x720 720x720 800k-1200k"_s,
                                                               u"540x540 540x540 400k-600k"_s,
                                                               u"360x360 360x360 400k-600k"_s};
        // The height of 1300 reaches the 1280 threshold although the width is only 500. The 75 %
        // entry is missing because 375 is odd.
        QTest::newRow("the taller dimension decides the rates")
            << 500.0 << 1300.0 << false
            << QStringList{u"500x1300 500x1300 2500k-4000k"_s, u"250x650 250x650 800k-1200k"_s};
        QTest::newRow("Do Not Encode comes last")
            << 1280.0 << 720.0 << true << QStringList{p720, p360, u"Do Not Encode"_s};
        // An unusable size gives an empty menu, so a caller cannot rely on Do Not Encode being
        // present even when it asked for it.
        QTest::newRow("width 0 gives nothing, not even Do Not Encode")
            << 0.0 << 0.0 << true << QStringList{};
        QTest::newRow("negative width gives nothing") << -5.0 << 100.0 << true << QStringList{};
    }

    void menu()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, hasDoNotEncode);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(FFmpegUtilities::resolutionsBySize(fixtureProfile(),
                                                             QSizeF(width, height),
                                                             hasDoNotEncode)),
                 expected);
    }

    void doNotEncodeOptionCarriesNoRates()
    {
        const auto options = FFmpegUtilities::resolutionsBySize(fixtureProfile(),
                                                                QSizeF(1920, 1080),
                                                                true);
        // last() needs a non-empty list; this source matches the first preset, so the menu holds
        // three presets before the final entry.
        const EncodingOption &last = options.last();
        QCOMPARE(last.width, 0);
        QCOMPARE(last.height, 0);
        // isNull() is stricter than isEmpty(): the rates must never have been set, not merely be
        // blank.
        QVERIFY(last.minBitrate.isNull());
        QVERIFY(last.maxBitrate.isNull());
    }

    void oddWidthsAreLogged_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("messages");

        // The odd source width is logged even though the menu keeps that size. The summary line
        // shows the truncated sizes, with one rate for each.
        QTest::newRow("odd source width")
            << 1001.0
            << QStringList{u"Dynamic bitrates for 1001x700 input file: original - 1500k, 75% "
                           "(750x525) - 800k, 50% (500x350) - 400k"_s,
                           u"original width is not divisible by 2"_s};
        QTest::newRow("odd scaled widths")
            << 1002.0
            << QStringList{u"Dynamic bitrates for 1002x700 input file: original - 1500k, 75% "
                           "(751x525) - 800k, 50% (501x350) - 400k"_s,
                           u"75 width is not divisible by 2"_s,
                           u"50 width is not divisible by 2"_s};
    }

    void oddWidthsAreLogged()
    {
        QFETCH(double, width);
        QFETCH(QStringList, messages);
        // Registered before the call, since each listed message has to arrive while the test runs
        // or the test fails.
        for (const QString &message : messages)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        FFmpegUtilities::getDynamicResolutionsForNonstandardSize(fixtureProfile(),
                                                                 QSizeF(width, 700));
    }

    // The larger dimension times the multiplier is compared with each minSize, and the highest
    // threshold it reaches decides. Reaching a threshold exactly is enough: 1920 gets 4000k, while
    // 1919 falls to the 1280 entry.
    void bitrates_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");

        QTest::newRow("exactly a threshold") << 1920.0 << 1080.0 << 1.0 << "4000k"
                                             << "6000k";
        QTest::newRow("just below a threshold") << 1919.0 << 1079.0 << 1.0 << "2500k"
                                                << "4000k";
        QTest::newRow("height reaches it") << 100.0 << 1280.0 << 1.0 << "2500k"
                                           << "4000k";
        QTest::newRow("smallest sizes end at 0") << 1.0 << 1.0 << 1.0 << "400k"
                                                 << "600k";
        // 1920 x 0.5 and, in the next row, 1280 x 0.75 both give 960, which lands exactly on that
        // threshold and yields 1500k.
        QTest::newRow("scaled down") << 1920.0 << 1080.0 << 0.5 << "1500k"
                                     << "2250k";
        QTest::newRow("scaled by 0.75") << 1280.0 << 720.0 << 0.75 << "1500k"
                                        << "2250k";
    }

    void bitrates()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, multiplier);
        QFETCH(QString, min);
        QFETCH(QString, max);
        const BitratePair pair = FFmpegUtilities::bitratesForSize(fixtureProfile(),
                                                                  QSizeF(width, height),
                                                                  multiplier);
        QCOMPARE(pair.min, min);
        QCOMPARE(pair.max, max);
    }

    // The store is a shared instance, so what is loaded here outlives the test; the last line
    // empties the profile list again.
    void sharedSelectionDecidesTheMenu()
    {
        ProfileStore &store = ProfileStore::sharedInstance();
        QJsonObject other = fixtureProfile();
        other["profileName"_L1] = u"Other"_s;
        // toObject() returns a copy, so the edited presets have to be written back into the
        // profile below. The copy differs from the fixture in its name and its 16:9 presets.
        QJsonObject presets = other["encodePresets"_L1].toObject();
        presets["16_9"_L1] = QJsonDocument::fromJson(
                                 R"([{"width": 640, "height": 360,
                                                  "minBitrate": "1k", "maxBitrate": "2k"}])")
                                 .array();
        other["encodePresets"_L1] = presets;
        store.setEncodeProfiles({fixtureProfile(), other});
        store.setSelectionWriter({});

        // The same 640x360 request is made under both selections, so the change from 1k-2k to
        // 1000k-1400k can only come from the selected profile.
        store.setProfileWithName(u"Other"_s);
        QCOMPARE(describe(FFmpegUtilities::resolutionsBySize(QSizeF(640, 360), false)),
                 QStringList{u"640x360 640x360 1k-2k"_s});
        store.setProfileWithName(u"Fixture"_s);
        QCOMPARE(describe(FFmpegUtilities::resolutionsBySize(QSizeF(640, 360), false)),
                 QStringList{u"640x360 640x360 1000k-1400k"_s});

        // A selection that names no loaded profile falls back to the first one.
        store.setSelectedProfile(u"Removed long ago"_s);
        QCOMPARE(FFmpegUtilities::bitratesForSize(QSizeF(1920, 1080)).min, u"4000k"_s);
        store.setEncodeProfiles({});
    }

    // Numbers and numeric text are cut to their whole part, not rounded: 12.7 becomes 12 in either
    // form. Spaces around text are ignored, and null gives 0.
    void profileIntReadsNumbersAndNumericText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QJsonValue(1920) << 1920;
        QTest::newRow("fraction dropped") << QJsonValue(12.7) << 12;
        QTest::newRow("text") << QJsonValue(u" 42 "_s) << 42;
        QTest::newRow("text with fraction") << QJsonValue(u"12.7"_s) << 12;
        // The exponent is not applied, so the result is 1 and not 1000. Text with trailing
        // letters, as in the next row, is rejected as a whole and gives 0 instead of 12.
        QTest::newRow("text with exponent") << QJsonValue(u"1e3"_s) << 1;
        QTest::newRow("not numeric") << QJsonValue(u"12abc"_s) << 0;
        QTest::newRow("null") << QJsonValue() << 0;
    }

    void profileIntReadsNumbersAndNumericText()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        QCOMPARE(FFmpegUtilities::profileInt(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestFFmpegUtilities)
#include "tst_ffmpegutilities.moc"
