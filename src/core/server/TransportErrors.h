#pragma once

#include <QString>

// The user's words for a request that got no answer: what libcurl reports, put the way a
// desktop application says it, in the user's language. One place for sign-in, listings and
// uploads, in the window and on the command line alike.
namespace TransportErrors {

struct Failure
{
    int code = 0;          // the CURLcode
    int osError = 0;       // errno of the failed system call (CURLINFO_OS_ERRNO), 0 if none
    long verifyResult = 0; // OpenSSL's verdict on the peer's chain (CURLINFO_SSL_VERIFYRESULT)
    long proxyStatus = 0;  // the proxy's HTTP answer to CONNECT (CURLINFO_HTTP_CONNECTCODE)
    QString host;          // the server's host name and port, as in the request's address
    int port = 0;
    QString proxyHost; // empty without a proxy
    QString detail;    // libcurl's own text, kept for what has no words of ours
};

// A short sentence for the failure; libcurl's own text for the codes a user hardly meets.
// For a refused certificate only why it was refused ("the certificate has expired"), which
// goes into the refusal's own sentence.
QString describe(const Failure &failure);

} // namespace TransportErrors
