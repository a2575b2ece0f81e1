/*
 * Runs FileAcceptance against tables of names and against real folders in a temporary directory.
 * The table tests fix how destination, extension and probe result together decide whether a file
 * is taken, and how refusal messages and relative paths are worded. The walk tests build a small
 * tree, list it through filesInDroppedFolder and compare the relative paths in order. Each test
 * with a _data partner runs once per row, and QFETCH picks the values up by column name.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "FileAccess.h"
#include "intake/FileAcceptance.h"

using namespace Qt::StringLiterals;

using FileAcceptance::Destination;

// Lets the enum travel as a test column: addColumn and QFETCH pass values through Qt's meta-type
// system.
Q_DECLARE_METATYPE(FileAcceptance::Destination)

class TestFileAcceptance final : public QObject
{
    Q_OBJECT

private:
    // Creates any missing parent folders, then a one-byte file that is closed when the QFile goes
    // out of scope. A failing QVERIFY here records the failure but returns from this helper alone,
    // so the calling test runs on.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

private slots:
    // Values must be streamed in the order the columns are added. The flags stand for the probe's
    // answer, so rows with probed false leave both of them false.
    void acceptance_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<bool>("isAudio");
        QTest::addColumn<bool>("probed");
        QTest::addColumn<bool>("accepted");

        const auto ml = Destination::MediaLibrary;
        const auto pr = Destination::Projects;
        const auto lo = Destination::Local;
        // Taken unchanged without a probe.
        QTest::newRow("ml jpg") << ml << "a.JPG" << false << false << false << true;
        QTest::newRow("ml mp3") << ml << "a.mp3" << false << false << false << true;
        // A known extension is not the same as an accepted one: m4a needs no probe, yet the media
        // library refuses it while projects take it.
        QTest::newRow("ml m4a") << ml << "a.m4a" << false << false << false << false;
        QTest::newRow("ml txt") << ml << "a.txt" << false << false << false << false;
        QTest::newRow("pr m4a") << pr << "a.m4a" << false << false << false << true;
        QTest::newRow("pr nfo") << pr << "a.nfo" << false << false << false << true;
        // Local takes a file by its video or audio flag, so jpg and mp3, which are never probed,
        // are refused.
        QTest::newRow("lo jpg") << lo << "a.jpg" << false << false << false << false;
        QTest::newRow("lo mp3") << lo << "a.mp3" << false << false << false << false;
        // Probed first.
        QTest::newRow("ml wav not video") << ml << "a.wav" << false << true << true << true;
        // Differs from jpg above: jpeg goes through the probe, and is then taken although neither
        // flag is set.
        QTest::newRow("ml jpeg") << ml << "a.jpeg" << false << false << true << true;
        QTest::newRow("ml mov video") << ml << "a.mov" << true << false << true << true;
        // Same name as the row before, but without the video flag the answer flips to refused.
        QTest::newRow("ml mov nothing") << ml << "a.mov" << false << false << true << false;
        QTest::newRow("ml flac audio") << ml << "a.flac" << false << true << true << false;
        QTest::newRow("ml no extension") << ml << "clip" << false << false << true << false;
        QTest::newRow("pr doc") << pr << "a.doc" << false << false << true << true;
        // The audio flag is enough here, whereas the media library refuses a.flac with the same
        // flags.
        QTest::newRow("lo wav audio") << lo << "a.wav" << false << true << true << true;
        QTest::newRow("lo mov video") << lo << "a.mov" << true << false << true << true;
        QTest::newRow("lo jpeg image") << lo << "a.jpeg" << false << false << true << false;
    }

    void acceptance()
    {
        QFETCH(Destination, destination);
        QFETCH(QString, name);
        QFETCH(bool, isVideo);
        QFETCH(bool, isAudio);
        QFETCH(bool, probed);
        QFETCH(bool, accepted);
        // A name supported by its extension needs no probe, hence the negation: a.JPG gives true,
        // also showing that case is ignored, and a.wav gives false.
        QCOMPARE(FileAcceptance::isFileSupported(name), !probed);
        QCOMPARE(FileAcceptance::isAccepted(destination, name, probed, isVideo, isAudio), accepted);
    }

    void extension()
    {
        // The dot in the folder y.z must not count, so the second path has no extension. A name
        // that merely starts with a dot, like .txt, has none either.
        QCOMPARE(FileAcceptance::lowerExtension(u"/x/y.z/Clip.MOV"_s), u"mov"_s);
        QCOMPARE(FileAcceptance::lowerExtension(u"/x/y.z/clip"_s), QString());
        QCOMPARE(FileAcceptance::lowerExtension(u"/x/.txt"_s), QString());
    }

    void message_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{u"a.txt"_s} << u"File(s) not supported: a.txt"_s;
        QTest::newRow("two") << QStringList{u"a.txt"_s, u"b.nfo"_s}
                             << u"File(s) not supported: a.txt, b.nfo"_s;
        QTest::newRow("three") << QStringList{u"a"_s, u"b"_s, u"c"_s}
                               << u"File(s) not supported: a, b, c"_s;
        // Three names are the limit: the fourth, d.nfo, is replaced by "and more", while the row
        // above still lists all three.
        QTest::newRow("four") << QStringList{u"a.m4a"_s, u"b.txt"_s, u"c.nfo"_s, u"d.nfo"_s}
                              << u"File(s) not supported: a.m4a, b.txt, c.nfo, and more"_s;
    }

    void message()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QCOMPARE(FileAcceptance::notSupportedMessage(names), message);
    }

    void relativePath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("relative");
        // The relative path starts with the dropped folder's own name, so what is cut off is its
        // parent, here /Volumes/Disk/.
        QTest::newRow("nested") << "/Volumes/Disk/Shots/day2/x.jpg"
                                << "/Volumes/Disk/Shots"
                                << "Shots/day2/x.jpg";
        QTest::newRow("trailing slash") << "/a/b/Clips/day1/x.mov"
                                        << "/a/b/Clips/"
                                        << "Clips/day1/x.mov";
        // The parent is the root itself, so just the leading slash goes.
        QTest::newRow("top level folder") << "/Clips/x.mov"
                                          << "/Clips"
                                          << "Clips/x.mov";
        // A file outside the folder yields an empty string rather than a path.
        QTest::newRow("elsewhere") << "/other/x.mov"
                                   << "/a/b/Clips"
                                   << "";
    }

    void relativePath()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QString, relative);
        QCOMPARE(FileAcceptance::relativePathForFile(file, folder), relative);
    }

    void walkSkipsHiddenAndKeepsRelativePaths()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString trip = tmp.filePath(u"Trip"_s);
        touch(trip + u"/b.mov"_s);
        touch(trip + u"/a.jpg"_s);
        touch(trip + u"/day1/clip.mov"_s);
        touch(trip + u"/.hidden/secret.mov"_s);
        touch(trip + u"/day1/.DS_Store"_s);
        // Links back to the folder being walked. Following it would list the same files again
        // under day1/loop, and the expected list has none of those.
        QVERIFY(QFile::link(trip, trip + u"/day1/loop"_s));

        // The trailing slash must not cost the paths their leading "Trip".
        const auto entries = FileAcceptance::filesInDroppedFolder(trip + u'/');
        QStringList relative;
        for (const auto &entry : entries) {
            QVERIFY(QFileInfo(entry.path).isAbsolute());
            QVERIFY(QFileInfo::exists(entry.path));
            relative << entry.relativePath;
        }
        // The order is part of the check: a.jpg comes before b.mov although it was created later.
        QCOMPARE(relative, (QStringList{u"Trip/a.jpg"_s, u"Trip/b.mov"_s, u"Trip/day1/clip.mov"_s}));
    }

    // One folder that cannot be read does not cost the rest of the drop (FolderWalk names it).
    void walkGoesOnPastUnreadableFolder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(u"R"_s);
        touch(root + u"/a/one.mov"_s);
        touch(root + u"/b/two.mov"_s);
        touch(root + u"/c/three.mov"_s);
        // Takes away all modes, so an ordinary user can neither list b nor enter it.
        QFile::setPermissions(root + u"/b"_s, QFileDevice::Permissions());
        QList<FileAcceptance::FolderEntry> entries;
        bool modesBind = false;
        {
            // The guard lives just for this block, so the walk runs under it and the modes are put
            // back after it has ended. modesBind is declared outside to outlast it.
            FileAccess::WithoutAccessOverride asOrdinaryUser;
            modesBind = asOrdinaryUser.active();
            entries = FileAcceptance::filesInDroppedFolder(root);
        }
        // Restored before the comparison, which returns on failure, so that the temporary folder
        // can be removed in either case.
        QFile::setPermissions(root + u"/b"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        QStringList relative;
        for (const auto &entry : std::as_const(entries))
            relative << entry.relativePath;
        QStringList expected{u"R/a/one.mov"_s, u"R/c/three.mov"_s};
        // If the guard is not active, the mode is expected to deny nothing and b is read too.
        // Index 1 puts its file between those of a and c.
        if (!modesBind)
            expected.insert(1, u"R/b/two.mov"_s);
        QCOMPARE(relative, expected);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFileAcceptance)
#include "tst_fileacceptance.moc"
