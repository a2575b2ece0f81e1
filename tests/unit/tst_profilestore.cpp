/*
 * Checks the encode profiles from three sides: the shipped ones must keep the properties the
 * option rules build on, loading from a folder must cope with bad and duplicate files, and the
 * HTML summary must match to the character. Profiles are plain JSON objects held in load order,
 * looked up by their profileName. The selection is only a name, resolved against that list when a
 * profile is asked for. A test that needs a selection sets it first, since a new store has none.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "encoding/FFmpegUtilities.h"
#include "encoding/ProfileStore.h"

using namespace Qt::StringLiterals;

class TestProfileStore final : public QObject
{
    Q_OBJECT

private slots:
    void shippedProfilesLoadInOrder()
    {
        ProfileStore store;
        store.loadProfilesFromBundle();
        // The order of the list is part of the contract, not just its content.
        QCOMPARE(store.getProfileNames(),
                 (QStringList{u"Pavlex Recommended"_s, u"High"_s, u"Ultra"_s}));
        // The summary links its style sheet by bare file name, so the sheet has to lie in the
        // resource folder for that link to resolve.
        QVERIFY(QFile::exists(ProfileStore::resourceFolder() + u"/profileSummary.css"_s));
    }

    // The option rules rely on these properties of every shipped profile.
    void shippedProfilesFollowTheRules()
    {
        ProfileStore store;
        store.loadProfilesFromBundle();
        const QList<QJsonObject> profiles = store.encodeProfiles();
        QCOMPARE(profiles.size(), 3);
        for (const QJsonObject &profile : profiles) {
            const QString name = profile.value("profileName"_L1).toString();
            const QJsonObject presets = profile.value("encodePresets"_L1).toObject();
            for (const QString &ratio : {u"16_9"_s, u"4_3"_s}) {
                const QJsonArray list = presets.value(ratio).toArray();
                QVERIFY2(!list.isEmpty(), qPrintable(name));
                // Starts above any real width so that the first preset passes the strictly falling
                // check.
                int previousWidth = INT_MAX;
                for (const QJsonValue &entry : list) {
                    const QJsonObject preset = entry.toObject();
                    // profileInt() is used because profiles may write sizes as numbers or as
                    // strings; toInt() on a JSON string would give 0.
                    const int width = FFmpegUtilities::profileInt(preset.value("width"_L1));
                    const int height = FFmpegUtilities::profileInt(preset.value("height"_L1));
                    QVERIFY2(width < previousWidth, qPrintable(name + u' ' + ratio));
                    previousWidth = width;
                    // The ratio has to be exact up to floating-point noise: 1920x1080 passes,
                    // while 854x480 gives 1.7792 instead of 1.7778 and fails.
                    QCOMPARE(double(width) / height, ratio == "16_9"_L1 ? 16.0 / 9.0 : 4.0 / 3.0);
                    // With 4:2:0 chroma the colour planes have half the width and height, which
                    // needs even numbers.
                    QVERIFY(width % 2 == 0 && height % 2 == 0);
                    // Bit rates must be JSON strings such as "4000k". A bare number also fails
                    // here, because toString() returns an empty string for it.
                    QVERIFY(!preset.value("minBitrate"_L1).toString().isEmpty());
                    QVERIFY(!preset.value("maxBitrate"_L1).toString().isEmpty());
                }
                // Every ladder reaches down to 360 lines.
                QCOMPARE(FFmpegUtilities::profileInt(list.last().toObject().value("height"_L1)),
                         360);
            }
            const QJsonArray thresholds = profile.value("dynamicBitrates"_L1).toArray();
            QVERIFY(!thresholds.isEmpty());
            // Thresholds must fall strictly and end at 0. A search from the top then meets the
            // largest matching one first, and the last entry catches every remaining size; with
            // 1280 and 0, a size of 900 lands on 0.
            double previous = 1e9;
            for (const QJsonValue &entry : thresholds) {
                const double minSize = entry.toObject().value("minSize"_L1).toDouble();
                QVERIFY(minSize < previous);
                previous = minSize;
            }
            QCOMPARE(previous, 0.0);
        }
    }

    void lookupsAndSelection()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The QFile closes when the lambda returns, so the text is on disk before the store reads
        // the folder.
        auto write = [&](const QString &file, const QByteArray &text) {
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        };
        // Two files share one profileName, and the tag tells which of them a lookup returned.
        write(u"a.json"_s, R"({"profileName": "Same", "tag": 1})");
        write(u"b.json"_s, R"({"profileName": "Other"})");
        write(u"c.json"_s, R"({"profileName": "Same", "tag": 2})");
        write(u"broken.json"_s, "{ not json");

        ProfileStore store;
        QStringList written;
        store.setSelectionWriter([&](const QString &name) { written.append(name); });
        // Both warnings have to be announced before the load that causes them, and the test fails
        // if either does not appear: the first belongs to the broken file, the second to the
        // missing one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"does not parse"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot read"_s));
        // Names are given without .json, and their order here, not the folder's, sets the order of
        // the profiles. A file that fails is skipped and loading goes on.
        store.loadProfilesFromFolder(dir.path(),
                                     {u"a"_s, u"broken"_s, u"missing"_s, u"b"_s, u"c"_s});
        // Duplicates stay in the list; only the lookup by name picks one.
        QCOMPARE(store.getProfileNames(), (QStringList{u"Same"_s, u"Other"_s, u"Same"_s}));

        // The last of several profiles with one name wins.
        QCOMPARE(store.getProfileWithName(u"Same"_s)->value("tag"_L1).toInt(), 2);
        QVERIFY(!store.getProfileWithName(u"Nobody"_s).has_value());

        QVERIFY(!store.getSelectedProfile().has_value());
        // Sets the selection without calling the writer, so a caller restoring a stored choice
        // does not write it back. setProfileWithName() below both selects and writes, once.
        store.setSelectedProfile(u"Other"_s);
        QVERIFY(written.isEmpty());
        QCOMPARE(store.getSelectedProfile()->value("profileName"_L1).toString(), u"Other"_s);

        store.setProfileWithName(u"Same"_s);
        QCOMPARE(store.selectedProfile(), u"Same"_s);
        QCOMPARE(written, QStringList{u"Same"_s});
    }

    void summary()
    {
        ProfileStore store;
        // The second 16:9 preset has its sizes as strings and must print like the numeric ones.
        store.setEncodeProfiles({QJsonDocument::fromJson(R"({
            "profileName": "Tiny",
            "encodePresets": {
                "16_9": [{"width": 1920, "height": 1080, "minBitrate": "4000k", "maxBitrate": "6000k"},
                         {"width": "640", "height": "360", "minBitrate": "800k", "maxBitrate": "1200k"}],
                "4_3": [{"width": 640, "height": 480, "minBitrate": "700k", "maxBitrate": "1000k"}]
            },
            "dynamicBitrates": [{"minSize": 1280, "minBitrate": "2500k", "maxBitrate": "4000k"},
                                {"minSize": 0, "minBitrate": "400k", "maxBitrate": "600k"}]
        })")
                                     .object()});
        store.setSelectedProfile(u"Tiny"_s);

        // The adjacent literals join into one string, so the prefix on the first and the suffix on
        // the last cover all of it. Presets and thresholds appear in profile order, and only the
        // tables after the first carry the top margin.
        const QString expected
            = u"<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"profileSummary.css\">"
              "</head><h3>Profile: Tiny</h3>"
              "<table><tr><th colspan=3>Bitrate ranges for 16:9 Videos</th></tr>"
              "<tr><th>Resolution</th><th>Min Bitrate</th><th>Max Bitrate</th></tr>"
              "<tr><td>1920x1080</td><td>4000k</td><td>6000k</td></tr>"
              "<tr><td>640x360</td><td>800k</td><td>1200k</td></tr>"
              "</table>"
              "<table style='margin-top:5px;'><tr><th colspan=3>Bitrate ranges for 4:3 "
              "Videos</th></tr>"
              "<tr><th>Resolution</th><th>Min Bitrate</th><th>Max Bitrate</th></tr>"
              "<tr><td>640x480</td><td>700k</td><td>1000k</td></tr>"
              "</table>"
              "<table style='margin-top:5px;'><tr><th colspan=3>Bitrate Thresholds for non-16:9 "
              "and "
              "non-4:3</th></tr>"
              "<tr><th>Min Width/Height</th><th>Min Bitrate</th><th>Max Bitrate</th></tr>"
              "<tr><td>1280</td><td>2500k</td><td>4000k</td></tr>"
              "<tr><td>0</td><td>400k</td><td>600k</td></tr>"
              "</table></body></html>"_s;
        QCOMPARE(store.getSummaryForSelectedProfile(), expected);
        // The named and the selected lookup have to give the same page.
        QCOMPARE(store.getSummaryForProfileWithName(u"Tiny"_s), expected);
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
