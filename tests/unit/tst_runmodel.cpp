// The run model as the runs write it: one row per file that follows the encoder's and the
// server client's reports, with the reason of every file that was not done.
#include <QTest>

#include "RunFiles.h"
#include "SessionFixture.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "session/DataManager.h"
#include "session/RunModel.h"

using namespace Qt::StringLiterals;

using namespace RunFiles;

namespace {

// Decimal megabytes, kept as a double so that fractions such as MB / 2 work; where a byte count is
// compared it is cast to quint64.
constexpr double MB = 1'000'000.0;
using State = RunModel::State;

// Gives the states in row order, so one comparison checks the number of rows, their order and
// their states together.
QList<State> states(const RunModel *model)
{
    QList<State> list;
    for (const RunModel::Row &row : model->rows())
        list << row.state;
    return list;
}

// The counterpart for the reasons; a row without a reason gives an empty string.
QStringList reasons(const RunModel *model)
{
    QStringList list;
    for (const RunModel::Row &row : model->rows())
        list << row.reason;
    return list;
}

} // namespace

// The tests play the encoder and the server client themselves: they call the delegates of the
// fixture in the order a real run would report, and read the model between the calls. Nothing is
// encoded or sent, so the order of the calls is what each test is about.
class TestRunModel final : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowEncodeAndUpload()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const RunModel *model = dm->runModel();
        const FilePtr doc = makeDocument(u"doc.pdf"_s, 2 * MB);
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 100 * MB, 10'000);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 100 * MB, 20'000);
        dm->startUploadProcessForFiles({doc, v1, v2}, {}, true);

        QCOMPARE(model->rowCount(), 3);
        // Only the videos count here; the document goes out as it is.
        QCOMPARE(model->encodeCount(), 2);
        // The document goes out at once, the first video encodes beside it.
        QCOMPARE(states(model), (QList<State>{State::Uploading, State::Encoding, State::Waiting}));
        // Ordinals start at 1 and count encodes and uploads separately, in the order they start,
        // while row numbers start at 0.
        QCOMPARE(model->row(0).uploadOrdinal, 1);
        QCOMPARE(model->row(1).encodeOrdinal, 1);
        QCOMPARE(model->encodingRow(), 1);
        QCOMPARE(model->uploadingRow(), 0);

        // The encoder reports a position in milliseconds. v1 is 10,000 ms long, so 2,500 makes
        // 25%.
        s.encoderDelegate()->didChangeEncodedState(2'500);
        QCOMPARE(model->row(1).percent, 25);
        QCOMPARE(model->data(model->index(1, RunModel::StateColumn)).toString(), u"Encoding 25%"_s);
        // Framing bytes beyond the file's size are held at its size, below 100 until the
        // server has answered.
        s.serverDelegate()->didWriteBytesInBatch(0, quint64(MB));
        QCOMPARE(model->row(0).bytesSent, quint64(MB));
        QCOMPARE(model->row(0).percent, 50);
        s.serverDelegate()->didWriteBytesInBatch(0, quint64(2 * MB));
        QCOMPARE(model->row(0).bytesSent, quint64(2 * MB));
        // All 2 MB are out, but the row stays at 99 until the file's own finish report arrives.
        QCOMPARE(model->row(0).percent, 99);
        // A finished upload takes two reports: first one for the file with its result, then one
        // for the batch, after which no row is uploading.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(model->row(0).state, State::Uploaded);
        QCOMPARE(model->row(0).percent, 100);
        QCOMPARE(model->uploadingRow(), -1);

        // The encoded size has to be on the file before the finish report, because that report
        // starts the upload at once. The row then shows 25 MB and not the 100 MB of the source.
        markEncoded(v1, 25 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v1, false);
        QCOMPARE(states(model), (QList<State>{State::Uploaded, State::Uploading, State::Encoding}));
        // What is sent is the encoded copy.
        QCOMPARE(model->row(1).uploadSize, quint64(25 * MB));
        QCOMPARE(model->row(1).uploadOrdinal, 2);
        QCOMPARE(model->row(2).encodeOrdinal, 2);
        // The same 25% from another length: 5,000 of the 20,000 ms of v2. The percentage has to
        // follow the row being encoded.
        s.encoderDelegate()->didChangeEncodedState(5'000);
        QCOMPARE(model->row(2).percent, 25);

        markEncoded(v2, 30 * MB);
        s.encoderDelegate()->didFinishEncodingVideo(v2, true);
        // v1 is still being sent, so v2 waits as Encoded. The end of v1's batch is what moves it
        // on to Uploading.
        QCOMPARE(model->row(2).state, State::Encoded);
        QCOMPARE(model->encodingRow(), -1);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v1, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(model->row(2).state, State::Uploading);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, v2, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(states(model), (QList<State>{State::Uploaded, State::Uploaded, State::Uploaded}));
        QCOMPARE(reasons(model), (QStringList{{}, {}, {}}));
    }

    // Every way a file can end up not done, and the words that say why.
    void reasonsOfAFailingRun()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const RunModel *model = dm->runModel();
        const FilePtr refused = makeDocument(u"refused.pdf"_s, MB);
        const FilePtr doc = makeDocument(u"doc.pdf"_s, MB);
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 10 * MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 10 * MB);
        const FilePtr v3 = makeVideo(u"v3.mov"_s, 10 * MB);
        const FilePtr v4 = makeVideo(u"v4.mov"_s, 10 * MB);
        // Both documents start out in one batch, sent one after the other, while v1 encodes and
        // the other videos wait.
        dm->startUploadProcessForFiles({refused, doc, v1, v2, v3, v4}, {}, false);

        // An encoding failure ends only this row; the run goes on and v2 is encoded next.
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(v1, false);
        // The server's own words come just before its answer.
        s.serverDelegate()->didRefuseUploadingFile(refused, u"The file could not be stored."_s);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, refused, false);
        // The refusal of one file does not stop its batch: the second document is now being sent.
        QCOMPARE(model->row(1).state, State::Uploading);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        // v2 goes out and v3, encoded next, has to wait behind it, while v4 starts encoding. The
        // failure below thus meets one row in each of these stages.
        markEncoded(v2, MB);
        s.encoderDelegate()->didFinishEncodingVideo(v2, false);
        markEncoded(v3, MB);
        s.encoderDelegate()->didFinishEncodingVideo(v3, false);

        // The screens read the model when the failure is posted: it is complete by then.
        QList<State> seen;
        // seen starts empty, so the comparison below also fails if the notification is never
        // posted.
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer,
                                                        kNotificationDidFailUploading,
                                                        [&](const QVariant &) {
                                                            seen = states(model);
                                                        });
        const QString transport = u"Cannot connect to the Pavlex server."_s;
        // The batch ends with an error and no report for v2. The row being sent takes the error
        // text as its reason, and the rows not yet sent, encoded or not, become NotAttempted.
        s.serverDelegate()->didFinishUploadingBatch(0, makeError(transport), false);

        const QList<State> expected{State::Failed,
                                    State::Uploaded,
                                    State::Failed,
                                    State::Failed,
                                    State::NotAttempted,
                                    State::NotAttempted};
        QCOMPARE(states(model), expected);
        QCOMPARE(seen, expected);
        QCOMPARE(reasons(model),
                 (QStringList{u"The file could not be stored."_s,
                              {},
                              u"The file could not be encoded."_s,
                              transport,
                              RunModel::notAttemptedReason(),
                              RunModel::notAttemptedReason()}));
        QCOMPARE(RunModel::notAttemptedReason(), u"Not attempted: the run stopped"_s);
        // v3 counts as not attempted although its encode was finished, since nothing of it was
        // sent.
        QCOMPARE(model->filesIn(State::NotAttempted), (QList<FilePtr>{v3, v4}));
    }

    void cancelEndsOpenRowsAsCancelled_data()
    {
        // batchOut decides whether v1 is being uploaded when the cancel comes, sentWhole whether
        // all its bytes are out by then.
        QTest::addColumn<bool>("batchOut");
        QTest::addColumn<bool>("sentWhole");
        QTest::newRow("while sending") << true << false;
        QTest::newRow("while only encoding") << false << false;
        // The server may still read the rest and store the file: the row says so.
        QTest::newRow("after the whole file was sent") << true << true;
    }

    void cancelEndsOpenRowsAsCancelled()
    {
        QFETCH(bool, batchOut);
        QFETCH(bool, sentWhole);
        SessionFixture s;
        auto *dm = s.manager.get();
        const RunModel *model = dm->runModel();
        const FilePtr doc = makeDocument(u"doc.pdf"_s, MB);
        const FilePtr v1 = makeVideo(u"v1.mov"_s, 10 * MB);
        const FilePtr v2 = makeVideo(u"v2.mov"_s, 10 * MB);
        dm->startUploadProcessForFiles({doc, v1, v2}, {}, false);
        // The document is finished before the cancel, so one row must keep its Uploaded state
        // through it.
        s.serverDelegate()->didFinishUploadingFileInBatch(0, doc, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        if (batchOut) {
            markEncoded(v1, MB);
            s.encoderDelegate()->didFinishEncodingVideo(v1, false);
        }
        // The encoded v1 is 1 MB, so a report of 2 MB is past its end and counts as sent whole.
        if (sentWhole)
            s.serverDelegate()->didWriteBytesInBatch(0, quint64(2 * MB));

        // As the progress screen cancels: the client reports the stopped batch at once.
        dm->markRunCancelled();
        dm->stopEncoding();
        // The run is already marked as cancelled, so this error ends the row as Cancelled and its
        // text is not used as the reason. In reasonsOfAFailingRun, without the mark, the same kind
        // of report gives Failed with the error text.
        if (batchOut)
            s.serverDelegate()->didFinishUploadingBatch(0,
                                                        makeError(u"Operation canceled"_s),
                                                        false);
        dm->clearQueues();
        QVERIFY(!dm->isRunInProgress());
        QCOMPARE(states(model), (QList<State>{State::Uploaded, State::Cancelled, State::Cancelled}));
        // Only the file that was sent whole gets a reason; for the other cancelled rows it stays
        // empty.
        QCOMPARE(reasons(model),
                 (QStringList{{}, sentWhole ? RunModel::sentBeforeTheStopReason() : QString(), {}}));
    }

    void diskFull()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const RunModel *model = dm->runModel();
        const FilePtr a = makeVideo(u"a.mov"_s, MB);
        const FilePtr b = makeVideo(u"b.mov"_s, MB);
        const FilePtr c = makeVideo(u"c.mov"_s, MB);
        dm->startUploadProcessForFiles({a, b, c}, {}, true);
        markEncoded(a, MB / 2);
        // Sends a on its way and starts encoding b, so the full disk meets one upload, one encode
        // and one waiting file.
        s.encoderDelegate()->didFinishEncodingVideo(a, false);
        s.encoderDelegate()->didRanOutOfSpaceOnDisk();
        // The full disk fails the row being encoded and gives up the waiting one, but the upload
        // of a goes on, since its copy is already written. It can still finish below.
        QCOMPARE(states(model),
                 (QList<State>{State::Uploading, State::Failed, State::NotAttempted}));
        QCOMPARE(model->row(1).reason, u"No space left on device."_s);
        s.serverDelegate()->didFinishUploadingFileInBatch(0, a, true);
        s.serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
        QCOMPARE(model->row(0).state, State::Uploaded);
    }

    // A new run starts the model over; the late reports of the run it replaced leave the
    // new rows alone.
    void newRunStartsOver()
    {
        SessionFixture s;
        auto *dm = s.manager.get();
        const RunModel *model = dm->runModel();
        const FilePtr a = makeDocument(u"a.pdf"_s, MB);
        const FilePtr b = makeDocument(u"b.pdf"_s, MB);
        dm->startUploadProcessForFiles({a}, {}, true);
        // The id has to be taken before the second start, which puts newer batches at the end of
        // the list.
        const quint64 firstBatch = s.server->batches.last().id;
        // a is in both runs, now in row 1 instead of row 0. A late report that names the file
        // could therefore find a row here, which makes this the harder case.
        dm->startUploadProcessForFiles({b, a}, {}, true);
        QCOMPARE(model->rowCount(), 2);
        s.serverDelegate()->didWriteBytesInBatch(firstBatch, quint64(MB / 2));
        // This report carries no batch id, only the file, and still must not leave "late" as the
        // reason of the waiting row.
        s.serverDelegate()->didRefuseUploadingFile(a, u"late"_s);
        s.serverDelegate()->didFinishUploadingFileInBatch(firstBatch, a, false);
        QCOMPARE(states(model), (QList<State>{State::Uploading, State::Waiting}));
        // Half a megabyte was reported for the old batch; had it been taken, it would show here on
        // the row of b.
        QCOMPARE(model->row(0).bytesSent, quint64(0));
        QCOMPARE(reasons(model), (QStringList{{}, {}}));
    }
};

QTEST_GUILESS_MAIN(TestRunModel)
#include "tst_runmodel.moc"
