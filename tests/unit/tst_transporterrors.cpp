/*
 * Checks the sentence shown for a request that failed before an answer came. Each row fills a
 * Failure with a code, a system error, a certificate result and a proxy status, and names the one
 * sentence that must come out. The rows together fix which field wins: a proxy status over the
 * code, a system error over the general wording for the code, and the detail text only when
 * nothing more exact is known.
 */
#include <QTest>

#include "server/TransportErrors.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>

using namespace Qt::StringLiterals;

// The words for a request without an answer: the server's host (and port where it helps)
// named, the proxy named when it is the one that failed, and libcurl's own text kept for
// what has no words of ours.
class TestTransportErrors final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test requires a value's type to match its column exactly, hence the int() and long()
    // casts around the constants and the 0L literals.
    void described_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("osError");
        QTest::addColumn<long>("verifyResult");
        QTest::addColumn<long>("proxyStatus");
        QTest::addColumn<QString>("proxyHost");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");

        // Stands for both no proxy and no detail. An empty proxy host means that the server itself
        // was contacted.
        const QString none;
        QTest::newRow("unknown host") << int(CURLE_COULDNT_RESOLVE_HOST) << 0 << 0L << 0L << none
                                      << u"Could not resolve host: media.example"_s
                                      << u"The server media.example could not be found."_s;
        // The code alone says that the proxy's name failed to resolve, so the server is not
        // mentioned.
        QTest::newRow("unknown proxy")
            << int(CURLE_COULDNT_RESOLVE_PROXY) << 0 << 0L << 0L << u"proxy.example"_s << none
            << u"The proxy proxy.example could not be found."_s;
        // The port is named here because a refusal concerns one port: the host itself answered.
        // The number comes from the failure's port field, 8443 for every row.
        QTest::newRow("refused") << int(CURLE_COULDNT_CONNECT) << ECONNREFUSED << 0L << 0L << none
                                 << u"Failed to connect to media.example port 8443 after 0 ms: "
                                    "Couldn't connect to server"_s
                                 << u"The server media.example refused the connection on port 8443."_s;
        // Same code as the row before, but the system error says that the host was not reached at
        // all, so the port would not help and is left out.
        QTest::newRow("no route") << int(CURLE_COULDNT_CONNECT) << EHOSTUNREACH << 0L << 0L << none
                                  << none
                                  << u"The server media.example cannot be reached from this network."_s;
        // Without a system error the cause stays open, and the general sentence names both host
        // and port.
        QTest::newRow("cannot connect")
            << int(CURLE_COULDNT_CONNECT) << 0 << 0L << 0L << none << none
            << u"Could not connect to the server media.example on port 8443."_s;
        // With a proxy set, a failed connect is the proxy's, even though the system error is the
        // same as in the refused row. Port 8443 belongs to the server and must not appear.
        QTest::newRow("cannot connect to the proxy")
            << int(CURLE_COULDNT_CONNECT) << ECONNREFUSED << 0L << 0L << u"proxy.example"_s << none
            << u"Could not connect to the proxy proxy.example."_s;
        QTest::newRow("proxy handshake")
            << int(CURLE_PROXY) << 0 << 0L << 0L << u"proxy.example"_s << none
            << u"The connection through the proxy proxy.example failed."_s;
        // The code is only a receive error. The 407 from the proxy is the more exact cause and has
        // to be looked at before the code.
        QTest::newRow("proxy wants a password")
            << int(CURLE_RECV_ERROR) << 0 << 0L << 407L << u"proxy.example"_s
            << u"CONNECT tunnel failed, response 407"_s
            << u"The proxy proxy.example asks for a user name and password."_s;
        // Any wording for a proxy status other than 407 carries the number, as this 403 shows.
        QTest::newRow("proxy refuses the tunnel")
            << int(CURLE_RECV_ERROR) << 0 << 0L << 403L << u"proxy.example"_s << none
            << u"The proxy proxy.example refused the connection (HTTP 403)."_s;
        // The sentence names no host, and libcurl's text with its count of milliseconds is not
        // passed on.
        QTest::newRow("timed out")
            << int(CURLE_OPERATION_TIMEDOUT) << 0 << 0L << 0L << none
            << u"Connection timed out after 300001 milliseconds"_s << u"Operation timed out"_s;
        QTest::newRow("reset while sending")
            << int(CURLE_SEND_ERROR) << ECONNRESET << 0L << 0L << none << none
            << u"The server media.example reset the connection."_s;
        // A broken pipe is told apart from a reset: the peer had closed, and writing went on.
        QTest::newRow("closed while sending")
            << int(CURLE_SEND_ERROR) << EPIPE << 0L << 0L << none << none
            << u"The server media.example closed the connection."_s;
        // A system error of 0 means that none is known, so only the direction of the transfer is
        // named.
        QTest::newRow("sending failed") << int(CURLE_SEND_ERROR) << 0 << 0L << 0L << none << none
                                        << u"Sending to the server media.example failed."_s;
        QTest::newRow("reset while receiving")
            << int(CURLE_RECV_ERROR) << ECONNRESET << 0L << 0L << none << none
            << u"The server media.example reset the connection."_s;
        QTest::newRow("receiving failed") << int(CURLE_RECV_ERROR) << 0 << 0L << 0L << none << none
                                          << u"Receiving from the server media.example failed."_s;
        // Nothing arrived at all here. In the next row a part of the answer did, which needs other
        // words.
        QTest::newRow("nothing") << int(CURLE_GOT_NOTHING) << 0 << 0L << 0L << none << none
                                 << u"The server media.example closed the connection without "
                                    "answering."_s;
        QTest::newRow("cut short") << int(CURLE_PARTIAL_FILE) << 0 << 0L << 0L << none << none
                                   << u"The server media.example closed the connection before "
                                      "its answer was complete."_s;
        QTest::newRow("handshake") << int(CURLE_SSL_CONNECT_ERROR) << 0 << 0L << 0L << none
                                   << u"OpenSSL SSL_connect: SSL_ERROR_SYSCALL"_s
                                   << u"A secure connection to the server media.example could not "
                                      "be established."_s;
        QTest::newRow("redirects") << int(CURLE_TOO_MANY_REDIRECTS) << 0 << 0L << 0L << none << none
                                   << u"The server media.example redirected the request too many "
                                      "times."_s;
        // For a failed verification the certificate result picks the words. libcurl's detail is
        // present but not used.
        QTest::newRow("unknown issuer")
            << int(CURLE_PEER_FAILED_VERIFICATION) << 0
            << long(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY) << 0L << none
            << u"SSL certificate problem: unable to get local issuer certificate"_s
            << u"the certificate's issuer is unknown"_s;
        // No detail is given, which shows that the sentence rests on the certificate result alone.
        QTest::newRow("expired") << int(CURLE_PEER_FAILED_VERIFICATION) << 0
                                 << long(X509_V_ERR_CERT_HAS_EXPIRED) << 0L << none << none
                                 << u"the certificate has expired"_s;
        QTest::newRow("self-signed") << int(CURLE_PEER_FAILED_VERIFICATION) << 0
                                     << long(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT) << 0L << none
                                     << none << u"the certificate is self-signed"_s;
        // The chain itself verified, so the result is X509_V_OK although the request failed
        // verification. What remains is the host name, and the sentence names the host that was
        // asked for.
        QTest::newRow("another host")
            << int(CURLE_PEER_FAILED_VERIFICATION) << 0 << long(X509_V_OK) << 0L << none
            << u"SSL: no alternative certificate subject name matches target host name "
               "'media.example'"_s
            << u"the certificate does not match the host name media.example"_s;
        QTest::newRow("unreadable CA file")
            << int(CURLE_SSL_CACERT_BADFILE) << 0 << 0L << 0L << none << none
            << u"the trusted CA file could not be read"_s;
        // A certificate result without a sentence of its own falls back to the detail, word for
        // word.
        QTest::newRow("other certificate problem, libcurl's words")
            << int(CURLE_PEER_FAILED_VERIFICATION) << 0 << long(X509_V_ERR_INVALID_PURPOSE) << 0L
            << none << u"SSL certificate problem: unsupported certificate purpose"_s
            << u"SSL certificate problem: unsupported certificate purpose"_s;
        QTest::newRow("anything else, libcurl's words")
            << int(CURLE_UNSUPPORTED_PROTOCOL) << 0 << 0L << 0L << none
            << u"Protocol \"gopher\" not supported"_s << u"Protocol \"gopher\" not supported"_s;
        // The last fallback, when there is no detail either. The expected text is asked of libcurl
        // at run time, because its wording can differ between library versions.
        QTest::newRow("anything else without a detail")
            << int(CURLE_UNSUPPORTED_PROTOCOL) << 0 << 0L << 0L << none << none
            << QString::fromUtf8(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
    }
    void described()
    {
        QFETCH(int, code);
        QFETCH(int, osError);
        QFETCH(long, verifyResult);
        QFETCH(long, proxyStatus);
        QFETCH(QString, proxyHost);
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        TransportErrors::Failure failure;
        failure.code = code;
        failure.osError = osError;
        failure.verifyResult = verifyResult;
        failure.proxyStatus = proxyStatus;
        // Host and port are the same for every row, so a sentence that leaves them out does so by
        // choice and not for want of a value.
        failure.host = u"media.example"_s;
        failure.port = 8443;
        failure.proxyHost = proxyHost;
        failure.detail = detail;
        QCOMPARE(TransportErrors::describe(failure), expected);
    }
};

QTEST_GUILESS_MAIN(TestTransportErrors)
#include "tst_transporterrors.moc"
