/*
 * Drives the intake from paths on disk to finished batches, using real files in temporary folders
 * and a session fixture whose encoder collects the probes. Paths are handed over, a worker
 * examines them, and pathsExamined reports that step; files whose extension does not settle the
 * matter then wait for a probe, which the tests answer by hand. Once no answer is outstanding,
 * batchReady delivers the accepted files and the refusals. Tests of the folder walk call
 * FolderWalk directly, without a session. Spies are set up before paths are added, so that no
 * signal is missed.
 */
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

using namespace Qt::StringLiterals;

using Destination = FileAcceptance::Destination;
using Kind = IntakeRefusal::Kind;

// Needed for the destination column of batchByDestination, whose values pass through Qt's
// meta-type system.
Q_DECLARE_METATYPE(FileAcceptance::Destination)

namespace {

// Makes missing parent folders as well. QVERIFY returns from this function alone, so a caller
// carries on after a failure recorded here.
void touch(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Reduces files to their names and keeps the order, so a comparison checks the batch's order too.
QStringList names(const QList<FilePtr> &files)
{
    QStringList out;
    for (const FilePtr &file : files)
        out << file->url().fileName();
    return out;
}

// Picks the refusals of one kind and strips the folders, which differ on each run because they are
// temporary.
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
        // Takes the first probe with this name. The flags are set before the delegate is called,
        // since the call may finish the batch at once and the acceptance rules read them.
        for (const FilePtr &file : std::as_const(s.encoder->backgroundProbes)) {
            if (file->url().fileName() != name)
                continue;
            file->setIsVideo(video);
            file->setIsAudio(audio);
            s.encoderDelegate()->didFinishLoadingDetailsForFile(file);
            return;
        }
        // A file that was never sent to the probe fails the test here, instead of showing up later
        // as a batch that does not arrive.
        QFAIL(qPrintable(u"no probe for "_s + name));
    }

private slots:
    // ---- folder walk ------------------------------------------------------------------

    // Each file found keeps the file it led to, so that a later read can tell when another
    // stands under its name: a plain file as itself, a link inside the folder by its target.
    void walkKeepsWhichFileEachPathLedTo()
    {
        QTemporaryDir tmp;
        const QString d = tmp.filePath(u"d"_s);
        QVERIFY(QDir().mkpath(d));
        QFile a(d + u"/a.mov"_s);
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("a");
        a.close();
        QVERIFY(QFile::link(d + u"/a.mov"_s, d + u"/link.mov"_s));
        // stat follows links, so device and inode are those of the file itself, which is what both
        // entries must lead to.
        struct stat target = {};
        QCOMPARE(::stat(QFile::encodeName(d + u"/a.mov"_s).constData(), &target), 0);
        const FileIdentity expected{quint64(target.st_dev), quint64(target.st_ino), true};

        const FolderWalk::Result result = FolderWalk::walkDroppedFolder(QFile::encodeName(d));
        QCOMPARE(result.files.size(), 2);
        QCOMPARE(result.files[0].identity, expected);
        // Device and inode stay the same through the link; just the plainFile flag tells the two
        // entries apart.
        FileIdentity viaLink = expected;
        viaLink.plainFile = false;
        QCOMPARE(result.files[1].identity, viaLink);
    }

    // d/{a.mov, b/ (unreadable), c.mov, zz/z.mov} and every kind of entry that is not taken:
    // the walk goes on past each and names it with its reason.
    void walkReportsWhatItLeavesOut()
    {
        QTemporaryDir tmp;
        // A separate temporary folder, so that links into it really leave the tree under d.
        QTemporaryDir outside;
        const QString d = tmp.filePath(u"d"_s);
        touch(d + u"/a.mov"_s);
        touch(d + u"/b/hidden-by-mode.mov"_s);
        touch(d + u"/c.mov"_s);
        touch(d + u"/zz/z.mov"_s);
        // Expected neither among the files nor among the problems: hidden entries are passed over
        // without a report.
        touch(d + u"/.hidden/secret.mov"_s);
        touch(d + u"/locked.mov"_s);
        touch(outside.filePath(u"id_rsa"_s));
        QVERIFY(QFile::link(outside.path(), d + u"/keys"_s));
        QVERIFY(QFile::link(outside.filePath(u"id_rsa"_s), d + u"/key"_s));
        // Points to a file inside the walked folder, so it is taken as a file of its own, next to
        // c.mov.
        QVERIFY(QFile::link(d + u"/c.mov"_s, d + u"/same.mov"_s));
        QVERIFY(QFile::link(d + u"/nowhere"_s, d + u"/broken.mov"_s));
        QVERIFY(QFile::link(d, d + u"/zz/loop"_s));
        QCOMPARE(::mkfifo(QFile::encodeName(d + u"/pipe.mov"_s).constData(), 0600), 0);
        // The byte 0xff never occurs in valid UTF-8, so no QString can be encoded back to this
        // name.
        const QByteArray bad = QFile::encodeName(d) + "/bad\xff.mov";
        {
            // Qt cannot name it: made with the bytes themselves.
            const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // The modes are cleared last, after the files inside b have been made.
        QVERIFY(QFile::setPermissions(d + u"/b"_s, QFileDevice::Permissions()));
        QVERIFY(QFile::setPermissions(d + u"/locked.mov"_s, QFileDevice::Permissions()));

        FolderWalk::Result result;
        bool modesBind = false;
        {
            // Root can read entries whatever their mode. The guard takes that override away for
            // the length of this block, and active() tells whether it worked.
            FileAccess::WithoutAccessOverride asOrdinaryUser;
            modesBind = asOrdinaryUser.active();
            if (!modesBind)
                qInfo("Cannot drop the access override here: the unreadable entries read");
            result = FolderWalk::walkDroppedFolder(QFile::encodeName(d));
        }
        // Done before the comparisons, because a failing one returns from the test and b could
        // then not be emptied.
        QFile::setPermissions(d + u"/b"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        ::unlink(bad.constData()); // Qt's clean-up cannot name it

        QStringList relative;
        for (const auto &found : std::as_const(result.files))
            relative << found.relativePath;
        QStringList expected{u"d/a.mov"_s, u"d/c.mov"_s, u"d/same.mov"_s, u"d/zz/z.mov"_s};
        if (!modesBind) {
            // Without a way to take root's override, the mode denies nothing.
            expected.insert(1, u"d/b/hidden-by-mode.mov"_s);
            // The index counts the entry just inserted: the list is now a.mov,
            // b/hidden-by-mode.mov, c.mov, same.mov, zz/z.mov, so 3 puts locked.mov between c.mov
            // and same.mov.
            expected.insert(3, u"d/locked.mov"_s);
        }
        QCOMPARE(relative, expected);

        // A hash keyed by path, so the order in which problems are reported does not matter here.
        QHash<QString, QString> problems;
        // Cuts the folder and its slash off, turning "<d>/zz/loop" into "zz/loop".
        for (const auto &problem : std::as_const(result.problems))
            problems.insert(problem.path.mid(d.size() + 1), problem.reason);
        // The name that is not UTF-8 is expected in its display form, with the bad byte written
        // out as the four characters \xff.
        QHash<QString, QString> expectedProblems{
            {u"bad\\xff.mov"_s, FolderWalk::Reason::notUtf8()},
            {u"broken.mov"_s, FolderWalk::Reason::brokenLink()},
            {u"key"_s, FolderWalk::Reason::linkOutside()},
            {u"keys"_s, FolderWalk::Reason::linkToFolder()},
            {u"pipe.mov"_s, FolderWalk::Reason::notRegular("named pipe")},
            {u"zz/loop"_s, FolderWalk::Reason::linkToFolder()},
        };
        // These two are problems just when the modes deny access; otherwise their files are in the
        // expected list above.
        if (modesBind) {
            expectedProblems.insert(u"b"_s, FolderWalk::Reason::cannotReadFolder(EACCES));
            expectedProblems.insert(u"locked.mov"_s, FolderWalk::Reason::cannotRead(EACCES));
        }
        QCOMPARE(problems, expectedProblems);
    }

    // The kind is stored as an int, so the nested enum needs no meta-type declaration.
    void givenPath_data()
    {
        QTest::addColumn<QString>("entry"); // made by the test below
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        using K = FolderWalk::GivenPath::Kind;
        QTest::newRow("file") << "file" << int(K::File) << QString();
        QTest::newRow("folder") << "folder" << int(K::Folder) << QString();
        // Differs from the walk, which reports a link to a folder met inside the tree as a
        // problem.
        QTest::newRow("link to folder is the user's choice")
            << "folderlink" << int(K::Folder) << QString();
        QTest::newRow("missing") << "missing" << int(K::Missing) << FolderWalk::Reason::missing();
        QTest::newRow("fifo") << "fifo" << int(K::Problem)
                              << FolderWalk::Reason::notRegular("named pipe");
        // The leading slash makes the test use this path as it stands, instead of looking in its
        // temporary folder.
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
        touch(tmp.filePath(u"file"_s));
        QDir().mkpath(tmp.filePath(u"folder"_s));
        QFile::link(tmp.filePath(u"folder"_s), tmp.filePath(u"folderlink"_s));
        // The target "gone" is never created, which is what breaks the link.
        QFile::link(tmp.filePath(u"gone"_s), tmp.filePath(u"broken"_s));
        ::mkfifo(QFile::encodeName(tmp.filePath(u"fifo"_s)).constData(), 0600);
        // Works on encoded bytes rather than a QString, because the "bad" row appends a byte that
        // a QString could not carry.
        QByteArray native = entry.startsWith(u'/') ? QFile::encodeName(entry)
                                                   : QFile::encodeName(tmp.filePath(entry));
        if (entry == "bad"_L1) {
            native += "\xfe";
            const int fd = ::open(native.constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const FolderWalk::GivenPath given = FolderWalk::examineGivenPath(native);
        // Removed through its raw bytes and before the comparisons, which would return early on
        // failure and leave it behind.
        if (entry == "bad"_L1)
            ::unlink(native.constData());
        QCOMPARE(int(given.kind), kind);
        QCOMPARE(given.reason, reason);
        // Holds for every row, also for the missing path and the one that is not UTF-8.
        QVERIFY(QFileInfo(given.path).isAbsolute());
    }

    void displayPath_data()
    {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QString>("shown");
        // The bytes c3 a9 are valid UTF-8 for é, so they are shown as text.
        QTest::newRow("text") << QByteArray("/a/b\xc3\xa9.mov") << u"/a/bé.mov"_s;
        QTest::newRow("latin-1 byte") << QByteArray("/a/caf\xe9.mov") << u"/a/caf\\xe9.mov"_s;
        // e2 82 begins a three-byte character whose last byte is absent. Each of the two bytes is
        // escaped by itself, and normal text resumes at the dot.
        QTest::newRow("cut sequence") << QByteArray("/a/\xe2\x82.mov") << u"/a/\\xe2\\x82.mov"_s;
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

        // The same three names go to two destinations, so the difference in outcome comes from the
        // destination alone.
        const QStringList three{u"a.mov"_s, u"b.txt"_s, u"c.m4a"_s};
        QTest::newRow("media library: a.mov probed, b.txt and c.m4a refused at once")
            << Destination::MediaLibrary << three << QStringList{u"a.mov"_s} << QStringList()
            << QStringList() << QStringList{u"a.mov"_s} << u"File(s) not supported: b.txt, c.m4a"_s;
        QTest::newRow("projects take all three, in the given order")
            << Destination::Projects << three << QStringList{u"a.mov"_s} << QStringList()
            << QStringList() << three << QString();
        // The first file's probe answers last: the batch keeps the given order all the same.
        const QStringList four{u"a.mov"_s, u"b.mov"_s, u"c.pdf"_s, u"d.mov"_s};
        QTest::newRow("probes answering in reverse")
            << Destination::Projects << four << QStringList{u"d.mov"_s, u"b.mov"_s, u"a.mov"_s}
            << QStringList() << QStringList() << four << QString();
        // Here p.jpg and s.mp3 are refused by name and i.jpeg after its probe, yet the message
        // lists them in the order they were added.
        QTest::newRow("local: only video or audio")
            << Destination::Local
            << QStringList{u"p.jpg"_s, u"s.mp3"_s, u"t.wav"_s, u"v.mov"_s, u"i.jpeg"_s}
            << QStringList{u"v.mov"_s} << QStringList{u"t.wav"_s} << QStringList{u"i.jpeg"_s}
            << QStringList{u"t.wav"_s, u"v.mov"_s}
            << u"File(s) not supported: p.jpg, s.mp3, i.jpeg"_s;
        // The audio flag does not decide here: w.wav and x.flac get the same answer, but just the
        // wav is accepted.
        QTest::newRow("media library: probed, not a video, but an accepted kind")
            << Destination::MediaLibrary << QStringList{u"w.wav"_s, u"x.flac"_s, u"y"_s}
            << QStringList() << QStringList{u"w.wav"_s, u"x.flac"_s} << QStringList{u"y"_s}
            << QStringList{u"w.wav"_s} << u"File(s) not supported: x.flac, y"_s;
        // Goes in as A.jpg and appears in the message as a.jpg. No file needs a probe, so the
        // batch must complete without any answer.
        QTest::newRow("four refused: and more")
            << Destination::Local << QStringList{u"A.jpg"_s, u"b.txt"_s, u"c.nfo"_s, u"d.nfo"_s}
            << QStringList() << QStringList() << QStringList() << QStringList()
            << u"File(s) not supported: a.jpg, b.txt, c.nfo, and more"_s;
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
        // True means that a batch was opened. The work finishes once wait() below runs the event
        // loop.
        QVERIFY(intake.addPaths(paths));
        // Nothing comes from inside the call: the paths are looked at on a worker.
        QCOMPARE(examined.size(), 0);
        QVERIFY(examined.wait());
        // The three answer lists together name each file that needs a probe, so a file probed
        // needlessly, or not at all, shows up in this count.
        QCOMPARE(s.encoder->backgroundProbes.size(), videos.size() + audios.size() + others.size());
        for (const QString &name : std::as_const(videos))
            answerProbe(s, name, true, false);
        for (const QString &name : std::as_const(audios))
            answerProbe(s, name, false, true);
        // With answers still due from the "others" the batch must not be out yet; with none due it
        // must already have arrived.
        QCOMPARE(ready.size(), others.isEmpty() ? 1 : 0);
        for (const QString &name : std::as_const(others))
            answerProbe(s, name, false, false);
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QCOMPARE(names(batch.files), accepted);
        QCOMPARE(batch.notSupportedMessage(), message);
        // Files refused for their type must not turn up as unreadable as well.
        QVERIFY(batch.unreadableMessage().isEmpty());
        QVERIFY(!intake.isBatchOpen());
    }

    // A drop while a batch waits for its probes is ignored entirely; the folder's entry comes
    // first, its files carry their relative paths, and a second drop works once the first
    // batch is in.
    void dropWhileWaitingAndFolderEntries()
    {
        QTemporaryDir tmp;
        touch(tmp.filePath(u"Trip/day1/clip.mov"_s));
        touch(tmp.filePath(u"Trip/still.jpg"_s));
        touch(tmp.filePath(u"other.jpg"_s));
        SessionFixture s;
        // Projects take the jpg without a probe, so clip.mov is the one file that keeps this batch
        // open.
        FileIntake intake(s.manager.get(), Destination::Projects);
        QList<FilePtr> entries;
        connect(&intake, &FileIntake::folderEntryAdded, this, [&entries](const FilePtr &e) {
            entries << e;
        });
        QSignalSpy ready(&intake, &FileIntake::batchReady);

        QSignalSpy examined(&intake, &FileIntake::pathsExamined);
        QVERIFY(intake.addPaths({tmp.filePath(u"Trip"_s), tmp.filePath(u"nothing-here.mov"_s)}));
        // Refused even before the worker has reported: the batch counts as open from the first
        // call on.
        QVERIFY(!intake.addPaths({tmp.filePath(u"other.jpg"_s)}));
        QVERIFY(examined.wait());
        // One entry for the dropped folder itself; the subfolder day1 gets none.
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.first()->isFolderEntry());
        QCOMPARE(entries.first()->size(), 0.0);
        QVERIFY(intake.isBatchOpen());
        // Tried again in the second stage, now that the paths are examined and the probe is
        // outstanding.
        QVERIFY(!intake.addPaths({tmp.filePath(u"other.jpg"_s)}));
        QCOMPARE(ready.size(), 0);

        answerProbe(s, u"clip.mov"_s, true, false);
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QStringList relative;
        for (const FilePtr &file : batch.files)
            relative << file->relativePath();
        // The walk's order (depth first, by name), not the order of the probe answers.
        QCOMPARE(relative, (QStringList{u"Trip/day1/clip.mov"_s, u"Trip/still.jpg"_s}));
        // The missing path does not stop the batch. It is listed as a refusal of its own kind and
        // stays out of the message about unsupported files.
        QCOMPARE(refusedNames(batch, Kind::Missing), QStringList{u"nothing-here.mov"_s});
        QVERIFY(batch.notSupportedMessage().isEmpty());

        // The entry stands for the folder: its files go with it when it is removed.
        QList<FilePtr> list{entries.first()};
        list += batch.files;
        // Both helpers return files without the entry: one picks what belongs to it, the other
        // drops folder entries from a list.
        QCOMPARE(FileIntake::filesInsideFolderEntry(list, entries.first()), batch.files);
        QCOMPARE(FileIntake::withoutFolderEntries(list), batch.files);

        // Accepted now because the first batch has been handed over. other.jpg needs no probe, so
        // waiting for the signal is enough.
        QVERIFY(intake.addPaths({tmp.filePath(u"other.jpg"_s)}));
        QVERIFY(ready.wait());
        QCOMPARE(ready.size(), 2);
    }

    // The same picture is given twice in every row: 0 are taken if the list already has it, 2 by
    // default, and 1 when duplicates within the batch are skipped.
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
        const QString pic = tmp.filePath(u"pic.jpg"_s);
        touch(pic);
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        intake.setSkipDuplicatesInBatch(skipInBatch);
        // Captures inList and pic by reference, which works because both are declared before the
        // intake and so outlive it.
        intake.setListContains([&](const QUrl &url) { return inList && url.toLocalFile() == pic; });
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QVERIFY(intake.addPaths({pic, pic}));
        QVERIFY(ready.wait());
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QCOMPARE(batch.files.size(), taken);
        // A skipped duplicate is not a refusal, so the user gets no message about it.
        QVERIFY(batch.refused.isEmpty());
    }

    // A form that is not shown holds the answers of its batch; it hands the batch over when
    // it is shown again. A discarded batch hands nothing over and frees the drop area.
    void inactiveFormHoldsItsBatch()
    {
        QTemporaryDir tmp;
        touch(tmp.filePath(u"a.mov"_s));
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        // Shares the manager with the first intake but has no batch open, so the probe answer must
        // pass it by.
        FileIntake otherForm(s.manager.get(), Destination::Projects);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QSignalSpy otherReady(&otherForm, &FileIntake::batchReady);
        QSignalSpy examined(&intake, &FileIntake::pathsExamined);
        QVERIFY(intake.addPaths({tmp.filePath(u"a.mov"_s)}));
        QVERIFY(examined.wait());
        // Switched off after the probe was sent and before its answer arrives, so the answer has
        // to be kept.
        intake.setActive(false);
        answerProbe(s, u"a.mov"_s, true, false);
        QCOMPARE(ready.size(), 0);
        QCOMPARE(otherReady.size(), 0); // never takes another form's files
        // The held batch is delivered from inside this call, without returning to the event loop.
        intake.setActive(true);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.first().first().value<IntakeBatch>().files.size(), 1);

        QVERIFY(intake.addPaths({tmp.filePath(u"a.mov"_s)}));
        // Discarded right after the start, before the event loop could deliver the worker's
        // result.
        intake.discardBatch();
        QVERIFY(!intake.isBatchOpen());
        answerProbe(s, u"a.mov"_s, true, false);
        // A new batch is the only one that comes through.
        touch(tmp.filePath(u"b.jpg"_s));
        QVERIFY(intake.addPaths({tmp.filePath(u"b.jpg"_s)}));
        QVERIFY(ready.wait());
        // One batch from the first part and one for b.jpg; the discarded one adds nothing.
        QCOMPARE(ready.size(), 2);
        QCOMPARE(names(ready.last().first().value<IntakeBatch>().files), QStringList{u"b.jpg"_s});
        // addPaths was called three times, but the discarded batch does not announce its examined
        // paths either.
        QCOMPARE(examined.size(), 2);
    }

    void openPanelRefusesFolders()
    {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.filePath(u"F"_s));
        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        QSignalSpy entries(&intake, &FileIntake::folderEntryAdded);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        // With FilesOnly a folder becomes a refusal. The batch still arrives, without files, so
        // the caller learns the outcome.
        QVERIFY(intake.addPaths({tmp.filePath(u"F"_s)}, FileIntake::Folders::FilesOnly));
        QVERIFY(ready.wait());
        QCOMPARE(entries.size(), 0);
        QCOMPARE(ready.first().first().value<IntakeBatch>().refused.size(), 1);
    }

    // A drop hands over URLs: their own bytes reach the intake, so a name that is not UTF-8
    // is named in the refusal instead of vanishing as a path that does not exist.
    void droppedUrls()
    {
        QTemporaryDir tmp;
        touch(tmp.filePath(u"ok.jpg"_s));
        // A lone 0xe9 followed by a dot is not valid UTF-8, so the name is put together from raw
        // bytes.
        const QByteArray bad = QFile::encodeName(tmp.path()) + "/caf\xe9.jpg";
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Slashes are exempt from the encoding so that the path keeps its structure, while the
        // byte 0xe9 becomes %E9. The check below expects exactly the original bytes back.
        const QUrl badUrl = QUrl::fromEncoded("file://" + bad.toPercentEncoding("/"));
        QCOMPARE(FileIntake::nativePathOfUrl(badUrl), bad);
        // A URL that is not a local file has no native path and gives an empty result.
        QVERIFY(FileIntake::nativePathOfUrl(QUrl(u"https://h/x.jpg"_s)).isEmpty());

        SessionFixture s;
        FileIntake intake(s.manager.get(), Destination::Projects);
        QSignalSpy ready(&intake, &FileIntake::batchReady);
        QVERIFY(intake.addUrls(
            {QUrl::fromLocalFile(tmp.filePath(u"ok.jpg"_s)), badUrl, QUrl(u"https://h/x.jpg"_s)}));
        // The file must stay in place until the batch is in, since the worker looks at it on disk;
        // it is unlinked after that.
        QVERIFY(ready.wait());
        ::unlink(bad.constData());
        QCOMPARE(ready.size(), 1);
        const auto batch = ready.first().first().value<IntakeBatch>();
        QCOMPARE(names(batch.files), QStringList{u"ok.jpg"_s});
        // Refusals keep the order of the drop: the badly named file comes first, then the web
        // address, which counts as missing because it has no local path.
        QCOMPARE(batch.refused.size(), 2);
        QCOMPARE(batch.refused.at(0).kind, Kind::Unreadable);
        QCOMPARE(batch.refused.at(0).path, tmp.path() + u"/caf\\xe9.jpg"_s);
        QCOMPARE(batch.refused.at(0).reason, FolderWalk::Reason::notUtf8());
        QCOMPARE(batch.refused.at(1).kind, Kind::Missing);
    }

    // Up to three items are listed with their reasons. With four, /p3 is replaced by "and more".
    void unreadableMessage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1
                             << u"Some items could not be read and were left out: "
                                "/p0 (why)"_s;
        QTest::newRow("four") << 4
                              << u"Some items could not be read and were left out: "
                                 "/p0 (why), /p1 (why), /p2 (why), and more"_s;
    }

    void unreadableMessage()
    {
        QFETCH(int, count);
        QFETCH(QString, message);
        IntakeBatch batch;
        // Two refusals of other kinds come first, to show that the message picks out the
        // unreadable ones: with count 0 it must stay empty.
        batch.refused.append({Kind::NotSupported, u"/x.txt"_s, u"no"_s});
        batch.refused.append({Kind::Missing, u"/gone"_s, u"no"_s});
        for (int k = 0; k < count; ++k)
            batch.refused.append({Kind::Unreadable, u"/p%1"_s.arg(k), u"why"_s});
        QCOMPARE(batch.unreadableMessage(), message);
        // Shows the file name alone, x.txt for /x.txt, and leaves out the missing and unreadable
        // entries.
        QCOMPARE(batch.notSupportedMessage(), u"File(s) not supported: x.txt"_s);
    }
};

// Runs on a QCoreApplication, whose event loop the spies' wait() calls need for the worker's
// results to come in.
QTEST_GUILESS_MAIN(TestIntake)
#include "tst_intake.moc"
