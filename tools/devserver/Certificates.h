#pragma once

#include <string>

namespace Certificates {

struct Files
{
    std::string caCertificate; // DIR/ca.pem, what clients are told to trust
    std::string serverCertificate;
    std::string serverKey;
};

// Makes sure that DIR holds a CA and a server certificate for 127.0.0.1 and localhost signed
// by it, creating whatever is missing. Private keys are written readable by the owner only.
// Returns false with a reason in `error` when OpenSSL or the file system refuses.
bool ensure(const std::string &dir, Files &files, std::string &error);

} // namespace Certificates
