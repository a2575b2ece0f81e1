/*
 * Checks how ServerManagerHTTP builds addresses and requests, without sending anything.
 * setKBaseUrl() takes a bare host and derives from it every address that the getters return;
 * requestWithURL() then turns an address, a method, a path and a form into a Request holding the
 * Qt request, the method and the body. The tests read these values back, so no server is needed.
 */
#include "server/ServerManagerHTTP.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestServerAddresses : public QObject
{
    Q_OBJECT

private slots:
    void addressTable_data();
    void addressTable();
    void hostIsInsertedVerbatim();
    void postRequestCarriesForm();
    void getRequestAppendsForm();
};

// A host may carry a port and a path prefix; "/api" goes after all of it, so
// "media.example.org:8443/v2" gives ".../v2/api".
void TestServerAddresses::addressTable_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("base");

    QTest::newRow("host") << u"media.example.org"_s << u"https://media.example.org/api"_s;
    QTest::newRow("port") << u"media.example.org:8443"_s << u"https://media.example.org:8443/api"_s;
    QTest::newRow("v2") << u"media.example.org:8443/v2"_s
                        << u"https://media.example.org:8443/v2/api"_s;
}

// Each getter is the base plus a fixed path. Trailing slashes are part of the contract:
// get_permissions has none, while the other endpoints end in one.
void TestServerAddresses::addressTable()
{
    QFETCH(QString, host);
    QFETCH(QString, base);

    ServerManagerHTTP client;
    client.setKBaseUrl(host);
    QCOMPARE(client.kBaseUrl(), base);
    QCOMPARE(client.kBaseUrlPavlex(), base + u"/pavlex");
    QCOMPARE(client.kBaseUrlMain(), base + u"/main");
    QCOMPARE(client.kBaseUrlLogin(), base + u"/pavlex/get_token/");
    QCOMPARE(client.kBaseUrlPermissions(), base + u"/pavlex/get_permissions");
    QCOMPARE(client.kBaseUrlCategories(), base + u"/main/select_all/");
    QCOMPARE(client.kBaseUrlUploadProjectFile(), base + u"/pavlex/put_project_file/");
    QCOMPARE(client.kBaseUrlUploadMediaLibFile(), base + u"/pavlex/put_media_library/");
    QCOMPARE(client.kBaseUrlGetTaggingOption(), base + u"/pavlex/get_tagging_option/");
    QCOMPARE(client.kBaseUrlGetQuota(), base + u"/pavlex/get_quota/");

    // Every address is recomputed together: nothing of the previous host survives.
    client.setKBaseUrl(u"other"_s);
    QCOMPARE(client.kBaseUrlGetQuota(), u"https://other/api/pavlex/get_quota/"_s);
}

// The host is neither trimmed nor parsed: a scheme passed in appears twice and a trailing space
// stays in the middle of the address. Callers must pass a clean host.
void TestServerAddresses::hostIsInsertedVerbatim()
{
    ServerManagerHTTP client;
    client.setKBaseUrl(u"https://media.example.org "_s);
    QCOMPARE(client.kBaseUrlLogin(), u"https://https://media.example.org /api/pavlex/get_token/"_s);
}

void TestServerAddresses::postRequestCarriesForm()
{
    ServerManagerHTTP client;
    // The form is already percent-encoded. "%26" must reach the body as it is, since encoding it
    // again would give "%2526".
    const QByteArray form = "a=1&b=%26";
    const ServerManagerHTTP::Request request = client.requestWithURL(u"https://h/api/x/"_s,
                                                                     "POST",
                                                                     QString(),
                                                                     form);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, form);
    QCOMPARE(request.request.url().toString(), u"https://h/api/x/"_s);
    // The length counts the bytes of the encoded form, here 9.
    QCOMPARE(request.request.header(QNetworkRequest::ContentLengthHeader).toLongLong(), form.size());
    // Only the start is compared, which leaves room for a charset parameter.
    QVERIFY(request.request.header(QNetworkRequest::ContentTypeHeader)
                .toString()
                .startsWith(u"application/x-www-form-urlencoded"_s));
    QVERIFY(!request.request.header(QNetworkRequest::UserAgentHeader).toString().isEmpty());
    QVERIFY(request.request.hasRawHeader("Accept-Language"));
}

// The method defaults to GET. A GET has no body, so its form goes into the URL, and no
// Content-Length is set.
void TestServerAddresses::getRequestAppendsForm()
{
    ServerManagerHTTP client;
    const ServerManagerHTTP::Request plain = client.requestWithURL(u"https://h/v.json"_s);
    QCOMPARE(plain.method, QByteArray("GET"));
    QVERIFY(plain.body.isEmpty());
    QVERIFY(!plain.request.header(QNetworkRequest::ContentLengthHeader).isValid());

    const ServerManagerHTTP::Request withForm = client.requestWithURL(u"https://h/"_s,
                                                                      "GET",
                                                                      u"list"_s,
                                                                      QByteArray("?a=1"));
    QCOMPARE(withForm.request.url().toString(), u"https://h/list?a=1"_s);
    QVERIFY(withForm.body.isEmpty());
}

QTEST_GUILESS_MAIN(TestServerAddresses)
#include "tst_serveraddresses.moc"
