/*
 * Checks certificate verification against two local servers, each with its own private CA. One
 * server is the peer that gets verified and contacted; the other is there to supply a CA that did
 * not sign the first one's certificate. The tests go from the bare chain check, through the
 * setting that names the extra CA file, to a real HTTPS request whose SSL errors are put to the
 * same trust code. Both servers are started once and must be up before a test reads their
 * certificates.
 */
#include "DevServer.h"
#include "TestSupport.h"
#include "server/CaTrust.h"
#include "server/ServerSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A private CA is trusted beside the system store without listing the system's
// certificates: the chain is checked with OpenSSL against the system's hashed folder and
// the extra certificates, and Qt's verdict is overridden only for an unknown issuer.
class TestCaTrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void verifies_data();
    void verifies();
    void extraCertificatesFollowTheSetting();
    void accessManagerRequest_data();
    void accessManagerRequest();

private:
    QTemporaryDir m_settingsDir;
    DevServer m_server;
    DevServer m_other;
};

void TestCaTrust::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // setPath() affects only QSettings objects made after it, so it comes before anything reads or
    // writes a setting. The trusted CA file chosen below then stays out of the user's own
    // configuration.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_other.start(), qPrintable(m_other.errorString()));
}

void TestCaTrust::verifies_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("ownCa");
    QTest::addColumn<bool>("otherCa");
    QTest::addColumn<bool>("expected");

    QTest::newRow("own CA, its address") << u"127.0.0.1"_s << true << false << true;
    QTest::newRow("own CA, its name") << u"localhost"_s << true << false << true;
    QTest::newRow("own CA among others") << u"127.0.0.1"_s << true << true << true;
    // The chain itself is good in this row and the next. They fail on the host alone, which shows
    // that a known CA does not switch off the host check.
    QTest::newRow("own CA, another address") << u"127.0.0.2"_s << true << false << false;
    QTest::newRow("own CA, another name") << u"media.example.org"_s << true << false << false;
    QTest::newRow("another server's CA") << u"127.0.0.1"_s << false << true << false;
    QTest::newRow("the system store alone") << u"127.0.0.1"_s << false << false << false;
}

void TestCaTrust::verifies()
{
    QFETCH(QString, host);
    QFETCH(bool, ownCa);
    QFETCH(bool, otherCa);
    QFETCH(bool, expected);

    // The certificate is read from the server's data folder, so this test checks the chain without
    // a connection.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(m_server.pathInData(
                                                                       u"server.pem"_s),
                                                                   QSsl::Pem);
    QVERIFY(!chain.isEmpty());
    QList<QSslCertificate> extra;
    if (ownCa)
        extra += m_server.caCertificates();
    if (otherCa)
        extra += m_other.caCertificates();
    QString why;
    QCOMPARE(CaTrust::verifies(chain, host, extra, &why), expected);
    // The reason must be filled in when the check fails and stay empty when it succeeds.
    QCOMPARE(why.isEmpty(), expected);
}

void TestCaTrust::extraCertificatesFollowTheSetting()
{
    // The setting is changed twice in one process, so a list kept from the first call would fail
    // the second comparison. An empty path must give an empty list.
    ServerSettings::setTrustedCAFile(m_server.caPath());
    QCOMPARE(CaTrust::extraCertificates(), m_server.caCertificates());
    ServerSettings::setTrustedCAFile(m_other.caPath());
    QCOMPARE(CaTrust::extraCertificates(), m_other.caCertificates());
    ServerSettings::setTrustedCAFile(QString());
    QVERIFY(CaTrust::extraCertificates().isEmpty());
}

void TestCaTrust::accessManagerRequest_data()
{
    QTest::addColumn<bool>("trustOwnCa");
    QTest::addColumn<bool>("answered");

    QTest::newRow("trusted private CA") << true << true;
    QTest::newRow("another private CA") << false << false;
}

void TestCaTrust::accessManagerRequest()
{
    QFETCH(bool, trustOwnCa);
    QFETCH(bool, answered);

    const QList<QSslCertificate> extra = trustOwnCa ? m_server.caCertificates()
                                                    : m_other.caCertificates();
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(m_server.baseUrl() + u"/api/pavlex/get_permissions"_s));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Verification is asked for explicitly, so that a certificate from an unknown issuer raises
    // sslErrors and does not pass in silence.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(configuration);
    QNetworkReply *reply = network.get(request);
    bool accepted = false;
    // The slot runs while the handshake waits for a verdict. Connecting after get() is early
    // enough, because the reply reports its errors from the event loop, which first runs in wait()
    // below.
    connect(reply, &QNetworkReply::sslErrors, this, [&](const QList<QSslError> &errors) {
        accepted = CaTrust::acceptWithExtraCertificates(reply, errors, extra);
    });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(30000));
    QCOMPARE(accepted, answered);
    // The attribute is valid as soon as an HTTP status line came back, whatever the status, so a
    // request refused by the server would still count as answered. With the wrong CA the handshake
    // fails and there is no status at all.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(), answered);
    // The system store stays on OpenSSL's lookup by subject, never listed in full.
    QVERIFY(reply->sslConfiguration().caCertificates().isEmpty());
    reply->deleteLater();
}

QTEST_GUILESS_MAIN(TestCaTrust)
#include "tst_catrust.moc"
