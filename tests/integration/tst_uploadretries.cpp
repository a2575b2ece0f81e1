#include "DevServer.h"
#include "ServerRecorder.h"
#include "TestSupport.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "server/NetworkReachability.h"
#include "server/ServerManagerHTTP.h"
#include "server/ServerSettings.h"
#include "server/UploadRetry.h"

#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr int kWait = 30000;

} // namespace

// The retries of single files against the real server and network: which failures get
// attempts, how many, and what the batch makes of a file that still fails.
class TestUploadRetries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failures_data();
    void failures();
    void connectionsDyingOnReuseCostNoAttempt();
    void untrustedCertificateIsNotRetried();
    void missingFileIsNotRetried();
    void stopWhileWaitingEndsTheBatch();
    void backoffGrowsWithEachAttempt();
    void waitsForTheNetworkBeforeSending();
    void networkLostUnderATransferCostsNoAttempt();
    void networkThatStaysAwayFailsTheBatch();
    void networkIsAskedForOnlyAfterAFailure();

private:
    bool signInDemo();
    FilePtr makeFile(const QString &name, qint64 bytes);
    int uploadRequestCount();
    QStringList storedNames() const;

    QTemporaryDir m_settingsDir;
    DevServer m_server;
    std::unique_ptr<ServerManagerHTTP> m_client;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<QTemporaryDir> m_files;
    QList<std::pair<int, std::optional<milliseconds>>> m_delaysAsked;
    std::unique_ptr<ManualNetworkReachability> m_network;
    qsizetype m_storedBefore = 0;
};

void TestUploadRetries::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void TestUploadRetries::init()
{
    TestSupport::failOnFaultWarnings();
    QVERIFY(m_server.reset());
    ServerSettings::setTrustedCAFile(m_server.caPath());
    QSettings(u"Orrindale"_s, u"Pavlex"_s)
        .remove(QLatin1StringView(ServerSettings::kRetryAttemptsKey));
    m_recorder = std::make_unique<Recorder>();
    m_client = std::make_unique<ServerManagerHTTP>();
    m_client->setDelegate(m_recorder.get());
    m_client->setKBaseUrl(m_server.host());
    m_network = std::make_unique<ManualNetworkReachability>();
    m_client->setNetworkReachability(m_network.get());
    // The waits are what the back-off asks for, but short: the tests look at the attempts.
    m_delaysAsked.clear();
    m_client->setRetryDelay([this](int attempt, std::optional<milliseconds> retryAfter) {
        m_delaysAsked.append({attempt, retryAfter});
        return 5ms;
    });
    m_files = std::make_unique<QTemporaryDir>();
    m_storedBefore = m_server.storedUploads().size();
}

void TestUploadRetries::cleanup()
{
    m_client.reset();
    m_recorder.reset();
    m_network.reset();
    m_files.reset();
    if (QTest::currentTestFailed())
        qInfo().noquote() << m_server.serverLog().right(4000);
}

bool TestUploadRetries::signInDemo()
{
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    if (!QTest::qWaitFor([this]() { return !m_recorder->logins.isEmpty(); }, kWait))
        return false;
    return m_recorder->logins.last().success;
}

FilePtr TestUploadRetries::makeFile(const QString &name, qint64 bytes)
{
    const QString path = m_files->filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.write(QByteArray(bytes, 'x')))
        return {};
    out.close();
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    return file;
}

// The client's attempts. libcurl sends a request again, once, when the kept-alive connection
// it went out on closes before any answer: that resend is the same attempt.
int TestUploadRetries::uploadRequestCount()
{
    int count = 0;
    for (const QJsonValue &value : m_server.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value(u"path"_s).toString().contains(u"put_"_s)
            && !request.value(u"resent"_s).toBool())
            ++count;
    }
    return count;
}

QStringList TestUploadRetries::storedNames() const
{
    QStringList names;
    for (const QJsonObject &upload : m_server.storedUploads().mid(m_storedBefore)) {
        for (const QJsonValue &part : upload.value(u"files"_s).toArray())
            names << part.toObject().value(u"filename"_s).toString();
    }
    return names;
}

void TestUploadRetries::failures_data()
{
    QTest::addColumn<QJsonObject>("fault");   // the devserver's flaky switches, for a.mov
    QTest::addColumn<int>("attempts");        // the setting; -1: as the user left it (3)
    QTest::addColumn<int>("retries");         // the retries a.mov gets
    QTest::addColumn<bool>("aUploaded");      // a.mov is on the server in the end
    QTest::addColumn<bool>("batchGoesOn");    // b.mov, after it, is sent
    QTest::addColumn<QString>("reason");      // of the retry notices
    QTest::addColumn<qint64>("retryAfterMs"); // what the server asked for; -1: nothing

    const auto flaky = [](const QString &fault, int times, const QString &retryAfter = {}) {
        return QJsonObject{{u"flakyFiles"_s, u"a.mov"_s},
                           {u"flakyFault"_s, fault},
                           {u"flakyAttempts"_s, times},
                           {u"flakyRetryAfter"_s, retryAfter}};
    };
    // Transient: retried until it goes through.
    QTest::newRow("dropped twice")
        << flaky(u"drop"_s, 2) << -1 << 2 << true << true << u"Connection lost."_s << qint64(-1);
    QTest::newRow("HTTP 500 once") << flaky(u"500"_s, 1) << -1 << 1 << true << true
                                   << u"The server had a problem."_s << qint64(-1);
    QTest::newRow("HTTP 502 three times") << flaky(u"502"_s, 3) << -1 << 3 << true << true
                                          << u"The server had a problem."_s << qint64(-1);
    QTest::newRow("503 with Retry-After") << flaky(u"503"_s, 1, u"7"_s) << -1 << 1 << true << true
                                          << u"The server is not available."_s << qint64(7000);
    QTest::newRow("429 with Retry-After") << flaky(u"429"_s, 2, u"1"_s) << -1 << 2 << true << true
                                          << u"The server is busy."_s << qint64(1000);
    QTest::newRow("dropped once, one attempt")
        << flaky(u"drop"_s, 1) << 1 << 1 << true << true << u"Connection lost."_s << qint64(-1);
    // Transient, but more often than the attempts allow: the failure stands and stops the
    // batch, as it does without retries.
    QTest::newRow("dropped four times")
        << flaky(u"drop"_s, 4) << -1 << 3 << false << false << u"Connection lost."_s << qint64(-1);
    QTest::newRow("attempts off") << flaky(u"500"_s, 1) << 0 << 0 << false << false << QString()
                                  << qint64(-1);
    // Definitive: never retried.
    QTest::newRow("refused with a message")
        << flaky(u"refuse"_s, 1) << -1 << 0 << false << true << QString() << qint64(-1);
    QTest::newRow("quota") << flaky(u"quota"_s, 1) << -1 << 0 << false << false << QString()
                           << qint64(-1);
    QTest::newRow("HTTP 404") << flaky(u"404"_s, 1) << -1 << 0 << false << false << QString()
                              << qint64(-1);
    QTest::newRow("HTTP 403") << flaky(u"403"_s, 1) << -1 << 0 << false << false << QString()
                              << qint64(-1);
}

void TestUploadRetries::failures()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, attempts);
    QFETCH(int, retries);
    QFETCH(bool, aUploaded);
    QFETCH(bool, batchGoesOn);
    QFETCH(QString, reason);
    QFETCH(qint64, retryAfterMs);

    if (attempts >= 0)
        QSettings(u"Orrindale"_s, u"Pavlex"_s)
            .setValue(QLatin1StringView(ServerSettings::kRetryAttemptsKey), attempts);
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches(fault));
    const FilePtr a = makeFile(u"a.mov"_s, 256 * 1024);
    const FilePtr b = makeFile(u"b.mov"_s, 1000);
    m_client->uploadFilesToMediaLibrary({a, b}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));

    QCOMPARE(m_recorder->retries.size(), retries);
    const int allowed = attempts >= 0 ? attempts : ServerSettings::kDefaultRetryAttempts;
    for (int i = 0; i < retries; ++i) {
        const auto &[file, notice] = m_recorder->retries.at(i);
        QCOMPARE(file, a);
        QCOMPARE(notice.attempt, i + 1);
        QCOMPARE(notice.attempts, allowed);
        QCOMPARE(notice.reason, reason);
        QCOMPARE(m_delaysAsked.at(i).first, i + 1);
        QCOMPARE(m_delaysAsked.at(i).second.has_value(), retryAfterMs >= 0);
        if (retryAfterMs >= 0)
            QCOMPARE(qint64(m_delaysAsked.at(i).second->count()), retryAfterMs);
    }
    // Every attempt reached the server; b.mov once when the batch went on.
    QCOMPARE(uploadRequestCount(), 1 + retries + (batchGoesOn ? 1 : 0));
    QStringList expected;
    if (aUploaded)
        expected << u"a.mov"_s;
    if (batchGoesOn)
        expected << u"b.mov"_s;
    QCOMPARE(storedNames(), expected);
    // The batch ended once: well when it went on to its end.
    QCOMPARE(m_recorder->batches.size(), 1);
    QCOMPARE(m_recorder->batches.first().second, batchGoesOn);
    // a.mov is reported once at most, never for each attempt.
    const auto reportsOfA = std::count_if(m_recorder->files.begin(),
                                          m_recorder->files.end(),
                                          [&](const auto &entry) { return entry.first == a; });
    QVERIFY(reportsOfA <= 1);
}

// A server that closes its idle kept-alive connections meets every next upload with a dead
// connection; libcurl sends it again over a new one. It counts those resends in the handle and
// gives up after five, so a long batch must not carry that count from one file to the next.
void TestUploadRetries::connectionsDyingOnReuseCostNoAttempt()
{
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches({{u"cutReusedUploads"_s, true}}));
    QList<FilePtr> files;
    QStringList names;
    for (int i = 0; i < 9; ++i) {
        names << u"f%1.mov"_s.arg(i);
        files << makeFile(names.last(), 1000);
    }
    m_client->uploadFilesToMediaLibrary(files, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->batches.first().second);
    QVERIFY(m_recorder->retries.isEmpty());
    QCOMPARE(storedNames(), names);
    // Every upload met a dead connection first: the switch did what the test is about.
    int cut = 0;
    for (const QJsonValue &value : m_server.requests())
        cut += value.toObject().value(u"fault"_s).toString() == u"cut on reuse"_s ? 1 : 0;
    QVERIFY2(cut >= 6, qPrintable(QString::number(cut)));
}

void TestUploadRetries::untrustedCertificateIsNotRetried()
{
    QVERIFY(signInDemo());
    ServerSettings::setTrustedCAFile(QString());
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(!m_recorder->batches.first().second);
    QVERIFY(m_recorder->batches.first().first->message().contains(u"certificate"_s));
    QVERIFY(m_recorder->retries.isEmpty());
}

void TestUploadRetries::missingFileIsNotRetried()
{
    QVERIFY(signInDemo());
    const FilePtr gone = makeFile(u"gone.mov"_s, 1000);
    QVERIFY(QFile::remove(gone->url().toLocalFile()));
    const FilePtr b = makeFile(u"b.mov"_s, 1000);
    m_client->uploadFilesToMediaLibrary({gone, b}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->retries.isEmpty());
    QCOMPARE(m_recorder->files.size(), 2);
    QVERIFY(!m_recorder->files.at(0).second);
    QVERIFY(m_recorder->files.at(1).second);
    QCOMPARE(storedNames(), QStringList{u"b.mov"_s});
}

// A stop while the client waits to send a file again ends the batch at once, as cancelled,
// and the file is not sent when the wait would have been over.
void TestUploadRetries::stopWhileWaitingEndsTheBatch()
{
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches({{u"flakyFault"_s, u"drop"_s}, {u"flakyAttempts"_s, 1}}));
    m_client->setRetryDelay([](int, std::optional<milliseconds>) { return 1ms; });
    // Stopped as soon as the client says it will try again.
    m_recorder->onRetry = [this]() { m_client->stopUploading(); };
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 256 * 1024)}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QCOMPARE(m_recorder->retries.size(), 1);
    QVERIFY(!m_recorder->batches.first().second);
    QVERIFY(m_recorder->batches.first().first->message().contains(u"cancel"_s, Qt::CaseInsensitive));
    // The wait is long over before this gives up; the file was not sent again.
    const quint64 sent = m_recorder->bytesWritten;
    QVERIFY(!m_recorder->waitFor([&]() { return m_recorder->bytesWritten > sent; }, 500));
    QCOMPARE(uploadRequestCount(), 1);
    QCOMPARE(m_recorder->batches.size(), 1);
}

// Without a delay put in place the client waits as the back-off says; with the base step
// shortened the waits still double from attempt to attempt.
void TestUploadRetries::backoffGrowsWithEachAttempt()
{
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches({{u"flakyFault"_s, u"503"_s}, {u"flakyAttempts"_s, 3}}));
    m_client->setRetryDelay({});
    qputenv("PAVLEX_RETRY_BASE_MS", "4");
    auto client = std::make_unique<ServerManagerHTTP>();
    qunsetenv("PAVLEX_RETRY_BASE_MS");
    client->setDelegate(m_recorder.get());
    client->setKBaseUrl(m_server.host());
    client->setAuthToken(m_client->authToken());
    client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->retries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const milliseconds plain(4 << i);
        const milliseconds delay = m_recorder->retries.at(i).second.delay;
        QVERIFY2(delay >= plain && delay <= plain * 5 / 4,
                 qPrintable(u"attempt %1 waited %2 ms"_s.arg(i + 1).arg(delay.count())));
    }
}

// With no network the batch holds its files instead of failing them, and sends them when
// the system reports the network back.
void TestUploadRetries::waitsForTheNetworkBeforeSending()
{
    QVERIFY(signInDemo());
    m_network->setOnline(false);
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->networkWaits.isEmpty(); }, kWait));
    QCOMPARE(m_recorder->networkWaits, QList<bool>{true});
    QCOMPARE(uploadRequestCount(), 0);
    m_network->setOnline(true);
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->networkWaits, (QList<bool>{true, false}));
    QCOMPARE(storedNames(), (QStringList{u"a.mov"_s, u"b.mov"_s}));
    QVERIFY(m_recorder->retries.isEmpty());
}

// A transfer that fails because the network went away is not one of the file's attempts:
// with retries off the file still goes once the network is back.
void TestUploadRetries::networkLostUnderATransferCostsNoAttempt()
{
    QVERIFY(signInDemo());
    // Cut half way through, slowly enough that bytes are reported sent before.
    QVERIFY(m_server.setSwitches({{u"dropUploadAt"_s, 1}, {u"rateLimit"_s, 4 << 20}}));
    m_client->setRetryAttempts(0);
    m_recorder->onBytesWritten = [this]() { m_network->setOnline(false); };
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 2 << 20)}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->networkWaits.isEmpty(); }, kWait));
    m_recorder->onBytesWritten = nullptr;
    QVERIFY(m_recorder->batches.isEmpty());
    m_network->setOnline(true);
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(storedNames(), QStringList{u"a.mov"_s});
    QVERIFY(m_recorder->retries.isEmpty());
}

void TestUploadRetries::networkThatStaysAwayFailsTheBatch()
{
    QVERIFY(signInDemo());
    m_network->setOnline(false);
    m_client->setNetworkWaitLimit(20ms);
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(!m_recorder->batches.first().second);
    const QString message = m_recorder->batches.first().first->message();
    QVERIFY2(message.contains(u"The network did not come back within 1 minute."_s),
             qPrintable(message));
    QCOMPARE(m_recorder->networkWaits, (QList<bool>{true, false}));
    QCOMPARE(uploadRequestCount(), 0);
}

// The client asks whether there is a network only once a transfer has failed: a batch that
// goes through never does, and a transfer lost for want of a network still waits for it
// without costing an attempt.
void TestUploadRetries::networkIsAskedForOnlyAfterAFailure()
{
    int asked = 0;
    m_client->setNetworkReachability(nullptr);
    m_client->setNetworkReachabilityFactory([this, &asked]() {
        ++asked;
        return m_network.get();
    });
    QVERIFY(signInDemo());
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(asked, 0);

    // The network is gone before the next batch; the client learns it from the failure.
    m_recorder->batches.clear();
    m_network->setOnline(false);
    QVERIFY(m_server.setSwitches({{u"dropUploadAt"_s, 2}, {u"rateLimit"_s, 4 << 20}}));
    m_client->setRetryAttempts(0);
    m_client->uploadFilesToMediaLibrary({makeFile(u"b.mov"_s, 2 << 20)}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->networkWaits.isEmpty(); }, kWait));
    QCOMPARE(asked, 1);
    QVERIFY(m_recorder->batches.isEmpty());
    m_network->setOnline(true);
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, kWait));
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->networkWaits, (QList<bool>{true, false}));
    QCOMPARE(storedNames(), (QStringList{u"a.mov"_s, u"b.mov"_s}));
    QVERIFY(m_recorder->retries.isEmpty());
    QCOMPARE(asked, 1);
}

QTEST_GUILESS_MAIN(TestUploadRetries)

#include "tst_uploadretries.moc"
