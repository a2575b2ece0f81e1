#pragma once

#include <string>

namespace Certificates {

struct Files
{
    std::string caCertificate; // DIR/ca.pem, what clients are told to trust
    std::string serverCertificate;
    std::string serverKey;
};

// What the server presents: its proper certificate, or one that a client must refuse
// although the CA that signed it is trusted.
enum class Served {
    Valid,     // for 127.0.0.1 and localhost, valid for two years
    Expired,   // for 127.0.0.1 and localhost, its validity ended yesterday
    OtherHost, // valid, but for localhost only: a client addressing 127.0.0.1 sees another
               // host's certificate
};

// Makes sure that DIR holds a CA and a server certificate for 127.0.0.1 and localhost signed
// by it, creating whatever is missing; for another kind than Valid, a certificate of that kind
// is made afresh (DIR/server-expired.pem, DIR/server-other-host.pem, with their keys) and
// `files` names it. Private keys are written readable by the owner only. Returns false with a
// reason in `error` when OpenSSL or the file system refuses.
bool ensure(const std::string &dir, Files &files, std::string &error, Served served = Served::Valid);

} // namespace Certificates
