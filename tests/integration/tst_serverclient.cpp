/*
 * Drives the HTTP client against a local development server and checks both sides of each
 * exchange: what the client reports to its delegate and what the server logged or stored. A test
 * typically signs in, sets server switches to provoke a fault, starts a request, waits on the
 * recorder's lists while the event loop runs, and then reads the server's log. The server runs for
 * the whole class, while the client, the recorder and the folder of files are made anew for each
 * test. Stored uploads are therefore read from a mark taken before each test.
 */
#include "DevServer.h"
#include "ServerRecorder.h"
#include "TestSupport.h"
#include "model/Credit.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "server/RequestEncoding.h"
#include "server/ServerAnswers.h"
#include "server/ServerManagerHTTP.h"
#include "server/ServerSettings.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, and a ceiling rather than a delay: the waits end as soon as their condition holds,
// so a passing test seldom comes near it.
constexpr int kWait = 30000;

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    // The result is -1 when this file cannot be opened, and also when no line carries the field.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read in one go instead of line by line
    // until atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:   1234 kB", mid(6) drops the label, trimming leaves "1234 kB", and the first
        // word times 1024 gives 1263616 bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and takes the rows of a test
// from the slot with the same name and "_data". init() and cleanup() run around each row as well,
// so rows do not share a client, a recorder or files.
class TestServerClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signIn();
    void signInRefused();
    void signInRequestFailures_data();
    void signInRequestFailures();
    void signInOnV2();
    void passwordWithFormCharacters();
    void untrustedCertificateIsRefused();
    void unreachableServerIsNamed_data();
    void unreachableServerIsNamed();
    void inactivityEndsRequest();
    void drippingAnswerEndsAtTheDeadline();

    void permissions();
    void catalogueListings();
    void catalogueFailure();
    void taggingOptionNotification();
    void quota();
    void quotaFailureIsReported();
    void updateCheck_data();
    void updateCheck();
    void updateCheckFailureIsReported();

    void batchSendsOneAfterAnother();
    void reportsCarryTheBatchIdentity();
    void nextBatchFromCompletion();
    void preserveOriginalSendsTwoParts();
    void originalIsNeverDeleted();
    void serverErrorStopsBatch();
    void quotaRefusalStopsBatch();
    void refusedFileLetsBatchGoOn_data();
    void refusedFileLetsBatchGoOn();
    void droppedConnectionIsReportedOnce();
    void stopDuringTransfer();
    void stopWithoutBatchDoesNothing();
    void stopAfterTheWholeBodyWaitsForTheAnswer_data();
    void stopAfterTheWholeBodyWaitsForTheAnswer();
    void largeUploadStreamsFromDisk();
    void fileChangedWhileUploading_data();
    void fileChangedWhileUploading();
    void uploadRefusesUntrustedCertificate();
    void redirects_data();
    void redirects();
    void hugeAnswerIsRefused();
    void listingOfTooManyRowsIsRefused();
    void uploadCarriesClientHeaders();
    void uploadInactivityEndsBatch();
    void drippingUploadAnswerEndsAtTheDeadline();
    void listingRunsBesideAnUpload();

private:
    bool signInDemo();
    FilePtr makeFile(const QString &name, qint64 bytes, const QByteArray &fill = "x");
    QList<QJsonObject> uploadRequests();
    // The uploads the server stored during this test function.
    QList<QJsonObject> storedUploads() const
    {
        // With five uploads stored before this test, mid(5) starts at the sixth; when nothing was
        // added, the list is empty.
        return m_server.storedUploads().mid(m_storedBefore);
    }
    // An index into the server's list of stored uploads, set by init(). It stays valid only while
    // that list grows at its end.
    qsizetype m_storedBefore = 0;
    bool hasRequest(const QString &path, int status);
    void waitForRoundTrip();

    QTemporaryDir m_settingsDir;
    DevServer m_server;
    // Keeps a bare pointer to the recorder, which is why cleanup() destroys the client first.
    std::unique_ptr<ServerManagerHTTP> m_client;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<QTemporaryDir> m_files;
    // Names of the posted notifications in the order they came; their values are dropped.
    QStringList m_notifications;
};

void TestServerClient::initTestCase()
{
    // The connection settings live in QSettings; keep them in a folder of the test's own.
    QVERIFY(m_settingsDir.isValid());
    // Has to come before the first settings are read or written: a QSettings object that already
    // exists keeps its old path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // A failure in this slot makes Qt Test skip the test functions, so none of them has to check
    // that the server is up.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // Registered once for the whole run. init() empties the list this fills, so a test sees only
    // what was posted since its own start.
    NotificationCenter::defaultCenter().addObserver(this,
                                                    [this](const QString &name, const QVariant &) {
                                                        m_notifications << name;
                                                    });
}

void TestServerClient::init()
{
    TestSupport::failOnFaultWarnings();
    // Tests turn faults on and mostly leave them on when they end, so the next test relies on this
    // call to begin with a server that answers normally.
    QVERIFY(m_server.reset());
    // These settings outlive a client. Tests that change the CA file or shorten a time-out do not
    // put the old value back, so all three are set again here.
    ServerSettings::setTrustedCAFile(m_server.caPath());
    ServerSettings::setRequestTimeoutSeconds(ServerSettings::kDefaultRequestTimeoutSeconds);
    ServerSettings::setRequestDeadlineSeconds(ServerSettings::kDefaultRequestDeadlineSeconds);
    // Made before the client, which is handed its address below.
    m_recorder = std::make_unique<Recorder>();
    m_client = std::make_unique<ServerManagerHTTP>();
    // These look at what one attempt does; sending a file again has tests of its own
    // (tst_uploadretries).
    m_client->setRetryAttempts(0);
    m_client->setDelegate(m_recorder.get());
    m_client->setKBaseUrl(m_server.host());
    m_files = std::make_unique<QTemporaryDir>();
    m_notifications.clear();
    // Read after the reset, so whatever the reset does to the list is already part of the count.
    m_storedBefore = m_server.storedUploads().size();
}

void TestServerClient::cleanup()
{
    // The order matters: the client points to the recorder, and after a test that failed halfway
    // it may still have an upload whose file lies in m_files.
    m_client.reset();
    m_recorder.reset();
    m_files.reset();
    // Only a failed test prints the server's log, and only its last 4000 characters, where the
    // latest requests are.
    if (QTest::currentTestFailed())
        qInfo().noquote() << m_server.serverLog().right(4000);
}

// Signs in with the demo account and says whether it worked. Most tests call it first, since their
// requests need the token that the client keeps from the answer. The list of sign-ins must be
// empty on entry: an older entry would end the wait at once and be taken for this answer.
bool TestServerClient::signInDemo()
{
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    // The QTRY macros can only be used in functions that return nothing, so the wait is done by
    // hand and the caller's QVERIFY turns false into a failure.
    if (!QTest::qWaitFor([this]() { return !m_recorder->logins.isEmpty(); }, kWait))
        return false;
    const bool ok = m_recorder->logins.last().success;
    // Emptied so that the tests, and a second call of this function, count sign-ins from zero.
    m_recorder->logins.clear();
    return ok;
}

// Writes a file of exactly the given size by repeating the fill, and wraps its path in a File. It
// needs the folder that init() makes, overwrites a file of the same name, and returns a null
// pointer when the file cannot be opened.
FilePtr TestServerClient::makeFile(const QString &name, qint64 bytes, const QByteArray &fill)
{
    const QString path = m_files->filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    QByteArray block;
    // Grows to the first multiple of the fill's length that is at least 64 KiB; for one byte that
    // is exactly 65536. The fill must not be empty, or the loop would not end.
    while (block.size() < 64 * 1024)
        block += fill;
    // A size of 150000 is written as 65536, 65536 and 18928 bytes; a size of 0 leaves an empty
    // file.
    for (qint64 written = 0; written < bytes;) {
        const qint64 n = std::min<qint64>(block.size(), bytes - written);
        out.write(block.constData(), n);
        written += n;
    }
    // Flushes what is still buffered, so the size on disk is final before the client looks at the
    // file.
    out.close();
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    return file;
}

// Lists attempts, not successes: an upload that the server refused is in here but not in
// storedUploads(). Comparing the two shows whether a file was sent at all or sent and turned down.
QList<QJsonObject> TestServerClient::uploadRequests()
{
    QList<QJsonObject> uploads;
    const QJsonArray requests = m_server.requests();
    for (const QJsonValue &value : requests) {
        const QJsonObject request = value.toObject();
        // Picks uploads by a part of the path, so the result is right as long as no other endpoint
        // the tests call contains "put_".
        if (request.value(u"path"_s).toString().contains(u"put_"_s))
            uploads.append(request);
    }
    return uploads;
}

// Searches the whole log for a request with this status. The path is matched as a part, so a bare
// endpoint name is enough, and asking for a 500 passes over an earlier 200 to the same endpoint.
bool TestServerClient::hasRequest(const QString &path, int status)
{
    // Fetched once, because begin() and end() below must belong to the same array.
    const QJsonArray requests = m_server.requests();
    return std::any_of(requests.begin(), requests.end(), [&](const QJsonValue &value) {
        const QJsonObject request = value.toObject();
        return request.value(u"path"_s).toString().contains(path)
               && request.value(u"status"_s).toInt() == status;
    });
}

// Anything the client would still send has been sent once one more request has gone there
// and back: the upload queue moves on synchronously when a request ends.
void TestServerClient::waitForRoundTrip()
{
    // Counted from here, so quota reports that came earlier do not matter. The caller must be
    // signed in, and no switch may make the quota request fail, or the wait runs into its
    // time-out.
    const qsizetype before = m_recorder->quotas.size();
    m_client->loadQuotaInfo();
    // On a time-out this macro leaves only this function: the failure is recorded, but the calling
    // test runs on.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->quotas.size(), before + 1, kWait);
}

// ---- Sign-in -----------------------------------------------------------------------------

void TestServerClient::signIn()
{
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(call.success);
    const QJsonObject root = valueOf(call);
    QVERIFY(!root.value(u"api_token"_s).toString().isEmpty());
    // The token has to reach both the delegate, inside the answer, and the client itself, which
    // sends it with later requests.
    QCOMPARE(m_client->authToken(), root.value(u"api_token"_s).toString());
    QCOMPARE(root.value(u"userid"_s).toInt(), 7);

    // The sign-in is the only request this test makes, so the last one in the log is the right
    // one.
    const QJsonObject request = m_server.requests().last().toObject();
    const QJsonObject fields = request.value(u"fields"_s).toObject();
    QCOMPARE(fields.value(u"connect_un"_s).toString(), u"demo"_s);
    QCOMPARE(fields.value(u"output_format"_s).toString(), u"json"_s);
    // There is no token before the first sign-in, and the field is left out altogether rather than
    // sent empty.
    QVERIFY(!fields.contains(u"auth_token"_s));
}

void TestServerClient::signInRefused()
{
    // Planted so that the check at the end means something: without it the token would be empty
    // from the start.
    m_client->setAuthToken(u"old"_s);
    m_client->loginWithUsername(u"demo"_s, u"wrong"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(!call.success);
    const ErrorResponsePtr error = errorOf(call);
    // The server did answer, with a refusal of its own. That is kept apart from a request that
    // brought no usable answer, for which signInRequestFailures() expects the opposite.
    QVERIFY(!error->isServerError());
    QCOMPARE(error->message(), u"Invalid user name or password."_s);
    // The answer without a token replaces the previous one.
    QVERIFY(m_client->authToken().isEmpty());
}

// Each row makes the server fail the sign-in request itself instead of refusing the account. In
// the first row this happens because init() sets an address without "/v2"; signInOnV2() is the
// case that works.
void TestServerClient::signInRequestFailures_data()
{
    QTest::addColumn<QJsonObject>("switches");
    QTest::newRow("404 on the plain address") << QJsonObject{{u"v2Only"_s, true}};
    QTest::newRow("500") << QJsonObject{{u"forceStatus"_s, 500}};
    QTest::newRow("text/html") << QJsonObject{{u"htmlAnswers"_s, true}};
    QTest::newRow("200 that is not JSON") << QJsonObject{{u"notJsonAnswers"_s, true}};
}

void TestServerClient::signInRequestFailures()
{
    QFETCH(QJsonObject, switches);
    QVERIFY(m_server.setSwitches(switches));
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(!call.success);
    QVERIFY(errorOf(call)->isServerError());
    // The wording differs from row to row, so it is only checked that the user gets some text.
    QVERIFY(!errorOf(call)->message().isEmpty());
}

void TestServerClient::signInOnV2()
{
    QVERIFY(m_server.setSwitches({{u"v2Only"_s, true}}));
    // The suffix becomes part of each request's path, which the "/v2/api" in the log below
    // confirms. It has to be set before the sign-in.
    m_client->setKBaseUrl(m_server.host() + u"/v2"_s);
    QVERIFY(signInDemo());
    QCOMPARE(m_server.requests().last().toObject().value(u"api"_s).toString(), u"/v2/api"_s);
}

void TestServerClient::passwordWithFormCharacters()
{
    // These characters mean something in a form body: & and = separate fields and values, + stands
    // for a space, % starts an escape, and ü takes two bytes in UTF-8. Left unescaped, the first &
    // would cut the password down to "p".
    const QString password = u"p&ss=w+rd% 50%ü"_s;
    // The demo password is an option given at start, so the shared server cannot be used here.
    DevServer other;
    QVERIFY2(other.start({u"--demo-password"_s, password}), qPrintable(other.errorString()));
    // Trust has to move along with the address; init() points both back at the shared server for
    // the next test.
    ServerSettings::setTrustedCAFile(other.caPath());
    m_client->setKBaseUrl(other.host());
    m_client->loginWithUsername(u"demo"_s, password);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    QVERIFY(m_recorder->logins.first().success);
}

void TestServerClient::untrustedCertificateIsRefused()
{
    // Takes away the CA that init() set, so the server's certificate can no longer be verified.
    ServerSettings::setTrustedCAFile(QString());
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(!call.success);
    QVERIFY(errorOf(call)->isServerError());
    QVERIFY2(errorOf(call)->message().contains(u"certificate"_s),
             qPrintable(errorOf(call)->message()));
    // The TLS handshake fails before the user name and password are sent, so there is no answer a
    // token could come from.
    QVERIFY(m_client->authToken().isEmpty());
}

// The user reads what went wrong in words of ours (translated), naming the server.
void TestServerClient::unreachableServerIsNamed_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    // A port that was just free: nothing listens on it.
    QTcpServer probe;
    // Given no port number, listen() takes a free one chosen by the system, so the test does not
    // depend on a fixed port.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    // Closed again so that a connection to this port is refused.
    probe.close();
    QTest::newRow("refused") << u"127.0.0.1:%1"_s.arg(
        port) << u"The server 127.0.0.1 refused the connection on port %1."_s.arg(port);
    // The top-level domain .invalid is reserved and does not resolve, so the look-up fails on
    // machines with and without a network.
    QTest::newRow("unknown host") << u"no-such-host.invalid"_s
                                  << u"The server no-such-host.invalid could not be found."_s;
}

void TestServerClient::unreachableServerIsNamed()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    m_client->setKBaseUrl(address);
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(!call.success);
    // Looks for the sentence inside the message, so text around it is allowed; the host and, for
    // the refused row, the port must be right.
    QVERIFY2(errorOf(call)->message().contains(expected), qPrintable(errorOf(call)->message()));
}

void TestServerClient::inactivityEndsRequest()
{
    ServerSettings::setRequestTimeoutSeconds(1);
    // The answer is due after 5000 ms and the time-out falls at 1000 ms, which leaves a wide
    // margin on a slow machine. The delay is tied to the sign-in path.
    QVERIFY(m_server.setSwitches({{u"slowMs"_s, 5000}, {u"faultOnly"_s, u"get_token"_s}}));
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(!call.success);
    QVERIFY(errorOf(call)->isServerError());
    QVERIFY2(errorOf(call)->message().contains(u"did not respond"_s),
             qPrintable(errorOf(call)->message()));
}

// A byte every second is never inactive, yet the sign-in must not wait for good.
void TestServerClient::drippingAnswerEndsAtTheDeadline()
{
    // The inactivity time-out keeps the default that init() set, so it is this deadline of 2
    // seconds that ends the request.
    ServerSettings::setRequestDeadlineSeconds(2);
    QVERIFY(m_server.setSwitches({{u"dripMs"_s, 1000}, {u"faultOnly"_s, u"get_token"_s}}));
    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    const auto &call = m_recorder->logins.first();
    QVERIFY(!call.success);
    QVERIFY(errorOf(call)->isServerError());
    // Compared whole, so the number in the text has to be the deadline set above.
    QCOMPARE(errorOf(call)->message(), u"The server did not finish its answer within 2 seconds."_s);
}

// ---- Catalogue ---------------------------------------------------------------------------

void TestServerClient::permissions()
{
    QVERIFY(signInDemo());
    m_client->loadPermissionsWithUserId(7);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->permissions.size(), 1, kWait);
    const auto &call = m_recorder->permissions.first();
    QVERIFY(call.success);
    // Compared as JSON values, so the type counts too: a 1 in place of true fails.
    QCOMPARE(valueOf(call).value(u"hasProjectsAccess"_s), QJsonValue(true));
    QCOMPARE(valueOf(call).value(u"hasMediaLibAccess"_s), QJsonValue(true));
    const QJsonObject fields = m_server.requests().last().toObject().value(u"fields"_s).toObject();
    // Form fields reach the server as text, so the number 7 is looked for as "7".
    QCOMPARE(fields.value(u"user_id"_s).toString(), u"7"_s);
}

void TestServerClient::catalogueListings()
{
    QVERIFY(signInDemo());
    // Two requests are sent without a wait between them. Their answers may come in either order,
    // so both lists are awaited before either is read.
    m_client->loadMediaLibraryCategories();
    m_client->loadProjectList();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->categories.size(), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->projects.size(), 1, kWait);
    QVERIFY(m_recorder->categories.first().success);
    const QList<MediaLibraryCategoryPtr> categories = valueOf(m_recorder->categories.first());
    QCOMPARE(categories.size(), 5);
    QCOMPARE(categories.first()->name(), u"News"_s);
    const QList<ProjectPtr> projects = valueOf(m_recorder->projects.first());
    QCOMPARE(projects.size(), 4);
    // The same project ID 12 is used for the folder listing below and for the project uploads
    // further down.
    QCOMPARE(projects.first()->ID(), 12);

    auto category = std::make_shared<MediaLibraryCategory>();
    // Nothing but the ID is set: the requests for credits and tags are built from it alone.
    category->setID(1);
    m_client->loadCreditsForCategory(category);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->credits.size(), 1, kWait);
    const QList<CreditPtr> credits = valueOf(m_recorder->credits.first());
    QCOMPARE(credits.size(), 3);
    QCOMPARE(credits.first()->name(), u"Reporter"_s);
    // The credits were awaited above and nothing was sent since, so the last request in the log is
    // theirs.
    QJsonObject fields = m_server.requests().last().toObject().value(u"fields"_s).toObject();
    QCOMPARE(fields.value(u"section"_s).toString(), u"media_attribute_type"_s);
    // A filter is the column, the operator and the value written together: media_type_id, EQ and 1
    // give "media_type_idEQ1".
    QCOMPARE(fields.value(u"where"_s).toString(), u"media_type_idEQ1"_s);
    QCOMPARE(fields.value(u"order_by"_s).toString(), u"sort_order"_s);
    // Unlike the sign-in, a listing carries the token.
    QVERIFY(!fields.value(u"auth_token"_s).toString().isEmpty());

    m_client->loadTagsForCategory(category);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->tags.size(), 1, kWait);
    QCOMPARE(valueOf(m_recorder->tags.first()).size(), 5);
    QVERIFY(valueOf(m_recorder->tags.first()).contains(u"breaking"_s));
    fields = m_server.requests().last().toObject().value(u"fields"_s).toObject();
    // The same category is filtered by another column than for the credits: there media_type_id,
    // here category_id.
    QCOMPARE(fields.value(u"where"_s).toString(), u"category_idEQ1"_s);
    QCOMPARE(fields.value(u"order_by"_s).toString(), u"tag"_s);

    m_client->loadFoldersForProject(projects.first());
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->folders.size(), 1, kWait);
    const QList<FolderPtr> folders = valueOf(m_recorder->folders.first());
    QCOMPARE(folders.size(), 12);
    QCOMPARE(folders.first()->name(), u"Project Root"_s);
    QCOMPARE(folders.first()->ID(), 1000000);
    // The second row lies at the top level, with -1 as its parent, while the third lies inside
    // folder 201. Both forms have to survive the decoding.
    QCOMPARE(folders.at(1)->parentID(), -1);
    QCOMPARE(folders.at(2)->parentID(), 201);
    fields = m_server.requests().last().toObject().value(u"fields"_s).toObject();
    QCOMPARE(fields.value(u"where"_s).toString(), u"project_idEQ12"_s);
    // Each answer says what it was asked for.
    QCOMPARE(m_recorder->askedForIds, (QList<qint32>{1, 1, 12}));
}

void TestServerClient::catalogueFailure()
{
    QVERIFY(signInDemo());
    // Set after the sign-in, because the switch is not tied to one path and would make the sign-in
    // fail as well.
    QVERIFY(m_server.setSwitches({{u"htmlAnswers"_s, true}}));
    m_client->loadProjectList();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->projects.size(), 1, kWait);
    QVERIFY(!m_recorder->projects.first().success);
    // An HTML answer to a listing does not count as a server error, although the same answer to a
    // sign-in does; compare signInRequestFailures().
    QVERIFY(!errorOf(m_recorder->projects.first())->isServerError());
    QVERIFY(!errorOf(m_recorder->projects.first())->message().isEmpty());
}

void TestServerClient::taggingOptionNotification()
{
    QVERIFY(signInDemo());
    m_client->getTaggingOption();
    // Compares the whole list, so a second notification or one of another name fails the test too.
    QTRY_COMPARE_WITH_TIMEOUT(m_notifications,
                              QStringList{QString(kNotificationIsManagedTagging)},
                              kWait);
    QCOMPARE(m_recorder->taggingOptions, QList<bool>{true});

    // A failed request posts nothing, but the delegate still hears that it is settled.
    QVERIFY(
        m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_tagging_option"_s}}));
    m_client->getTaggingOption();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->taggingOptions.size(), 2, kWait);
    // The delegate gets the same false for a failed request as for an option that is off.
    QCOMPARE(m_recorder->taggingOptions.last(), false);
    // The wait above ended with the failed request, so this still counts only the notification of
    // the first one.
    QCOMPARE(m_notifications.size(), 1);
}

void TestServerClient::quota()
{
    QVERIFY(signInDemo());
    m_client->loadQuotaInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->quotas.size(), 1, kWait);
    QCOMPARE(m_recorder->quotas.first().value(u"total"_s).toDouble(), 25.0);

    // A failed quota request is only logged: once the server has answered it with a 500,
    // a later request's answer arrives without a quota report before it.
    QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_quota"_s}}));
    m_client->loadQuotaInfo();
    // The first request was answered with 200, so only the answer to the second one can satisfy
    // this.
    QTRY_VERIFY_WITH_TIMEOUT(hasRequest(u"get_quota"_s, 500), kWait);
    m_client->loadPermissionsWithUserId(7);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->permissions.size(), 1, kWait);
    QCOMPARE(m_recorder->quotas.size(), 1);
}

// The counterpart of quota(): there a failure must leave the list of quotas alone, here it has to
// arrive as an error in a list of its own.
void TestServerClient::quotaFailureIsReported()
{
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_quota"_s}}));
    m_client->loadQuotaInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->quotaFailures.size(), 1, kWait);
    // The recorder stores the error as a pointer; the test ends here if it is null, before the
    // next line follows it.
    QVERIFY(m_recorder->quotaFailures.first());
    QVERIFY(!m_recorder->quotaFailures.first()->message().isEmpty());
    QVERIFY(m_recorder->quotas.isEmpty());
}

// Rows are judged against the running version 1.9, which updateCheck() sets. The first shows that
// parts are compared as numbers: 1.10.0 is newer because 10 is greater than 9, whereas a
// comparison of the text would put "1.1" before "1.9".
void TestServerClient::updateCheck_data()
{
    QTest::addColumn<QJsonObject>("switches");
    QTest::addColumn<bool>("announced");
    // This platform's member decides; the macOS one is never read on Linux.
    QTest::newRow("newer") << QJsonObject{{u"versionLinux"_s, u"1.10.0"_s}} << true;
    QTest::newRow("same") << QJsonObject{{u"versionLinux"_s, u"1.9"_s}} << false;
    // More parts do not make a version newer: the second part already decides, 8 against 9.
    QTest::newRow("older") << QJsonObject{{u"versionLinux"_s, u"1.8.9"_s}} << false;
    QTest::newRow("newer for macOS only")
        << QJsonObject{{u"versionMac"_s, u"9.0"_s}, {u"versionLinux"_s, u"1.9"_s}} << false;
    QTest::newRow("only a macOS entry")
        << QJsonObject{{u"versionMac"_s, u"9.0"_s}, {u"versionLinux"_s, QString()}} << false;
    // Version 9.0 would be announced if the answer were read, so the content type alone has to
    // stop it. The fault is tied to version.json so that the quota request of waitForRoundTrip()
    // still succeeds.
    QTest::newRow("served as html") << QJsonObject{{u"versionLinux"_s, u"9.0"_s},
                                                   {u"htmlAnswers"_s, true},
                                                   {u"faultOnly"_s, u"version.json"_s}}
                                    << false;
}

void TestServerClient::updateCheck()
{
    QFETCH(QJsonObject, switches);
    QFETCH(bool, announced);
    // The check itself needs no sign-in, as the next test shows; the quota request inside
    // waitForRoundTrip() follows it here.
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches(switches));
    // The version file is fetched from the website address, a setting apart from the API address,
    // so it has to be pointed at the test server too.
    ServerSettings::setWebsiteAddress(m_server.baseUrl());
    m_client->setRunningVersion(u"1.9"_s);
    m_client->getUpdateVersionInfo();
    // A notification that must not come cannot be waited for. So the test first sees the request
    // answered, then makes one more round trip to give the client time to act on that answer, and
    // only then looks at the list.
    QTRY_VERIFY_WITH_TIMEOUT(hasRequest(u"version.json"_s, 200), kWait);
    waitForRoundTrip();
    QCOMPARE(m_notifications.contains(kNotificationNewVersionAvailable), announced);
    // The delegate hears every check's end, with the same answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->updateChecks.size(), 1, kWait);
    QCOMPARE(m_recorder->updateChecks.first().first, announced);
    // The second value is the error. It must be null when a version was announced; the other rows
    // leave it open, since one of them is an answer that cannot be used.
    if (announced)
        QVERIFY(!m_recorder->updateChecks.first().second);
}

void TestServerClient::updateCheckFailureIsReported()
{
    QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"version.json"_s}}));
    ServerSettings::setWebsiteAddress(m_server.baseUrl());
    m_client->getUpdateVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->updateChecks.size(), 1, kWait);
    // False alone could also mean that there is no newer version; the error on the next line tells
    // the two apart.
    QCOMPARE(m_recorder->updateChecks.first().first, false);
    QVERIFY(m_recorder->updateChecks.first().second);
    QVERIFY(!m_notifications.contains(kNotificationNewVersionAvailable));
}

// ---- Uploads -----------------------------------------------------------------------------

void TestServerClient::batchSendsOneAfterAnother()
{
    QVERIFY(signInDemo());
    // Three sizes that add up to 600000 bytes, the figure the progress check at the end is built
    // on. The quote in the third name would end the quoted file name in the multipart header too
    // early; the upload has to arrive as "three.mp3".
    QList<FilePtr> files{makeFile(u"one.mov"_s, 300000),
                         makeFile(u"two.mp4"_s, 200000),
                         makeFile(u"th\"ree.mp3"_s, 100000)};
    // Only the second file gets a relative path, and it is the one whose parts are listed below.
    files.at(1)->setRelativePath(u"Clips/day1/two.mp4"_s);
    // The keys are the client's own names, not those of the form: "category" goes out as
    // media_type_id, the credit with ID 10 as credits_10, and the two tags as two parts named
    // "tags[]".
    const QVariantMap parameters{{u"category"_s, 1},
                                 {u"credits"_s, QVariant::fromValue(QList<CreditPtr>{[] {
                                      auto c = std::make_shared<Credit>();
                                      c->setID(10);
                                      c->setStringValue(u"Ann"_s);
                                      return c;
                                  }()})},
                                 {u"tags"_s, QStringList{u"local"_s, u"weather"_s}},
                                 {u"username"_s, u"demo"_s}};
    m_client->uploadFilesToMediaLibrary(files, parameters);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(m_recorder->batches.first().second);
    // A batch that ran to its end reports a null error together with true.
    QVERIFY(!m_recorder->batches.first().first);

    QCOMPARE(m_recorder->files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Compares pointers: the delegate gets the very objects that were passed in, in the order
        // of the list.
        QCOMPARE(m_recorder->files.at(i).first, files.at(i));
        QVERIFY(m_recorder->files.at(i).second);
    }

    const QList<QJsonObject> requests = uploadRequests();
    QCOMPARE(requests.size(), 3);
    // Starts at 1 because the first upload has none before it. The times are the server's own, so
    // they show when requests arrived and not when the client queued them.
    for (int i = 1; i < 3; ++i) {
        QVERIFY2(requests.at(i).value(u"started"_s).toDouble()
                     >= requests.at(i - 1).value(u"finished"_s).toDouble(),
                 "an upload started before the previous one was answered");
    }

    const QList<QJsonObject> stored = storedUploads();
    QCOMPARE(stored.size(), 3);
    // The order is part of the check: the token and the parameters sorted by field name, then the
    // file, then the relative path and the session. Repeated names are kept because a list is
    // built, not a set.
    QStringList partNames;
    for (const QJsonValue &part : stored.at(1).value(u"parts"_s).toArray())
        partNames << part.toObject().value(u"name"_s).toString();
    QCOMPARE(partNames,
             QStringList({u"auth_token"_s,
                          u"credits_10"_s,
                          u"media_type_id"_s,
                          u"output_format"_s,
                          u"tags[]"_s,
                          u"tags[]"_s,
                          u"username"_s,
                          u"media_file"_s,
                          u"rel_path"_s,
                          u"restore_session"_s}));
    QCOMPARE(stored.at(1).value(u"rel_path"_s).toString(), u"Clips/day1/two.mp4"_s);
    // The first answer's session goes with every later file.
    QVERIFY(stored.at(0).value(u"restore_session"_s).isNull());
    // The session is taken from the server's record of the first upload, so the comparisons below
    // do not rest on the client's own copy.
    const QString session = stored.at(0).value(u"session"_s).toString();
    QCOMPARE(stored.at(1).value(u"restore_session"_s).toString(), session);
    QCOMPARE(stored.at(2).value(u"restore_session"_s).toString(), session);
    QCOMPARE(m_recorder->session, session);

    const QJsonObject third = stored.at(2).value(u"files"_s).toArray().first().toObject();
    QCOMPARE(third.value(u"filename"_s).toString(), u"three.mp3"_s);
    QCOMPARE(third.value(u"contentType"_s).toString(), u"audio/mpeg"_s);
    QCOMPARE(third.value(u"size"_s).toInteger(), 100000);

    // Framing included, so at least the files' bytes were reported.
    QVERIFY(m_recorder->bytesWritten >= 600000);
    // The framing is left less than 100000 bytes. Counting even the smallest file twice would add
    // 100000 and break this bound.
    QVERIFY(m_recorder->bytesWritten < 700000);
}

void TestServerClient::reportsCarryTheBatchIdentity()
{
    QVERIFY(signInDemo());
    m_recorder->batchIdToGive = 41;
    m_client->uploadFilesToMediaLibrary({makeFile(u"one.mov"_s, 1000), makeFile(u"two.mov"_s, 1000)},
                                        {});
    // Taken when the batch starts: a later change does not reach this batch's reports.
    m_recorder->batchIdToGive = 42;
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // Two files make three entries: one for each file and one for the end of the batch.
    QCOMPARE(m_recorder->reportedBatchIds, (QList<quint64>{41, 41, 41}));
    // And the plain reports still arrive, for delegates that keep no identities.
    QCOMPARE(m_recorder->files.size(), 2);
}

void TestServerClient::nextBatchFromCompletion()
{
    QVERIFY(signInDemo());
    // The lambda below captures this list by reference, so it has to exist before the first batch
    // starts and stay until the second has ended.
    const QList<FilePtr> second{makeFile(u"b.mov"_s, 2000), makeFile(u"c.mov"_s, 3000)};
    // Starts the next batch from inside the report that ends the first. The client must have put
    // the old batch away before it reports, or it would refuse or mix up the new one.
    m_recorder->onBatchFinished = [&]() {
        m_client->uploadFilesToProjects(second, {{u"project"_s, 12}, {u"folder"_s, 201}});
    };
    m_client->uploadFilesToProjects({makeFile(u"a.mov"_s, 1000)},
                                    {{u"project"_s, 12}, {u"folder"_s, 201}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 2, kWait);
    QVERIFY(m_recorder->batches.at(0).second);
    QVERIFY(m_recorder->batches.at(1).second);
    QCOMPARE(m_recorder->files.size(), 3);
    // The files are reported as a, b, c across both batches, so index 2 is the second file of the
    // second batch.
    QCOMPARE(m_recorder->files.at(2).first, second.at(1));
    const QList<QJsonObject> stored = storedUploads();
    QCOMPARE(stored.size(), 3);
    // The session id of the run crosses batches.
    const QString session = stored.at(0).value(u"session"_s).toString();
    QCOMPARE(stored.at(1).value(u"restore_session"_s).toString(), session);
    QCOMPARE(stored.at(2).value(u"restore_session"_s).toString(), session);
}

void TestServerClient::preserveOriginalSendsTwoParts()
{
    QVERIFY(signInDemo());
    // Different sizes, 50000 and 20000 bytes, tell the two files apart in the server's record.
    const FilePtr file = makeFile(u"original.mov"_s, 50000, "o");
    const FilePtr encoded = makeFile(u"original_enc.mp4"_s, 20000, "e");
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setEncodedVideoUrl(encoded->url());
    // Asks for the original to be sent beside the encoded video; without it only one file would be
    // expected.
    detail->setPreserveOriginal(true);
    file->setVideoDetail(detail);

    m_client->uploadFilesToProjects({file},
                                    {{u"project"_s, 12},
                                     {u"folder"_s, 1000000},
                                     {u"description"_s, u"Day one"_s},
                                     {u"username"_s, u"demo"_s}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->files.size(), 1);
    QVERIFY(m_recorder->files.first().second);

    const QList<QJsonObject> stored = storedUploads();
    QCOMPARE(stored.size(), 1);
    const QJsonArray parts = stored.first().value(u"files"_s).toArray();
    QCOMPARE(parts.size(), 2);
    // The original takes the usual field and the encoded video the additional one. Swapping them
    // would pass the count of two, so the field and the size are checked for each part.
    QCOMPARE(parts.at(0).toObject().value(u"field"_s).toString(), u"media_file"_s);
    QCOMPARE(parts.at(0).toObject().value(u"size"_s).toInteger(), 50000);
    QCOMPARE(parts.at(1).toObject().value(u"field"_s).toString(), u"media_file_alt"_s);
    QCOMPARE(parts.at(1).toObject().value(u"size"_s).toInteger(), 20000);
    const QJsonObject fields = stored.first().value(u"fields"_s).toObject();
    // The parameters "folder" and "project" become folder_id and project_id in the form.
    QCOMPARE(fields.value(u"folder_id"_s).toString(), u"1000000"_s);
    QCOMPARE(fields.value(u"project_id"_s).toString(), u"12"_s);
    QCOMPARE(fields.value(u"username"_s).toString(), u"demo"_s);
    // An encoded video the server accepted is no longer needed.
    QVERIFY(!QFile::exists(encoded->url().toLocalFile()));
    QVERIFY(QFile::exists(file->url().toLocalFile()));
}

void TestServerClient::originalIsNeverDeleted()
{
    QVERIFY(signInDemo());
    const FilePtr file = makeFile(u"only.mp4"_s, 1000);
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    // The encoded video is the original itself. Deleting encoded files after a successful upload,
    // as the test above expects, would here destroy the user's only copy.
    detail->setEncodedVideoUrl(file->url());
    file->setVideoDetail(detail);
    m_client->uploadFilesToMediaLibrary({file}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QCOMPARE(m_recorder->files.size(), 1);
    QVERIFY(m_recorder->files.first().second);
    QVERIFY(QFile::exists(file->url().toLocalFile()));
}

void TestServerClient::serverErrorStopsBatch()
{
    QVERIFY(signInDemo());
    // Uploads are counted from 1, so a.mov is stored and b.mov meets the error.
    QVERIFY(m_server.setSwitches({{u"failUploadAt"_s, 2}}));
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000),
                                         makeFile(u"b.mov"_s, 1000),
                                         makeFile(u"c.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // Once the batch has ended, a further round trip would bring to light a third upload or a
    // second report, and the counts below rule out both.
    waitForRoundTrip();
    QCOMPARE(m_recorder->batches.size(), 1);
    QVERIFY(!m_recorder->batches.first().second);
    // Only the fixed start is compared; the reason in the brackets comes from the failure itself.
    QVERIFY(m_recorder->batches.first().first->message().startsWith(
        u"Cannot connect to the Pavlex server. (Message: "_s));
    // Just a.mov is reported. The file that met the error gets no report of its own: the error of
    // the batch stands for it.
    QCOMPARE(m_recorder->files.size(), 1);
    QCOMPARE(uploadRequests().size(), 2);
}

void TestServerClient::quotaRefusalStopsBatch()
{
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches({{u"quotaUploadAt"_s, 1}}));
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    waitForRoundTrip();
    QCOMPARE(m_recorder->batches.size(), 1);
    QVERIFY(!m_recorder->batches.first().second);
    QCOMPARE(m_recorder->batches.first().first->message(),
             u"Storage limit exceeded. Please contact System Administrator."_s);
    // Unlike a refused file, a full storage ends the batch at once, without a report for the file
    // and without trying the next one.
    QVERIFY(m_recorder->files.isEmpty());
    QCOMPARE(uploadRequests().size(), 1);
}

// Each row names the switch itself, which the test then sets to 1, so the fault hits the first
// upload and leaves the second alone.
void TestServerClient::refusedFileLetsBatchGoOn_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("200 that is not JSON") << u"notJsonUploadAt"_s;
    QTest::newRow("status error") << u"refuseUploadAt"_s;
}

void TestServerClient::refusedFileLetsBatchGoOn()
{
    QFETCH(QString, fault);
    QVERIFY(signInDemo());
    QVERIFY(m_server.setSwitches({{fault, 1}}));
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // A refused file does not keep the batch from running to its end.
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->files.size(), 2);
    QVERIFY(!m_recorder->files.at(0).second);
    QVERIFY(m_recorder->files.at(1).second);
    // Only b.mov was stored; a.mov was sent but turned down.
    QCOMPARE(storedUploads().size(), 1);
}

void TestServerClient::droppedConnectionIsReportedOnce()
{
    QVERIFY(signInDemo());
    // init() sets the retries to 0, so this one cut ends the batch instead of leading to another
    // attempt.
    QVERIFY(m_server.setSwitches({{u"dropUploadAt"_s, 1}}));
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 4 << 20), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // Shows that the client can still talk to the server after the cut, and leaves time for a
    // second report that must not come.
    waitForRoundTrip();
    QCOMPARE(m_recorder->batches.size(), 1);
    QVERIFY(!m_recorder->batches.first().second);
    // Whichever way the cut reaches libcurl, the user reads it in words of ours.
    const QString message = m_recorder->batches.first().first->message();
    QVERIFY2(message.contains(u"(Message: The server 127.0.0.1 "_s), qPrintable(message));
    QVERIFY(m_recorder->files.isEmpty());
    QVERIFY(storedUploads().isEmpty());
}

void TestServerClient::stopDuringTransfer()
{
    QVERIFY(signInDemo());
    // 8 MiB at 256 KiB a second would take 32 seconds, so the stop at about 100000 bytes falls
    // early in the transfer.
    QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 256 * 1024}}));
    m_recorder->onBytesWritten = [this]() {
        if (m_recorder->bytesWritten > 100000) {
            m_recorder->onBytesWritten = nullptr;
            m_client->stopUploading();
        }
    };
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 8 << 20), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(!m_recorder->batches.first().second);
    QVERIFY2(m_recorder->batches.first().first->message().contains(u"cancel"_s, Qt::CaseInsensitive),
             qPrintable(m_recorder->batches.first().first->message()));
    // Fewer bytes than the file holds were sent, so the stop did cut the transfer short.
    QVERIFY(m_recorder->bytesWritten < (8 << 20));
    QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 0}}));
    waitForRoundTrip();
    QCOMPARE(m_recorder->batches.size(), 1);
    QVERIFY(m_recorder->files.isEmpty());
    QVERIFY(storedUploads().isEmpty());
    // The server may or may not have logged the request that was cut off, so both 0 and 1 are
    // right; a 2 would mean that b.mov was sent.
    QVERIFY(uploadRequests().size() <= 1);
}

void TestServerClient::stopAfterTheWholeBodyWaitsForTheAnswer_data()
{
    QTest::addColumn<int>("answerAfterMs"); // the server stores the file, then waits
    QTest::addColumn<int>("stopWaitMs");
    QTest::addColumn<bool>("confirmed");
    // In the first row the answer comes after 700 ms and the client would wait 20 seconds. In the
    // second the client gives up after 300 ms, long before the answer at 2500 ms.
    QTest::newRow("answered within the wait") << 700 << 20000 << true;
    QTest::newRow("no answer within the wait") << 2500 << 300 << false;
}

// A stop after the whole body went out waits for the answer: a file the server stored is
// reported as uploaded, not cut off; the files after it are never sent. Without an answer
// in time it ends unconfirmed, as a stop during the transfer does.
void TestServerClient::stopAfterTheWholeBodyWaitsForTheAnswer()
{
    QFETCH(int, answerAfterMs);
    QFETCH(int, stopWaitMs);
    QFETCH(bool, confirmed);
    QVERIFY(signInDemo());
    m_client->setStopAnswerWait(std::chrono::milliseconds(stopWaitMs));
    // The delay applies to uploads only, so the sign-in above and the round trip at the end are
    // not slowed down.
    QVERIFY(m_server.setSwitches({{u"slowMs"_s, answerAfterMs}, {u"faultOnly"_s, u"put_"_s}}));
    // The body of a file this small goes out in one piece, and is reported as one.
    m_recorder->onBytesWritten = [this]() {
        // The file has 1000 bytes, so a count above that includes framing.
        if (m_recorder->bytesWritten > 1000) {
            m_recorder->onBytesWritten = nullptr;
            m_client->stopUploading();
        }
    };
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // The batch counts as stopped in both rows, even when a.mov is confirmed, because b.mov was
    // left out.
    QVERIFY(!m_recorder->batches.first().second);
    QVERIFY2(m_recorder->batches.first().first->message().contains(u"cancel"_s, Qt::CaseInsensitive),
             qPrintable(m_recorder->batches.first().first->message()));
    if (confirmed) {
        QCOMPARE(m_recorder->files.size(), 1);
        QCOMPARE(m_recorder->files.first().first->url().fileName(), u"a.mov"_s);
        QVERIFY(m_recorder->files.first().second);
    } else {
        QVERIFY(m_recorder->files.isEmpty());
    }
    // Either way the server did store the file, and only that one.
    QTRY_COMPARE_WITH_TIMEOUT(storedUploads().size(), 1, kWait);
    // Waited for, because in the second row the batch ends long before the server's delay is over.
    QTRY_COMPARE_WITH_TIMEOUT(uploadRequests().size(), 1, kWait);
    waitForRoundTrip();
    // Checked again after the round trip, in case b.mov was sent late.
    QCOMPARE(uploadRequests().size(), 1);
    QCOMPARE(m_recorder->batches.size(), 1);
}

void TestServerClient::stopWithoutBatchDoesNothing()
{
    // This stop must not be remembered: the batch started below has to run to its end.
    m_client->stopUploading();
    QVERIFY(signInDemo());
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(m_recorder->batches.first().second);
    // After the end of a batch there is nothing left to stop.
    m_client->stopUploading();
    // Gives a second end of the same batch time to arrive, which the count below would show.
    waitForRoundTrip();
    QCOMPARE(m_recorder->batches.size(), 1);
}

void TestServerClient::largeUploadStreamsFromDisk()
{
    QVERIFY(signInDemo());
    // Even with this switch on the server records the upload and its size, which the checks below
    // read.
    QVERIFY(m_server.setSwitches({{u"discardFiles"_s, true}}));
    // Half a gibibyte: four times the bound on growth below, so reading the file into
    // memory would still fail clearly, in half the time of a whole gibibyte.
    const qint64 size = qint64(1) << 29;
    const QString path = m_files->filePath(u"large.mov"_s);
    {
        // A sparse file: zeros that cost no disk space.
        QFile out(path);
        // The file is closed at the end of this block, before the upload opens the same path.
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.resize(size));
    }
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));

    // Measured before the upload, so only what the process gains during it is compared with the
    // bound.
    const qint64 before = residentBytes();
    qint64 peak = before;
    int reports = 0;
    // Samples the memory at each progress report. A single reading at the end could miss buffers
    // that had already been given back.
    m_recorder->onBytesWritten = [&peak, &reports]() {
        peak = std::max(peak, residentBytes());
        ++reports;
    };
    QElapsedTimer clock;
    clock.start();
    m_client->uploadFilesToMediaLibrary({file}, {{u"category"_s, 1}});
    // Allows five minutes instead of kWait, as the time depends on how fast the machine moves half
    // a gibibyte.
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, 300000));
    const qint64 elapsedMs = clock.elapsed();
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->files.size(), 1);
    QVERIFY(m_recorder->files.first().second);
    // Strictly more than the file's size, because the multipart framing is counted as well.
    QVERIFY(m_recorder->bytesWritten > quint64(size));

    const QJsonObject stored = storedUploads().first().value(u"files"_s).toArray().first().toObject();
    QCOMPARE(stored.value(u"size"_s).toInteger(), size);
    // A client that read the file into memory would grow by its size; streaming keeps the
    // growth to buffers. The bound is wide on purpose: it separates the two, nothing finer.
    // Progress wakes this thread about 20 times a second at most, not for each buffer that
    // libcurl sends (thousands for this file); a bound on the rate, whatever the speed.
    qInfo("%d progress reports in %lld ms", reports, elapsedMs);
    // Allows one report for every 40 ms plus two: an upload of 2000 ms may make 2 + 50 = 52
    // reports.
    QVERIFY2(reports <= 2 + elapsedMs / 40,
             qPrintable(u"%1 progress reports in %2 ms"_s.arg(reports).arg(elapsedMs)));
    qInfo("resident memory grew by %lld MiB during the upload", (peak - before) >> 20);
#if defined(__SANITIZE_ADDRESS__)
    // Skips only the memory bound; the checks above have already run in this build too.
    QSKIP("AddressSanitizer keeps freed memory in quarantine; resident size says nothing here");
#endif
    QVERIFY2(peak - before < qint64(128) << 20,
             qPrintable(u"resident memory grew by %1 MiB"_s.arg((peak - before) >> 20)));
}

void TestServerClient::fileChangedWhileUploading_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("shrunk") << u"shrink"_s;
    // The size stays the same, so comparing sizes alone would miss this case.
    QTest::newRow("rewritten in place") << u"rewrite"_s;
    QTest::newRow("grown") << u"grow"_s;
}

// A file that changes under its upload is not uploaded: the server never receives a
// complete request with a body shorter than announced, or mixing old and new content.
void TestServerClient::fileChangedWhileUploading()
{
    QFETCH(QString, change);
    QVERIFY(signInDemo());
    // Slow enough that the change lands while the body is still being read.
    QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 4 << 20}}));
    // 16 MiB at 4 MiB a second take about 4 seconds, and the change comes after 512 KiB, roughly
    // an eighth of a second in.
    const FilePtr changing = makeFile(u"changing.mov"_s, 16 << 20);
    const FilePtr next = makeFile(u"next.mov"_s, 1000);
    const QString path = changing->url().toLocalFile();
    bool changed = false;
    m_recorder->onBytesWritten = [&]() {
        // Makes the change once, at the first report with at least 512 KiB sent, so the upload is
        // well under way by then.
        if (changed || m_recorder->bytesWritten < 512 * 1024)
            return;
        changed = true;
        QFile file(path);
        // Inside this lambda a failed QVERIFY marks the test as failed but leaves only the lambda,
        // so the upload goes on and the wait below still ends.
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (change == u"shrink") {
            // Shorter than what has been sent already, so the announced length can no longer be
            // met from the file.
            QVERIFY(file.resize(1000));
        } else if (change == u"rewrite") {
            // Opening for reading and writing keeps the content and starts at position 0, so this
            // replaces the first 64 KiB and leaves the length alone.
            QVERIFY(file.write(QByteArray(64 * 1024, 'y')) == 64 * 1024);
        } else {
            // The position is 0 after opening, so without this step the write would replace the
            // start instead of making the file longer.
            QVERIFY(file.seek(file.size()));
            QVERIFY(file.write(QByteArray(1 << 20, 'z')) == 1 << 20);
        }
    };
    m_client->uploadFilesToMediaLibrary({changing, next}, {{u"category"_s, 1}});
    QVERIFY(m_recorder->waitFor([this]() { return !m_recorder->batches.isEmpty(); }, 60000));
    // The file fails on its own; the batch goes on with the next one.
    QVERIFY(m_recorder->batches.first().second);
    QCOMPARE(m_recorder->files.size(), 2);
    QCOMPARE(m_recorder->files.at(0).first, changing);
    QVERIFY(!m_recorder->files.at(0).second);
    QVERIFY(m_recorder->files.at(1).second);
    const QList<QJsonObject> stored = storedUploads();
    // Only next.mov was stored: the changed file left no record, not even one with a shorter body.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().value(u"files"_s).toArray().first().toObject().value(u"filename"_s),
             u"next.mov"_s);
}

void TestServerClient::uploadRefusesUntrustedCertificate()
{
    // Signs in while the CA is still trusted and takes it away afterwards, so it is the upload
    // that meets the certificate it cannot verify.
    QVERIFY(signInDemo());
    ServerSettings::setTrustedCAFile(QString());
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(!m_recorder->batches.first().second);
    const QString message = m_recorder->batches.first().first->message();
    QVERIFY2(message.contains(u"certificate"_s), qPrintable(message));
    QVERIFY(m_recorder->files.isEmpty());
    // Nothing got through: no request was answered (an aborted one of an earlier test may
    // still be logged).
    QVERIFY(!hasRequest(u"put_media_library"_s, 200));
    QVERIFY(storedUploads().isEmpty());
}

void TestServerClient::redirects_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::newRow("same origin") << true;
    QTest::newRow("another host") << false;
}

// A 307 keeps the method and the body: followed to another host it would hand over the
// password or the token. Only the same scheme, host and port are followed.
void TestServerClient::redirects()
{
    QFETCH(bool, sameOrigin);
    // "localhost" with the same port leads to the same server under another host name. Had the
    // client followed it, the request would appear in this server's log, where it can be counted.
    const QString origin = sameOrigin ? m_server.baseUrl()
                                      : u"https://localhost:%1"_s.arg(m_server.port());
    QVERIFY(m_server.setSwitches({{u"redirectTo"_s, origin}}));
    // Counts requests to the address that the redirect points to. The client's own address has no
    // "/v2", so a path under it can come only from a redirect that was followed.
    const auto followed = [this](const QString &endpoint) {
        const QJsonArray requests = m_server.requests();
        return std::count_if(requests.begin(), requests.end(), [&](const QJsonValue &value) {
            return value.toObject().value(u"path"_s).toString() == u"/v2/api/"_s + endpoint;
        });
    };

    m_client->loginWithUsername(u"demo"_s, u"demo"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->logins.size(), 1, kWait);
    QCOMPARE(m_recorder->logins.first().success, sameOrigin);
    QCOMPARE(followed(u"pavlex/get_token/"_s), sameOrigin ? 1 : 0);

    if (!sameOrigin) {
        // Sign in where nothing redirects, then meet the redirect with an upload.
        QVERIFY(m_server.setSwitches({{u"redirectTo"_s, QString()}}));
        // The refused sign-in is still in the list, and signInDemo() would take it for the answer
        // to its own request.
        m_recorder->logins.clear();
        QVERIFY(signInDemo());
        QVERIFY(m_server.setSwitches({{u"redirectTo"_s, origin}}));
    }
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 100000)}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // A redirect that is not followed ends the batch with an error; it is not treated as a refused
    // file.
    QCOMPARE(m_recorder->batches.first().second, sameOrigin);
    QCOMPARE(followed(u"pavlex/put_media_library/"_s), sameOrigin ? 1 : 0);
    QCOMPARE(storedUploads().size(), sameOrigin ? 1 : 0);
    if (sameOrigin) {
        QCOMPARE(m_recorder->files.size(), 1);
        QVERIFY(m_recorder->files.first().second);
    }
}

void TestServerClient::hugeAnswerIsRefused()
{
    QVERIFY(signInDemo());
    // 70 MiB of padding, 6 MiB above the limit that the message names. It is set after the
    // sign-in, whose answer could otherwise be refused for the same reason.
    QVERIFY(m_server.setSwitches({{u"answerPaddingBytes"_s, 70 << 20}}));
    m_client->loadProjectList();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->projects.size(), 1, kWait);
    QVERIFY(!m_recorder->projects.first().success);
    const QString listing = errorOf(m_recorder->projects.first())->message();
    QVERIFY2(listing.contains(u"larger than 64 MiB"_s), qPrintable(listing));

    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    // An answer that is too large ends the whole batch, while one that is not JSON fails only its
    // file; compare refusedFileLetsBatchGoOn().
    QVERIFY(!m_recorder->batches.first().second);
    const QString upload = m_recorder->batches.first().first->message();
    QVERIFY2(upload.contains(u"larger than 64 MiB"_s), qPrintable(upload));
}

// Tiny rows cost far more decoded than as text: a listing of more rows than any real one is
// refused before it is decoded, with the reason, however few bytes it takes.
void TestServerClient::listingOfTooManyRowsIsRefused()
{
    QVERIFY(signInDemo());
    // Adds one row more than the limit allows, so the listing is over it however few projects the
    // server has of its own.
    QVERIFY(m_server.setSwitches(
        {{u"extraListingRows"_s, qint64(ServerAnswers::kMaximumAnswerRows) + 1}}));
    m_client->loadProjectList();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->projects.size(), 1, kWait);
    QVERIFY(!m_recorder->projects.first().success);
    const QString message = errorOf(m_recorder->projects.first())->message();
    QVERIFY2(message.contains(u"holds more than 100000 rows"_s), qPrintable(message));

    // A long listing within the limit is read whole.
    QVERIFY(m_server.setSwitches({{u"extraListingRows"_s, 20000}}));
    // The refused listing is the first entry, so this answer is the second. It also shows that a
    // refusal does not spoil later requests.
    m_client->loadProjectList();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->projects.size(), 2, kWait);
    QVERIFY(m_recorder->projects.last().success);
}

void TestServerClient::uploadCarriesClientHeaders()
{
    QVERIFY(signInDemo());
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    const QList<QJsonObject> uploads = uploadRequests();
    QCOMPARE(uploads.size(), 1);
    const QJsonObject headers = uploads.first().value(u"headers"_s).toObject();
    // Compared with the functions that build these values: the test shows that uploads send them,
    // not what they should say.
    QCOMPARE(headers.value(u"User-Agent"_s).toString(), RequestEncoding::userAgent());
    QCOMPARE(headers.value(u"Accept-Language"_s).toString(), RequestEncoding::acceptLanguage());
    QVERIFY(
        headers.value(u"Content-Type"_s).toString().startsWith(u"multipart/form-data; boundary="_s));
    // The length is announced: the body is sent as it is, not in chunks.
    QVERIFY(headers.value(u"Content-Length"_s).toString().toLongLong() > 1000);
}

void TestServerClient::uploadInactivityEndsBatch()
{
    QVERIFY(signInDemo());
    // Shortened after the sign-in, so that only the upload has to answer within a second.
    ServerSettings::setRequestTimeoutSeconds(1);
    // The answer comes 4 seconds after the time-out and only uploads are delayed.
    QVERIFY(m_server.setSwitches({{u"slowMs"_s, 5000}, {u"faultOnly"_s, u"put_"_s}}));
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000), makeFile(u"b.mov"_s, 1000)},
                                        {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(!m_recorder->batches.first().second);
    const QString message = m_recorder->batches.first().first->message();
    QVERIFY2(message.contains(u"did not respond for 1 second"_s), qPrintable(message));
    // Neither file is reported: the first got no answer in time, and the batch ended before the
    // second had its turn.
    QVERIFY(m_recorder->files.isEmpty());
}

// An upload's deadline is the inactivity time-out plus its body at 10 KB/s: 1 + 1 s here.
void TestServerClient::drippingUploadAnswerEndsAtTheDeadline()
{
    QVERIFY(signInDemo());
    ServerSettings::setRequestTimeoutSeconds(1);
    // A byte every 400 ms keeps coming well within the inactivity time-out of 1 second, so only
    // the deadline can end the upload.
    QVERIFY(m_server.setSwitches({{u"dripMs"_s, 400}, {u"faultOnly"_s, u"put_"_s}}));
    // 1000 bytes and their framing take a fraction of a second at 10 KB/s, which counts as a whole
    // one: 1 + 1 gives the 2 seconds in the message.
    m_client->uploadFilesToMediaLibrary({makeFile(u"a.mov"_s, 1000)}, {{u"category"_s, 1}});
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
    QVERIFY(!m_recorder->batches.first().second);
    const QString message = m_recorder->batches.first().first->message();
    QVERIFY2(message.contains(u"The server did not finish its answer within 2 seconds."_s),
             qPrintable(message));
}

// A listing does not wait behind an upload that streams for minutes: it runs beside it, on a
// connection of its own.
void TestServerClient::listingRunsBesideAnUpload()
{
    QVERIFY(signInDemo());
    // 8 MiB at 64 KiB a second: two minutes of upload.
    QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 64 * 1024}}));
    m_client->uploadFilesToMediaLibrary({makeFile(u"long.mov"_s, 8 << 20)}, {{u"category"_s, 1}});
    // Makes sure that the upload is really running before the listing is asked for; otherwise the
    // listing might simply go first.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->bytesWritten > 0, kWait);
    m_client->loadProjectList();
    // kWait is 30 seconds and the upload needs about 128, so a listing that had to wait for the
    // upload would time out here.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->projects.size(), 1, kWait);
    QVERIFY(m_recorder->projects.first().success);
    // No batch has ended and nothing is stored, so the answer did arrive while the upload was
    // still running.
    QVERIFY(m_recorder->batches.isEmpty());
    QVERIFY(storedUploads().isEmpty());
    // Ends the upload instead of sitting through it, and waits for its last report so that nothing
    // is in progress when cleanup() runs.
    m_client->stopUploading();
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->batches.size(), 1, kWait);
}

// Runs on a QCoreApplication, which gives the event loop that the waits need without a display.
// The moc file is included below because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestServerClient)
#include "tst_serverclient.moc"
