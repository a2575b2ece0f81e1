// Pausing an upload run, by the user or for sleep: the upload under way stops and is sent
// again from its start, nothing fails, and the counts go back to what was really done.
#include <QSignalSpy>
#include <QTest>

#include "RunFiles.h"
#include "SessionFixture.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "session/DataManager.h"
#include "session/RunModel.h"

using namespace Qt::StringLiterals;

using namespace RunFiles;

namespace {

ErrorResponsePtr cancelled()
{
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(u"Cancelled"_s);
    return error;
}

const QVariantMap kParameters{{u"category"_s, 1}};

} // namespace

class TestRunPause final : public QObject
{
    Q_OBJECT

private slots:
    void pausedUploadIsSentAgainFromItsStart()
    {
        SessionFixture s;
        DataManager *dm = s.manager.get();
        const FilePtr d1 = makeDocument(u"d1.pdf"_s, 1000);
        const FilePtr d2 = makeDocument(u"d2.pdf"_s, 1000);
        const FilePtr v = makeVideo(u"v.mov"_s, 4000);
        QSignalSpy paused(dm, &DataManager::runPausedChanged);
        dm->startUploadProcessForFiles({d1, d2, v}, kParameters, true);
        QCOMPARE(s.server->batches.size(), 1);
        s.serverDelegate()->didWriteBytesInBatch(0, 600);
        QCOMPARE(dm->runModel()->row(0).bytesSent, quint64(600));

        QVERIFY(dm->pauseRun());
        QVERIFY(dm->isRunPaused());
        QCOMPARE(paused.size(), 1);
        QCOMPARE(s.server->stopRequests, 1);
        // The client reports the stop as the file's and the batch's failure.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, d1, false);
        s.serverDelegate()->didFinishUploadingBatch(0, cancelled(), false);
        QVERIFY(dm->isRunInProgress());
        QVERIFY(dm->failedFiles().isEmpty());
        QCOMPARE(s.notifications.count(kNotificationDidFailUploading), 0);
        QCOMPARE(dm->bytesWritten(), quint64(0));
        QCOMPARE(dm->runModel()->row(0).state, RunModel::State::Waiting);
        QCOMPARE(dm->runModel()->row(0).bytesSent, quint64(0));

        // An encode that ends while paused waits with the others.
        v->videoDetail()->setEncodeSuccess(true);
        v->videoDetail()->setEncodedSize(2000);
        s.encoderDelegate()->didFinishEncodingVideo(v, true);
        QCOMPARE(s.server->batches.size(), 1);

        dm->resumeRun();
        QVERIFY(!dm->isRunPaused());
        QCOMPARE(paused.size(), 2);
        QCOMPARE(s.server->batches.size(), 2);
        QCOMPARE(s.server->batches[1].files, (QList<FilePtr>{d1, d2, v}));
        // Sent again, it is still the run's first upload: the step line keeps counting right.
        QCOMPARE(dm->runModel()->row(0).state, RunModel::State::Uploading);
        QCOMPARE(dm->runModel()->row(0).uploadOrdinal, 1);
        for (const FilePtr &file : {d1, d2, v})
            s.serverDelegate()->didFinishUploadingFileInBatch(0, file, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{d1, d2, v}));
    }

    // A file the server confirmed before the stop is not sent again.
    void confirmedFileStaysDone()
    {
        SessionFixture s;
        DataManager *dm = s.manager.get();
        const FilePtr d1 = makeDocument(u"d1.pdf"_s, 1000);
        const FilePtr d2 = makeDocument(u"d2.pdf"_s, 1000);
        dm->startUploadProcessForFiles({d1, d2}, kParameters, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, d1, true);
        QVERIFY(dm->pauseRun());
        s.serverDelegate()->didFinishUploadingFileInBatch(0, d2, false);
        s.serverDelegate()->didFinishUploadingBatch(0, cancelled(), false);
        dm->resumeRun();
        QCOMPARE(s.server->batches.size(), 2);
        QCOMPARE(s.server->batches[1].files, QList<FilePtr>{d2});
    }

    // A pause whose stop waited for the answer of the last file, which came back stored,
    // leaves nothing to send: the run ends as it would have without the pause.
    void pauseAfterTheLastAnswerEndsTheRun()
    {
        SessionFixture s;
        DataManager *dm = s.manager.get();
        const FilePtr d1 = makeDocument(u"d1.pdf"_s, 1000);
        const FilePtr d2 = makeDocument(u"d2.pdf"_s, 1000);
        QSignalSpy finished(dm, &DataManager::uploadFinished);
        dm->startUploadProcessForFiles({d1, d2}, kParameters, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, d1, true);
        QVERIFY(dm->pauseRun());
        s.serverDelegate()->didFinishUploadingFileInBatch(0, d2, true);
        s.serverDelegate()->didFinishUploadingBatch(0, cancelled(), false);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!dm->isRunInProgress());
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(s.notifications.count(kNotificationDidFailUploading), 0);
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{d1, d2}));
        QCOMPARE(s.server->batches.size(), 1);
    }

    // Sleep pauses the run; waking up resumes it, but not one the user paused.
    void sleepPausesAndWakingResumes_data()
    {
        QTest::addColumn<bool>("pausedByUser");
        QTest::newRow("running") << false;
        QTest::newRow("paused by the user") << true;
    }
    void sleepPausesAndWakingResumes()
    {
        QFETCH(bool, pausedByUser);
        SessionFixture s;
        DataManager *dm = s.manager.get();
        const FilePtr d1 = makeDocument(u"d1.pdf"_s, 1000);
        dm->startUploadProcessForFiles({d1}, kParameters, true);
        if (pausedByUser)
            QVERIFY(dm->pauseRun());
        dm->prepareForSleep();
        // The upload under way stops before the computer sleeps.
        QCOMPARE(s.server->stopRequests, 1);
        QVERIFY(dm->isRunPaused());
        s.serverDelegate()->didFinishUploadingBatch(0, cancelled(), false);
        QVERIFY(dm->isRunInProgress());
        dm->wokeUp();
        QCOMPARE(dm->isRunPaused(), pausedByUser);
        QCOMPARE(s.server->batches.size(), pausedByUser ? 1 : 2);
    }

    // Without a run, sleep stops whatever the client sends, as it always did.
    void sleepWithoutARunStopsTheClient()
    {
        SessionFixture s;
        s.manager->prepareForSleep();
        QCOMPARE(s.server->stopRequests, 1);
        QVERIFY(!s.manager->pauseRun());
    }
};

QTEST_GUILESS_MAIN(TestRunPause)
#include "tst_runpause.moc"
