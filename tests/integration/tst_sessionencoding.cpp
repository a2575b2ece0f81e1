// The session's pipelines with the real encoder and real ffmpeg on clips made on the fly:
// probing through the session, local runs into one folder (the second gets dated names)
// and an upload run whose batches carry the encoded files (the server client is a fake).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include "FakeServer.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"

#include "encoding/Encoder.h"
#include "encoding/EncodingSettings.h"
#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "platform/PowerAssertion.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"
#include "session/RunModel.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Each test builds its own RealSession, takes files through addProbed and starts a run on the
// DataManager. Its progress then shows in recorded notifications, in the manager's file lists and
// in the batches the fake server receives. The waits run the event loop so that the session's work
// can move on. Source clips are made once and shared, while output goes to the session's own
// temporary folder. In the upload test the test itself plays the server and has to answer each
// batch through the delegate.
constexpr int kLongWait = 120000;

struct RealSession
{
    RealSession()
    {
        auto serverFake = std::make_unique<FakeServer>();
        server = serverFake.get();
        auto realEncoder = std::make_unique<Encoder>();
        encoder = realEncoder.get();
        encoder->setWorkFolder(dir.filePath(u"work"_s));
        DataManager::Dependencies parts;
        parts.serverManager = std::move(serverFake);
        parts.keychainManager = std::make_shared<MemoryAccountStore>();
        parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
        parts.encoder = std::move(realEncoder);
        parts.profileStore = &profiles;
        parts.workFolder = dir.filePath(u"work"_s);
        manager = std::make_unique<DataManager>(std::move(parts));
    }

    ~RealSession()
    {
        // Never leave a tool running behind the test.
        manager->stopEncoding();
    }

    QTemporaryDir dir;
    ProfileStore profiles;
    NotificationRecorder notifications;
    FakeServer *server = nullptr;
    Encoder *encoder = nullptr;
    std::unique_ptr<DataManager> manager;
};

// Adds the file as a form would: probed through the session, then given a target size.
FilePtr addProbed(RealSession &s, const QString &path)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    const int before = s.notifications.count(kNotificationDidFinishLoadingDetailsForFile);
    s.manager->addVideoDetailsToFileIfNeeded(file);
    if (!QTest::qWaitFor(
            [&] {
                return s.notifications.count(kNotificationDidFinishLoadingDetailsForFile) > before;
            },
            kLongWait))
        return {};
    if (file->videoDetail()) {
        file->videoDetail()->setWidthToEncode(160);
        file->videoDetail()->setMinBitrate(u"200k"_s);
        file->videoDetail()->setMaxBitrate(u"300k"_s);
    }
    return file;
}

} // namespace

class TestSessionEncoding final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()
            || QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty())
            QSKIP("ffmpeg and ffprobe are needed");
        QVERIFY(m_clips.isValid());
        QVERIFY(TestSupport::makeClip(m_clips.filePath(u"a.mov"_s)));
        QVERIFY(TestSupport::makeClip(m_clips.filePath(u"b.mov"_s)));
    }

    void init() { TestSupport::failOnFaultWarnings(); }

    // Runs after the test function has returned and its RealSession is destroyed, so it catches an
    // assertion that outlives the session.
    void cleanup() { QCOMPARE(PowerAssertion::heldCount(), 0); }

    void twoLocalRunsIntoOneFolder()
    {
        RealSession s;
        const QString output = s.dir.filePath(u"out"_s);
        for (int run = 1; run <= 2; ++run) {
            const FilePtr a = addProbed(s, m_clips.filePath(u"a.mov"_s));
            const FilePtr b = addProbed(s, m_clips.filePath(u"b.mov"_s));
            QVERIFY(a && a->isVideo());
            QVERIFY(b && b->isVideo());
            const int ends = s.notifications.count(kNotificationDidFinishUploading);
            s.manager->startLocalEncodeForFiles({a, b}, QUrl::fromLocalFile(output));
            QTRY_COMPARE_WITH_TIMEOUT(s.notifications.count(kNotificationDidFinishUploading),
                                      ends + 1,
                                      kLongWait);
            QCOMPARE(s.manager->uploadedFiles(), (QList<FilePtr>{a, b}));
            QVERIFY(s.manager->failedFiles().isEmpty());
        }
        QStringList names = QDir(output).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 4);
        QVERIFY(names.removeOne(u"a.mp4"_s));
        QVERIFY(names.removeOne(u"b.mp4"_s));
        const QRegularExpression dated(
            uR"(^[ab] \d\d-\d\d-\d{4} \d{1,2}\.\d\d\.\d\d (AM|PM)( \d+)?\.mp4$)"_s);
        for (const QString &name : std::as_const(names))
            QVERIFY2(dated.match(name).hasMatch(), qPrintable(name));
        QVERIFY(s.server->batches.isEmpty());
        // The run ended once per run, and never more.
        QCOMPARE(s.notifications.count(kNotificationDidFinishUploading), 2);
    }

    void uploadRunSendsTheEncodedFiles()
    {
        RealSession s;
        const FilePtr a = addProbed(s, m_clips.filePath(u"a.mov"_s));
        const FilePtr b = addProbed(s, m_clips.filePath(u"b.mov"_s));
        QVERIFY(a && b);
        s.manager->startUploadProcessForFiles({a, b}, {}, true);
        QVERIFY(s.manager->holdsIdleSleepAssertion());

        // Answer each batch as it comes, the way the server client would.
        int answered = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (answered < s.server->batches.size()) {
                    const auto batch = s.server->batches.at(answered++);
                    for (const FilePtr &file : batch.files) {
                        QFile encoded(file->videoDetail()->encodedVideoUrl().toLocalFile());
                        s.server->delegate()->didWriteBytesInBatch(0, quint64(encoded.size()));
                        s.server->delegate()->didFinishUploadingFileInBatch(0,
                                                                            file,
                                                                            encoded.exists());
                    }
                    s.server->delegate()->didFinishUploadingBatch(0, nullptr, true);
                }
                return s.notifications.count(kNotificationDidFinishUploading) == 1;
            },
            kLongWait));
        QCOMPARE(s.manager->uploadedFiles(), (QList<FilePtr>{a, b}));
        QVERIFY(a->videoDetail()->encodeSuccess());
        QVERIFY(a->videoDetail()->encodedSize() > 0);
        QVERIFY(!s.manager->holdsIdleSleepAssertion());
        QCOMPARE(s.notifications.last(kNotificationDidChangeUploadedPercent).toFloat(), 100.0f);
    }

    // An ffmpeg that hangs without a word and ignores SIGTERM: the stall limit of the settings
    // (read when the job starts, nothing set on the encoder) ends it, and the file's row
    // carries the encoder's reason rather than a bare "could not be encoded".
    void hungEncoderFailsTheRowWithItsReason_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("local run") << true;
        QTest::newRow("upload run") << false;
    }

    void hungEncoderFailsTheRowWithItsReason()
    {
        QFETCH(bool, local);
        RealSession s;
        const QString script = s.dir.filePath(u"hung/ffmpeg"_s);
        QVERIFY(QDir().mkpath(QFileInfo(script).path()));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\ntrap '' TERM\nsleep 3600\n");
        }
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        s.encoder->setFFmpegPath(script);
        s.encoder->setStopGracePeriod(300);
        EncodingSettings::setEncoderStallSeconds(1);
        const auto restore = qScopeGuard([] {
            EncodingSettings::setEncoderStallSeconds(EncodingSettings::kDefaultEncoderStallSeconds);
        });

        const FilePtr a = addProbed(s, m_clips.filePath(u"a.mov"_s));
        QVERIFY(a && a->isVideo());
        if (local)
            s.manager->startLocalEncodeForFiles({a}, QUrl::fromLocalFile(s.dir.filePath(u"out"_s)));
        else
            s.manager->startUploadProcessForFiles({a}, {}, true);
        QTRY_COMPARE_WITH_TIMEOUT(s.notifications.count(kNotificationDidFinishUploading), 1, 30000);
        const RunModel *model = s.manager->runModel();
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->row(0).state, RunModel::State::Failed);
        QCOMPARE(model->row(0).reason, u"the encoder stopped responding"_s);
        QCOMPARE(model->data(model->index(0, RunModel::ReasonColumn), RunModel::ReasonRole)
                     .toString(),
                 u"the encoder stopped responding"_s);
        QCOMPARE(s.manager->failedFiles(), QList<FilePtr>{a});
        QVERIFY(s.server->batches.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(s.encoder->runningProcessCount(), 0, 10000);
    }

    // A run the user cancels keeps none of its encoded copies for a retry: they go when the
    // run ends, not at the next run, and the files count as not encoded again.
    void cancelledRunLeavesNoEncodedCopy()
    {
        RealSession s;
        const FilePtr a = addProbed(s, m_clips.filePath(u"a.mov"_s));
        const FilePtr b = addProbed(s, m_clips.filePath(u"b.mov"_s));
        QVERIFY(a && b);
        s.manager->startUploadProcessForFiles({a, b}, {}, true);
        // The first encoded copy is out with its batch.
        QTRY_VERIFY_WITH_TIMEOUT(!s.server->batches.isEmpty(), kLongWait);
        const QString copy = a->videoDetail()->encodedVideoUrl().toLocalFile();
        QVERIFY(QFileInfo::exists(copy));

        // As the progress screen's Cancel does; the client then reports the stopped batch.
        s.manager->markRunCancelled();
        s.manager->stopEncoding();
        s.manager->stopUploading();
        s.manager->clearQueues();
        s.server->delegate()->didFinishUploadingBatch(0, nullptr, false);
        QTRY_VERIFY_WITH_TIMEOUT(!s.manager->isRunInProgress(), kLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(s.encoder->runningProcessCount(), 0, kLongWait);
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!a->videoDetail()->encodeSuccess());
        QDirIterator left(s.dir.filePath(u"work"_s), QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (left.hasNext())
            files << left.next();
        QCOMPARE(files, QStringList());
    }

private:
    QTemporaryDir m_clips;
};

QTEST_GUILESS_MAIN(TestSessionEncoding)
#include "tst_sessionencoding.moc"
