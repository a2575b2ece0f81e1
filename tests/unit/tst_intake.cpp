#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "FileAccess.h"
#include "SessionFixture.h"

#include "intake/FileIntake.h"
#include "intake/FolderWalk.h"
#include "model/File.h"

using Destination = FileAcceptance::Destination;
using Kind = IntakeRefusal::Kind;

Q_DECLARE_METATYPE(FileAcceptance::Destination)

namespace {

void touch(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QStringList names(const QList<FilePtr> &files)
{
    QStringList out;
    for (const FilePtr &file : files)
        out << file->url().fileName();
    return out;
}

QStringList refusedNames(const IntakeBatch &batch, Kind kind)
{
    QStringList out;
    for (const IntakeRefusal &r : batch.refusedOfKind(kind))
        out << QFileInfo(r.path).fileName();
    return out;
}

} // namespace

// The shared intake of the file forms and the command line: the folder walk and what it
// reports, the selection batch with its probes, and the steps before a run.
class TestIntake final : public QObject
{
    Q_OBJECT

private:
    // Answers the probe of the file called name as the tool would.
    static void answerProbe(SessionFixture &s, const QString &name, bool video, bool audio)
    {
        for (const FilePtr &file : std::as_const(s.encoder->backgroundProbes)) {
            if (file->url().fileName() != name)
                continue;
            file->setIsVideo(video);
            file->setIsAudio(audio);
            s.encoderDelegate()->didFinishLoadingDetailsForFile(file);
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no probe for ") + name));
    }

private slots:
    // ---- folder walk ------------------------------------------------------------------

    // Each file found keeps the file it led to, so that a later read can tell when another
    // stands under its name: a plain file as itself, a link inside the folder by its target.
    void walkKeepsWhichFileEachPathLedTo()
    {
        QTemporaryDir tmp;
        const QString d = tmp.filePath(QStringLiteral("d"));
        QVERIFY(QDir().mkpath(d));
        QFile a(d + QStringLiteral("/a.mov"));
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("a");
        a.close();
        QVERIFY(QFile::link(d + QStringLiteral("/a.mov"), d + QStringLiteral("/link.mov")));
        struct stat target = {};
        QCOMPARE(::stat(QFile::encodeName(d + QStringLiteral("/a.mov")).constData(), &target), 0);
        const FileIdentity expected{quint64(target.st_dev), quint64(target.st_ino), true};

        const FolderWalk::Result result = FolderWalk::walkDroppedFolder(QFile::encodeName(d));
        QCOMPARE(result.files.size(), 2);
        QCOMPARE(result.files[0].identity, expected);
        FileIdentity viaLink = expected;
        viaLink.plainFile = false;
        QCOMPARE(result.files[1].identity, viaLink);
    }

    // d/{a.mov, b/ (unreadable), c.mov, zz/z.mov} and every kind of entry that is not taken:
    // the walk goes on past each and names it with its reason.
    void walkReportsWhatItLeavesOut()
    {
        QTemporaryDir tmp;
        QTemporaryDir outside;
        const QString d = tmp.filePath(QStringLiteral("d"));
        touch(d + QStringLiteral("/a.mov"));
        touch(d + QStringLiteral("/b/hidden-by-mode.mov"));
        touch(d + QStringLiteral("/c.mov"));
        touch(d + QStringLiteral("/zz/z.mov"));
        touch(d + QStringLiteral("/.hidden/secret.mov"));
        touch(d + QStringLiteral("/locked.mov"));
        touch(outside.filePath(QStringLiteral("id_rsa")));
        QVERIFY(QFile::link(outside.path(), d + QStringLiteral("/keys")));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("id_rsa")), d + QStringLiteral("/key")));
        QVERIFY(QFile::link(d + QStringLiteral("/c.mov"), d + QStringLiteral("/same.mov")));
        QVERIFY(QFile::link(d + QStringLiteral("/nowhere"), d + QStringLiteral("/broken.mov")));
        QVERIFY(QFile::link(d, d + QStringLiteral("/zz/loop")));
        QCOMPARE(::mkfifo(QFile::encodeName(d + QStringLiteral("/pipe.mov")).constData(), 0600), 0);
        const QByteArray bad = QFile::encodeName(d) + "/bad\xff.mov";
        {
            // Qt cannot name it: made with the bytes themselves.
            const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QVERIFY(QFile::setPermissions(d + QStringLiteral("/b"), QFileDevice::Permissions()));
        QVERIFY(
            QFile::setPermissions(d + QStringLiteral("/locked.mov"), QFileDevice::Permissions()));

        FolderWalk::Result result;
        bool modesBind = false;
        {
            FileAccess::WithoutAccessOverride asOrdinaryUser;
            modesBind = asOrdinaryUser.active();
            if (!modesBind)
                qInfo("Cannot drop the access override here: the unreadable entries read");
            result = FolderWalk::walkDroppedFolder(QFile::encodeName(d));
        }
        QFile::setPermissions(d + QStringLiteral("/b"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        ::unlink(bad.constData()); // Qt's clean-up cannot name it

        QStringList relative;
        for (const auto &found : std::as_const(result.files))
            relative << found.relativePath;
        QStringList expected{QStringLiteral("d/a.mov"),
                             QStringLiteral("d/c.mov"),
                             QStringLiteral("d/same.mov"),
                             QStringLiteral("d/zz/z.mov")};
        if (!modesBind) {
            // Without a way to take root's override, the mode denies nothing.
            expected.insert(1, QStringLiteral("d/b/hidden-by-mode.mov"));
            expected.insert(3, QStringLiteral("d/locked.mov"));
        }
        QCOMPARE(relative, expected);

        QHash<QString, QString> problems;
        for (const auto &problem : std::as_const(result.problems))
            problems.insert(problem.path.mid(d.size() + 1), problem.reason);
        QHash<QString, QString> expectedProblems{
            {QStringLiteral("bad\\xff.mov"), FolderWalk::Reason::notUtf8()},
            {QStringLiteral("broken.mov"), FolderWalk::Reason::brokenLink()},
            {QStringLiteral("key"), FolderWalk::Reason::linkOutside()},
            {QStringLiteral("keys"), FolderWalk::Reason::linkToFolder()},
            {QStringLiteral("pipe.mov"), FolderWalk::Reason::notRegular("named pipe")},
            {QStringLiteral("zz/loop"), FolderWalk::Reason::linkToFolder()},
        };
        if (modesBind) {
            expectedProblems.insert(QStringLiteral("b"),
                                    FolderWalk::Reason::cannotReadFolder(EACCES));
            expectedProblems.insert(QStringLiteral("locked.mov"),
                                    FolderWalk::Reason::cannotRead(EACCES));
        }
        QCOMPARE(problems, expectedProblems);
    }

    void givenPath_data()
    {
        QTest::addColumn<QString>("entry"); // made by the test below
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        using K = FolderWalk::GivenPath::Kind;
        QTest::newRow("file") << "file" << int(K::File) << QString();
        QTest::newRow("folder") << "folder" << int(K::Folder) << QString();
        QTest::newRow("link to folder is the user's choice")
            << "folderlink" << int(K::Folder) << QString();
        QTest::newRow("missing") << "missing" << int(K::Missing) << FolderWalk::Reason::missing();
        QTest::newRow("fifo") << "fifo" << int(K::Problem)
                              << FolderWalk::Reason::notRegular("named pipe");
        QTest::newRow("device") << "/dev/null" << int(K::Problem)
                                << FolderWalk::Reason::notRegular("device");
        QTest::newRow("broken link")
            << "broken" << int(K::Problem) << FolderWalk::Reason::brokenLink();
        QTest::newRow("not UTF-8") << "bad" << int(K::Problem) << FolderWalk::Reason::notUtf8();
    }

    void givenPath()
    {
        QFETCH(QString, entry);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        touch(tmp.filePath(QStringLiteral("file")));
        QDir().mkpath(tmp.filePath(QStringLiteral("folder")));
        QFile::link(tmp.filePath(QStringLiteral("folder")),
                    tmp.filePath(QStringLiteral("folderlink")));
        QFile::link(tmp.filePath(QStringLiteral("gone")), tmp.filePath(QStringLiteral("broken")));
        ::mkfifo(QFile::encodeName(tmp.filePath(QStringLiteral("fifo"))).constData(), 0600);
        QByteArray native = entry.startsWith(u'/') ? QFile::encodeName(entry)
                                                   : QFile::encodeName(tmp.filePath(entry));
        if (entry == QLatin1String("bad")) {
            native += "\xfe";
            const int fd = ::open(native.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const FolderWalk::GivenPath given = FolderWalk::examineGivenPath(native);
        if (entry == QLatin1String("bad"))
            ::unlink(native.constData());
        QCOMPARE(int(given.kind), kind);
        QCOMPARE(given.reason, reason);
        QVERIFY(QFileInfo(given.path).isAbsolute());
    }

    void displayPath_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << QByteArray("/a/b\xc3\xa9.mov") << QStringLiteral("/a/bé.mov");
        QTest::newRow("latin-1 byte")
            << QByteArray("/a/caf\xe9.mov") << QStringLiteral("/a/caf\\xe9.mov");
        QTest::newRow("cut sequence")
            << QByteArray("/a/\xe2\x82.mov") << QStringLiteral("/a/\\xe2\\x82.mov");
    }

    void displayPath()
    {
        QFETCH(QByteArray, native);
        QFETCH(QString, shown);
        QCOMPARE(FolderWalk::displayPath(native), shown);
    }

    // ---- selection batches --------------------------------------------------------------

    // The acceptance table, through the whole intake: which files go to the probe, which are
    // refused at once, and what the batch hands over after the probes have answered.
    void batchByDestination_data()
    {
        QTest::addColumn<Destination>("destination");
        QTest::addColumn<QStringList>("files");    // added in this order
        QTest::addColumn<QStringList>("videos");   // probe answers "video", in this order
        QTest::addColumn<QStringList>("audios");   // probe answers "audio"
        QTest::addColumn<QStringList>("others");   // probe answers neither
        QTest::addColumn<QStringList>("accepted"); // the batch's files, in order
        QTest::addColumn<QString>("message");

        const QStringList three{QStringLiteral("a.mov"),
                                QStringLiteral("b.txt"),
                                QStringLiteral("c.m4a")};
        QTest::newRow("media library: a.mov probed, b.txt and c.m4a refused at once")
            << Destination::MediaLibrary << three << QStringList{QStringLiteral("a.mov")}
            << QStringList() << QStringList() << QStringList{QStringLiteral("a.mov")}
            << QStringLiteral("File(s) not supported: b.txt, c.m4a");
        QTest::newRow("projects take all three, in the given order")
            << Destination::Projects << three << QStringList{QStringLiteral("a.mov")}
            << QStringList() << QStringList() << three << QString();
        // The first file's probe answers last: the batch keeps the given order all the same.
        const QStringList four{QStringLiteral("a.mov"),
                               QStringLiteral("b.mov"),
                               QStringLiteral("c.pdf"),
                               QStringLiteral("d.mov")};
        QTest::newRow("probes answering in reverse")
            << Destination::Projects << four
            << QStringList{QStringLiteral("d.mov"), QStringLiteral("b.mov"), QStringLiteral("a.mov")}
            << QStringList() << QStringList() << four << QString();
        QTest::newRow("local: only video or audio")
            << Destination::Local
            << QStringList{QStringLiteral("p.jpg"),
                           QStringLiteral("s.mp3"),
                           QStringLiteral("t.wav"),
                           QStringLiteral("v.mov"),
                           QStringLiteral("i.jpeg")}
            << QStringList{QStringLiteral("v.mov")} << QStringList{QStringLiteral("t.wav")}
            << QStringList{QStringLiteral("i.jpeg")}
            << QStringList{QStringLiteral("t.wav"), QStringLiteral("v.mov")}
            << QStringLiteral("File(s) not supported: p.jpg, s.mp3, i.jpeg");
        QTest::newRow("media library: probed, not a video, but an accepted kind")
            << Destination::MediaLibrary
            << QStringList{QStringLiteral("w.wav"), QStringLiteral("x.flac"), QStringLiteral("y")}
            << QStringList() << QStringList{QStringLiteral("w.wav"), QStringLiteral("x.flac")}
            << QStringList{QStringLiteral("y")} << QStringList{QStringLiteral("w.wav")}
            << QStringLiteral("File(s) not supported: x.flac, y");
        QTest::newRow("four refused: and more")
            << Destination::Local
            << QStringList{QStringLiteral("A.jpg"),
                           QStringLiteral("b.txt"),
                           QStringLiteral("c.nfo"),
                           QStringLiteral("d.nfo")}
            << QStringList() << QStringList() << QStringList() << QStringList()
            << QStringLiteral("File(s) not supported: a.jpg, b.txt, c.nfo, and more");
    }

    void batchByDestination()
    {
        QFETCH(Destination, destination);
        QFETCH(QStringList, files);
        QFETCH(QStringList, videos);
        QFETCH(QStringList, audios);
        QFETCH(QStringList, others);
        QFETCH(QStringList, accepted);
        QFETCH(QString, message);

        QTemporaryDir tmp;
        QStringList paths;
        for (const QString &name : std::as_const(files)) {
            touch(tmp.filePath(name));
            paths << tmp.filePath(name);
        }
        SessionFixture s;
        FileIntake intake(s.manager.get(), destination);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QSignalSpy examined(&intake, &FileIntake::pathsExamined);
        QVERIFY(intake.addPaths(paths));
        // Nothing comes from inside the call: the paths are looked at on a worker.
        QCOMPARE(examined.size(), 0);
        QVERIFY(examined.wait());
        QCOMPARE(s.encoder->backgroundProbes.size(), videos.size() + audios.size() + others.size());
        for (const QString &name : std::as_const(videos))
            answerProbe(s, name, true, false);
        for (const QString &name : std::as_const(audios))
            answerProbe(s, name, false, true);
        QCOMPARE(ready.size(), others.isEmpty() ? 1 : 0);
        for (const QString &name : std::as_const(others))
            answerProbe(s, name, false, false);
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QCOMPARE(names(batch.files), accepted);
        QCOMPARE(batch.notSupportedMessage(), message);
        QVERIFY(batch.unreadableMessage().isEmpty());
        QVERIFY(!intake.isBatchOpen());
    }

    // A drop while a batch waits for its probes is ignored entirely; the folder's entry comes
    // first, its files carry their relative paths, and a second drop works once the first
    // batch is in.
    void dropWhileWaitingAndFolderEntries()
    {
        QTemporaryDir tmp;
        touch(tmp.filePath(QStringLiteral("Trip/day1/clip.mov")));
        touch(tmp.filePath(QStringLiteral("Trip/still.jpg")));
        touch(tmp.filePath(QStringLiteral("other.jpg")));
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        QList<FilePtr> entries;
        connect(&intake, &FileIntake::folderEntryAdded, this, [&entries](const FilePtr &e) {
            entries << e;
        });
        QSignalSpy ready(&intake, &FileIntake::batchReady);

        QSignalSpy examined(&intake, &FileIntake::pathsExamined);
        QVERIFY(intake.addPaths({tmp.filePath(QStringLiteral("Trip")),
                                 tmp.filePath(QStringLiteral("nothing-here.mov"))}));
        QVERIFY(!intake.addPaths({tmp.filePath(QStringLiteral("other.jpg"))}));
        QVERIFY(examined.wait());
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first()->isFolderEntry());
        QCOMPARE(entries.first()->size(), 0.0);
        QVERIFY(intake.isBatchOpen());
        QVERIFY(!intake.addPaths({tmp.filePath(QStringLiteral("other.jpg"))}));
        QCOMPARE(ready.size(), 0);

        answerProbe(s, QStringLiteral("clip.mov"), true, false);
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QStringList relative;
        for (const FilePtr &file : batch.files)
            relative << file->relativePath();
        // The walk's order (depth first, by name), not the order of the probe answers.
        QCOMPARE(relative,
                 (QStringList{QStringLiteral("Trip/day1/clip.mov"),
                              QStringLiteral("Trip/still.jpg")}));
        QCOMPARE(refusedNames(batch, Kind::Missing),
                 QStringList{QStringLiteral("nothing-here.mov")});
        QVERIFY(batch.notSupportedMessage().isEmpty());

        // The entry stands for the folder: its files go with it when it is removed.
        QList<FilePtr> list{entries.first()};
        list += batch.files;
        QCOMPARE(FileIntake::filesInsideFolderEntry(list, entries.first()), batch.files);
        QCOMPARE(FileIntake::withoutFolderEntries(list), batch.files);

        QVERIFY(intake.addPaths({tmp.filePath(QStringLiteral("other.jpg"))}));
        QVERIFY(ready.wait());
        QCOMPARE(ready.size(), 2);
    }

    void duplicates_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("skipInBatch");
        QTest::addColumn<int>("taken");
        QTest::newRow("already in the list: no effect, no message") << true << false << 0;
        QTest::newRow("twice in one batch, as the forms do") << false << false << 2;
        QTest::newRow("twice in one batch, command line") << false << true << 1;
    }

    void duplicates()
    {
        QFETCH(bool, inList);
        QFETCH(bool, skipInBatch);
        QFETCH(int, taken);
        QTemporaryDir tmp;
        const QString pic = tmp.filePath(QStringLiteral("pic.jpg"));
        touch(pic);
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        intake.setSkipDuplicatesInBatch(skipInBatch);
        intake.setListContains([&](const QUrl &url) { return inList && url.toLocalFile() == pic; });
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QVERIFY(intake.addPaths({pic, pic}));
        QVERIFY(ready.wait());
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QCOMPARE(batch.files.size(), taken);
        QVERIFY(batch.refused.isEmpty());
    }

    // A form that is not shown holds the answers of its batch; it hands the batch over when
    // it is shown again. A discarded batch hands nothing over and frees the drop area.
    void inactiveFormHoldsItsBatch()
    {
        QTemporaryDir tmp;
        touch(tmp.filePath(QStringLiteral("a.mov")));
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        FileIntake otherForm(s.manager.get(), Destination::Projects);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QSignalSpy otherReady(&otherForm, &FileIntake::batchReady);
        QSignalSpy examined(&intake, &FileIntake::pathsExamined);
        QVERIFY(intake.addPaths({tmp.filePath(QStringLiteral("a.mov"))}));
        QVERIFY(examined.wait());
        intake.setActive(false);
        answerProbe(s, QStringLiteral("a.mov"), true, false);
        QCOMPARE(ready.size(), 0);
        QCOMPARE(otherReady.size(), 0); // never takes another form's files
        intake.setActive(true);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().first().value<IntakeBatch>().files.size(), 1);

        QVERIFY(intake.addPaths({tmp.filePath(QStringLiteral("a.mov"))}));
        intake.discardBatch();
        QVERIFY(!intake.isBatchOpen());
        answerProbe(s, QStringLiteral("a.mov"), true, false);
        // A new batch is the only one that comes through.
        touch(tmp.filePath(QStringLiteral("b.jpg")));
        QVERIFY(intake.addPaths({tmp.filePath(QStringLiteral("b.jpg"))}));
        QVERIFY(ready.wait());
        QCOMPARE(ready.size(), 2);
        QCOMPARE(names(ready.last().first().value<IntakeBatch>().files),
                 QStringList{QStringLiteral("b.jpg")});
        QCOMPARE(examined.size(), 2);
    }

    void openPanelRefusesFolders()
    {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.filePath(QStringLiteral("F")));
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        QSignalSpy entries(&intake, &FileIntake::folderEntryAdded);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QVERIFY(
            intake.addPaths({tmp.filePath(QStringLiteral("F"))}, FileIntake::Folders::FilesOnly));
        QVERIFY(ready.wait());
        QCOMPARE(entries.size(), 0);
        QCOMPARE(ready.first().first().value<IntakeBatch>().refused.size(), 1);
    }

    // A drop hands over URLs: their own bytes reach the intake, so a name that is not UTF-8
    // is named in the refusal instead of vanishing as a path that does not exist.
    void droppedUrls()
    {
        QTemporaryDir tmp;
        touch(tmp.filePath(QStringLiteral("ok.jpg")));
        const QByteArray bad = QFile::encodeName(tmp.path()) + "/caf\xe9.jpg";
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const QUrl badUrl = QUrl::fromEncoded("file://" + bad.toPercentEncoding("/"));
        QCOMPARE(FileIntake::nativePathOfUrl(badUrl), bad);
        QVERIFY(FileIntake::nativePathOfUrl(QUrl(QStringLiteral("https://h/x.jpg"))).isEmpty());

        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QVERIFY(intake.addUrls({QUrl::fromLocalFile(tmp.filePath(QStringLiteral("ok.jpg"))),
                                badUrl,
                                QUrl(QStringLiteral("https://h/x.jpg"))}));
        QVERIFY(ready.wait());
        ::unlink(bad.constData());
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QCOMPARE(names(batch.files), QStringList{QStringLiteral("ok.jpg")});
        QCOMPARE(batch.refused.size(), 2);
        QCOMPARE(batch.refused.at(0).kind, Kind::Unreadable);
        QCOMPARE(batch.refused.at(0).path, tmp.path() + QStringLiteral("/caf\\xe9.jpg"));
        QCOMPARE(batch.refused.at(0).reason, FolderWalk::Reason::notUtf8());
        QCOMPARE(batch.refused.at(1).kind, Kind::Missing);
    }

    void unreadableMessage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1
                             << QStringLiteral("Some items could not be read and were left out: "
                                               "/p0 (why)");
        QTest::newRow("four") << 4
                              << QStringLiteral("Some items could not be read and were left out: "
                                                "/p0 (why), /p1 (why), /p2 (why), and more");
    }

    void unreadableMessage()
    {
        QFETCH(int, count);
        QFETCH(QString, message);
        IntakeBatch batch;
        batch.refused.append({Kind::NotSupported, QStringLiteral("/x.txt"), QStringLiteral("no")});
        batch.refused.append({Kind::Missing, QStringLiteral("/gone"), QStringLiteral("no")});
        for (int k = 0; k < count; ++k)
            batch.refused.append(
                {Kind::Unreadable, QStringLiteral("/p%1").arg(k), QStringLiteral("why")});
        QCOMPARE(batch.unreadableMessage(), message);
        QCOMPARE(batch.notSupportedMessage(), QStringLiteral("File(s) not supported: x.txt"));
    }
};

QTEST_GUILESS_MAIN(TestIntake)
#include "tst_intake.moc"
