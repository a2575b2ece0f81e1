/*
 * Turns the raw codes of a failed transfer into translated text for the user. describe() switches
 * on the libcurl code and, where that code alone is too coarse, refines it with the system error,
 * the proxy's HTTP status or OpenSSL's verdict through the helpers in the unnamed namespace.
 * Certificate failures yield a phrase that the caller sets into a sentence of its own. Codes
 * without wording here end in fallback(). Nothing is kept between calls, so the result depends
 * only on the Failure passed in and the installed translation.
 */
#include "server/TransportErrors.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <QCoreApplication>

#include <cerrno>

namespace TransportErrors {

namespace {

// Reached for a receive error whose CONNECT status is 300 or more. 407 is HTTP's demand for proxy
// credentials, something the user can act on, so it gets its own text; a 403 reads "refused the
// connection (HTTP 403)".
QString proxyRefusal(const Failure &failure)
{
    if (failure.proxyStatus == 407)
        return QCoreApplication::translate("TransportErrors",
                                           "The proxy %1 asks for a user name and password.")
            .arg(failure.proxyHost);
    return QCoreApplication::translate("TransportErrors",
                                       "The proxy %1 refused the connection (HTTP %2).")
        .arg(failure.proxyHost)
        .arg(failure.proxyStatus);
}

// A dropped connection reads the same whichever way the bytes were going.
QString droppedConnection(const Failure &failure)
{
    // An empty result means that errno named neither case (0 included) and tells describe() to use
    // its own sentence for sending or receiving. A case added here changes both directions.
    switch (failure.osError) {
    case ECONNRESET:
        return QCoreApplication::translate("TransportErrors", "The server %1 reset the connection.")
            .arg(failure.host);
    case EPIPE:
        return QCoreApplication::translate("TransportErrors", "The server %1 closed the connection.")
            .arg(failure.host);
    default:
        return {};
    }
}

// The stored detail wins because it can be specific to this transfer, while curl_easy_strerror()
// knows only the code. Neither goes through translate(), so the user sees the text as it comes.
QString fallback(const Failure &failure)
{
    return failure.detail.isEmpty()
               ? QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(failure.code)))
               : failure.detail;
}

// Inside "The server's certificate could not be verified (%1).", so a phrase, not a sentence.
QString certificateProblem(const Failure &failure)
{
    // Has to come before the switch: with verifyResult still 0, which is X509_V_OK, this code
    // would match no phrase there and end in fallback().
    if (failure.code == CURLE_SSL_CACERT_BADFILE)
        return QCoreApplication::translate("TransportErrors",
                                           "the trusted CA file could not be read");
    // 0 is both X509_V_OK and the field's default, so that case also covers failures for which no
    // verdict was stored. CURLE_SSL_ISSUER_ERROR with 0, for instance, leaves the switch and takes
    // the fallback text.
    switch (failure.verifyResult) {
    case X509_V_OK:
        // The chain was good, so libcurl's own check of the name refused it.
        if (failure.code == CURLE_PEER_FAILED_VERIFICATION)
            return QCoreApplication::translate("TransportErrors",
                                               "the certificate does not match the host name %1")
                .arg(failure.host);
        break;
    // Here OpenSSL itself rejected the name; the wording equals that of libcurl's own name check
    // above, so the user reads one message for one problem.
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return QCoreApplication::translate("TransportErrors",
                                           "the certificate does not match the host name %1")
            .arg(failure.host);
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QCoreApplication::translate("TransportErrors", "the certificate has expired");
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QCoreApplication::translate("TransportErrors", "the certificate is not valid yet");
    case X509_V_ERR_CERT_REVOKED:
        return QCoreApplication::translate("TransportErrors", "the certificate has been revoked");
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QCoreApplication::translate("TransportErrors", "the certificate is self-signed");
    // These verdicts share one meaning for the user: the chain does not lead to an issuer this
    // machine trusts. A self-signed server certificate has its own case above, as there is no
    // separate issuer to look for.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return QCoreApplication::translate("TransportErrors", "the certificate's issuer is unknown");
    default:
        break;
    }
    return fallback(failure);
}

} // namespace

QString describe(const Failure &failure)
{
    // The host name alone decides whether a proxy was in use; proxyStatus cannot, since it stays 0
    // when the proxy never answered.
    const bool viaProxy = !failure.proxyHost.isEmpty();
    switch (failure.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QCoreApplication::translate("TransportErrors", "The server %1 could not be found.")
            .arg(failure.host);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QCoreApplication::translate("TransportErrors", "The proxy %1 could not be found.")
            .arg(failure.proxyHost);
    // With a proxy, the connection that failed was the one to the proxy, so errno says nothing
    // about the server. That is why the proxy is tested before the errno values that blame the
    // server.
    case CURLE_COULDNT_CONNECT:
        if (viaProxy)
            return QCoreApplication::translate("TransportErrors",
                                               "Could not connect to the proxy %1.")
                .arg(failure.proxyHost);
        if (failure.osError == ECONNREFUSED)
            return QCoreApplication::translate("TransportErrors",
                                               "The server %1 refused the connection on port %2.")
                .arg(failure.host)
                .arg(failure.port);
        if (failure.osError == ENETUNREACH || failure.osError == EHOSTUNREACH)
            return QCoreApplication::translate("TransportErrors",
                                               "The server %1 cannot be reached from this network.")
                .arg(failure.host);
        return QCoreApplication::translate("TransportErrors",
                                           "Could not connect to the server %1 on port %2.")
            .arg(failure.host)
            .arg(failure.port);
    // Translations are looked up by context and source text together, so both must stay identical
    // to the transport's for the two time-outs to share one translation.
    case CURLE_OPERATION_TIMEDOUT:
        // The same words as the transport's own inactivity time-out.
        return QCoreApplication::translate("UploadTransport", "Operation timed out");
    case CURLE_PROXY:
        return QCoreApplication::translate("TransportErrors",
                                           "The connection through the proxy %1 failed.")
            .arg(failure.proxyHost);
    case CURLE_SSL_CONNECT_ERROR:
        return QCoreApplication::translate(
                   "TransportErrors",
                   "A secure connection to the server %1 could not be established.")
            .arg(failure.host);
    // The text returned for these three is a phrase without a capital or full stop, unless
    // fallback() supplies it.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return certificateProblem(failure);
    // The braces give the local string its own scope; without them the later case labels would
    // jump past its initialization, which C++ does not allow.
    case CURLE_SEND_ERROR: {
        const QString dropped = droppedConnection(failure);
        return dropped.isEmpty() ? QCoreApplication::translate("TransportErrors",
                                                               "Sending to the server %1 failed.")
                                       .arg(failure.host)
                                 : dropped;
    }
    case CURLE_RECV_ERROR: {
        // A proxy that will not open the tunnel ends the transfer as a receive error.
        if (viaProxy && failure.proxyStatus >= 300)
            return proxyRefusal(failure);
        // Reached without a proxy, or when its status is below 300. After a 200 the tunnel was
        // open, so a reset is reported as the server's.
        const QString dropped = droppedConnection(failure);
        return dropped.isEmpty()
                   ? QCoreApplication::translate("TransportErrors",
                                                 "Receiving from the server %1 failed.")
                         .arg(failure.host)
                   : dropped;
    }
    case CURLE_GOT_NOTHING:
        return QCoreApplication::translate("TransportErrors",
                                           "The server %1 closed the connection without answering.")
            .arg(failure.host);
    case CURLE_PARTIAL_FILE:
        return QCoreApplication::translate(
                   "TransportErrors",
                   "The server %1 closed the connection before its answer was complete.")
            .arg(failure.host);
    case CURLE_WEIRD_SERVER_REPLY:
        return QCoreApplication::translate("TransportErrors",
                                           "The answer of the server %1 could not be understood.")
            .arg(failure.host);
    case CURLE_TOO_MANY_REDIRECTS:
        return QCoreApplication::translate("TransportErrors",
                                           "The server %1 redirected the request too many times.")
            .arg(failure.host);
    default:
        return fallback(failure);
    }
}

} // namespace TransportErrors
