// The session over the real server client and the local HTTPS server: a run cancelled in the
// middle of a transfer and followed at once by a new one, the byte count of a small upload,
// and a failed quota request, as the screens and the command line live them.
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "DevServer.h"
#include "FakeEncoder.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"

#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/PowerAssertion.h"
#include "server/ServerManagerHTTP.h"
#include "server/ServerSettings.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"

using namespace Qt::StringLiterals;

namespace {

// Each test gets a new DataManager wired to the HTTP client, a fake encoder and in-memory stores,
// already logged in to a development server that is started once and reset between tests. The
// tests start runs or requests on the session and wait in the event loop for recorded
// notifications or a signal. Because the recorder is new each time, the expected counts start from
// zero. The server's switches slow transfers down or force errors.
constexpr int kWait = 30000;

} // namespace

class TestSessionUpload final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        // Has to come before any QSettings object is created, since existing ones keep their old
        // path. It points user settings at a temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestSupport::failOnFaultWarnings();
        QVERIFY(m_server.reset());
        ServerSettings::setTrustedCAFile(m_server.caPath());
        m_files = std::make_unique<QTemporaryDir>();
        m_work = std::make_unique<QTemporaryDir>();
        DataManager::Dependencies parts;
        parts.serverManager = std::make_unique<ServerManagerHTTP>();
        parts.keychainManager = std::make_shared<MemoryAccountStore>();
        parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
        parts.encoder = std::make_unique<FakeEncoder>();
        // The session gets a plain pointer, so the store is a member of the test class and
        // outlives each session.
        parts.profileStore = &m_profiles;
        parts.workFolder = m_work->filePath(u"work"_s);
        m_session = std::make_unique<DataManager>(std::move(parts));
        // Created before the login starts, so the login notification awaited below cannot be
        // missed.
        m_notifications = std::make_unique<NotificationRecorder>();
        m_session->loginWithPavlexUrl(m_server.host(), u"demo"_s, u"demo"_s, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_notifications->count(kNotificationDidFinishLoggingIn), 1, kWait);
    }

    void cleanup()
    {
        // The session goes first, so the check below sees whether destroying it released its power
        // assertions.
        m_session.reset();
        m_notifications.reset();
        QCOMPARE(PowerAssertion::heldCount(), 0);
        if (QTest::currentTestFailed())
            qInfo().noquote() << m_server.serverLog().right(4000);
    }

    void cancelledRunLeavesTheNextOneAlone()
    {
        // Slow enough that the cancel comes in the middle of the first transfer.
        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 200'000}}));
        const FilePtr big = makeFile(u"big.bin"_s, 4'000'000);
        m_session->startUploadProcessForFiles({big}, {}, true);
        // Bytes already written show that the transfer has begun, so the cancel hits a live
        // request and not a queued one.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->bytesWritten() > 0, kWait);

        m_session->stopEncoding();
        m_session->stopUploading();
        m_session->clearQueues();
        // The cancelled run reports its end as a failure. Waiting for it separates the two runs,
        // and the count must still be 1 when the second has finished.
        QTRY_COMPARE_WITH_TIMEOUT(m_notifications->count(kNotificationDidFailUploading), 1, kWait);
        QVERIFY(!m_session->isRunInProgress());

        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 0}}));
        const FilePtr small = makeFile(u"small.bin"_s, 20'000);
        m_session->startUploadProcessForFiles({small}, {}, true);
        // A count of exactly 1 also shows that the cancelled run never posted a finish of its own.
        QTRY_COMPARE_WITH_TIMEOUT(m_notifications->count(kNotificationDidFinishUploading), 1, kWait);
        QCOMPARE(m_session->uploadedFiles(), QList<FilePtr>{small});
        QVERIFY(m_session->failedFiles().isEmpty());
        // Nothing of the cancelled run reached the new one.
        QCOMPARE(m_notifications->count(kNotificationDidFailUploading), 1);
    }

    void smallUploadNeverCountsMoreThanItsTotal()
    {
        const FilePtr doc = makeFile(u"notes.txt"_s, 3'000);
        quint64 shownAtTheEnd = 0;
        quint64 totalAtTheEnd = 0;
        // Declared after the two values the observer captures by reference, so it is destroyed
        // before them.
        QObject context;
        NotificationCenter::defaultCenter()
            .addObserver(&context,
                         kNotificationDidChangeUploadedPercent,
                         [&](const QVariant &percent) {
                             // Both values are sampled at the moment 100 percent is announced. If
                             // that never happens they stay 0 and the comparisons with 3'000 fail.
                             if (percent.toDouble() >= 100.0) {
                                 shownAtTheEnd = m_session->bytesWritten();
                                 totalAtTheEnd = m_session->totalBytesToWrite();
                             }
                         });
        m_session->startUploadProcessForFiles({doc}, {}, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_notifications->count(kNotificationDidFinishUploading), 1, kWait);
        // The request body is larger than the file (multipart framing): held at the total.
        QCOMPARE(totalAtTheEnd, quint64(3'000));
        QCOMPARE(shownAtTheEnd, quint64(3'000));
    }

    void failedQuotaRequestEndsAtOnce()
    {
        // The forced 500 is limited to the quota request, and the login has already succeeded in
        // init.
        QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_quota"_s}}));
        // The spy is attached before the request so that it sees the signal, whose first argument
        // is the success flag.
        QSignalSpy ended(m_session.get(), &DataManager::quotaRequestFinished);
        m_session->getQuota();
        QVERIFY(ended.wait(kWait));
        QCOMPARE(ended.at(0).at(0).toBool(), false);
    }

private:
    // Writes a file of exactly the given length and returns null if it cannot be opened. The size
    // is set by hand because no probing step does it here; the byte total of 3'000 in the small
    // upload test matches it.
    FilePtr makeFile(const QString &name, qint64 bytes)
    {
        const QString path = m_files->filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(QByteArray(bytes, 'x'));
        // Closing flushes the buffered bytes to disk before the file is handed to an upload.
        out.close();
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(path));
        file->setSize(double(bytes));
        return file;
    }

    // Lives as long as the test object, because the settings path set in initTestCase stays in
    // force for every test.
    QTemporaryDir m_settingsDir;
    DevServer m_server;
    ProfileStore m_profiles;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<DataManager> m_session;
    std::unique_ptr<NotificationRecorder> m_notifications;
};

QTEST_GUILESS_MAIN(TestSessionUpload)
#include "tst_sessionupload.moc"
