// The local test server itself, spoken to over real HTTPS as the client would.

#include "DevServer.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Copies out what the tests need from a reply, so that it can be read after the reply object
// itself has been given up for deletion.
struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    // Stays 0 when no HTTP status line arrived, because the missing attribute converts to 0; a
    // refused handshake is such a case.
    int status = 0;
    QString contentType;
    QByteArray body;
    // Parses the body afresh at each call. A body that is not JSON, or that has no "root" object,
    // gives an empty object, so chained value() calls yield empty strings and zeros instead of
    // failing. An empty field therefore doesn't say whether the key was absent or the whole body
    // unreadable.
    QJsonObject root() const
    {
        return QJsonDocument::fromJson(body).object().value(u"root"_s).toObject();
    }
};

using Fields = QList<std::pair<QString, QString>>;

// The form field, the file name sent to the server and the local file to read are kept apart, so
// that a test can send a name like "../../x.mov" while reading an ordinary temporary file.
struct FilePart
{
    QString name;
    QString fileName;
    QString path;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and around each row of a data-driven one. Slots ending in _data supply the rows and
// are not tests themselves.
class tst_DevServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printsItsPortAndCA();
    void signIn_data();
    void signIn();
    void formDecodingKeepsSpecialCharacters();
    void v2OnlyHidesThePlainAddress();
    void requestsNeedAValidToken();
    void tokensSurviveARestart();
    void permissions();
    void listings_data();
    void listings();
    void taggingOptionAndQuota();
    void uploadIsStoredWithItsFields();
    void uploadSessionIsHandedOutAndRecorded();
    void uploadNamesStayInsideTheDataFolder();
    void uploadFaults_data();
    void uploadFaults();
    void quotaFillsUp();
    void answerFaults_data();
    void answerFaults();
    void slowAnswer();
    void rateLimitedUploadArrivesWhole();
    void untrustedClientIsRefused();
    void versionDocumentAndCrashReport();
    void endsWithItsParent();

private:
    Answer post(const QString &path, const Fields &fields);
    // The order of the arguments is the order of the parts on the wire: fields, then files, then
    // trailing fields. Being lists of pairs, the fields may repeat a name, as "tags[]" does, and
    // keep their order.
    Answer upload(const QString &path,
                  const Fields &fields,
                  const QList<FilePart> &files,
                  const Fields &trailing = {});
    // Takes over the reply: blocks until it has finished, copies the result and schedules the
    // reply for deletion, so callers must not touch it afterwards.
    Answer finish(QNetworkReply *reply);
    QString signInToken();
    QString makeFile(const QString &name, qint64 size);

    // Built afresh by init() and destroyed by cleanup(), so no server process or state is meant to
    // pass from one test to the next.
    std::unique_ptr<DevServer> m_server;
    // Replaced in init() and not cleared in cleanup(), so the files of a test last until the next
    // test begins or the test object is destroyed.
    std::unique_ptr<QTemporaryDir> m_files;
    // The one network member shared by all tests, which is why init() has to empty its caches.
    QNetworkAccessManager m_manager;
    // In milliseconds, read by post() and upload() for each request. A test may lower it; init()
    // puts it back.
    int m_transferTimeout = 60000;
};

void tst_DevServer::init()
{
    TestSupport::failOnFaultWarnings();
    // Creates the server object without starting it. Each test calls start() itself, because the
    // arguments differ and a data file has to be set before the start.
    m_server = std::make_unique<DevServer>();
    m_files = std::make_unique<QTemporaryDir>();
    m_transferTimeout = 60000;
    // Every test talks to a fresh server; old connections would point at the last one.
    m_manager.clearConnectionCache();
    m_manager.clearAccessCache();
}

void tst_DevServer::cleanup()
{
    // The log has to be printed before the reset below destroys the object that holds it. It is
    // shown for failed tests alone, to keep passing runs quiet.
    if (QTest::currentTestFailed() && m_server)
        qWarning().noquote() << m_server->serverLog();
    m_server.reset();
}

// Turns the asynchronous reply into a plain return value by running a local event loop. The
// network manager works in this same thread, so the loop is also what lets the request make
// progress.
Answer tst_DevServer::finish(QNetworkReply *reply)
{
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // block for good.
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    answer.error = reply->error();
    answer.errorString = reply->errorString();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // A reply that failed or was aborted may be closed, and reading a closed device makes Qt print
    // a warning. The body then stays empty.
    if (reply->isOpen())
        answer.body = reply->readAll();
    // Deferred deletion, since the reply may still have events pending. For uploads it also frees
    // the multipart body and its open files, which are children of the reply.
    reply->deleteLater();
    return answer;
}

// Sends the fields as a URL-encoded form and waits for the answer. The server must be running, as
// its address and certificate settings are read here.
Answer tst_DevServer::post(const QString &path, const Fields &fields)
{
    QUrlQuery query;
    // Names and values are encoded before QUrlQuery sees them, because it leaves a "+" as it is
    // and a form decoder would read that as a space. For example "a&b=c+d" goes out as
    // "a%26b%3Dc%2Bd", and a space as "%20".
    for (const auto &[name, value] : fields)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkRequest request(QUrl(m_server->baseUrl() + path));
    // Carries the trust in the server's own CA. Without it the handshake fails, as
    // untrustedClientIsRefused() shows.
    request.setSslConfiguration(m_server->sslConfiguration());
    request.setTransferTimeout(m_transferTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    return finish(m_manager.post(request, query.query(QUrl::FullyEncoded).toUtf8()));
}

// Sends a multipart form and waits for the answer. Files are attached as devices and read while
// the request is being sent, so large ones need not be loaded into memory first.
Answer tst_DevServer::upload(const QString &path,
                             const Fields &fields,
                             const QList<FilePart> &files,
                             const Fields &trailing)
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto addText = [&](const QString &name, const QString &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       u"form-data; name=\"%1\""_s.arg(name));
        part.setBody(value.toUtf8());
        multipart->append(part);
    };
    for (const auto &[name, value] : fields)
        addText(name, value);
    for (const FilePart &file : files) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       u"form-data; name=\"%1\"; filename=\"%2\""_s.arg(file.name, file.fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader, u"video/quicktime"_s);
        // The device must stay open until the body has been sent. As a child of the multipart
        // object it lives exactly as long as the body that reads from it.
        auto *device = new QFile(file.path, multipart);
        device->open(QIODevice::ReadOnly);
        part.setBodyDevice(device);
        multipart->append(part);
    }
    for (const auto &[name, value] : trailing)
        addText(name, value);
    QNetworkRequest request(QUrl(m_server->baseUrl() + path));
    request.setSslConfiguration(m_server->sslConfiguration());
    request.setTransferTimeout(m_transferTimeout);
    QNetworkReply *reply = m_manager.post(request, multipart);
    // Possible only now that the reply exists. Neither the request nor the manager owns the
    // multipart object, so without a parent it would leak, and deleting it earlier would pull the
    // body away during the transfer.
    multipart->setParent(reply);
    return finish(reply);
}

// Signs in with the demo account and returns its token, or an empty string if the sign-in was
// refused or the answer unreadable. The server has to be started first.
QString tst_DevServer::signInToken()
{
    const Answer answer = post(u"/api/pavlex/get_token/"_s,
                               {{u"connect_un"_s, u"demo"_s},
                                {u"connect_pw"_s, u"demo"_s},
                                {u"output_format"_s, u"json"_s}});
    return answer.root().value(u"api_token"_s).toString();
}

// Writes a file of exactly the given size into the temporary folder and returns its path, or an
// empty string if it can't be created. An existing file of that name is overwritten.
QString tst_DevServer::makeFile(const QString &name, qint64 size)
{
    const QString path = m_files->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(64 * 1024, Qt::Uninitialized);
    // A repeatable pattern that depends on the position and on the length of the name: for "a.mov"
    // the first bytes are 5, 36 and 67. Names of equal length give the same pattern, so "clip.mov"
    // and "clip.mp4" differ in content by their size alone.
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 31 + name.size()) & 0xff);
    // Whole 64 KiB blocks, then the rest. For 3 MiB + 17 bytes that is 48 full blocks and a last
    // write of 17; a size of 0 writes nothing and leaves an empty file.
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    return path;
}

// Hashes the file as a stream and returns lower-case hex, the form that the server's "sha256"
// entries are compared with. A file that can't be opened gives an empty array.
static QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void tst_DevServer::printsItsPortAndCA()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->port() > 0);
    QCOMPARE(m_server->caPath(), m_server->dataDir() + u"/ca.pem"_s);
    const QList<QSslCertificate> ca = m_server->caCertificates();
    QCOMPARE(ca.size(), 1);
    QVERIFY(QFile::exists(m_server->dataDir() + u"/data.json"_s));
    // The private keys are for the server only.
    QCOMPARE(QFile::permissions(m_server->dataDir() + u"/ca-key.pem"_s)
                 & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());

    // A restart keeps the CA that clients were told to trust.
    m_server->stop();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // The whole certificates are compared, so a newly made CA with the same name would not pass.
    // The data folder outlives stop(), which lets the second start find the first one's files.
    QCOMPARE(m_server->caCertificates(), ca);
}

void tst_DevServer::signIn_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("getsToken");

    QTest::newRow("demo account") << "demo"
                                  << "demo" << QStringList() << true;
    // Differs from the right password in one capital letter, so the comparison has to respect
    // case.
    QTest::newRow("wrong password") << "demo"
                                    << "Demo" << QStringList() << false;
    QTest::newRow("unknown user") << "nobody"
                                  << "demo" << QStringList() << false;
    // The credentials are correct here; the refusal comes from the command-line switch alone.
    QTest::newRow("refusal switched on") << "demo"
                                         << "demo" << QStringList{u"--refuse-login"_s} << false;
}

void tst_DevServer::signIn()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QStringList, arguments);
    QFETCH(bool, getsToken);
    QVERIFY2(m_server->start(arguments), qPrintable(m_server->errorString()));

    const Answer answer = post(u"/api/pavlex/get_token/"_s,
                               {{u"connect_un"_s, username},
                                {u"connect_pw"_s, password},
                                {u"output_format"_s, u"json"_s}});
    // A refused sign-in is still answered with 200. The client has to look into the body, where
    // success brings a token and refusal a message.
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.contentType, u"application/json"_s);
    const QJsonObject root = answer.root();
    QCOMPARE(!root.value(u"api_token"_s).toString().isEmpty(), getsToken);
    if (getsToken) {
        QCOMPARE(root.value(u"userid"_s).toInt(), 7);
    } else {
        QVERIFY(!root.value(u"message"_s).toString().isEmpty());
    }
    // The password never shows in the request log; the headers do.
    const QJsonArray requests = m_server->requests();
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first()[u"headers"_s][u"Content-Type"_s].toString(),
             u"application/x-www-form-urlencoded"_s);
    // Where password and user name are the same word, finding it in the log proves nothing, since
    // the user name may appear there. The check thus counts for the rows "demo"/"Demo" and
    // "nobody"/"demo".
    QVERIFY(!QJsonDocument(requests.first().toObject()).toJson().contains(password.toUtf8())
            || password == username);
}

void tst_DevServer::formDecodingKeepsSpecialCharacters()
{
    // Holds the characters with a meaning in URL-encoded forms (ampersand, equals, plus, percent,
    // space) and one outside ASCII, which travels as two UTF-8 bytes.
    const QString password = u"a&b=c+d%e f\u00e9"_s;
    QJsonObject account{{u"id"_s, 3}, {u"username"_s, u"tricky user"_s}, {u"password"_s, password}};
    // Has to come before start(), so that the server comes up with this account in place of
    // relying on the demo one.
    QVERIFY(m_server->setDataFile({{u"accounts"_s, QJsonArray{account}}}));
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));

    Answer answer = post(u"/api/pavlex/get_token/"_s,
                         {{u"connect_un"_s, u"tricky user"_s}, {u"connect_pw"_s, password}});
    QVERIFY(!answer.root().value(u"api_token"_s).toString().isEmpty());
    QCOMPARE(answer.root().value(u"userid"_s).toInt(), 3);
    // An account written without a quota has room enough.
    const Answer quota = post(u"/api/pavlex/get_quota/"_s,
                              {{u"auth_token"_s, answer.root().value(u"api_token"_s).toString()}});
    QCOMPARE(quota.root().value(u"total"_s).toInt(), 100);

    // "a" is what would be left of the password if the form were cut at its first ampersand.
    // Signing in with it must fail, or the success above would not prove that the whole value was
    // compared.
    answer = post(u"/api/pavlex/get_token/"_s,
                  {{u"connect_un"_s, u"tricky user"_s}, {u"connect_pw"_s, u"a"_s}});
    QVERIFY(answer.root().value(u"api_token"_s).toString().isEmpty());
}

void tst_DevServer::v2OnlyHidesThePlainAddress()
{
    // With this switch the same form gets 404 at the plain address and a token under the "/v2"
    // prefix.
    QVERIFY2(m_server->start({u"--v2-only"_s}), qPrintable(m_server->errorString()));
    const Fields form{{u"connect_un"_s, u"demo"_s}, {u"connect_pw"_s, u"demo"_s}};
    QCOMPARE(post(u"/api/pavlex/get_token/"_s, form).status, 404);
    QVERIFY(
        !post(u"/v2/api/pavlex/get_token/"_s, form).root().value(u"api_token"_s).toString().isEmpty());

    // Switched off at run time, the plain address serves again.
    QVERIFY(m_server->setSwitches({{u"v2Only"_s, false}}));
    QCOMPARE(post(u"/api/pavlex/get_token/"_s, form).status, 200);
    // Addresses are exact: the permissions address has no trailing slash.
    QCOMPARE(post(u"/api/pavlex/get_token"_s, form).status, 404);
    QCOMPARE(post(u"/api/pavlex/get_permissions/"_s, form).status, 404);
}

void tst_DevServer::requestsNeedAValidToken()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const Answer answer = post(u"/api/main/select_all/"_s,
                               {{u"section"_s, u"project"_s}, {u"auth_token"_s, u"forged"_s}});
    // An invalid token is a real HTTP error, unlike a refused sign-in, which comes with status
    // 200.
    QCOMPARE(answer.status, 403);
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"error"_s);
}

void tst_DevServer::tokensSurviveARestart()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = signInToken();
    QVERIFY(!token.isEmpty());
    // Only a hash of the token is kept on disk.
    QFile tokens(m_server->pathInData(u"tokens.json"_s));
    QVERIFY(tokens.open(QIODevice::ReadOnly));
    QVERIFY(!tokens.readAll().contains(token.toLatin1()));

    m_server->stop();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // The kept-alive connections belong to the process that was just stopped. Dropping them makes
    // the next request open a new one.
    m_manager.clearConnectionCache();
    const Answer answer = post(u"/api/pavlex/get_quota/"_s, {{u"auth_token"_s, token}});
    QCOMPARE(answer.status, 200);
    // The demo account's own quota, not the 100 that an account without one gets, so the old token
    // still leads to the right account.
    QCOMPARE(answer.root().value(u"total"_s).toInt(), 25);
}

void tst_DevServer::permissions()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = signInToken();
    // The demo account's id is 7, so the token and the user_id agree here; the second request
    // below sends 8 with the same token.
    Answer answer = post(u"/api/pavlex/get_permissions"_s,
                         {{u"user_id"_s, u"7"_s},
                          {u"auth_token"_s, token},
                          {u"output_format"_s, u"json"_s}});
    QCOMPARE(answer.status, 200);
    const QJsonArray tables = answer.root()
                                  .value(u"api_permissions"_s)
                                  .toObject()
                                  .value(u"tables"_s)
                                  .toArray();
    QStringList allowed;
    for (const QJsonValue &entry : tables) {
        if (entry[u"access"_s].toBool())
            allowed << entry[u"table"_s].toString();
    }
    // The list is compared with its order, so the tables must come in this sequence as well as be
    // the permitted ones. Tables listed with "access" false are left out above.
    QCOMPARE(allowed, (QStringList{u"projects"_s, u"media"_s}));

    // Another account's permissions are not given out.
    answer = post(u"/api/pavlex/get_permissions"_s,
                  {{u"user_id"_s, u"8"_s}, {u"auth_token"_s, token}});
    QVERIFY(!answer.root().contains(u"api_permissions"_s));
}

void tst_DevServer::listings_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("categories") << "media_type"
                                << ""
                                << ""
                                << "name"
                                << QStringList{u"News"_s,
                                               u"Commercials"_s,
                                               u"Documentaries"_s,
                                               u"Sports"_s,
                                               u"Archive"_s};
    // A filter is written as column, "EQ" and value in one word: "media_type_idEQ2" selects the
    // rows whose media_type_id is 2.
    QTest::newRow("credits of category 2")
        << u"media_attribute_type"_s << u"media_type_idEQ2"_s << u"sort_order"_s
        << u"attribute_name"_s
        << QStringList{u"Client"_s, u"Agency"_s, u"Director"_s, u"Producer"_s};
    QTest::newRow("tags of category 1 by tag")
        << u"media_tags"_s << u"category_idEQ1"_s << u"tag"_s << u"tag"_s
        << QStringList{u"breaking"_s, u"interview"_s, u"local"_s, u"politics"_s, u"weather"_s};
    QTest::newRow("projects") << "project"
                              << ""
                              << ""
                              << "id" << QStringList{u"12"_s, u"14"_s, u"15"_s, u"18"_s};
    // The expected ids are not ascending, which shows that the rows follow sort_order and not
    // their id.
    QTest::newRow("folders of project 14")
        << u"project_category"_s << u"project_idEQ14"_s << u"sort_order"_s << u"id"_s
        << QStringList{u"220"_s, u"223"_s, u"221"_s, u"224"_s, u"222"_s};
    // A filter without a match must still give an array, though an empty one; listings() checks
    // for the array before it reads the rows.
    QTest::newRow("no rows match") << "media_tags"
                                   << "category_idEQ99"
                                   << "tag"
                                   << "tag" << QStringList();
}

void tst_DevServer::listings()
{
    QFETCH(QString, section);
    QFETCH(QString, where);
    QFETCH(QString, orderBy);
    QFETCH(QString, column);
    QFETCH(QStringList, expected);
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));

    Fields form{{u"section"_s, section},
                {u"auth_token"_s, signInToken()},
                {u"output_format"_s, u"json"_s}};
    // Empty columns of the data row are left out of the form altogether, so those rows test a
    // request without the parameter and not one with an empty value.
    if (!where.isEmpty())
        form.append({u"where"_s, where});
    if (!orderBy.isEmpty())
        form.append({u"order_by"_s, orderBy});
    const Answer answer = post(u"/v2/api/main/select_all/"_s, form);
    QCOMPARE(answer.status, 200);
    const QJsonValue rows = answer.root().value(section);
    // Needed because toArray() turns a missing key into an empty array, and the "no rows match"
    // row would then pass on an answer without any listing.
    QVERIFY(rows.isArray());
    QStringList values;
    // Goes through QVariant because ids may be JSON numbers while names are strings; a direct
    // toString() on a number would give an empty string.
    for (const QJsonValue &row : rows.toArray())
        values << row[column].toVariant().toString();
    QCOMPARE(values, expected);
}

void tst_DevServer::taggingOptionAndQuota()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = signInToken();
    Answer answer = post(u"/api/pavlex/get_tagging_option/"_s, {{u"auth_token"_s, token}});
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"success"_s);
    // The flag is the text "true", not a JSON boolean; for a boolean toString() would be empty and
    // the comparison would fail.
    QCOMPARE(answer.root().value(u"managed_tags"_s).toString(), u"true"_s);

    answer = post(u"/api/pavlex/get_quota/"_s, {{u"auth_token"_s, token}});
    QCOMPARE(answer.root().value(u"total"_s).toInt(), 25);
    QCOMPARE(answer.root().value(u"used"_s).toInt(), 3250000);
}

void tst_DevServer::uploadIsStoredWithItsFields()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = signInToken();
    // The odd 17 bytes make the size no multiple of a block or of a KiB, which puts the last
    // partial read and the rounding of the quota to the test.
    const QString original = makeFile(u"clip.mov"_s, 3 * 1024 * 1024 + 17);
    const QString encoded = makeFile(u"clip.mp4"_s, 1024 * 1024);

    // rel_path is sent after both files, so the server learns the relative path once the file data
    // has already gone by, and must still store the file under it.
    const Answer answer = upload(u"/api/pavlex/put_media_library/"_s,
                                 {{u"auth_token"_s, token},
                                  {u"credits_10"_s, u"Ana"_s},
                                  {u"media_type_id"_s, u"1"_s},
                                  {u"output_format"_s, u"json"_s},
                                  {u"tags[]"_s, u"local"_s},
                                  {u"tags[]"_s, u"weather"_s},
                                  {u"username"_s, u"demo"_s}},
                                 {{u"media_file"_s, u"clip.mov"_s, original},
                                  {u"media_file_alt"_s, u"clip.mp4"_s, encoded}},
                                 {{u"rel_path"_s, u"Trip/day1/clip.mov"_s}});
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"success"_s);

    const QList<QJsonObject> uploads = m_server->storedUploads();
    QCOMPARE(uploads.size(), 1);
    const QJsonObject &record = uploads.first();
    QCOMPARE(record.value(u"destination"_s).toString(), u"media_library"_s);
    QCOMPARE(record.value(u"user"_s).toString(), u"demo"_s);
    QCOMPARE(record.value(u"rel_path"_s).toString(), u"Trip/day1/clip.mov"_s);
    const QJsonObject fields = record.value(u"fields"_s).toObject();
    QCOMPARE(fields.value(u"media_type_id"_s).toString(), u"1"_s);
    QCOMPARE(fields.value(u"credits_10"_s).toString(), u"Ana"_s);
    // A name sent more than once is recorded as an array in the order sent, while a name sent once
    // stays a plain string.
    QCOMPARE(fields.value(u"tags[]"_s).toArray(), (QJsonArray{u"local"_s, u"weather"_s}));
    // The token is replaced in the record, yet the field itself stays visible, so one can still
    // see that it was sent.
    QCOMPARE(fields.value(u"auth_token"_s).toString(), u"<hidden>"_s);

    // The parts in the order they came, and each file whole under its relative path.
    QStringList partNames;
    for (const QJsonValue &part : record.value(u"parts"_s).toArray())
        partNames << part[u"name"_s].toString();
    QCOMPARE(partNames,
             (QStringList{u"auth_token"_s,
                          u"credits_10"_s,
                          u"media_type_id"_s,
                          u"output_format"_s,
                          u"tags[]"_s,
                          u"tags[]"_s,
                          u"username"_s,
                          u"media_file"_s,
                          u"media_file_alt"_s,
                          u"rel_path"_s}));
    const QJsonArray files = record.value(u"files"_s).toArray();
    QCOMPARE(files.size(), 2);
    const QJsonObject first = files.at(0).toObject();
    // Made up of the upload's six-digit number, the form field and the relative path. The field in
    // the middle keeps the two files of one upload apart.
    QCOMPARE(first.value(u"path"_s).toString(), u"uploads/000001/media_file/Trip/day1/clip.mov"_s);
    QCOMPARE(first.value(u"size"_s).toInteger(), 3 * 1024 * 1024 + 17);
    const QString stored = m_server->pathInData(first.value(u"path"_s).toString());
    QCOMPARE(sha256Of(stored), sha256Of(original));
    QCOMPARE(first.value(u"sha256"_s).toString().toLatin1(), sha256Of(original));
    QCOMPARE(sha256Of(m_server->pathInData(files.at(1)[u"path"_s].toString())), sha256Of(encoded));

    // What is stored counts against the quota (in KiB, rounded up).
    const Answer quota = post(u"/api/pavlex/get_quota/"_s, {{u"auth_token"_s, token}});
    // 3 MiB + 17 bytes round up to 3073 KiB and 1 MiB is 1024 KiB, together 4097. Added to the
    // 3250000 already in use this makes 3254097.
    QCOMPARE(quota.root().value(u"used"_s).toInt(), 3250000 + 4 * 1024 + 1);
}

void tst_DevServer::uploadSessionIsHandedOutAndRecorded()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = signInToken();
    const QString path = makeFile(u"a.mov"_s, 1000);
    const Fields fields{{u"auth_token"_s, token},
                        {u"folder_id"_s, u"1000000"_s},
                        {u"project_id"_s, u"12"_s}};
    const QList<FilePart> file{{u"media_file"_s, u"a.mov"_s, path}};

    Answer answer = upload(u"/api/pavlex/put_project_file/"_s, fields, file);
    const QString session = answer.root().value(u"session"_s).toString();
    QVERIFY(!session.isEmpty());

    // The session from the first answer is handed back as a trailing field. Adding the lists
    // replaces nothing: the form carries folder_id twice, first 1000000 and then 211.
    answer = upload(u"/api/pavlex/put_project_file/"_s,
                    fields + Fields{{u"folder_id"_s, u"211"_s}},
                    file,
                    {{u"restore_session"_s, session}});
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"success"_s);
    QCOMPARE(answer.root().value(u"session"_s).toString(), session);

    const QList<QJsonObject> uploads = m_server->storedUploads();
    QCOMPARE(uploads.size(), 2);
    // An explicit null is expected. A missing key would read as undefined, for which isNull() is
    // false, so the record must name the session even when none was sent.
    QVERIFY(uploads.at(0).value(u"restore_session"_s).isNull());
    QCOMPARE(uploads.at(1).value(u"restore_session"_s).toString(), session);
    QCOMPARE(m_server->state().value(u"lastRestoreSession"_s).toString(), session);

    // A folder of another project is refused, and nothing is stored for it.
    answer = upload(u"/api/pavlex/put_project_file/"_s,
                    {{u"auth_token"_s, token},
                     {u"folder_id"_s, u"220"_s},
                     {u"project_id"_s, u"12"_s}},
                    file);
    // Folder 220 is one of project 14's folders in listings_data(), while the form names project
    // 12.
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"error"_s);
    QCOMPARE(m_server->storedUploads().size(), 2);
}

void tst_DevServer::uploadNamesStayInsideTheDataFolder()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString path = makeFile(u"x.mov"_s, 100);
    const Answer answer = upload(u"/api/pavlex/put_media_library/"_s,
                                 {{u"auth_token"_s, signInToken()}, {u"media_type_id"_s, u"3"_s}},
                                 {{u"media_file"_s, u"../../x.mov"_s, path}},
                                 {{u"rel_path"_s, u"../../../../etc/x.mov"_s}});
    // Names that climb out of the folder don't make the upload fail; the server accepts it and
    // changes the path instead.
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"success"_s);
    const QList<QJsonObject> uploads = m_server->storedUploads();
    QCOMPARE(uploads.size(), 1);
    const QString stored = uploads.first().value(u"files"_s).toArray().at(0)[u"path"_s].toString();
    // The leading ".." steps of rel_path are gone and the rest is kept: "../../../../etc/x.mov"
    // ends as "etc/x.mov" below the upload's own folder.
    QCOMPARE(stored, u"uploads/000001/media_file/etc/x.mov"_s);
    QVERIFY(QFile::exists(m_server->pathInData(stored)));
}

// Each row names a switch that takes the number of the upload to spoil. A status of 0 stands for
// no usable HTTP answer, and transportFails tells whether Qt reports an error, which it also does
// for a complete answer with status 500.
void tst_DevServer::uploadFaults_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("transportFails");

    QTest::newRow("500") << "failUploadAt" << 500 << "" << true;
    QTest::newRow("refusal") << "refuseUploadAt" << 200 << "The file could not be stored." << false;
    QTest::newRow("quota") << "quotaUploadAt" << 200 << "Storage Quota Exceeded" << false;
    QTest::newRow("not JSON") << "notJsonUploadAt" << 200 << "" << false;
    QTest::newRow("dropped") << "dropUploadAt" << 0 << "" << true;
}

void tst_DevServer::uploadFaults()
{
    QFETCH(QString, switchName);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, transportFails);
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // The number 2 aims the fault at the second of the three uploads sent below, leaving a good
    // one on either side.
    QVERIFY(m_server->setSwitches({{switchName, 2}}));

    const QString path = makeFile(u"f.mov"_s, 2 * 1024 * 1024);
    const Fields fields{{u"auth_token"_s, signInToken()}, {u"media_type_id"_s, u"2"_s}};
    const QList<FilePart> file{{u"media_file"_s, u"f.mov"_s, path}};
    QList<Answer> answers;
    for (int i = 0; i < 3; ++i)
        answers << upload(u"/api/pavlex/put_media_library/"_s, fields, file);

    // Only the second upload meets the fault.
    QCOMPARE(answers.at(0).root().value(u"status"_s).toString(), u"success"_s);
    QCOMPARE(answers.at(2).root().value(u"status"_s).toString(), u"success"_s);
    const Answer &faulty = answers.at(1);
    // Maps a failure other than a 500 answer to 0. The "500" row has an error but keeps its 500,
    // the dropped connection becomes 0, and the rows without an error keep their 200.
    QCOMPARE(faulty.error != QNetworkReply::NoError && faulty.status != 500 ? 0 : faulty.status,
             status);
    QCOMPARE(faulty.error != QNetworkReply::NoError, transportFails);
    if (!message.isEmpty())
        QCOMPARE(faulty.root().value(u"message"_s).toString(), message);
    if (switchName == u"notJsonUploadAt"_s) {
        QJsonParseError error;
        QJsonDocument::fromJson(faulty.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
    }
    if (switchName == u"dropUploadAt"_s) {
        QCOMPARE(faulty.error, QNetworkReply::RemoteHostClosedError);
        // The HTTP stack's own resends of the dropped request were dropped too.
        int dropped = 0;
        // Each comparison adds 1 when true, so this counts the log entries marked as dropped. At
        // least one is required and no exact number, as Qt decides how often it resends.
        for (const QJsonValue &entry : m_server->requests())
            dropped += entry[u"fault"_s] == u"dropped"_s;
        QVERIFY(dropped >= 1);
    }
    QCOMPARE(m_server->storedUploads().size(), 2);
    // Three calls count as three uploads. Resends of a dropped request must not raise the number,
    // or a later fault position would shift.
    QCOMPARE(m_server->state().value(u"uploadsReceived"_s).toInt(), 3);
    // Except for a dropped one, the log shows what the faulty request carried.
    if (!transportFails || switchName == u"failUploadAt"_s) {
        bool found = false;
        for (const QJsonValue &entry : m_server->requests()) {
            if (entry[u"upload"_s].toInt() == 2) {
                found = true;
                QCOMPARE(entry[u"fields"_s][u"media_type_id"_s].toString(), u"2"_s);
            }
        }
        // Without this check the loop would pass silently if the log had no entry for the second
        // upload.
        QVERIFY(found);
    }
}

void tst_DevServer::quotaFillsUp()
{
    // The total is in GiB and the used amount in KiB: 1047552 is 1023 × 1024, which leaves 1024
    // KiB of the 1048576. After one file of 600 KiB 424 are left, too few for another.
    QJsonObject data = QJsonDocument::fromJson(R"({
        "accounts": [ { "id": 1, "username": "u", "password": "p",
                        "permissions": [ { "table": "media", "access": true } ],
                        "quota": { "total": 1, "used": 1047552 } } ],
        "tables": { "media_type": [ { "id": 1, "name": "Only" } ] } })")
                           .object();
    QVERIFY(m_server->setDataFile(data));
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    const QString token = post(u"/api/pavlex/get_token/"_s,
                               {{u"connect_un"_s, u"u"_s}, {u"connect_pw"_s, u"p"_s}})
                              .root()
                              .value(u"api_token"_s)
                              .toString();
    QVERIFY(!token.isEmpty());
    // 1 GiB total, 1023 MiB used: the first 600 KiB fit, the second do not.
    const QString path = makeFile(u"q.mov"_s, 600 * 1024);
    const Fields fields{{u"auth_token"_s, token}, {u"media_type_id"_s, u"1"_s}};
    const QList<FilePart> file{{u"media_file"_s, u"q.mov"_s, path}};
    QCOMPARE(upload(u"/api/pavlex/put_media_library/"_s, fields, file)
                 .root()
                 .value(u"status"_s)
                 .toString(),
             u"success"_s);
    const Answer second = upload(u"/api/pavlex/put_media_library/"_s, fields, file);
    QCOMPARE(second.root().value(u"message"_s).toString(), u"Storage Quota Exceeded"_s);
    // The refused upload leaves no record, so the one counted here is the first.
    QCOMPARE(m_server->storedUploads().size(), 1);
}

void tst_DevServer::answerFaults_data()
{
    QTest::addColumn<QJsonObject>("switches");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<bool>("isJson");

    QTest::newRow("html") << QJsonObject{{u"htmlAnswers"_s, true}} << 200
                          << "text/html; charset=utf-8" << false;
    QTest::newRow("not JSON") << QJsonObject{{u"notJsonAnswers"_s, true}} << 200
                              << "application/json" << false;
    QTest::newRow("empty") << QJsonObject{{u"emptyAnswers"_s, true}} << 200 << "application/json"
                           << false;
    // The forced status changes the status line alone; the body remains a JSON object with its
    // usual content type.
    QTest::newRow("status") << QJsonObject{{u"forceStatus"_s, 500}} << 500 << u"application/json"_s
                            << true;
    // faultOnly limits the fault to addresses of get_quota. The test asks for a token, so it must
    // get the ordinary answer although the HTML switch is on.
    QTest::newRow("only for another path")
        << QJsonObject{{u"htmlAnswers"_s, true}, {u"faultOnly"_s, u"get_quota"_s}} << 200
        << "application/json" << true;
}

void tst_DevServer::answerFaults()
{
    QFETCH(QJsonObject, switches);
    QFETCH(int, status);
    QFETCH(QString, contentType);
    QFETCH(bool, isJson);
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->setSwitches(switches));

    const Answer answer = post(u"/api/pavlex/get_token/"_s,
                               {{u"connect_un"_s, u"demo"_s}, {u"connect_pw"_s, u"demo"_s}});
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.contentType, contentType);
    // False for HTML, for broken JSON and for an empty body alike, since each of them parses to a
    // null document.
    QCOMPARE(QJsonDocument::fromJson(answer.body).isObject(), isJson);

    // Reset brings the start-up switches back.
    QVERIFY(m_server->reset());
    QCOMPARE(post(u"/api/pavlex/get_token/"_s,
                  {{u"connect_un"_s, u"demo"_s}, {u"connect_pw"_s, u"demo"_s}})
                 .contentType,
             u"application/json"_s);
}

void tst_DevServer::slowAnswer()
{
    QVERIFY2(m_server->start({u"--slow"_s, u"5000"_s}), qPrintable(m_server->errorString()));
    // A client that gives up first sees its time-out, not an answer.
    m_transferTimeout = 200;
    // When the transfer time-out runs out Qt aborts the request itself, hence a cancelled
    // operation and not a network time-out error. The form has no password, which doesn't matter
    // as no answer is waited for.
    const Answer answer = post(u"/api/pavlex/get_token/"_s, {{u"connect_un"_s, u"demo"_s}});
    QCOMPARE(answer.error, QNetworkReply::OperationCanceledError);
}

void tst_DevServer::rateLimitedUploadArrivesWhole()
{
    QVERIFY2(m_server->start({u"--rate-limit"_s, u"4000000"_s, u"--discard-files"_s}),
             qPrintable(m_server->errorString()));
    const QString path = makeFile(u"r.mov"_s, 1024 * 1024);
    // Slowing the transfer down must not lose or change data: the size and the hash below are
    // checked against the local file.
    const Answer answer = upload(u"/api/pavlex/put_media_library/"_s,
                                 {{u"auth_token"_s, signInToken()}, {u"media_type_id"_s, u"4"_s}},
                                 {{u"media_file"_s, u"r.mov"_s, path}});
    QCOMPARE(answer.root().value(u"status"_s).toString(), u"success"_s);
    const QJsonObject file = m_server->storedUploads()
                                 .first()
                                 .value(u"files"_s)
                                 .toArray()
                                 .at(0)
                                 .toObject();
    // Kept out of the data folder, but counted and hashed.
    QVERIFY(!file.contains(u"path"_s));
    QCOMPARE(file.value(u"size"_s).toInteger(), 1024 * 1024);
    QCOMPARE(file.value(u"sha256"_s).toString().toLatin1(), sha256Of(path));
}

void tst_DevServer::untrustedClientIsRefused()
{
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // Deliberately given no SSL configuration, so the client knows just the system's certificates
    // and the server's CA is not among them.
    QNetworkRequest request(QUrl(m_server->baseUrl() + u"/api/pavlex/get_token/"_s));
    request.setTransferTimeout(30000);
    const Answer answer = finish(m_manager.post(request, QByteArray("connect_un=demo")));
    QCOMPARE(answer.error, QNetworkReply::SslHandshakeFailedError);
    // The refusal happens during the handshake, before any HTTP is spoken, so the server has no
    // request to log.
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_DevServer::versionDocumentAndCrashReport()
{
    QVERIFY2(m_server->start({u"--version-mac"_s, u"2.4.1"_s, u"--version-linux"_s, u"2.4.0"_s}),
             qPrintable(m_server->errorString()));
    QNetworkRequest request(QUrl(m_server->baseUrl() + u"/downloads/norv/version.json"_s));
    request.setSslConfiguration(m_server->sslConfiguration());
    Answer answer = finish(m_manager.get(request));
    QCOMPARE(answer.contentType, u"application/json"_s);
    QCOMPARE(QJsonDocument::fromJson(answer.body)[u"version_mac"_s].toString(), u"2.4.1"_s);
    QCOMPARE(QJsonDocument::fromJson(answer.body)[u"version_linux"_s].toString(), u"2.4.0"_s);
    // Only the address changes; the request keeps its SSL configuration and can be used again.
    request.setUrl(QUrl(m_server->baseUrl() + u"/download/norv/linux"_s));
    answer = finish(m_manager.get(request));
    QVERIFY2(answer.body.contains("Pavlex 2.4.0"), answer.body.constData());

    // Without a Linux version the document is one from before there were Linux builds.
    QVERIFY(m_server->setSwitches({{u"versionLinux"_s, QString()}}));
    request.setUrl(QUrl(m_server->baseUrl() + u"/downloads/norv/version.json"_s));
    answer = finish(m_manager.get(request));
    // The key must be absent altogether. Reading its value would not do, as an empty string and a
    // missing key both come out as empty text.
    QVERIFY(!QJsonDocument::fromJson(answer.body).object().contains(u"version_linux"));

    const QString log = makeFile(u"Pavlex_2026-12-20.crash"_s, 5000);
    // The crash report goes through the same multipart helper but carries no token, and is listed
    // by crashReports() with its fields and files like an upload.
    answer = upload(u"/crashreport/submit"_s,
                    {{u"systemInformationIncluded"_s, u"0"_s}, {u"applicationName"_s, u"Pavlex"_s}},
                    {{u"crashLog"_s, u"Pavlex_2026-12-20.crash"_s, log}});
    QCOMPARE(answer.status, 200);
    const QList<QJsonObject> reports = m_server->crashReports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first()[u"fields"_s][u"applicationName"_s].toString(), u"Pavlex"_s);
    const QString stored = reports.first()[u"files"_s][0][u"path"_s].toString();
    QCOMPARE(sha256Of(m_server->pathInData(stored)), sha256Of(log));
}

// Runs where the path of the server program is compiled in as PAVLEX_DEVSERVER; elsewhere the body
// is empty and the test passes without checking anything.
void tst_DevServer::endsWithItsParent()
{
#ifdef PAVLEX_DEVSERVER
    // A shell stands in for a test process that dies without stopping its server.
    QProcess shell;
    // The arguments after the script become $0, the server program, and $1, its data folder, so
    // paths with spaces need no quoting here. The server's output is thrown away to leave the
    // process id as the one line in the pipe. "exec" turns the shell itself into sleep, so the
    // process started here remains the server's parent and killing it leaves no stray sleep
    // behind.
    shell.start(u"/bin/sh"_s,
                {u"-c"_s,
                 u"\"$0\" --data \"$1\" --exit-with-parent "
                 ">/dev/null 2>&1 & echo $!; exec sleep 600"_s,
                 QStringLiteral(PAVLEX_DEVSERVER),
                 m_files->path()});
    QVERIFY(shell.waitForReadyRead(30000));
    const pid_t server = pid_t(shell.readLine().trimmed().toInt());
    // Text that is not a number converts to 0, and kill() with 0 would address the whole process
    // group of the test, so this has to be checked first.
    QVERIFY(server > 0);
    // Signal 0 delivers nothing and just asks whether the process exists.
    QCOMPARE(::kill(server, 0), 0);
    // Waits until the server has written its certificate, so that the parent dies under a server
    // that is already at work.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_files->filePath(u"ca.pem"_s)), 30000);
    // Sends SIGKILL on Unix, which the process can't catch, so nothing gets a chance to stop the
    // server in an orderly way.
    shell.kill();
    QVERIFY(shell.waitForFinished(30000));
    // Ended: gone, or a zombie that nobody has reaped yet.
    const auto ended = [server]() {
        QFile stat(u"/proc/%1/stat"_s.arg(server));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        // The line reads like "4711 (name) S ...", with the state letter two characters after the
        // closing bracket. The last bracket is searched for because the program name may contain
        // brackets itself.
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 30000);
#endif
}

// Provides a main() with a QCoreApplication, which the event loops and the network need, but
// without any GUI, so the tests run with no display.
QTEST_GUILESS_MAIN(tst_DevServer)
#include "tst_devserver.moc"
