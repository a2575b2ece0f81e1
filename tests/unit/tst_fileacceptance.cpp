/*
 * Checks the rules that decide whether a file is taken for a destination, the wording of the
 * refusal message, and the walk through a dropped folder. Acceptance has two steps:
 * isFileSupported() tells from the name whether a probe can be left out, then isAccepted() decides
 * from the destination, the name and the probe's answers. The rule, message and path tests work on
 * strings alone, while the two walk tests build real trees in a QTemporaryDir.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "FileAccess.h"
#include "intake/FileAcceptance.h"

using FileAcceptance::Destination;

// QTest::addColumn() and QFETCH need a type that Qt's meta-type system knows.
Q_DECLARE_METATYPE(FileAcceptance::Destination)

class TestFileAcceptance final : public QObject
{
    Q_OBJECT

private:
    // Creates missing parent folders first, because QFile::open() does not. The return type has to
    // stay void, as a failing QVERIFY leaves through a plain return.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

private slots:
    // The probed column doubles as the negated expectation for isFileSupported(), which never sees
    // the destination: a.m4a needs no probe anywhere, yet projects take it and the media library
    // does not.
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
        QTest::newRow("ml m4a") << ml << "a.m4a" << false << false << false << false;
        QTest::newRow("ml txt") << ml << "a.txt" << false << false << false << false;
        QTest::newRow("pr m4a") << pr << "a.m4a" << false << false << false << true;
        QTest::newRow("pr nfo") << pr << "a.nfo" << false << false << false << true;
        QTest::newRow("lo jpg") << lo << "a.jpg" << false << false << false << false;
        QTest::newRow("lo mp3") << lo << "a.mp3" << false << false << false << false;
        // Probed first.
        QTest::newRow("ml wav not video") << ml << "a.wav" << false << true << true << true;
        QTest::newRow("ml jpeg") << ml << "a.jpeg" << false << false << true << true;
        QTest::newRow("ml mov video") << ml << "a.mov" << true << false << true << true;
        QTest::newRow("ml mov nothing") << ml << "a.mov" << false << false << true << false;
        // Being audio is not enough for the media library: flac is refused while wav above passes
        // with the same probe answer.
        QTest::newRow("ml flac audio") << ml << "a.flac" << false << true << true << false;
        QTest::newRow("ml no extension") << ml << "clip" << false << false << true << false;
        // Projects take even a file in which the probe found neither video nor audio.
        QTest::newRow("pr doc") << pr << "a.doc" << false << false << true << true;
        // Local goes by the probe's answer alone in these rows, which is why the unprobed jpg and
        // mp3 above are refused.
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
        // True means that no probe is needed, not that the file is accepted: a.txt is supported in
        // this sense and the media library still refuses it.
        QCOMPARE(FileAcceptance::isFileSupported(name), !probed);
        QCOMPARE(FileAcceptance::isAccepted(destination, name, probed, isVideo, isAudio), accepted);
    }

    void extension()
    {
        QCOMPARE(FileAcceptance::lowerExtension(QStringLiteral("/x/y.z/Clip.MOV")),
                 QStringLiteral("mov"));
        // A dot in a folder name such as y.z does not count, and a dot at the very start of the
        // file name makes it hidden rather than giving it an extension.
        QCOMPARE(FileAcceptance::lowerExtension(QStringLiteral("/x/y.z/clip")), QString());
        QCOMPARE(FileAcceptance::lowerExtension(QStringLiteral("/x/.txt")), QString());
    }

    void message_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{QStringLiteral("a.txt")}
                             << QStringLiteral("File(s) not supported: a.txt");
        QTest::newRow("two") << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.nfo")}
                             << QStringLiteral("File(s) not supported: a.txt, b.nfo");
        QTest::newRow("three") << QStringList{QStringLiteral("a"),
                                              QStringLiteral("b"),
                                              QStringLiteral("c")}
                               << QStringLiteral("File(s) not supported: a, b, c");
        // Three names are listed at most; the fourth, d.nfo, turns into "and more".
        QTest::newRow("four") << QStringList{QStringLiteral("a.m4a"),
                                             QStringLiteral("b.txt"),
                                             QStringLiteral("c.nfo"),
                                             QStringLiteral("d.nfo")}
                              << QStringLiteral(
                                     "File(s) not supported: a.m4a, b.txt, c.nfo, and more");
    }

    void message()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        QCOMPARE(FileAcceptance::notSupportedMessage(names), message);
    }

    // The result begins with the folder's own name, so what is cut off is the path of its parent.
    // A trailing slash on the folder changes nothing, and a file outside it gives an empty string.
    void relativePath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("relative");
        QTest::newRow("nested") << "/Volumes/Disk/Shots/day2/x.jpg"
                                << "/Volumes/Disk/Shots"
                                << "Shots/day2/x.jpg";
        QTest::newRow("trailing slash") << "/a/b/Clips/day1/x.mov"
                                        << "/a/b/Clips/"
                                        << "Clips/day1/x.mov";
        QTest::newRow("top level folder") << "/Clips/x.mov"
                                          << "/Clips"
                                          << "Clips/x.mov";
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
        const QString trip = tmp.filePath(QStringLiteral("Trip"));
        touch(trip + QStringLiteral("/b.mov"));
        touch(trip + QStringLiteral("/a.jpg"));
        touch(trip + QStringLiteral("/day1/clip.mov"));
        touch(trip + QStringLiteral("/.hidden/secret.mov"));
        touch(trip + QStringLiteral("/day1/.DS_Store"));
        // A link back to the top: a walk that followed folder links would run in circles here.
        QVERIFY(QFile::link(trip, trip + QStringLiteral("/day1/loop")));

        const auto entries = FileAcceptance::filesInDroppedFolder(trip + QLatin1Char('/'));
        QStringList relative;
        for (const auto &entry : entries) {
            QVERIFY(QFileInfo(entry.path).isAbsolute());
            QVERIFY(QFileInfo::exists(entry.path));
            relative << entry.relativePath;
        }
        // Entries come sorted by name, not by creation, as b.mov was made before a.jpg. The hidden
        // folder, the hidden file and the link leave no entry.
        QCOMPARE(relative,
                 (QStringList{QStringLiteral("Trip/a.jpg"),
                              QStringLiteral("Trip/b.mov"),
                              QStringLiteral("Trip/day1/clip.mov")}));
    }

    // One folder that cannot be read does not cost the rest of the drop (FolderWalk names it).
    void walkGoesOnPastUnreadableFolder()
    {
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("R"));
        touch(root + QStringLiteral("/a/one.mov"));
        touch(root + QStringLiteral("/b/two.mov"));
        touch(root + QStringLiteral("/c/three.mov"));
        QFile::setPermissions(root + QStringLiteral("/b"), QFileDevice::Permissions());
        QList<FileAcceptance::FolderEntry> entries;
        bool modesBind = false;
        {
            // Root passes over file modes, so the walk runs with that override dropped, for this
            // block only. active() tells whether the modes really deny access; if they do not, b
            // is read like the others and two.mov is expected too.
            FileAccess::WithoutAccessOverride asOrdinaryUser;
            modesBind = asOrdinaryUser.active();
            entries = FileAcceptance::filesInDroppedFolder(root);
        }
        // Access has to come back before a failing comparison can leave the function, or
        // QTemporaryDir could not empty b when it cleans up.
        QFile::setPermissions(root + QStringLiteral("/b"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        QStringList relative;
        for (const auto &entry : std::as_const(entries))
            relative << entry.relativePath;
        QStringList expected{QStringLiteral("R/a/one.mov"), QStringLiteral("R/c/three.mov")};
        // Index 1 puts b between a and c, keeping the order by name.
        if (!modesBind)
            expected.insert(1, QStringLiteral("R/b/two.mov"));
        QCOMPARE(relative, expected);
    }
};

QTEST_GUILESS_MAIN(TestFileAcceptance)
#include "tst_fileacceptance.moc"
