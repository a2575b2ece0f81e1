// The upload pipeline driven through fakes of the encoder and the server client, one
// callback at a time, in the orders that matter.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "RunFiles.h"
#include "SessionFixture.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "platform/PowerAssertion.h"
#include "session/DataManager.h"

using namespace Qt::StringLiterals;

using namespace RunFiles;

namespace {

// Decimal megabytes, in step with the sizes the session logs and shows: 100 * MB is 100000000
// bytes.
constexpr double MB = 1'000'000.0;

// Builds an equal map on every call, so a test can start a run with one and compare the batch's
// parameters with another.
QVariantMap mediaLibraryParameters()
{
    return {{u"category"_s, 7}, {u"username"_s, u"demo"_s}};
}

} // namespace

// A test builds a SessionFixture, starts work on its DataManager and then plays the encoder and
// the server itself by calling their delegates. What the session did is read from the fakes'
// recorded encode runs and batches and from the recorded notifications. The delegate calls are
// direct, so most results can be checked on the next line; the throttled progress notifications
// are waited for. A run has to be brought to its end before the test returns, or cleanup() finds
// the computer still kept awake.
class TestUploadPipeline final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after the test function has returned, when its local fixture is already
    // destroyed. The count covers the whole process, so an assertion left behind is reported with
    // the test that left it.
    void cleanup()
    {
        // Nothing outlives its session; each test checks its own run's ending.
        QCOMPARE(PowerAssertion::heldCount(), 0);
    }

    // Follows the total from 300 MB of sources to 225 MB after the first encode, 75 MB when all
    // three are encoded, and 0 once the run has ended.
    void threeVideosOverlapEncodeAndUpload()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 100 * MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 100 * MB);
        const FilePtr v3 = makeVideo(u"v3.mov"_s, 100 * MB);
        dm->startUploadProcessForFiles({v1, v2, v3}, mediaLibraryParameters(), true);

        QCOMPARE(s.notifications.names().mid(0, 2),
                 (QStringList{kNotificationDidStartProcessing, kNotificationIsMediaLibraryUpload}));
        // The whole list goes to the encoder in one call, and the encoder then reports file by
        // file.
        QCOMPARE(s.encoder->encodeRuns.size(), 1);
        QCOMPARE(s.encoder->encodeRuns.first(), (QList<FilePtr>{v1, v2, v3}));
        QVERIFY(dm->isEncoding());
        QVERIFY(!dm->isUploading());
        QVERIFY(s.server->batches.isEmpty());
        // Three videos of 10 000 ms each, which is what makeVideo() gives when no duration is
        // passed.
        QCOMPARE(dm->totalDuration(), 30'000.0);
        QCOMPARE(dm->totalBytesToWrite(), quint64(300 * MB));
        QVERIFY(dm->holdsIdleSleepAssertion());

        // The first video is sent while the second encodes.
        markEncoded(v1, 25 * MB);
        // The second argument tells whether this was the encoder's last file. It is false here, so
        // the session goes on counting as encoding.
        s.encoderDelegate()->didFinishEncodingVideo(v1, false);
        QCOMPARE(s.server->batches.size(), 1);
        QCOMPARE(s.server->batches[0].files, QList<FilePtr>{v1});
        QVERIFY(s.server->batches[0].toMediaLibrary);
        QCOMPARE(s.server->batches[0].parameters, mediaLibraryParameters());
        QVERIFY(dm->isUploading());
        // 25 MB for the encoded copy plus 100 MB for each of the two sources still to encode.
        QCOMPARE(dm->totalBytesToWrite(), quint64(225 * MB));
        QCOMPARE(dm->filesQueue(), (QList<FilePtr>{v2, v3}));

        // The second and third finish while the first upload runs: they wait.
        markEncoded(v2, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v2, false);
        markEncoded(v3, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v3, true);
        // Still the one batch: a new one is not started while another is out, however many files
        // are ready.
        QCOMPARE(s.server->batches.size(), 1);
        QCOMPARE(dm->uploadQueue(), (QList<FilePtr>{v2, v3}));
        QVERIFY(!dm->isEncoding());
        // The last encode sets the bar to 100 by itself, with no progress report from the encoder
        // before it.
        QCOMPARE(s.notifications.last(kNotificationDidChangeEncodedPercent).toFloat(), 100.0f);

        // The end of the first batch sends both as one.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v1, true);
        // A batch end with no error and success closes this batch only. With files waiting, it
        // starts the next one instead of ending the run.
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.server->batches.size(), 2);
        QCOMPARE(s.server->batches[1].files, (QList<FilePtr>{v2, v3}));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        // Three copies of 25 MB. The one already sent still counts, as this is the total of the
        // run and not what remains.
        QCOMPARE(dm->totalBytesToWrite(), quint64(75 * MB));
        QVERIFY(dm->uploadQueue().isEmpty());

        s.serverDelegate()->didFinishUploadingFileInBatch(0, v2, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v3, true);
        // Remembered here so that the check below sees just the request made by the end of the
        // run.
        const int quotaBefore = s.server->quotaRequests;
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);

        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(s.notifications.last(kNotificationDidChangeUploadedPercent).toFloat(), 100.0f);
        // The bar is full before the screen moves on.
        QCOMPARE(s.notifications.names().mid(s.notifications.names().size() - 2),
                 (QStringList{kNotificationDidChangeUploadedPercent,
                              kNotificationDidFinishUploading}));
        QCOMPARE(s.server->quotaRequests, quotaBefore + 1);
        // The lists of files survive the end of the run, for showing the result and for a retry,
        // while the byte counters below go back to 0.
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{v1, v2, v3}));
        QCOMPARE(dm->uploadedFilesCount(), 3);
        QVERIFY(dm->failedFiles().isEmpty());
        QCOMPARE(dm->bytesWritten(), quint64(0));
        QCOMPARE(dm->totalBytesToWrite(), quint64(0));
        QVERIFY(!dm->holdsIdleSleepAssertion());
        QVERIFY(!dm->isRunInProgress());
        // The second batch belonged to the same run, so processing was announced just once.
        QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 1);
    }

    // With encodes side by side they end out of order: uploads still go in list order, an
    // encoded file waiting behind one still encoding, and a failure lets those behind it on.
    void encodesEndingOutOfOrderUploadInListOrder()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 100 * MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 100 * MB);
        const FilePtr v3 = makeVideo(u"v3.mov"_s, 100 * MB);
        const FilePtr v4 = makeVideo(u"v4.mov"_s, 100 * MB);
        dm->startUploadProcessForFiles({v1, v2, v3, v4}, mediaLibraryParameters(), true);

        // v2 is done but v1 is listed before it and still encoding, so v2 appears neither in a
        // batch nor in the upload queue.
        markEncoded(v2, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v2, false);
        QVERIFY(s.server->batches.isEmpty());
        QVERIFY(dm->uploadQueue().isEmpty());

        // The end of v1 frees both files, and they leave together in one batch.
        markEncoded(v1, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v1, false);
        QCOMPARE(s.server->batches.size(), 1);
        QCOMPARE(s.server->batches[0].files, (QList<FilePtr>{v1, v2}));

        // v4 waits for v3, which fails: v4 goes on at once.
        markEncoded(v4, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v4, false);
        QVERIFY(dm->uploadQueue().isEmpty());
        // v3 is the last to report although v4 stands behind it in the list, so the flag for the
        // last file arrives with a failure.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(v3, true);
        QCOMPARE(dm->uploadQueue(), QList<FilePtr>{v4});

        s.serverDelegate()->didFinishUploadingFileInBatch(0, v1, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v2, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The freed v4 could not go out while the first batch was running. The end of that batch
        // sends it.
        QCOMPARE(s.server->batches.size(), 2);
        QCOMPARE(s.server->batches[1].files, QList<FilePtr>{v4});
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v4, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{v1, v2, v4}));
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{v3});
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(!dm->isRunInProgress());
    }

    // Neither file needs the encoder: one is marked not to be encoded and the other is no video.
    // Both go out within the start call, in one batch.
    void runWithNothingToEncode()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr kept = makeVideo(u"kept.mov"_s, 40 * MB);
        kept->videoDetail()->setDoNotEncode(true);
        const FilePtr doc = makeDocument(u"notes.pdf"_s, 2 * MB);
        dm->startUploadProcessForFiles({kept, doc}, {}, false);

        QVERIFY(s.encoder->encodeRuns.isEmpty());
        QCOMPARE(s.notifications.count(kNotificationIsMediaLibraryUpload), 0);
        QCOMPARE(s.server->batches.size(), 1);
        QCOMPARE(s.server->batches[0].files, (QList<FilePtr>{kept, doc}));
        QVERIFY(!s.server->batches[0].toMediaLibrary);
        // The same 42 MB are counted as source and as sent, so the ratio is 1.
        QCOMPARE(dm->uploadMultiplier(), 1.0f);
        QCOMPARE(dm->totalBytesToWrite(), quint64(42 * MB));
        QVERIFY(dm->filesQueue().isEmpty());

        s.serverDelegate()->didFinishUploadingFileInBatch(0, kept, true);
        // The file is refused while its batch succeeds. The run then ends normally and just lists
        // the file as failed; a failed batch, in contrast, ends the run as failed.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, false);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{kept});
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{doc});
    }

    // With no files there is no callback that could end the run later, so the start call has to
    // end it.
    void emptyRunEndsAtOnce()
    {
        SessionFixture s;
        s.manager->startUploadProcessForFiles({}, {}, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(!s.manager->isRunInProgress());
    }

    // Both files come with a finished copy. The video's copy is reused, while the audio file goes
    // through the encoder again.
    void audioIsAlwaysEncoded()
    {
        SessionFixture s;
        const FilePtr song = makeAudio(u"song.wav"_s, 30 * MB);
        markEncoded(song, 3 * MB); // converted by an earlier run
        const FilePtr clip = makeVideo(u"clip.mov"_s, 10 * MB);
        markEncoded(clip, 1 * MB);
        s.manager->startUploadProcessForFiles({song, clip}, {}, true);
        // value(0) gives an empty list when nothing was recorded, so a missing run fails the
        // comparison instead of stopping the program.
        QCOMPARE(s.encoder->encodeRuns.value(0), QList<FilePtr>{song});
        // The video encoded before goes out as it is.
        QCOMPARE(s.server->batches.value(0).files, QList<FilePtr>{clip});
        // The batch is over, but the song is still encoding, so the run must not be announced as
        // finished yet.
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        s.encoderDelegate()->didFinishEncodingVideo(song, true);
        // This ends the batch with the song. Nothing is encoding or waiting any more, and the run
        // ends.
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
    }

    // No batch is ever sent, so the last encode failure has to do what the end of a batch does
    // otherwise: announce the end and let the computer sleep.
    void everyEncodeFailing()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr a = makeVideo(u"a.mov"_s, 10 * MB);
        const FilePtr b = makeVideo(u"b.mov"_s, 10 * MB);
        // A partial output is deleted.
        const QString partial = s.work.filePath(u"a.mp4"_s);
        QFile out(partial);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        // The copy has a path but is not marked as encoded, which is the state a broken encode
        // leaves.
        a->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(partial));

        dm->startUploadProcessForFiles({a, b}, {}, true);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(a, false);
        QVERIFY(!QFile::exists(partial));
        QCOMPARE(s.notifications.last(kNotificationDidOccureProblemWhileEncoding).value<FilePtr>(),
                 a);
        // b may still succeed, so one failure does not end the run.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(b, true);

        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        // The failure is reported first, then the bar is filled, and the screen moves on last.
        QCOMPARE(s.notifications.names().mid(s.notifications.names().size() - 3),
                 (QStringList{kNotificationDidOccureProblemWhileEncoding,
                              kNotificationDidChangeEncodedPercent,
                              kNotificationDidFinishUploading}));
        QCOMPARE(s.notifications.last(kNotificationDidChangeEncodedPercent).toFloat(), 100.0f);
        QCOMPARE(dm->failedFiles(), (QList<FilePtr>{a, b}));
        QVERIFY(s.server->batches.isEmpty());
        QVERIFY(!dm->holdsIdleSleepAssertion());
    }

    // Brings one run into a state where a file is sent, one failed to encode, one is being
    // uploaded, one waits and one still encodes. Then the batch fails, and every file has to end
    // up in exactly one list.
    void failedBatchCountsUnfinishedFiles()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr doc = makeDocument(u"doc.pdf"_s, 1 * MB);
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 10 * MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 10 * MB);
        const FilePtr v3 = makeVideo(u"v3.mov"_s, 10 * MB);
        const FilePtr v4 = makeVideo(u"v4.mov"_s, 10 * MB);
        dm->startUploadProcessForFiles({doc, v1, v2, v3, v4}, {}, false);
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(v1, false);
        // The document went out at the start. Its batch is ended here so that v2 gets a batch of
        // its own.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        markEncoded(v2, 1 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v2, false);
        QCOMPARE(s.server->batches.size(), 2);
        markEncoded(v3, 1 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v3, false);
        QCOMPARE(dm->uploadQueue(), QList<FilePtr>{v3});

        // The connection drops while v2 is sent, v3 waits for the next batch and v4 still
        // encodes.
        const int quotaBefore = s.server->quotaRequests;
        const auto error = makeError(u"Cannot connect to the Pavlex server."_s);
        // An error with success false means the batch as a whole failed. The rest of the run is
        // given up, and the encoder is stopped too.
        s.serverDelegate()->didFinishUploadingBatch(0, error, false);

        QCOMPARE(s.encoder->stopRequests, 1);
        QVERIFY(!dm->isEncoding());
        QCOMPARE(s.notifications.count(kNotificationDidFailUploading), 1);
        QCOMPARE(s.notifications.last(kNotificationDidFailUploading).value<ErrorResponsePtr>(),
                 error);
        // Failing and finishing exclude each other: a listener gets one of the two notifications
        // for a run.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 0);
        QCOMPARE(s.server->quotaRequests, quotaBefore + 1);
        QCOMPARE(dm->uploadedFiles(), QList<FilePtr>{doc});
        QCOMPARE(dm->encodeFailedFiles(), QList<FilePtr>{v1});
        // v2 was in the failed batch, v3 was in the queue and v4 had not been encoded. All three
        // count as failed uploads, although no separate report came for any of them.
        QCOMPARE(dm->uploadFailedFiles(), (QList<FilePtr>{v2, v3, v4}));
        // Encode failures come first, then upload failures.
        QCOMPARE(dm->failedFiles(), (QList<FilePtr>{v1, v2, v3, v4}));
        // v3 was ready to go, yet no further batch is tried after the failure.
        QCOMPARE(s.server->batches.size(), 2);
        QVERIFY(!dm->holdsIdleSleepAssertion());
    }

    // The value is handed over through the server delegate during the run and reads back from
    // there. The end of the run empties it, so the next run does not start with it.
    void restoreSessionLastsOneRun()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr doc = makeDocument(u"doc.pdf"_s, 1 * MB);
        dm->startUploadProcessForFiles({doc}, {}, true);
        s.serverDelegate()->setRestoreSession(u"abc"_s);
        QCOMPARE(s.serverDelegate()->restoreSession(), u"abc"_s);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QVERIFY(dm->restoreSession().isEmpty());
    }

    // The multiplier is the size of the sources divided by the size to send: 100 / 25 = 4 for the
    // copy alone, and 100 / (100 + 25) = 0.8 when the original is sent too.
    void multiplier_data()
    {
        QTest::addColumn<bool>("preserveOriginal");
        QTest::addColumn<float>("multiplier");
        QTest::addColumn<quint64>("totalBytesToWrite");
        QTest::addColumn<QStringList>("sizeLines");
        // Without the original only the encoded copy is sent...
        QTest::newRow("encoded only")
            << false << 4.0f << quint64(25 * MB)
            << QStringList{u"[uploadFilesFromQueue] Original file: Removing "
                           "100000000.000000 bytes from totalBytesToWrite"_s,
                           u"[uploadFilesFromQueue] Encoded file: Adding 25000000.000000 "
                           "bytes to totalBytesToWrite"_s};
        // ...with it both are, and the encoded copy comes on top of the source.
        QTest::newRow("preserve original")
            << true << 0.8f << quint64(125 * MB)
            << QStringList{u"Preserve original: Using both original and proxy files for "
                           "size"_s,
                           u"[uploadFilesFromQueue] Original file size: 100000000.000000 "
                           "bytes"_s,
                           u"[uploadFilesFromQueue] Encoded file: Adding 25000000.000000 "
                           "bytes to totalBytesToWrite"_s};
    }

    void multiplier()
    {
        QFETCH(bool, preserveOriginal);
        QFETCH(float, multiplier);
        QFETCH(quint64, totalBytesToWrite);
        QFETCH(QStringList, sizeLines);
        // The run's log, as support reads it.
        QStringList lines{u"disable sleep"_s,
                          u"startUploadProcess"_s,
                          u"[startUploadProcess] Adding 100000000.000000 bytes to "
                          "totalBytesToWrite"_s,
                          u"didFinishEncodingVideo"_s,
                          u"upload files from queue, count: 1"_s,
                          u"didFinishUploadingWithSuccess: 1"_s,
                          u"enable sleep"_s};
        lines += sizeLines;
        // ignoreMessage() also makes the test fail when the message does not arrive, so this list
        // is a check of the log. It must be set up before the run starts, as the first lines are
        // written by the start call.
        for (const QString &line : std::as_const(lines))
            QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
        SessionFixture s;
        const FilePtr v = makeVideo(u"v.mov"_s, 100 * MB);
        v->videoDetail()->setPreserveOriginal(preserveOriginal);
        s.manager->startUploadProcessForFiles({v}, {}, true);
        markEncoded(v, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v, true);
        // Read while the batch is still out, because the end of the run resets the counters.
        QCOMPARE(s.manager->uploadMultiplier(), multiplier);
        QCOMPARE(s.manager->totalBytesToWrite(), totalBytesToWrite);
        // Needed for the last two expected lines, about the finished upload and about sleep.
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    }

    // Until its encode ends, a video to encode counts as what its target rates make of its
    // duration, not as its source, so that the total does not drop when the encode ends
    // smaller; the real size then takes the estimate's place. A file sent as it is counts
    // as itself, and a video whose duration is not known as its source.
    void expectedEncodeStandsInForTheCopy_data()
    {
        // The first five columns describe the video, and the last one gives the bytes it adds to
        // the total. An original bitrate of 0 leaves the target rate as it is.
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<QString>("minBitrate");
        QTest::addColumn<int>("originalBitrate");
        QTest::addColumn<int>("audioStreams");
        QTest::addColumn<bool>("preserveOriginal");
        QTest::addColumn<double>("counted"); // for the video, before its encode ends
        // (1 000 000 + 128 000 bit/s) / 8 * 10 s
        QTest::newRow("video with sound")
            << 10'000.0 << u"1000k"_s << 0 << 1 << false << 1'410'000.0;
        // No audio stream, so the 128 000 bit/s for sound drop out: 1 000 000 / 8 * 10 = 1 250
        // 000.
        QTest::newRow("video without sound")
            << 10'000.0 << u"1000k"_s << 0 << 0 << false << 1'250'000.0;
        // Encoded at its own rate: 800 000 / 1024 = 781 kbit/s.
        QTest::newRow("low-rate source")
            << 10'000.0 << u"1000k"_s << 800'000 << 0 << false << 976'250.0;
        // The source goes out next to the copy, so its 100 MB are added to the estimate: 101 250
        // 000 in all.
        QTest::newRow("original sent too")
            << 10'000.0 << u"1000k"_s << 0 << 0 << true << 100 * MB + 1'250'000.0;
        // A rate without a duration gives no size, and neither does a duration without a rate in
        // the next row. Both fall back to the full source.
        QTest::newRow("no duration") << 0.0 << u"1000k"_s << 0 << 1 << false << 100 * MB;
        QTest::newRow("no rate") << 10'000.0 << QString() << 0 << 1 << false << 100 * MB;
    }

    void expectedEncodeStandsInForTheCopy()
    {
        QFETCH(double, durationMs);
        QFETCH(QString, minBitrate);
        QFETCH(int, originalBitrate);
        QFETCH(int, audioStreams);
        QFETCH(bool, preserveOriginal);
        QFETCH(double, counted);
        SessionFixture s;
        auto *dm = s.manager.get();
        // The source is far larger than any estimate in the rows, so counting the source by
        // mistake would be plain to see.
        const FilePtr video = makeVideo(u"v.mov"_s, 100 * MB, durationMs);
        // Minimum and maximum are set to the same rate, which leaves a single possible target to
        // compute with.
        video->videoDetail()->setMinBitrate(minBitrate);
        video->videoDetail()->setMaxBitrate(minBitrate);
        video->videoDetail()->setOriginalBitrate(originalBitrate);
        video->videoDetail()->setPreserveOriginal(preserveOriginal);
        video->setAudioStreamCount(audioStreams);
        const FilePtr doc = makeDocument(u"notes.pdf"_s, 2 * MB);
        dm->startUploadProcessForFiles({doc, video}, {}, true);
        // For the first row this is 2 000 000 + 1 410 000 = 3 410 000 bytes.
        QCOMPARE(dm->totalBytesToWrite(), quint64(2 * MB + counted));

        // The document's batch is ended first, so that the video goes out as soon as its encode
        // ends.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // Chosen to differ from every estimate in the rows, so the total shows whether the real
        // size has replaced it.
        markEncoded(video, 1'500'000);
        s.encoderDelegate()->didFinishEncodingVideo(video, true);
        QCOMPARE(s.server->batches.size(), 2);
        // 3 500 000 bytes, or 103 500 000 when the original is sent as well.
        QCOMPARE(dm->totalBytesToWrite(),
                 quint64(2 * MB + (preserveOriginal ? 100 * MB : 0.0) + 1'500'000));
        s.serverDelegate()->didFinishUploadingFileInBatch(0, video, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QVERIFY(!dm->isRunInProgress());
    }

    // A resumed run sends a copy encoded before in place of its source: that is what counts.
    void copyEncodedBeforeCountsAsSent()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr video = makeVideo(u"v.mov"_s, 100 * MB);
        // The copy is there before the start, so the video skips the encoder and its batch leaves
        // within the start call.
        markEncoded(video, 3 * MB);
        dm->startUploadProcessForFiles({video}, {}, true);
        QCOMPARE(s.server->batches.size(), 1);
        QCOMPARE(dm->totalBytesToWrite(), quint64(3 * MB));
        s.serverDelegate()->didFinishUploadingFileInBatch(0, video, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QVERIFY(!dm->isRunInProgress());
    }

    // Reads the multiplier in the middle of a run, with one batch out and one file still to
    // encode.
    void multiplierCountsFilesStillToEncode()
    {
        // Two 100 MB sources; the first is encoded to 25 MB while the second still waits:
        // 200 MB of sources against 125 MB to send.
        SessionFixture s;
        const FilePtr a = makeVideo(u"a.mov"_s, 100 * MB);
        const FilePtr b = makeVideo(u"b.mov"_s, 100 * MB);
        s.manager->startUploadProcessForFiles({a, b}, {}, true);
        markEncoded(a, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        // 200 / 125. The second file stands on both sides with its 100 MB, as its encoded size is
        // not known yet.
        QCOMPARE(s.manager->uploadMultiplier(), 1.6f);
        // Cancels as a user would, in this order. The batch is still out, so the server's report
        // below is what closes the run and lets the computer sleep again.
        s.manager->stopEncoding();
        s.manager->stopUploading();
        s.manager->clearQueues();
        s.serverDelegate()->didFinishUploadingBatch(0, makeError(u"cancelled"_s), false);
    }

    // Progress is posted only once 2 500 000 bytes have been written since the last post. The mark
    // set by that post is a byte position within the run.
    void progressIsThrottled()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr doc = makeDocument(u"big.bin"_s, 10 * MB);
        // Set by hand because the mark is not reset between runs, and the numbers below count from
        // 0.
        dm->setLastUIByteUpdate(0);
        dm->startUploadProcessForFiles({doc}, {}, true);
        s.serverDelegate()->didWriteBytesInBatch(0, 1'000'000);
        s.serverDelegate()->didWriteBytesInBatch(0, 1'000'000);
        // The percentage follows every step, 2 of 10 MB here, although nothing has been posted and
        // the mark has not moved.
        QCOMPARE(dm->currentUploadPercent(), 20.0f);
        QCOMPARE(dm->lastUIByteUpdate(), quint64(0));
        s.serverDelegate()->didWriteBytesInBatch(0, 500'000); // 2,500,000 since the last post
        QCOMPARE(dm->lastUIByteUpdate(), quint64(2'500'000));
        // The mark moves at once, but the notification is waited for through the event loop. The
        // exact count also shows that the two earlier steps posted nothing.
        QTRY_COMPARE_WITH_TIMEOUT(s.notifications.count(kNotificationDidChangeUploadedBytes),
                                  1,
                                  10000);
        QCOMPARE(s.notifications.last(kNotificationDidChangeUploadedBytes).toString(),
                 u"2.5 MB / 10 MB"_s);
        QCOMPARE(s.notifications.last(kNotificationDidChangeUploadedPercent).toDouble(), 25.0);
        QCOMPARE(dm->uploadFsString(), u"2.5 MB / 10 MB"_s);
        QCOMPARE(dm->uploadedFileSize(), u"2.5 MB"_s);
        QCOMPARE(dm->totalFileSize(), u"10 MB"_s);
        // One byte short of the next post: 4 999 999 written, with the mark at 2 500 000.
        s.serverDelegate()->didWriteBytesInBatch(0, 2'499'999);
        QCOMPARE(dm->lastUIByteUpdate(), quint64(2'500'000));
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The mark stays for the next run.
        QCOMPARE(dm->lastUIByteUpdate(), quint64(2'500'000));
    }

    // Each step goes to whoever listens (the command line's --verbose), never to the log: a
    // line per step was most of a large upload's log and of its cost.
    void progressStepsStayOutOfTheLog()
    {
        // The log goes to a directory of its own, so the file read below holds only what this test
        // wrote.
        QTemporaryDir dir;
        QVERIFY(Logging::start({dir.path()}));
        // Asked for while logging is running, since the file is opened by its name after the
        // shutdown.
        const QString logFile = Logging::currentFileName();
        SessionFixture s;
        auto *dm = s.manager.get();
        QStringList steps;
        connect(dm, &DataManager::uploadStepLogged, this, [&steps](const QString &line) {
            steps << line;
        });
        dm->startUploadProcessForFiles({makeDocument(u"doc.pdf"_s, 4 * MB)}, {}, true);
        s.serverDelegate()->didWriteBytesInBatch(0, 1'000'000);
        s.serverDelegate()->didWriteBytesInBatch(0, 3'000'000);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // Ends logging before the file is read, so that everything written is in it.
        Logging::shutdown();
        // Both steps arrive with the running sum, 1 and then 4 million bytes. The first is below
        // the size at which progress is posted, so the throttle does not apply to this signal.
        QCOMPARE(steps,
                 (QStringList{u"bytesWritten: 1000000.000000, totalBytesToWrite: "
                              "4000000.000000"_s,
                              u"bytesWritten: 4000000.000000, totalBytesToWrite: "
                              "4000000.000000"_s}));
        QFile log(logFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray written = log.readAll();
        // On failure the whole log is printed, which shows the line that got in.
        QVERIFY2(!written.contains("bytesWritten"), written.constData());
    }

    // The mark from an earlier run can lie beyond the whole size of this one. Waiting for 2 500
    // 000 bytes past 9 000 000 would leave a 4 MB upload without any progress, so a count below
    // the mark has to post at once.
    void leftOverMarkLetsTheFirstStepThrough()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        dm->setLastUIByteUpdate(9'000'000); // from a longer earlier run
        const FilePtr doc = makeDocument(u"small.bin"_s, 4 * MB);
        dm->startUploadProcessForFiles({doc}, {}, true);
        s.serverDelegate()->didWriteBytesInBatch(0, 1000);
        // The mark is pulled back to the new position, and throttling goes on from there.
        QCOMPARE(dm->lastUIByteUpdate(), quint64(1000));
        QTRY_COMPARE_WITH_TIMEOUT(s.notifications.count(kNotificationDidChangeUploadedBytes),
                                  1,
                                  10000);
        QCOMPARE(s.notifications.last(kNotificationDidChangeUploadedBytes).toString(),
                 u"1 KB / 4 MB"_s);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    }

    // The percentage is taken over the playing time of all files, 10 000 + 30 000 = 40 000 ms, and
    // not over their number or size.
    void encodedPercent()
    {
        SessionFixture s;
        const FilePtr a = makeVideo(u"a.mov"_s, MB, 10'000);
        const FilePtr b = makeVideo(u"b.mov"_s, MB, 30'000);
        s.manager->startUploadProcessForFiles({a, b}, {}, true);
        s.encoderDelegate()->didChangeEncodedState(0); // nothing yet: no post
        QCOMPARE(s.notifications.count(kNotificationDidChangeEncodedPercent), 0);
        s.encoderDelegate()->didChangeEncodedState(5'000);
        // 5 000 of 40 000 ms.
        QCOMPARE(s.notifications.last(kNotificationDidChangeEncodedPercent).toFloat(), 12.5f);
        markEncoded(a, MB / 2);
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        // The encoder reports the position within the current file. The finished first file adds
        // its 10 000 ms, which makes 20 000 of 40 000, or 50 percent.
        s.encoderDelegate()->didChangeEncodedState(10'000);
        QCOMPARE(s.notifications.last(kNotificationDidChangeEncodedPercent).toFloat(), 50.0f);
        // Together with the first file this would be 100 000 of 40 000 ms, so the value is held at
        // 100.
        s.encoderDelegate()->didChangeEncodedState(90'000); // clamped
        QCOMPARE(s.notifications.last(kNotificationDidChangeEncodedPercent).toFloat(), 100.0f);
        s.manager->stopEncoding();
        s.manager->stopUploading();
        s.manager->clearQueues();
        // The first file's batch is still out, and this report ends it so that nothing keeps the
        // computer awake after the test.
        s.serverDelegate()->didFinishUploadingBatch(0, makeError(u"stopped"_s), false);
    }

    // A second start replaces the run before it: totals, file list and encode run are those of the
    // new call, and nothing of the two 50 MB videos is carried over.
    void twoStartsInARow()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        dm->startUploadProcessForFiles({makeVideo(u"a.mov"_s, 50 * MB),
                                        makeVideo(u"b.mov"_s, 50 * MB)},
                                       {},
                                       true);
        QVERIFY(dm->holdsIdleSleepAssertion());
        const FilePtr c = makeVideo(u"c.mov"_s, 7 * MB, 4'000);
        dm->startUploadProcessForFiles({c}, {}, true);
        // 7 MB and not 107: the total is set anew instead of being added to.
        QCOMPARE(dm->totalBytesToWrite(), quint64(7 * MB));
        QCOMPARE(dm->totalDuration(), 4'000.0);
        QCOMPARE(dm->files(), QList<FilePtr>{c});
        QCOMPARE(s.encoder->encodeRuns.size(), 2);
        // Still kept awake: the second start did not toggle the assertion away.
        QVERIFY(dm->holdsIdleSleepAssertion());
        QCOMPARE(PowerAssertion::heldCount(), 1);
        QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 2);
        markEncoded(c, MB);
        s.encoderDelegate()->didFinishEncodingVideo(c, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The replaced run never announces an end of its own, so there is one finish for two
        // starts.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(!dm->holdsIdleSleepAssertion());
    }

    // One file is sent, one fails to encode and one is refused by the server. The retry has to
    // treat the last two differently, as only one of them has a usable copy.
    void retrySendsOnlyWhatFailed()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr ok = makeVideo(u"ok.mov"_s, 10 * MB);
        const FilePtr broken = makeVideo(u"broken.mov"_s, 10 * MB);
        const FilePtr refused = makeVideo(u"refused.mov"_s, 10 * MB);
        const QVariantMap parameters{{u"project"_s, 3}, {u"folder"_s, 1000000}};
        dm->startUploadProcessForFiles({ok, broken, refused}, parameters, false);
        markEncoded(ok, MB);
        s.encoderDelegate()->didFinishEncodingVideo(ok, false);
        // Arrives while the batch with the first file is out. The run goes on, and the refused
        // file still gets its turn.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(broken, false);
        markEncoded(refused, MB);
        s.encoderDelegate()->didFinishEncodingVideo(refused, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, ok, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The encode was fine and the server turned the file down, so its copy stays marked as
        // encoded for the retry.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, refused, false);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QCOMPARE(dm->failedFiles(), (QList<FilePtr>{broken, refused}));

        // Takes no arguments: the files, the parameters and the destination all come from the run
        // that has just ended.
        dm->retryUploadForFailedFiles();
        QCOMPARE(dm->files(), (QList<FilePtr>{broken, refused}));
        // The encoded one goes out as it is, the broken one is encoded again.
        QCOMPARE(s.encoder->encodeRuns.constLast(), QList<FilePtr>{broken});
        // This file stands behind the broken one in the list but does not wait for it, since it
        // needs no encoding in this run.
        QCOMPARE(s.server->batches.constLast().files, QList<FilePtr>{refused});
        QCOMPARE(s.server->batches.constLast().parameters, parameters);
        QVERIFY(!s.server->batches.constLast().toMediaLibrary);
        QVERIFY(dm->holdsIdleSleepAssertion());
        s.serverDelegate()->didFinishUploadingFileInBatch(0, refused, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        markEncoded(broken, MB);
        s.encoderDelegate()->didFinishEncodingVideo(broken, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, broken, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // The lists start afresh with the retry, so the file sent in the first run is no longer in
        // them. The order is that of sending.
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{refused, broken}));
        QVERIFY(dm->failedFiles().isEmpty());
    }

    // Cancels before any encode has ended. With no batch out, the stop calls themselves must
    // release the assertion, unlike the cancelled runs that wait for the server's report.
    void cancelWhileOnlyEncoding()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        dm->startUploadProcessForFiles({makeVideo(u"a.mov"_s, MB)}, {}, true);
        dm->stopEncoding();
        dm->stopUploading();
        dm->clearQueues();
        QCOMPARE(s.encoder->stopRequests, 1);
        // The server is asked to stop even though nothing was being sent.
        QCOMPARE(s.server->stopRequests, 1);
        QVERIFY(dm->filesQueue().isEmpty());
        // No batch end will come: the run must not keep the computer awake.
        QVERIFY(!dm->holdsIdleSleepAssertion());
    }

    // A full disk stops the encoding but not the upload, which needs no more space.
    void diskFullWithABatchOut()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr a = makeVideo(u"a.mov"_s, MB);
        const FilePtr b = makeVideo(u"b.mov"_s, MB);
        const FilePtr c = makeVideo(u"c.mov"_s, MB);
        dm->startUploadProcessForFiles({a, b, c}, {}, true);
        markEncoded(a, MB / 2);
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        // This takes the place of the reports for b and c. The encoder will not send any for them.
        s.encoderDelegate()->didRanOutOfSpaceOnDisk();
        QCOMPARE(s.notifications.count(kNotificationDidRanOutOfSpaceOnDisk), 1);
        QVERIFY(!dm->isEncoding());
        // The files that will not be encoded show up as failed, ready for a retry.
        QCOMPARE(dm->encodeFailedFiles(), (QList<FilePtr>{b, c}));
        // The batch already out carries on, awake, and ends the run.
        QVERIFY(dm->holdsIdleSleepAssertion());
        s.serverDelegate()->didFinishUploadingFileInBatch(0, a, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(!dm->holdsIdleSleepAssertion());
    }

    // The same report with no batch out. Nothing else would end the run, so it has to end within
    // this call.
    void diskFullWithNothingOut()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr a = makeVideo(u"a.mov"_s, MB);
        dm->startUploadProcessForFiles({a}, {}, true);
        s.encoderDelegate()->didRanOutOfSpaceOnDisk();
        QCOMPARE(dm->failedFiles(), QList<FilePtr>{a});
        QVERIFY(!dm->holdsIdleSleepAssertion());
        QVERIFY(!dm->isRunInProgress());
    }

    // The command line starts encoding as soon as the files are taken in, before the sign-in
    // has answered: the run started once the destination is known goes on from those
    // encodes, in list order, instead of encoding again.
    void firstEncodeStartsBeforeSignInAnswers()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 100 * MB);
        const FilePtr doc = makeDocument(u"notes.pdf"_s, MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 100 * MB);
        const FilePtr v3 = makeVideo(u"v3.mov"_s, 100 * MB);
        const QList<FilePtr> files{v1, doc, v2, v3};
        // Starts the encoder without a run: there are no parameters and no destination yet.
        dm->encodeFilesAhead(files);
        dm->loginWithPavlexUrl(u"h"_s, u"demo"_s, u"pw"_s, false);
        QCOMPARE(s.server->logins.size(), 1);
        // The document is left out, as it has nothing to encode.
        QCOMPARE(s.encoder->encodeRuns, (QList<QList<FilePtr>>{{v1, v2, v3}}));
        QVERIFY(dm->isEncodingAhead());
        // Encoding ahead is not a run, so code that asks for a run in progress still gets no.
        QVERIFY(!dm->isRunInProgress());

        // The first encode ends and the third fails while the destination is looked up:
        // nothing is sent or announced before the run.
        markEncoded(v1, 25 * MB);
        // The result is kept until the run starts. It is neither queued nor announced.
        s.encoderDelegate()->didFinishEncodingVideo(v1, false);
        s.encoderDelegate()->didChangeEncodedState(4'000);
        QVERIFY(s.server->batches.isEmpty());
        QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 0);
        QCOMPARE(s.notifications.count(kNotificationDidChangeEncodedPercent), 0);

        // The same files as were encoded ahead, which lets the run take over those encodes.
        dm->startUploadProcessForFiles(files, {{u"project_id"_s, 12}}, false);
        QVERIFY(!dm->isEncodingAhead());
        // Still the one encode run from before, so neither v1 nor the files in progress were
        // started over.
        QCOMPARE(s.encoder->encodeRuns.size(), 1);
        QVERIFY(dm->isEncoding());
        // The document goes first, as it would have; the encoded video waits behind it.
        QCOMPARE(s.server->batches.size(), 1);
        QCOMPARE(s.server->batches[0].files, QList<FilePtr>{doc});
        QCOMPARE(dm->uploadQueue(), QList<FilePtr>{v1});
        // All three videos count, including the one encoded before the run, so the encode bar does
        // not start from a smaller total.
        QCOMPARE(dm->totalDuration(), 30'000.0);

        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.server->batches.size(), 2);
        // v2 is still encoding, so v1 leaves alone.
        QCOMPARE(s.server->batches[1].files, QList<FilePtr>{v1});

        // The encoder goes on with its queue and reports to the run now.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(v3, false);
        QCOMPARE(s.notifications.count(kNotificationDidOccureProblemWhileEncoding), 1);
        QCOMPARE(dm->encodeFailedFiles(), QList<FilePtr>{v3});
        markEncoded(v2, 25 * MB);
        // The last report of the encoder. v3 has already failed, so nothing is left to encode
        // after this.
        s.encoderDelegate()->didFinishEncodingVideo(v2, true);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v1, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(s.server->batches.size(), 3);
        QCOMPARE(s.server->batches[2].files, QList<FilePtr>{v2});
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v2, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(dm->uploadedFiles(), (QList<FilePtr>{doc, v1, v2}));
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 1);
        QVERIFY(!dm->isRunInProgress());
    }

    // The sign-in (or the destination's lookup) fails while the first encode runs: the
    // command stops the encoder as for any failure before its run, and nothing is left of
    // the encodes: no copy, no partial output, no upload, no run.
    void signInFailingWhileEncodingAheadLeavesNothing()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr v1 = makeVideo(u"v1.mov"_s, MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, MB);
        // Two files, to have one finished copy and one partial output when the sign-in fails.
        dm->encodeFilesAhead({v1, v2});
        dm->loginWithPavlexUrl(u"h"_s, u"demo"_s, u"wrong"_s, false);
        // What the encoder writes: the first copy whole, the second partly.
        const auto write = [&](const FilePtr &file, const QString &name) {
            const QString path = s.work.filePath(name);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("encoded");
            file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
        };
        // Real files on disk, because the checks below look at whether they are gone.
        write(v1, u"v1.mp4"_s);
        markEncoded(v1, MB / 2);
        s.encoderDelegate()->didFinishEncodingVideo(v1, false);
        // The second copy has its path set but no report, as if the encoder were in the middle of
        // it.
        write(v2, u"v2.mp4"_s);

        auto error = std::make_shared<ErrorResponse>();
        error->setMessage(u"Bad password"_s);
        // The sign-in fails with an error result, and a listener is told through the login
        // notification.
        s.serverDelegate()->didFinishLoggingInWithResult(error, false);
        QCOMPARE(s.notifications.count(kNotificationDidFailLoggingIn), 1);
        // As the command does on every early failure.
        dm->stopEncoding();
        // Removes the finished copy and the partial one alike.
        dm->deleteEncodedFilesIfNecessary();

        // At least once and not exactly once, so the failed sign-in may have stopped the encoder
        // already.
        QVERIFY(s.encoder->stopRequests >= 1);
        QVERIFY(!dm->isEncodingAhead());
        QVERIFY(!QFile::exists(s.work.filePath(u"v1.mp4"_s)));
        QVERIFY(!QFile::exists(s.work.filePath(u"v2.mp4"_s)));
        // The mark has to go together with the file. A video still marked as encoded would be sent
        // by a later run from a copy that no longer exists.
        QVERIFY(!v1->videoDetail()->encodeSuccess());
        QVERIFY(s.server->batches.isEmpty());
        QCOMPARE(s.notifications.count(kNotificationDidStartProcessing), 0);
        // Reports of the stopped encoder that still arrive belong to nothing.
        s.encoderDelegate()->didFinishEncodingVideo(v2, true);
        QVERIFY(s.server->batches.isEmpty());
        QVERIFY(!dm->isRunInProgress());
    }

    // A run of other files than those encoded ahead stops those encodes and starts its own.
    void runOfOtherFilesDropsTheEncodesAhead()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr v1 = makeVideo(u"v1.mov"_s, MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, MB);
        dm->encodeFilesAhead({v1, v2});
        // v2 was among the files encoded ahead, but the list as a whole differs, and that is
        // enough to drop the earlier encodes.
        dm->startUploadProcessForFiles({v2}, {}, true);
        QCOMPARE(s.encoder->stopRequests, 1);
        // v2 is handed to the encoder a second time, now on its own.
        QCOMPARE(s.encoder->encodeRuns, (QList<QList<FilePtr>>{{v1, v2}, {v2}}));
        QVERIFY(!dm->isEncodingAhead());
        // No batch is out, so stopping and clearing is enough to end this run.
        dm->stopEncoding();
        dm->clearQueues();
    }

    void deleteEncodedFilesIfNecessary()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const FilePtr v = makeVideo(u"v.mov"_s, MB);
        const FilePtr song = makeAudio(u"song.wav"_s, MB);
        // Creates an empty file and sets it as the encoded copy without marking the encode as
        // successful. The file is closed when the lambda returns.
        auto touch = [&](const FilePtr &file, const QString &name) {
            const QString path = s.work.filePath(name);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
        };
        touch(v, u"v.mp4"_s);
        touch(song, u"song.m4a"_s);
        // Neither file is marked as encoded, so both go to the encoder and no batch is sent.
        dm->startUploadProcessForFiles({v, song}, {}, true);
        dm->stopEncoding();
        // The encodes never ended, so this also covers a copy left by an encode that was stopped.
        dm->deleteEncodedFilesIfNecessary();
        // Videos only: encoded audio stays.
        QVERIFY(!QFile::exists(s.work.filePath(u"v.mp4"_s)));
        QVERIFY(QFile::exists(s.work.filePath(u"song.m4a"_s)));
        dm->clearQueues();
    }
};

QTEST_GUILESS_MAIN(TestUploadPipeline)
#include "tst_uploadpipeline.moc"
