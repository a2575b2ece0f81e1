// The local-encode pipeline with a fake encoder: real files are "encoded" into the work
// folder by the test and moved into the output folder by the session.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "SessionFixture.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "platform/PowerAssertion.h"

using namespace Qt::StringLiterals;

namespace {

FilePtr makeVideo(const QString &name)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(QStringLiteral("/nonexistent/") + name));
    file->setSize(1000);
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(10'000);
    detail->setWidthToEncode(640);
    file->setVideoDetail(detail);
    return file;
}

} // namespace

class TestLocalEncode final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(PowerAssertion::heldCount(), 0); }

    void movesEachFileAndEndsOnce()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(QStringLiteral("out/nested"));
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        const FilePtr b = makeVideo(QStringLiteral("b.mov"));
        dm->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));

        QCOMPARE(s.notifications.names().mid(0, 2),
                 (QStringList{kNotificationIsLocalEncode, kNotificationDidStartProcessing}));
        QVERIFY(dm->isLocalEncode());
        QVERIFY(QDir(output).exists());
        QVERIFY(QDir(dm->workFolder()).exists());
        QCOMPARE(s.encoder->encodeRuns.value(0), (QList<FilePtr>{a, b}));
        // A local run keeps the computer awake as an upload does, until it ends.
        QVERIFY(dm->holdsIdleSleepAssertion());
        QCOMPARE(PowerAssertion::heldCount(), 1);

        encode(s, a, QStringLiteral("a.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        QVERIFY(QFile::exists(output + QStringLiteral("/a.mp4")));
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{a});
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);

        encode(s, b, QStringLiteral("b.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(b, true);
        QVERIFY(QFile::exists(output + QStringLiteral("/b.mp4")));
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{a, b}));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(s.server->batches.isEmpty());
        QVERIFY(!dm->holdsIdleSleepAssertion());
        QCOMPARE(PowerAssertion::heldCount(), 0);
        QVERIFY(dm->uploadFailedFiles().isEmpty());
    }

    void takenNameGetsTheDatedForm()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(output));
        writeFile(output + QStringLiteral("/a.mp4"), "old");

        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        encode(s, a, QStringLiteral("a.mp4"), "new");
        QTest::ignoreMessage(QtDebugMsg, "File exists, changing output path");
        s.encoderDelegate()->didFinishEncodingVideo(a, true);

        QCOMPARE(readFile(output + QStringLiteral("/a.mp4")), QByteArray("old"));
        QStringList names = QDir(output).entryList(QDir::Files);
        QCOMPARE(names.size(), 2);
        names.removeOne(QStringLiteral("a.mp4"));
        const QRegularExpression dated(
            QStringLiteral(R"(^a \d\d-\d\d-\d{4} \d{1,2}\.\d\d\.\d\d (AM|PM)\.mp4$)"));
        QVERIFY2(dated.match(names.constFirst()).hasMatch(), qPrintable(names.constFirst()));
        QCOMPARE(readFile(output + u'/' + names.constFirst()), QByteArray("new"));
    }

    void datedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("dated");
        QTest::newRow("afternoon")
            << QStringLiteral("clip.mp4") << QDateTime(QDate(2024, 3, 3), QTime(14, 5, 9))
            << QStringLiteral("clip 03-03-2024 2.05.09 PM.mp4");
        QTest::newRow("midnight") << QStringLiteral("clip_proxy.m4a")
                                  << QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1))
                                  << QStringLiteral("clip_proxy 12-31-2024 12.00.01 AM.m4a");
        QTest::newRow("dots in the base")
            << QStringLiteral("take.2.mp4") << QDateTime(QDate(2024, 1, 2), QTime(9, 30, 0))
            << QStringLiteral("take.2 01-02-2024 9.30.00 AM.mp4");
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
        const QString output = s.work.filePath(QStringLiteral("out"));
        for (int run = 0; run < 2; ++run) {
            const FilePtr a = makeVideo(QStringLiteral("a.mov"));
            dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
            encode(s, a, QStringLiteral("a.mp4"), QByteArray::number(run));
            s.encoderDelegate()->didFinishEncodingVideo(a, true);
            QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{a});
        }
        QStringList names = QDir(output).entryList(QDir::Files);
        QCOMPARE(names.size(), 2);
        QCOMPARE(readFile(output + QStringLiteral("/a.mp4")), QByteArray("0"));
        names.removeOne(QStringLiteral("a.mp4"));
        QVERIFY2(names.constFirst().startsWith(QStringLiteral("a ")), qPrintable(names.first()));
        QCOMPARE(readFile(output + u'/' + names.constFirst()), QByteArray("1"));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
    }

    void takenDatedNameLeavesTheFileForARetry()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(output));
        // The plain name and every dated name of the next minute are taken already, as
        // after another move within the same second: the move fails and nothing is
        // replaced or renamed otherwise.
        writeFile(output + QStringLiteral("/a.mp4"), "old");
        const QDateTime now = QDateTime::currentDateTime();
        for (int second = -1; second < 60; ++second) {
            const QString dated = DataManager::datedFileName(QStringLiteral("a.mp4"),
                                                             now.addSecs(second));
            writeFile(output + u'/' + dated, "old");
        }
        const int before = int(QDir(output).entryList(QDir::Files).size());

        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        const QString encoded = encode(s, a, QStringLiteral("a.mp4"), "new");
        s.encoderDelegate()->didFinishEncodingVideo(a, true);

        QCOMPARE(int(QDir(output).entryList(QDir::Files).size()), before);
        QCOMPARE(readFile(encoded), QByteArray("new"));
        QVERIFY(dm->uploadedFiles().isEmpty());
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{a});
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    void moveIsLogged()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(QStringLiteral("out"));
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        QTest::ignoreMessage(QtDebugMsg, "startLocalEncode");
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        const QString encoded = encode(s, a, QStringLiteral("a.mp4"));
        // Both ends as URLs, the way the encoder records where it wrote the file.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(
                                 u"moving file at [%1] to [%2]"_s
                                     .arg(QUrl::fromLocalFile(encoded).toString(),
                                          QUrl::fromLocalFile(output + u"/a.mp4"_s).toString())));
        s.encoderDelegate()->didFinishEncodingVideo(a, true);
        QVERIFY(QFile::exists(output + QStringLiteral("/a.mp4")));
    }

    void audioConvertedBeforeIsMovedNotConvertedAgain()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(QStringLiteral("out"));
        auto song = std::make_shared<File>();
        song->setUrl(QUrl::fromLocalFile(QStringLiteral("/nonexistent/song.wav")));
        song->setIsAudio(true);
        song->setVideoDetail(std::make_shared<VideoDetail>());
        encode(s, song, QStringLiteral("song.m4a")); // by an earlier run
        const FilePtr clip = makeVideo(QStringLiteral("clip.mov"));
        dm->startLocalEncodeForFiles({song, clip}, QUrl::fromLocalFile(output));
        QCOMPARE(s.encoder->encodeRuns.value(0), QList<FilePtr>{clip});
        encode(s, clip, QStringLiteral("clip.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(clip, true);
        QVERIFY(QFile::exists(output + QStringLiteral("/song.m4a")));
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{song, clip}));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    void nothingToEncodeStillEnds()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr kept = makeVideo(QStringLiteral("kept.mov"));
        kept->videoDetail()->setDoNotEncode(true);
        auto doc = std::make_shared<File>();
        doc->setUrl(QUrl::fromLocalFile(QStringLiteral("/nonexistent/notes.pdf")));
        const QString output = s.work.filePath(QStringLiteral("out"));
        dm->startLocalEncodeForFiles({kept, doc}, QUrl::fromLocalFile(output));

        QVERIFY(s.encoder->encodeRuns.isEmpty());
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
        const QString output = s.work.filePath(QStringLiteral("out"));
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        const FilePtr b = makeVideo(QStringLiteral("b.mov"));
        dm->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(a, false);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        encode(s, b, QStringLiteral("b.mp4"));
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
        const QString output = s.work.filePath(QStringLiteral("out"));
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        const FilePtr b = makeVideo(QStringLiteral("b.mov"));
        QList<FilePtr> files{a, b};
        if (withUnencodable) {
            const FilePtr kept = makeVideo(QStringLiteral("kept.mov"));
            kept->videoDetail()->setDoNotEncode(true);
            files.prepend(kept);
        }
        dm->startLocalEncodeForFiles(files, QUrl::fromLocalFile(output));
        encode(s, a, QStringLiteral("a.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(b, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{b});
    }

    void everyEncodeFailingWithAFileNotToEncodeEnds()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr kept = makeVideo(QStringLiteral("kept.mov"));
        kept->videoDetail()->setDoNotEncode(true);
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        dm->startLocalEncodeForFiles({kept, a},
                                     QUrl::fromLocalFile(s.work.filePath(QStringLiteral("out"))));
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(a, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    void failedMoveIsListedAndRetryMovesIt()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        // The output "folder" is a file: nothing can be moved into it.
        const QString output = s.work.filePath(QStringLiteral("blocked"));
        writeFile(output, "not a folder");
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        dm->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(output));
        const QString encoded = encode(s, a, QStringLiteral("a.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(a, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(dm->uploadedFiles().isEmpty());
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{a});
        QVERIFY(QFile::exists(encoded)); // nothing lost

        // Once the folder can be made, a retry moves the file without encoding it again.
        QVERIFY(QFile::remove(output));
        const int encodeRuns = int(s.encoder->encodeRuns.size());
        dm->retryUploadForFailedFiles();
        QCOMPARE(int(s.encoder->encodeRuns.size()), encodeRuns);
        QVERIFY(QFile::exists(output + QStringLiteral("/a.mp4")));
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{a});
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
        QCOMPARE(dm->localEncodeOutputDirUrl(), QUrl::fromLocalFile(output));
    }

    void retryOfALocalRunEncodesTheFailuresIntoTheSameFolder()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString output = s.work.filePath(QStringLiteral("out"));
        const FilePtr a = makeVideo(QStringLiteral("a.mov"));
        const FilePtr b = makeVideo(QStringLiteral("b.mov"));
        dm->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));
        encode(s, a, QStringLiteral("a.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(b, true);

        dm->retryUploadForFailedFiles();
        QVERIFY(dm->isLocalEncode());
        QCOMPARE(s.encoder->encodeRuns.constLast(), QList<FilePtr>{b});
        encode(s, b, QStringLiteral("b.mp4"));
        s.encoderDelegate()->didFinishEncodingVideo(b, true);
        QVERIFY(QFile::exists(output + QStringLiteral("/b.mp4")));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
        QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 2);
    }

private:
    // Writes the file's "encoded" output into the work folder and marks it encoded.
    static QString encode(SessionFixture &s,
                          const FilePtr &file,
                          const QString &name,
                          const QByteArray &content = "encoded")
    {
        const QString dir = s.manager->workFolder() + QStringLiteral("/job-")
                            + file->url().fileName();
        QDir().mkpath(dir);
        const QString path = dir + u'/' + name;
        writeFile(path, content);
        file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
        file->videoDetail()->setEncodedSize(double(content.size()));
        file->videoDetail()->setEncodeSuccess(true);
        return path;
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TestLocalEncode)
#include "tst_localencode.moc"
