// The jobs beneath the session: each ends exactly once on every path (success, failure, stop
// before start, stop while running, destruction), and a report that is not a job's own
// (the late failure of a cancelled batch) never reaches the job that came after it.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include "RunFiles.h"
#include "SessionFixture.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "platform/PowerAssertion.h"
#include "session/Job.h"
#include "session/LocalEncodeRun.h"
#include "session/LocalMove.h"
#include "session/UploadBatch.h"
#include "session/UploadProgress.h"
#include "session/UploadRun.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The rows of the data-driven tests below. A path says what is done to the job, and the ending
// beside it in the row says what its one report must look like.
enum class Path { Success, Failure, StopBeforeStart, StopWhileRunning, Destruction };
// Three endings for five paths: stop before start, stop while running and destruction all count as
// Stopped, so a job destroyed while it runs must not report a failure.
enum class Ending { Success, Failure, Stopped };

// The jobs encode at a small width; the rest is as the run files are.
FilePtr makeVideo(const QString &name, double size = 1000)
{
    return RunFiles::makeVideo(name, size, 10'000, 640);
}

using RunFiles::makeDocument;
using RunFiles::makeError;

// QVERIFY returns from the function it stands in, so a file that cannot be opened marks the test
// as failed but leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    // QFile::open creates the file but not its folders, and callers pass paths such as
    // src/tone.wav whose folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
}

// What the encoder leaves when a job succeeds: the output in the work folder, the flag.
QString encodeInto(const QString &folder, const FilePtr &file, const QString &name)
{
    // Every file gets a folder of its own: for a source named tone.wav and the name tone.m4a the
    // result is job-tone.wav/tone.m4a under the given folder.
    const QString path = folder + u"/job-"_s + file->url().fileName() + u'/' + name;
    writeFile(path, "encoded");
    file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
    // The length of the text "encoded" written above, so that the size in the detail agrees with
    // the file on disk.
    file->videoDetail()->setEncodedSize(7);
    file->videoDetail()->setEncodeSuccess(true);
    return path;
}

// Counts the ends of a job and keeps the last result, also for ends sent from a destructor.
struct EndCounter
{
    // Call this before the job is started, since a job may end inside start() and that end would
    // be missed. The lambda keeps a pointer to this counter, so tests declare the counter before
    // the job and it outlives the job's destructor.
    void watch(Job *job)
    {
        // With the context object as receiver the connection ends with the counter. Sender and
        // receiver live in the same thread, so the lambda runs inside the emit, and the count is
        // up to date as soon as the call that ended the job returns.
        QObject::connect(job, &Job::finished, &context, [this](const JobResult &result) {
            ++count;
            last = result;
        });
    }
    // Success is asked first, then whether the job was stopped; what is neither counts as a
    // failure. It is meaningful only once count is above zero.
    Ending ending() const
    {
        return last.isSuccess() ? Ending::Success
                                : (last.wasStopped() ? Ending::Stopped : Ending::Failure);
    }
    QObject context;
    int count = 0;
    JobResult last;
};

// The smallest job: ends when told, or at once when started with an outcome set.
class ScriptedJob final : public Job
{
public:
    // When set, finished is emitted from within doStart(), so the end arrives before the job's
    // start has returned. When empty, the job runs until end() or stop() is called.
    std::optional<JobResult> endAtStart;
    // The answer doStop() gives. With true the stop itself ends the job; with false the job stays
    // unfinished after stop() until end() delivers a result.
    bool stopEndsAtOnce = true;
    int starts = 0;
    // Hands emitResult() to the tests, which also call it on a finished job to show that a second
    // result is swallowed.
    void end(const JobResult &result) { emitResult(result); }

protected:
    void doStart() override
    {
        // Counts the starts that got as far as the job's own work, not the calls of start(); a job
        // stopped beforehand leaves it at 0.
        ++starts;
        if (endAtStart)
            emitResult(*endAtStart);
    }
    bool doStop() override { return stopEndsAtOnce; }
};

// Builds the context a run needs without a session around it. Only the address of mark is stored,
// so the variable behind it must outlive the run; the tests declare it before the run.
RunContext contextFor(SessionFixture &s, quint64 *mark)
{
    RunContext context;
    context.server = s.server;
    context.encoder = s.encoder;
    context.workFolder = s.work.filePath(u"work"_s);
    context.lastUIByteUpdate = mark;
    // The counter is shared, so copies of the context's function go on with one sequence instead
    // of each starting over. It is raised before it is returned: from 100, the first batch gets
    // 101 and the second 102.
    auto ids = std::make_shared<quint64>(100);
    context.nextBatchId = [ids] { return ++*ids; };
    return context;
}

// Shared by the tests of all three kinds of job, so they are held to the same table. A test that
// uses it fetches both columns by these names and has to handle all five paths.
void addPathRows()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<Ending>("ending");
    QTest::newRow("success") << Path::Success << Ending::Success;
    QTest::newRow("failure") << Path::Failure << Ending::Failure;
    QTest::newRow("stop before start") << Path::StopBeforeStart << Ending::Stopped;
    QTest::newRow("stop while running") << Path::StopWhileRunning << Ending::Stopped;
    QTest::newRow("destruction") << Path::Destruction << Ending::Stopped;
}

} // namespace

// Lets the two enums travel through QVariant as test columns. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace the enums live in.
Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Ending)

class TestJobs final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, so a run that ends without
    // giving back its hold on the system's sleep is caught at the row that caused it.
    void cleanup() { QCOMPARE(PowerAssertion::heldCount(), 0); }

    void jobEndsOnce_data() { addPathRows(); }
    void jobEndsOnce()
    {
        QFETCH(Path, path);
        QFETCH(Ending, ending);
        EndCounter ends;
        auto job = std::make_unique<ScriptedJob>();
        ends.watch(job.get());
        switch (path) {
        case Path::Success:
            job->start();
            job->end(JobResult::success());
            break;
        case Path::Failure:
            // This row ends the job from inside start(), while the success row ends it by a later
            // call, so both timings are covered.
            job->endAtStart = JobResult::failure(u"broken"_s);
            job->start();
            QCOMPARE(ends.last.message(), u"broken"_s);
            break;
        case Path::StopBeforeStart:
            job->stop();
            job->start(); // too late: a stopped job never starts
            QCOMPARE(job->starts, 0);
            break;
        case Path::StopWhileRunning:
            job->start();
            job->stop();
            break;
        case Path::Destruction:
            job->start();
            // Destroying the job while it runs has to emit the end from the destructor; the
            // counter lives on and still receives it.
            job.reset();
            break;
        }
        QCOMPARE(ends.count, 1);
        QCOMPARE(ends.ending(), ending);
        // The destruction row has no job left to poke at, so the late calls are skipped there.
        if (job) {
            QVERIFY(job->isFinished());
            // Whatever comes later reports nothing more.
            job->end(JobResult::failure(u"late"_s));
            job->stop();
            // Destroying a job that has already ended must not report a second time, which the
            // last comparison checks.
            job.reset();
        }
        QCOMPARE(ends.count, 1);
    }

    void startLaterWaitsForTheEventLoop_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("runs") << false;
        QTest::newRow("stopped before its turn") << true;
    }
    void startLaterWaitsForTheEventLoop()
    {
        QFETCH(bool, stopFirst);
        EndCounter ends;
        ScriptedJob job;
        ends.watch(&job);
        // If the deferred start does come through, the job ends right away, so a single count
        // shows both that it ran and that it ended.
        job.endAtStart = JobResult::success();
        job.startLater();
        // The event loop has not run since startLater(), so nothing may have started yet.
        QCOMPARE(job.starts, 0);
        if (stopFirst)
            job.stop();
        QTRY_COMPARE_WITH_TIMEOUT(ends.count, 1, 5000);
        // In the stopped row the count is 1 before any waiting, so the line above may return
        // without giving the deferred start its turn. Running the events here makes sure that a
        // start still pending would show up in the count below.
        QCoreApplication::processEvents();
        QCOMPARE(job.starts, stopFirst ? 0 : 1);
        QCOMPARE(ends.ending(), stopFirst ? Ending::Stopped : Ending::Success);
        QCOMPARE(ends.count, 1);
    }

    // Some jobs can't end at the moment they are stopped, because the other side still has to
    // confirm it. Here stop() reports nothing, and the later result, with its message, becomes the
    // one end.
    void jobThatWaitsForItsStopEndsWithWhatItReports()
    {
        EndCounter ends;
        ScriptedJob job;
        ends.watch(&job);
        job.stopEndsAtOnce = false;
        job.start();
        job.stop();
        QCOMPARE(ends.count, 0);
        job.end(JobResult::stopped(makeError(u"cancelled"_s)));
        QCOMPARE(ends.count, 1);
        QCOMPARE(ends.last.message(), u"cancelled"_s);
    }

    void batchEndsOnce_data() { addPathRows(); }
    void batchEndsOnce()
    {
        QFETCH(Path, path);
        QFETCH(Ending, ending);
        SessionFixture s;
        EndCounter ends;
        const FilePtr doc = makeDocument(u"doc.pdf"_s);
        auto batch = std::make_unique<UploadBatch>(7,
                                                   s.server,
                                                   QList<FilePtr>{doc},
                                                   QVariantMap{},
                                                   true);
        ends.watch(batch.get());
        // One error serves two rows: it is a failure when it comes unasked, and the confirmation
        // of the cancellation when a stop went before it.
        const ErrorResponsePtr error = makeError(u"Cannot connect"_s);
        switch (path) {
        case Path::Success:
            batch->start();
            batch->batchEnded(nullptr, true);
            break;
        case Path::Failure:
            batch->start();
            batch->batchEnded(error, false);
            QCOMPARE(ends.last.error(), error);
            break;
        case Path::StopBeforeStart:
            batch->stop();
            batch->start();
            QVERIFY(s.server->batches.isEmpty());
            // Nothing was sent, so there is nothing to cancel: the batch ends by itself without
            // bothering the client.
            QCOMPARE(s.server->stopRequests, 0);
            break;
        case Path::StopWhileRunning:
            batch->start();
            batch->stop();
            // The client is asked to cancel and reports it as the batch's end.
            QCOMPARE(s.server->stopRequests, 1);
            QCOMPARE(ends.count, 0);
            // A second stop while the first is still unanswered must not send another cancel
            // request, so the count stays at 1.
            batch->stop();
            QCOMPARE(s.server->stopRequests, 1);
            // The same call as in the failure row, yet the ending expected here is Stopped: the
            // batch remembers that it was asked to stop.
            batch->batchEnded(error, false);
            break;
        case Path::Destruction:
            batch->start();
            batch.reset();
            break;
        }
        QCOMPARE(ends.count, 1);
        QCOMPARE(ends.ending(), ending);
        // The rows that started the batch handed it to the server exactly once; the row stopped
        // beforehand checked above that nothing was sent.
        if (path != Path::StopBeforeStart)
            QCOMPARE(s.server->batches.size(), 1);
        if (batch) {
            // A late success is the harder case after a stop or a failure, as it would turn the
            // result around if it were let through.
            batch->batchEnded(nullptr, true);
            batch.reset();
        }
        QCOMPARE(ends.count, 1);
    }

    void uploadRunEndsOnce_data()
    {
        addPathRows();
        // These two rows repeat paths of the shared table with a batch at the server instead of a
        // video in the encoder; stopping takes a different way in each case.
        QTest::newRow("stop with a batch out") << Path::StopWhileRunning << Ending::Stopped;
        QTest::newRow("destruction with a batch out") << Path::Destruction << Ending::Stopped;
    }
    void uploadRunEndsOnce()
    {
        QFETCH(Path, path);
        QFETCH(Ending, ending);
        // The path value is the same for both variants, so only the row's name tells them apart.
        // Renaming a row so that it loses "batch out" changes what it tests.
        const bool batchOut = QByteArray(QTest::currentDataTag()).contains("batch out");
        SessionFixture s;
        quint64 mark = 0;
        EndCounter ends;
        const FilePtr doc = makeDocument(u"doc.pdf"_s);
        const FilePtr clip = makeVideo(u"clip.mov"_s);
        // The choice of file decides where the run is when the path strikes. A document needs no
        // encoding, so its batch is out as soon as the run starts; a video keeps the run in the
        // encoder with no batch sent.
        const QList<FilePtr> files = path == Path::Success || path == Path::Failure || batchOut
                                         ? QList<FilePtr>{doc}
                                         : QList<FilePtr>{clip};
        auto run = std::make_unique<UploadRun>(contextFor(s, &mark), files, QVariantMap{}, true);
        ends.watch(run.get());
        const ErrorResponsePtr error = makeError(u"Cannot connect"_s);
        switch (path) {
        case Path::Success:
            run->start();
            QCOMPARE(s.server->batches.size(), 1);
            // The first number drawn from the context's counter, which begins at 100 and is raised
            // before use.
            QCOMPARE(run->currentBatchId(), quint64(101));
            QVERIFY(run->holdsIdleSleepAssertion());
            // The answer for the file comes before the end of its batch, in the order the client
            // reports them; the run is over once the batch has ended with nothing left to send.
            run->fileAnswered(run->currentBatchId(), doc, true);
            run->batchEnded(run->currentBatchId(), nullptr, true);
            QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
            break;
        case Path::Failure:
            run->start();
            // Here 0 stands in for the number of the batch that is out: the run accepts the report
            // and ends with it.
            run->batchEnded(0, error, false);
            QCOMPARE(ends.last.error(), error);
            QCOMPARE(s.notifications.count(kNotificationDidFailUploading), 1);
            // No answer came for the document itself, but the failure of its batch puts it among
            // the failed files.
            QCOMPARE(run->uploadFailedFiles(), QList<FilePtr>{doc});
            break;
        case Path::StopBeforeStart:
            run->stop();
            run->start();
            QVERIFY(s.encoder->encodeRuns.isEmpty());
            QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 0);
            break;
        case Path::StopWhileRunning:
            run->start();
            run->stop();
            if (batchOut) {
                // Ends with the client's report of the cancellation.
                QCOMPARE(s.server->stopRequests, 1);
                QCOMPARE(ends.count, 0);
                run->batchEnded(0, error, false);
                QCOMPARE(ends.last.error(), error);
            } else {
                // With no batch out there is no cancellation to wait for: the run stops the
                // encoder and has ended by the time stop() returns.
                QCOMPARE(s.encoder->stopRequests, 1);
            }
            break;
        case Path::Destruction:
            run->start();
            run.reset();
            break;
        }
        QCOMPARE(ends.count, 1);
        QCOMPARE(ends.ending(), ending);
        QCOMPARE(PowerAssertion::heldCount(), 0);
        if (run) {
            // Late reports of any kind change nothing.
            const int notifications = int(s.notifications.names().size());
            run->batchEnded(0, error, false);
            run->fileAnswered(0, doc, true);
            run->encodeFinished(clip, true);
            run->ranOutOfSpaceOnDisk();
            run->clearQueues();
            run->stop();
            QCOMPARE(int(s.notifications.names().size()), notifications);
            run.reset();
        }
        QCOMPARE(ends.count, 1);
    }

    void localRunEndsOnce_data() { addPathRows(); }
    void localRunEndsOnce()
    {
        QFETCH(Path, path);
        QFETCH(Ending, ending);
        SessionFixture s;
        quint64 mark = 0;
        EndCounter ends;
        const FilePtr a = makeVideo(u"a.mov"_s);
        const FilePtr b = makeVideo(u"b.mov"_s);
        RunContext context = contextFor(s, &mark);
        int moves = 0;
        // Only the failure row replaces the move, so the success row puts real files into the
        // output folder.
        if (path == Path::Failure) {
            // The output folder's disk is full.
            context.moveFile = [&moves](const QString &, const QString &) {
                ++moves;
                return LocalMove::Result{LocalMove::Outcome::DiskFull, u"No space left on device"_s};
            };
        }
        const QString output = s.work.filePath(u"out"_s);
        auto run = std::make_unique<LocalEncodeRun>(context,
                                                    QList<FilePtr>{a, b},
                                                    QUrl::fromLocalFile(output));
        ends.watch(run.get());
        switch (path) {
        case Path::Success:
            run->start();
            QVERIFY(!run->isUploading());
            // The output and the file's details must be in place before encodeFinished(), because
            // the run takes the place of the encoded file from them when it moves it.
            encodeInto(context.workFolder, a, u"a.mp4"_s);
            // The second argument tells whether this was the encoder's last file: false here as b
            // is still to come, true for b, which lets the run end.
            run->encodeFinished(a, false);
            encodeInto(context.workFolder, b, u"b.mp4"_s);
            run->encodeFinished(b, true);
            QVERIFY(QFile::exists(output + u"/b.mp4"_s));
            QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
            break;
        case Path::Failure: {
            run->start();
            const QString encoded = encodeInto(context.workFolder, a, u"a.mp4"_s);
            run->encodeFinished(a, false);
            QCOMPARE(moves, 1);
            // As a full work disk: the encoder stops, what it had left is failed, the run
            // ends with the disk's message.
            QCOMPARE(s.encoder->stopRequests, 1);
            QCOMPARE(s.notifications.count(kNotificationDidRanOutOfSpaceOnDisk), 1);
            // The two lists tell how far each file got: a was encoded but could not be delivered,
            // b was still waiting for the encoder when the run gave up.
            QCOMPARE(run->uploadFailedFiles(), QList<FilePtr>{a});
            QCOMPARE(run->encodeFailedFiles(), QList<FilePtr>{b});
            // The run adds a full stop to the text the move returned.
            QCOMPARE(ends.last.message(), u"No space left on device."_s);
            QVERIFY(QFile::exists(encoded)); // kept for a retry
            break;
        }
        case Path::StopBeforeStart:
            run->stop();
            run->start();
            QVERIFY(s.encoder->encodeRuns.isEmpty());
            break;
        case Path::StopWhileRunning:
            run->start();
            run->stop();
            QCOMPARE(s.encoder->stopRequests, 1);
            break;
        case Path::Destruction:
            run->start();
            run.reset();
            break;
        }
        QCOMPARE(ends.count, 1);
        QCOMPARE(ends.ending(), ending);
        if (run) {
            run->encodeFinished(b, true);
            run->encodeFailed(b, true);
            run->clearQueues();
            run.reset();
        }
        QCOMPARE(ends.count, 1);
    }

    // Two runs follow each other while the first one's batch is still unanswered at the client.
    // The batch number is all that tells the reports apart, so the old ones must be dropped by it
    // and the new ones accepted.
    void lateFailureOfACancelledBatchMissesTheNextRun()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr first = makeDocument(u"first.pdf"_s);
        dm->startUploadProcessForFiles({first}, {}, true);
        const quint64 oldBatch = s.server->batches.constLast().id;
        QVERIFY(oldBatch != 0);

        // Cancelled with the batch out; a new run starts at once, before the client's
        // report of the cancellation came.
        dm->stopEncoding();
        dm->stopUploading();
        dm->clearQueues();
        // The size matters: had the 3000 bytes reported for the old batch been counted, they would
        // fit within these 4000 and show up as progress of the new run.
        const FilePtr second = makeDocument(u"second.pdf"_s, 4000);
        dm->startUploadProcessForFiles({second}, {}, true);
        const quint64 newBatch = s.server->batches.constLast().id;
        QVERIFY(newBatch != oldBatch);

        ServerDelegate *client = s.serverDelegate();
        client->didWriteBytesInBatch(oldBatch, 3000);
        client->didFinishUploadingFileInBatch(oldBatch, first, false);
        client->didFinishUploadingBatch(oldBatch, makeError(u"Operation canceled"_s), false);

        QVERIFY(dm->isRunInProgress());
        QVERIFY(dm->isUploading());
        QCOMPARE(dm->bytesWritten(), quint64(0));
        QVERIFY(dm->uploadFailedFiles().isEmpty());
        QCOMPARE(s.notifications.count(kNotificationDidFailUploading), 0);
        // The old failure must not release the hold on sleep that now belongs to the new run.
        QVERIFY(dm->holdsIdleSleepAssertion());

        // The new batch's own reports still land.
        client->didWriteBytesInBatch(newBatch, 4000);
        client->didFinishUploadingFileInBatch(newBatch, second, true);
        client->didFinishUploadingBatch(newBatch, nullptr, true);
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{second});
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(!dm->isRunInProgress());
    }

    // A report counts only for a file the run knows. Both reports claim to be the last one, so a
    // run that looked at that flag alone would take its encoding as finished although a is still
    // in work.
    void encoderReportsForFilesOfNoRunAreDropped()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr a = makeVideo(u"a.mov"_s);
        const FilePtr stranger = makeVideo(u"stranger.mov"_s);
        dm->startUploadProcessForFiles({a}, {}, true);
        s.encoderDelegate()->didFinishEncodingVideo(stranger, true);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(stranger, true);
        QVERIFY(s.server->batches.isEmpty());
        QVERIFY(dm->failedFiles().isEmpty());
        QVERIFY(dm->isEncoding());
        dm->clearQueues();
    }

    void quotaRequestReportsItsEnd()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        QSignalSpy ended(dm, &DataManager::quotaRequestFinished);
        // A value known beforehand, to show that a failed request leaves the last quota standing
        // instead of clearing it.
        dm->setStorageQuota(5);
        dm->getQuota();
        s.serverDelegate()->didFailLoadingQuotaInfo(makeError(u"HTTP 500"_s));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), false);
        QCOMPARE(dm->storageQuota(), 5.0);
        s.serverDelegate()->didFinishLoadingQuotaInfo(QJsonObject{{u"total"_s, 1}, {u"used"_s, 2}},
                                                      true);
        QCOMPARE(ended.size(), 2);
        QCOMPARE(ended.at(1).at(0).toBool(), true);
    }

    // The byte count never passes the total, nor the percent 100, whatever framing the
    // client counts: "534 KB / 533 KB" was shown at the end of a small upload.
    void progressIsHeldAtTheTotal_data()
    {
        // The steps are added one after another to a source of 1000 bytes, the total used by the
        // test. For "framing beyond", 600 + 600 makes 1200, which is held at 1000 and 100 percent.
        QTest::addColumn<QList<quint64>>("steps");
        QTest::addColumn<quint64>("written");
        QTest::addColumn<float>("percent");
        QTest::newRow("within") << QList<quint64>{250, 250} << quint64(500) << 50.0f;
        QTest::newRow("exactly") << QList<quint64>{1000} << quint64(1000) << 100.0f;
        QTest::newRow("framing beyond") << QList<quint64>{600, 600} << quint64(1000) << 100.0f;
        // The first step alone passes the total; the further byte shows that the count stays there
        // afterwards too.
        QTest::newRow("far beyond") << QList<quint64>{5000, 1} << quint64(1000) << 100.0f;
    }
    void progressIsHeldAtTheTotal()
    {
        QFETCH(QList<quint64>, steps);
        QFETCH(quint64, written);
        QFETCH(float, percent);
        UploadProgress progress;
        progress.addSource(1000);
        quint64 mark = 0;
        for (quint64 step : steps)
            progress.addWritten(step, mark);
        QCOMPARE(progress.bytesWritten(), written);
        QCOMPARE(progress.currentUploadPercent(), percent);
        QVERIFY(progress.bytesWritten() <= progress.totalBytesToWrite());
    }

    // The same limit seen through the whole session: 534,000 bytes are reported for a file of
    // 533,000, and the session shows 533,000 and 100 percent.
    void sessionShowsNoMoreThanTheTotal()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        dm->setLastUIByteUpdate(0);
        dm->startUploadProcessForFiles({makeDocument(u"small.bin"_s, 533'000)}, {}, true);
        s.serverDelegate()->didWriteBytesInBatch(0, 534'000);
        QCOMPARE(dm->bytesWritten(), quint64(533'000));
        QCOMPARE(dm->currentUploadPercent(), 100.0f);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    }

    // Every encoded copy a run makes leaves the work folder once nothing needs it; the
    // user's own file never does.
    void encodedCopiesDoNotPileUp()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString work = dm->workFolder();
        // The song gets a real file on disk, because the test has to see that the original
        // survives while its encoded copy goes.
        auto song = std::make_shared<File>();
        const QString original = s.work.filePath(u"src/tone.wav"_s);
        writeFile(original, "wav");
        song->setUrl(QUrl::fromLocalFile(original));
        song->setIsAudio(true);
        song->setSize(3);
        song->setVideoDetail(std::make_shared<VideoDetail>());
        const FilePtr refused = makeVideo(u"refused.mov"_s);
        const FilePtr other = makeVideo(u"other.mov"_s);
        dm->startUploadProcessForFiles({song, refused, other}, {}, true);

        const QString songCopy = encodeInto(work, song, u"tone.m4a"_s);
        s.encoderDelegate()->didFinishEncodingVideo(song, false);
        const QString refusedCopy = encodeInto(work, refused, u"refused.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(refused, false);
        const QString otherCopy = encodeInto(work, other, u"other.mp4"_s);
        s.encoderDelegate()->didFinishEncodingVideo(other, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, song, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The file is refused while its batch as a whole goes through, which is the case that
        // leaves an encoded copy waiting for another try.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, refused, false);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, other, false);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);

        // After its upload the audio encode goes; the original stays.
        QVERIFY(!QFile::exists(songCopy));
        QVERIFY(QFile::exists(original));
        // Refused copies wait for a retry ...
        QVERIFY(QFile::exists(refusedCopy));
        QVERIFY(QFile::exists(otherCopy));
        // ... and a run that takes only one of them again frees the other at its start.
        dm->startUploadProcessForFiles({refused}, {}, true);
        QVERIFY(QFile::exists(refusedCopy));
        QVERIFY(!QFile::exists(otherCopy));
        s.serverDelegate()->didFinishUploadingFileInBatch(0, refused, false);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // At exit nothing will retry it.
        dm->deleteEncodedFilesIfNecessary();
        QVERIFY(!QFile::exists(refusedCopy));
    }

    void copiesGoWithTheSession()
    {
        QString copy;
        // The copy lies outside the fixture's own folder and this folder outlives the session. If
        // the file is gone after the inner block, the session deleted it, not the clean-up of a
        // temporary folder.
        QTemporaryDir keep;
        {
            SessionFixture s;
            const FilePtr clip = makeVideo(u"clip.mov"_s);
            s.manager->startUploadProcessForFiles({clip}, {}, true);
            copy = encodeInto(keep.path(), clip, u"clip.mp4"_s);
            s.encoderDelegate()->didFinishEncodingVideo(clip, true);
            s.serverDelegate()->didFinishUploadingFileInBatch(0, clip, false);
            s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
            QVERIFY(QFile::exists(copy));
        }
        QVERIFY(!QFile::exists(copy));
    }

    void taggingOptionReportsItsEnd()
    {
        SessionFixture s;
        QSignalSpy checked(s.manager.get(), &DataManager::taggingOptionChecked);
        s.manager->checkTaggingOption();
        s.serverDelegate()->didCheckTaggingOption(true);
        QCOMPARE(checked.size(), 1);
        QCOMPARE(checked.at(0).at(0).toBool(), true);
    }

    void anEncodeThatIsTheOriginalIsNeverDeleted()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const QString original = s.work.filePath(u"src/tone.m4a"_s);
        writeFile(original, "m4a");
        auto song = std::make_shared<File>();
        song->setUrl(QUrl::fromLocalFile(original));
        song->setIsAudio(true);
        song->setVideoDetail(std::make_shared<VideoDetail>());
        dm->startUploadProcessForFiles({song}, {}, true);
        // The encoded file and the source are one and the same path here. Both occasions for
        // deleting copies follow, the end of the upload and the clean-up at exit, and the file has
        // to survive both.
        song->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(original));
        song->videoDetail()->setEncodeSuccess(true);
        s.encoderDelegate()->didFinishEncodingVideo(song, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, song, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        dm->deleteEncodedFilesIfNecessary();
        QVERIFY(QFile::exists(original));
    }

    void copyToAFullDiskSaysSo()
    {
        // The device opens like a file but refuses writes for lack of space, which gives a full
        // disk without filling one. It is not found on every system.
        if (!QFileInfo::exists(u"/dev/full"_s))
            QSKIP("no /dev/full here");
        QTemporaryDir dir;
        const QString source = dir.filePath(u"a.mp4"_s);
        writeFile(source, QByteArray(256 * 1024, 'x'));
        QFile full(u"/dev/full"_s);
        QVERIFY(full.open(QIODevice::WriteOnly));
        // The destination is passed as an open file rather than a path, so the test can hand in
        // the device.
        const LocalMove::Result result = LocalMove::copyInto(source, full);
        QCOMPARE(result.outcome, LocalMove::Outcome::DiskFull);
        QCOMPARE(result.errorString, u"No space left on device"_s);
    }

    void failedCopyLeavesNothingBehind()
    {
        // Needs two file systems, so that the move has to copy.
        QTemporaryDir here;
        // On Linux this folder is usually held in memory and so is a different file system from
        // the one for temporary files. A rename can't cross that border.
        QTemporaryDir there(u"/dev/shm/pavlex-move-XXXXXX"_s);
        struct stat a
        {
        }, b{};
        // Equal device numbers mean one file system, where a rename would do and no copy could
        // fail part way.
        if (!there.isValid() || ::stat(QFile::encodeName(here.path()).constData(), &a) != 0
            || ::stat(QFile::encodeName(there.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system to move to");
        const QString source = here.filePath(u"a.mp4"_s);
        writeFile(source, QByteArray(512 * 1024, 'x'));
        const QString destination = there.filePath(u"a.mp4"_s);

        // A file size limit makes the copy fail part way, as a full disk would.
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // Passing the file size limit raises this signal, which by default ends the process.
        // Ignored, it lets the write fail with an error that the move can handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit is lowered; with the hard limit untouched the process may raise it
        // again. At 64 KiB the copy of 512 KiB breaks off after about an eighth.
        small.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is only kept here and checked once the limit and the handler are restored. A
        // failed check returns at once and would leave the limit in force for the rest of the
        // program.
        const LocalMove::Result result = LocalMove::moveFile(source, destination);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);

        // A plain failure and not DiskFull: exceeding the limit gives a different error from a
        // disk without space.
        QCOMPARE(result.outcome, LocalMove::Outcome::Failed);
        QVERIFY(!QFile::exists(destination));
        // The source still has its full length, so a failed move loses nothing and can be tried
        // again, as is done next.
        QCOMPARE(QFileInfo(source).size(), qint64(512 * 1024));

        // Without the limit the same move copies and removes the source.
        QCOMPARE(LocalMove::moveFile(source, destination).outcome, LocalMove::Outcome::Moved);
        QCOMPARE(QFileInfo(destination).size(), qint64(512 * 1024));
        QVERIFY(!QFile::exists(source));
    }
};

// Runs with a core application and needs no display; the application also provides the events that
// the deferred start depends on.
QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
