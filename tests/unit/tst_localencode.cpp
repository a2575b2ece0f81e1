// The local-encode pipeline with a fake encoder: real files are "encoded" into the work
// folder by the test and moved into the output folder by the session.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "RunFiles.h"
#include "SessionFixture.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "platform/PowerAssertion.h"

using namespace Qt::StringLiterals;

namespace {

// Every video gets the same figures, so files in a run differ by name only.
FilePtr makeVideo(const QString &name)
{
    return RunFiles::makeVideo(name, 1000, 10'000, 640);
}

} // namespace

// The test plays the encoder. startLocalEncodeForFiles() hands the files to the fake, encode()
// then puts an output into the work folder and marks the file encoded, and a call on the encoder
// delegate reports the result. encode() has to come before didFinishEncodingVideo(), which moves
// what it wrote. The flag in both delegate calls is true for the last file of the run and is what
// closes it. The effects are there when the call returns, so nothing waits on an event loop.
class TestLocalEncode final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, when its local SessionFixture is already destroyed. The count
    // is shared by the whole process, so an assertion left behind would otherwise upset the next
    // test.
    void cleanup() { QCOMPARE(PowerAssertion::heldCount(), 0); }

    void movesEachFileAndEndsOnce()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        // Two levels, neither of them made by the test: the run has to create the parent as well.
        const QString output = s.work.filePath(u"out/nested"_s);
        const FilePtr a = makeVideo(u"a.mov"_s);
        const FilePtr b = makeVideo(u"b.mov"_s);
        dm->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));

        // Only the first two names and their order are fixed here; what follows them is left open.
        QCOMPARE(s.notifications.names().mid(0, 2),
                 (QStringList{kNotificationIsLocalEncode, kNotificationDidStartProcessing}));
        QVERIFY(dm->isLocalEncode());
        QVERIFY(QDir(output).exists());
        QVERIFY(QDir(dm->workFolder()).exists());
        // value(0) gives an empty list when no run was started, so the comparison fails instead of
        // the index being out of range.
        QCOMPARE(s.encoder->encodeRuns.value(0), (QList<FilePtr>{a, b}));
        // A local run keeps the computer awake as an upload does, until it ends.
        QVERIFY(dm->holdsIdleSleepAssertion());
        QCOMPARE(PowerAssertion::heldCount(), 1);

        encode(s, a, u"a.mp4"_s);
        // With false the file is moved and listed at once, but the run stays open: the finish
        // count is still 0 below.
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        QVERIFY(QFile::exists(output + u"/a.mp4"_s));
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{a});
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);

        encode(s, b, u"b.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(b, true);
        QVERIFY(QFile::exists(output + u"/b.mp4"_s));
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{a, b}));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        // A local run hands no batch to the server.
        QVERIFY(s.server->batches.isEmpty());
        QVERIFY(!dm->holdsIdleSleepAssertion());
        QCOMPARE(PowerAssertion::heldCount(), 0);
        QVERIFY(dm->uploadFailedFiles().isEmpty());
    }

    void takenNameGetsTheDatedForm()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        QVERIFY(QDir().mkpath(output));
        // The name must be taken before the move, which is when it is checked.
        writeFile(output + u"/a.mp4"_s, "old");

        const FilePtr a = makeVideo(u"a.mov"_s);
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        encode(s, a, u"a.mp4"_s, "new");
        // Has to be set before the call that logs. It also makes the message a requirement: the
        // test fails if it doesn't come.
        QTest::ignoreMessage(QtDebugMsg, "File exists, changing output path");
        s.encoderDelegate()->didFinishEncodingVideo(a, true);

        QCOMPARE(readFile(output + u"/a.mp4"_s), QByteArray("old"));
        // Two files are expected, the old a.mp4 and the new one. Taking the plain name out leaves
        // the dated one to check.
        QStringList names = QDir(output).entryList(QDir::Files);
        QCOMPARE(names.size(), 2);
        names.removeOne(u"a.mp4"_s);
        // The exact time isn't known here, so only the shape is checked, as in "a 03-03-2024
        // 2.05.09 PM.mp4". The hour may have one digit, minutes and seconds have two.
        const QRegularExpression dated(uR"(^a \d\d-\d\d-\d{4} \d{1,2}\.\d\d\.\d\d (AM|PM)\.mp4$)"_s);
        QVERIFY2(dated.match(names.constFirst()).hasMatch(), qPrintable(names.constFirst()));
        QCOMPARE(readFile(output + u'/' + names.constFirst()), QByteArray("new"));
    }

    void datedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("dated");
        // 14:05:09 becomes 2.05.09 PM: a 12-hour clock, with zeros in front of minutes and seconds
        // but not the hour.
        QTest::newRow("afternoon") << u"clip.mp4"_s << QDateTime(QDate(2024, 3, 3), QTime(14, 5, 9))
                                   << u"clip 03-03-2024 2.05.09 PM.mp4"_s;
        // Hour 0 is written as 12 AM. The 31st shows that the month comes first, and .m4a that the
        // extension is kept.
        QTest::newRow("midnight") << u"clip_proxy.m4a"_s
                                  << QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1))
                                  << u"clip_proxy 12-31-2024 12.00.01 AM.m4a"_s;
        // The date goes before the last dot only, so "take.2" stays whole.
        QTest::newRow("dots in the base")
            << u"take.2.mp4"_s << QDateTime(QDate(2024, 1, 2), QTime(9, 30, 0))
            << u"take.2 01-02-2024 9.30.00 AM.mp4"_s;
    }

    void datedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, when);
        QFETCH(QString, dated);
        QCOMPARE(DataManager::datedFileName(name, when), dated);
    }

    void secondRunIntoTheSameFolderKeepsBoth()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        for (int run = 0; run < 2; ++run) {
            // A new File for each run, so the second doesn't start out marked as encoded by the
            // first.
            const FilePtr a = makeVideo(u"a.mov"_s);
            dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
            encode(s, a, u"a.mp4"_s, QByteArray::number(run));
            s.encoderDelegate()->didFinishEncodingVideo(a, true);
            // Holds in the second run too: the list covers the current run, not both.
            QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{a});
        }
        QStringList names = QDir(output).entryList(QDir::Files);
        QCOMPARE(names.size(), 2);
        // The content is the run number. Run 0 keeps the plain name and run 1 gets the dated one,
        // so "0" here shows that the first file wasn't overwritten.
        QCOMPARE(readFile(output + u"/a.mp4"_s), QByteArray("0"));
        names.removeOne(u"a.mp4"_s);
        QVERIFY2(names.constFirst().startsWith(u"a "_s), qPrintable(names.first()));
        QCOMPARE(readFile(output + u'/' + names.constFirst()), QByteArray("1"));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
    }

    void takenDatedNameLeavesTheFileForARetry()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        QVERIFY(QDir().mkpath(output));
        // The plain name and every dated name of the next minute are taken already, as
        // after another move within the same second: the move fails and nothing is
        // replaced or renamed otherwise.
        writeFile(output + u"/a.mp4"_s, "old");
        const QDateTime now = QDateTime::currentDateTime();
        // From one second before now to 59 after it. Starting at 10:00:00, that takes 9.59.59 to
        // 10.00.59, so the move finds its dated name in use as long as it comes within that
        // minute.
        for (int second = -1; second < 60; ++second) {
            const QString dated = DataManager::datedFileName(u"a.mp4"_s, now.addSecs(second));
            writeFile(output + u'/' + dated, "old");
        }
        // Counted from the folder, so the check below shows that no file was added under yet
        // another name.
        const int before = int(QDir(output).entryList(QDir::Files).size());

        const FilePtr a = makeVideo(u"a.mov"_s);
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        const QString encoded = encode(s, a, u"a.mp4"_s, "new");
        s.encoderDelegate()->didFinishEncodingVideo(a, true);

        QCOMPARE(int(QDir(output).entryList(QDir::Files).size()), before);
        // The output is still in the work folder with its content, which is what a retry would
        // move.
        QCOMPARE(readFile(encoded), QByteArray("new"));
        QVERIFY(dm->uploadedFiles().isEmpty());
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{a});
        // The run ends although its only file could not be moved.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    void moveIsLogged()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        const FilePtr a = makeVideo(u"a.mov"_s);
        QTest::ignoreMessage(QtDebugMsg, "startLocalEncode");
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        // The path is needed for the expected text, so the file is written before the message is
        // announced.
        const QString encoded = encode(s, a, u"a.mp4"_s);
        // Both ends as URLs, the way the encoder records where it wrote the file.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(
                                 u"moving file at [%1] to [%2]"_s
                                     .arg(QUrl::fromLocalFile(encoded).toString(),
                                          QUrl::fromLocalFile(output + u"/a.mp4"_s).toString())));
        s.encoderDelegate()->didFinishEncodingVideo(a, true);
        QVERIFY(QFile::exists(output + u"/a.mp4"_s));
    }

    void audioConvertedBeforeIsMovedNotConvertedAgain()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        auto song = std::make_shared<File>();
        // The source doesn't exist, so the song in the output folder can only be the one converted
        // earlier.
        song->setUrl(QUrl::fromLocalFile(u"/nonexistent/song.wav"_s));
        song->setIsAudio(true);
        // encode() writes its results into the video detail, so audio needs one as well.
        song->setVideoDetail(std::make_shared<VideoDetail>());
        encode(s, song, u"song.m4a"_s); // by an earlier run
        const FilePtr clip = makeVideo(u"clip.mov"_s);
        dm->startLocalEncodeForFiles({song, clip}, QUrl::fromLocalFile(output));
        // The song is already marked as encoded and is kept from the encoder, which therefore
        // never reports on it. It still has to be moved and listed by the end.
        QCOMPARE(s.encoder->encodeRuns.value(0), QList<FilePtr>{clip});
        encode(s, clip, u"clip.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(clip, true);
        QVERIFY(QFile::exists(output + u"/song.m4a"_s));
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{song, clip}));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    void nothingToEncodeStillEnds()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr kept = makeVideo(u"kept.mov"_s);
        kept->videoDetail()->setDoNotEncode(true);
        // Neither marked as audio nor given a video detail, so there is nothing in it to encode.
        auto doc = std::make_shared<File>();
        doc->setUrl(QUrl::fromLocalFile(u"/nonexistent/notes.pdf"_s));
        const QString output = s.work.filePath(u"out"_s);
        dm->startLocalEncodeForFiles({kept, doc}, QUrl::fromLocalFile(output));

        QVERIFY(s.encoder->encodeRuns.isEmpty());
        // No delegate call will come to close this run, so it has to end within the start call
        // itself.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        // Neither copied nor listed.
        QVERIFY(dm->uploadedFiles().isEmpty());
        QVERIFY(dm->failedFiles().isEmpty());
        QVERIFY(QDir(output).entryList(QDir::Files).isEmpty());
    }

    void failureOtherThanTheLastStillEnds()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        const FilePtr a = makeVideo(u"a.mov"_s);
        const FilePtr b = makeVideo(u"b.mov"_s);
        dm->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));
        // A failure with the flag false is noted without closing the run, which goes on to b.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(a, false);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        encode(s, b, u"b.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(b, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{a});
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{b});
    }

    void lastFailureEndsOnce_data()
    {
        QTest::addColumn<bool>("withUnencodable");
        QTest::newRow("only videos") << false;
        QTest::newRow("with a file not to encode") << true;
    }

    void lastFailureEndsOnce()
    {
        QFETCH(bool, withUnencodable);
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        const FilePtr a = makeVideo(u"a.mov"_s);
        const FilePtr b = makeVideo(u"b.mov"_s);
        QList<FilePtr> files{a, b};
        if (withUnencodable) {
            const FilePtr kept = makeVideo(u"kept.mov"_s);
            kept->videoDetail()->setDoNotEncode(true);
            // Put first, so the run has three files but gets only two reports from the encoder. An
            // end that waited for as many reports as files would never come.
            files.prepend(kept);
        }
        dm->startLocalEncodeForFiles(files, QUrl::fromLocalFile(output));
        encode(s, a, u"a.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        // The last report closes the run even when it is a failure, and only once.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(b, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        // The file that was not to be encoded doesn't count as failed.
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{b});
    }

    void everyEncodeFailingWithAFileNotToEncodeEnds()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr kept = makeVideo(u"kept.mov"_s);
        kept->videoDetail()->setDoNotEncode(true);
        const FilePtr a = makeVideo(u"a.mov"_s);
        dm->startLocalEncodeForFiles({kept, a}, QUrl::fromLocalFile(s.work.filePath(u"out"_s)));
        // No file was moved in this run, so its end can't depend on a successful move.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(a, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    void failedMoveIsListedAndRetryMovesIt()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        // The output "folder" is a file: nothing can be moved into it.
        const QString output = s.work.filePath(u"blocked"_s);
        // A plain file at that path keeps the folder from being created, so the move fails after a
        // successful encode.
        writeFile(output, "not a folder");
        const FilePtr a = makeVideo(u"a.mov"_s);
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        const QString encoded = encode(s, a, u"a.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(a, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(dm->uploadedFiles().isEmpty());
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{a});
        QVERIFY(QFile::exists(encoded)); // nothing lost

        // Once the folder can be made, a retry moves the file without encoding it again.
        QVERIFY(QFile::remove(output));
        // Taken before the retry. The file is still marked as encoded, so the count must not grow.
        const int encodeRuns = int(s.encoder->encodeRuns.size());
        dm->retryUploadForFailedFiles();
        QCOMPARE(int(s.encoder->encodeRuns.size()), encodeRuns);
        QVERIFY(QFile::exists(output + u"/a.mp4"_s));
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{a});
        // The retry is a run of its own with its own end. It needs no encoder report, since it
        // only has a move to do.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
        QCOMPARE(dm->localEncodeOutputDirUrl(), QUrl::fromLocalFile(output));
    }

    void retryOfALocalRunEncodesTheFailuresIntoTheSameFolder()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(u"out"_s);
        const FilePtr a = makeVideo(u"a.mov"_s);
        const FilePtr b = makeVideo(u"b.mov"_s);
        dm->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));
        encode(s, a, u"a.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(b, true);

        dm->retryUploadForFailedFiles();
        QVERIFY(dm->isLocalEncode());
        // Only b goes back to the encoder; a was moved in the first run and is left alone.
        QCOMPARE(s.encoder->encodeRuns.constLast(), QList<FilePtr>{b});
        encode(s, b, u"b.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(b, true);
        QVERIFY(QFile::exists(output + u"/b.mp4"_s));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
        // The retry announces its start and its end like a first run, so both counts reach two.
        QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 2);
    }

private:
    // Writes the file's "encoded" output into the work folder and marks it encoded.
    static QString encode(SessionFixture &s,
                          const FilePtr &file,
                          const QString &name,
                          const QByteArray &content = "encoded")
    {
        // One folder per source name, such as job-a.mov/a.mp4, so outputs with the same name from
        // different sources stay apart.
        const QString dir = s.manager->workFolder() + u"/job-"_s + file->url().fileName();
        QDir().mkpath(dir);
        const QString path = dir + u'/' + name;
        writeFile(path, content);
        file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
        // The real size in bytes: the default content gives 7.
        file->videoDetail()->setEncodedSize(double(content.size()));
        // Together with the URL above, this makes the file count as encoded; a run started
        // afterwards moves it without encoding it.
        file->videoDetail()->setEncodeSuccess(true);
        return path;
    }

    // Replaces what the file held, since WriteOnly truncates. The content is flushed when the
    // QFile is destroyed, so it can be read or moved on return. QVERIFY contains a bare return, so
    // this function has to return void.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // A file that can't be opened reads as empty, which fails any comparison with the non-empty
    // contents used in these tests.
    static QByteArray readFile(const QString &path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLocalEncode)
#include "tst_localencode.moc"
