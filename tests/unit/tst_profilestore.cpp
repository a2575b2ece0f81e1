/*
 * Checks the profile store from loading to summary, with the shipped profiles and with small ones
 * made for the test. Two tests load the bundled set and check its order and the shape of its data:
 * a ladder of presets per aspect ratio and a list of bitrate thresholds. Another loads JSON files
 * from a temporary folder, a broken and a missing one among them, then looks profiles up and
 * selects them. The last puts one profile straight into the store and compares the generated HTML
 * as a whole. Each test builds its own store and selects a profile after the profiles are in
 * place.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "encoding/FFmpegUtilities.h"
#include "encoding/ProfileStore.h"

class TestProfileStore final : public QObject
{
    Q_OBJECT

private slots:
    void shippedProfilesLoadInOrder()
    {
        ProfileStore store;
        store.loadProfilesFromBundle();
        // List comparison covers order as well as content, so moving a profile within the set
        // fails here.
        QCOMPARE(store.getProfileNames(),
                 (QStringList{QStringLiteral("Pavlex Recommended"),
                              QStringLiteral("High"),
                              QStringLiteral("Ultra")}));
        // The summary HTML links to this style sheet by its bare name, so the file has to lie in
        // the resource folder.
        QVERIFY(
            QFile::exists(ProfileStore::resourceFolder() + QStringLiteral("/profileSummary.css")));
    }

    // The option rules rely on these properties of every shipped profile.
    void shippedProfilesFollowTheRules()
    {
        ProfileStore store;
        store.loadProfilesFromBundle();
        const QList<QJsonObject> profiles = store.encodeProfiles();
        QCOMPARE(profiles.size(), 3);
        for (const QJsonObject &profile : profiles) {
            const QString name = profile.value(QLatin1String("profileName")).toString();
            const QJsonObject presets = profile.value(QLatin1String("encodePresets")).toObject();
            for (const QString &ratio : {QStringLiteral("16_9"), QStringLiteral("4_3")}) {
                const QJsonArray list = presets.value(ratio).toArray();
                // A ratio missing from the profile reads as an empty array, so this check also
                // catches an absent key.
                QVERIFY2(!list.isEmpty(), qPrintable(name));
                // The start value lets the first preset pass. It is set anew for each ratio, and
                // from then on widths must fall strictly, so two presets of equal width fail.
                int previousWidth = INT_MAX;
                for (const QJsonValue &entry : list) {
                    const QJsonObject preset = entry.toObject();
                    const int width = FFmpegUtilities::profileInt(
                        preset.value(QLatin1String("width")));
                    const int height = FFmpegUtilities::profileInt(
                        preset.value(QLatin1String("height")));
                    QVERIFY2(width < previousWidth, qPrintable(name + u' ' + ratio));
                    previousWidth = width;
                    // The cast avoids integer division, which would make 1 of 1920 / 1080. The
                    // ratio has to be exact up to floating-point tolerance: 640x360 passes, while
                    // 854x480 with its 1.779 would not.
                    QCOMPARE(double(width) / height,
                             ratio == QLatin1String("16_9") ? 16.0 / 9.0 : 4.0 / 3.0);
                    // Video with 4:2:0 chroma halves both sides for its colour planes, which odd
                    // sizes do not allow.
                    QVERIFY(width % 2 == 0 && height % 2 == 0);
                    QVERIFY(!preset.value(QLatin1String("minBitrate")).toString().isEmpty());
                    QVERIFY(!preset.value(QLatin1String("maxBitrate")).toString().isEmpty());
                }
                // Every ladder reaches down to 360 lines.
                QCOMPARE(FFmpegUtilities::profileInt(
                             list.last().toObject().value(QLatin1String("height"))),
                         360);
            }
            const QJsonArray thresholds = profile.value(QLatin1String("dynamicBitrates")).toArray();
            QVERIFY(!thresholds.isEmpty());
            // This lies far above real frame sizes, so the first threshold passes. The later ones
            // must get strictly smaller.
            double previous = 1e9;
            for (const QJsonValue &entry : thresholds) {
                const double minSize = entry.toObject().value(QLatin1String("minSize")).toDouble();
                QVERIFY(minSize < previous);
                previous = minSize;
            }
            // The last threshold has to start at 0, so that a frame below the other limits still
            // finds a bitrate range.
            QCOMPARE(previous, 0.0);
        }
    }

    void lookupsAndSelection()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file is closed when the lambda returns, so its text is on disk before the store
        // reads it.
        auto write = [&](const QString &file, const QByteArray &text) {
            QFile out(dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
        };
        // The tag tells the two profiles named Same apart, as their names cannot.
        write(QStringLiteral("a.json"), R"({"profileName": "Same", "tag": 1})");
        write(QStringLiteral("b.json"), R"({"profileName": "Other"})");
        write(QStringLiteral("c.json"), R"({"profileName": "Same", "tag": 2})");
        write(QStringLiteral("broken.json"), "{ not json");

        ProfileStore store;
        QStringList written;
        // The writer collects the names it is given, which shows when the store passes a selection
        // on.
        store.setSelectionWriter([&](const QString &name) { written.append(name); });
        // Both expectations must be set before the load that logs the warnings. A warning that
        // does not appear fails the test, so the broken and the missing file must each be
        // reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not parse")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot read")));
        // Names are passed without the .json suffix. Their order here decides the order in the
        // store, and a file that cannot be used is skipped without ending the load.
        store.loadProfilesFromFolder(dir.path(),
                                     {QStringLiteral("a"),
                                      QStringLiteral("broken"),
                                      QStringLiteral("missing"),
                                      QStringLiteral("b"),
                                      QStringLiteral("c")});
        // Both profiles with the same name stay in the list; duplicates are resolved at lookup,
        // not while loading.
        QCOMPARE(store.getProfileNames(),
                 (QStringList{QStringLiteral("Same"),
                              QStringLiteral("Other"),
                              QStringLiteral("Same")}));

        // The last of several profiles with one name wins.
        QCOMPARE(store.getProfileWithName(QStringLiteral("Same"))
                     ->value(QLatin1String("tag"))
                     .toInt(),
                 2);
        QVERIFY(!store.getProfileWithName(QStringLiteral("Nobody")).has_value());

        // Loading selects nothing, so until a profile is chosen there is no selected one to read.
        QVERIFY(!store.getSelectedProfile().has_value());
        store.setSelectedProfile(QStringLiteral("Other"));
        // setSelectedProfile changes the store without calling the writer.
        QVERIFY(written.isEmpty());
        QCOMPARE(store.getSelectedProfile()->value(QLatin1String("profileName")).toString(),
                 QStringLiteral("Other"));

        // setProfileWithName changes the selection too, but also hands the name to the writer,
        // here exactly once.
        store.setProfileWithName(QStringLiteral("Same"));
        QCOMPARE(store.selectedProfile(), QStringLiteral("Same"));
        QCOMPARE(written, QStringList{QStringLiteral("Same")});
    }

    void summary()
    {
        ProfileStore store;
        // The sizes are numbers in one preset and strings in the next; the summary must print both
        // in the same form.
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
        store.setSelectedProfile(QStringLiteral("Tiny"));

        // Rows follow the order of the arrays, and the second and third tables have a top margin
        // that the first lacks. The comparison is exact, so a change of spacing or quotes in the
        // generator must be made here as well.
        const QString expected = QStringLiteral(
            "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"profileSummary.css\">"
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
            "<table style='margin-top:5px;'><tr><th colspan=3>Bitrate Thresholds for non-16:9 and "
            "non-4:3</th></tr>"
            "<tr><th>Min Width/Height</th><th>Min Bitrate</th><th>Max Bitrate</th></tr>"
            "<tr><td>1280</td><td>2500k</td><td>4000k</td></tr>"
            "<tr><td>0</td><td>400k</td><td>600k</td></tr>"
            "</table></body></html>");
        // The route through the selection and the one through the name must give the same text.
        QCOMPARE(store.getSummaryForSelectedProfile(), expected);
        QCOMPARE(store.getSummaryForProfileWithName(QStringLiteral("Tiny")), expected);
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
