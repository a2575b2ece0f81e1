/*
 * Builds and stores, through OpenSSL, the small certificate authority and the server certificates
 * that the HTTPS listener presents. The exported function loads or creates the CA first, then the
 * normal server pair signed by it, then on request a deliberately unacceptable pair signed by the
 * same CA. One builder makes CA and server certificates alike, and the read and write helpers move
 * them to and from PEM files in the data folder. OpenSSL objects and files are held in unique_ptr
 * aliases, so early returns release them, and a null pointer is the failure signal between the
 * helpers.
 */
#include "Certificates.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Certificates {
namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertFree
{
    void operator()(X509 *cert) const { X509_free(cert); }
};
struct FileClose
{
    void operator()(FILE *file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using File = std::unique_ptr<FILE, FileClose>;

// Takes the oldest entry off OpenSSL's error queue and appends its text to `what`. When the queue
// is empty, `what` is returned alone.
std::string opensslError(const char *what)
{
    std::string message = what;
    if (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        message += ": ";
        message += buffer;
    }
    return message;
}

// Owner-only for keys: a private key readable by others would let them impersonate the server.
File openForWriting(const std::string &path, bool secret)
{
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          secret ? 0600 : 0644);
    if (fd < 0)
        return nullptr;
    // The mode given to open() counts only when the file is created, so an existing key file would
    // keep its wider permissions. Narrowing it here happens before any key bytes are written.
    if (secret)
        ::fchmod(fd, 0600);
    // The FILE takes over the descriptor, so FileClose closes both.
    return File(::fdopen(fd, "w"));
}

// Parses `value` in OpenSSL's configuration syntax and appends the result to `cert`. The context
// supplies the certificates from which values such as "hash" and "keyid:always" are computed, so
// the subject's public key must already be set.
bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!extension)
        return false;
    // X509_add_ext stores a copy, so this extension is freed whether or not adding it worked.
    const bool ok = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

// Both ends are day offsets from the moment of creation, and negative ones lie in the past: {-30,
// -1} began thirty days ago and ended yesterday.
struct Validity
{
    long fromDays = -1; // relative to now
    long toDays = 825;
};

// With a null `issuer` and `issuerKey` the certificate signs itself, as the CA does. `altNames` is
// used only for server certificates. A null result means failure.
Cert makeCertificate(EVP_PKEY *key,
                     const char *commonName,
                     X509 *issuer,
                     EVP_PKEY *issuerKey,
                     bool isCA,
                     Validity validity,
                     const char *altNames = "IP:127.0.0.1,DNS:localhost")
{
    Cert cert(X509_new());
    if (!cert)
        return nullptr;
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);

    // Random serials keep a regenerated server certificate distinct from an earlier one.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return nullptr;
    // The first byte is the most significant. Clearing its top bit (0xff becomes 0x7f) keeps the
    // serial within 127 bits, so its DER form needs no leading zero byte and stays within 16
    // bytes.
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    if (!number)
        return nullptr;
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);

    // Days become seconds: -1 gives -86400, so a certificate starts a day ago and a client whose
    // clock runs slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), validity.fromDays * 24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validity.toDays * 24L * 3600);
    X509_set_pubkey(cert.get(), key);

    // This pointer refers to the name inside the certificate, so the entries added below change
    // the subject directly.
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name,
                               "O",
                               MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("Pavlex development server"),
                               -1,
                               -1,
                               0);
    X509_NAME_add_entry_by_txt(name,
                               "CN",
                               MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName),
                               -1,
                               -1,
                               0);
    // A self-signed certificate copies its own subject as issuer, so the subject entries must be
    // complete by now.
    X509 *signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

    bool ok = true;
    if (isCA) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        // Whoever trusts this CA trusts it for this machine only: its key lies in a plain
        // folder, and must not be able to vouch for any other host.
        ok = ok
             && addExtension(cert.get(),
                             signer,
                             NID_name_constraints,
                             "critical,permitted;IP:127.0.0.1/255.255.255.255,"
                             "permitted;DNS:localhost");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok
             && addExtension(cert.get(),
                             signer,
                             NID_key_usage,
                             "critical,digitalSignature,keyEncipherment");
        ok = ok && addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        ok = ok && addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
        ok = ok && addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        // Copies the CA's subject key identifier, which is why the CA branch adds one. "always"
        // makes this fail if the CA has none.
        ok = ok && addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    if (!ok)
        return nullptr;
    // Signing comes last because the signature covers every field set above; a later change would
    // invalidate it.
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        return nullptr;
    return cert;
}

// No cipher is passed, so the PEM is unencrypted and the file mode is its only protection.
bool writeKey(const std::string &path, EVP_PKEY *key)
{
    File file = openForWriting(path, true);
    return file && PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
}

bool writeCert(const std::string &path, X509 *cert)
{
    File file = openForWriting(path, false);
    return file && PEM_write_X509(file.get(), cert);
}

// A file that cannot be opened and one that does not parse both give a null key.
Key readKey(const std::string &path)
{
    File file(std::fopen(path.c_str(), "r"));
    return Key(file ? PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

Cert readCert(const std::string &path)
{
    File file(std::fopen(path.c_str(), "r"));
    return Cert(file ? PEM_read_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
}

} // namespace

// `files` is filled in along the way, so its paths can be relied on only when the result is true.
bool ensure(const std::string &dir, Files &files, std::string &error, Served served)
{
    namespace fs = std::filesystem;
    const std::string caKeyPath = dir + "/ca-key.pem";
    files.caCertificate = dir + "/ca.pem";
    files.serverCertificate = dir + "/server.pem";
    files.serverKey = dir + "/server-key.pem";

    Key caKey;
    Cert caCert;
    bool newCA = false;
    // If either file is missing, both are made anew. If both exist but cannot be read, the call
    // fails instead of replacing a CA that clients may already trust.
    if (fs::exists(files.caCertificate) && fs::exists(caKeyPath)) {
        caKey = readKey(caKeyPath);
        caCert = readCert(files.caCertificate);
        if (!caKey || !caCert) {
            error = opensslError("cannot read the existing CA in the data folder");
            return false;
        }
    } else {
        caKey = Key(EVP_EC_gen("P-256"));
        if (!caKey) {
            error = opensslError("cannot create the CA key");
            return false;
        }
        caCert = makeCertificate(caKey.get(),
                                 "Pavlex development CA",
                                 nullptr,
                                 nullptr,
                                 true,
                                 Validity{-1, 3650});
        if (!caCert) {
            error = opensslError("cannot create the CA certificate");
            return false;
        }
        if (!writeKey(caKeyPath, caKey.get()) || !writeCert(files.caCertificate, caCert.get())) {
            error = "cannot write the CA into " + dir;
            return false;
        }
        newCA = true;
    }

    // A server certificate is made again whenever the CA is new, so the pair always matches.
    if (newCA || !fs::exists(files.serverCertificate) || !fs::exists(files.serverKey)) {
        Key key(EVP_EC_gen("P-256"));
        if (!key) {
            error = opensslError("cannot create the server key");
            return false;
        }
        Cert cert = makeCertificate(key.get(),
                                    "localhost",
                                    caCert.get(),
                                    caKey.get(),
                                    false,
                                    Validity{-1, 825});
        if (!cert) {
            error = opensslError("cannot create the server certificate");
            return false;
        }
        if (!writeKey(files.serverKey, key.get())
            || !writeCert(files.serverCertificate, cert.get())) {
            error = "cannot write the server certificate into " + dir;
            return false;
        }
    }
    // The proper pair is ensured for the other kinds too; they only add their own files beside it.
    if (served == Served::Valid)
        return true;

    // Signed by the same CA, so that a client trusting it refuses the certificate for what
    // is wrong with it, not for its issuer.
    const bool expired = served == Served::Expired;
    const std::string stem = dir + (expired ? "/server-expired" : "/server-other-host");
    Key key(EVP_EC_gen("P-256"));
    if (!key) {
        error = opensslError("cannot create the server key");
        return false;
    }
    // Each kind has one defect: Expired keeps both names but its validity ran from 30 days ago to
    // yesterday, while OtherHost has current dates but lacks the IP entry.
    Cert cert = makeCertificate(key.get(),
                                "localhost",
                                caCert.get(),
                                caKey.get(),
                                false,
                                expired ? Validity{-30, -1} : Validity{-1, 825},
                                expired ? "IP:127.0.0.1,DNS:localhost" : "DNS:localhost");
    if (!cert) {
        error = opensslError("cannot create the server certificate");
        return false;
    }
    files.serverCertificate = stem + ".pem";
    files.serverKey = stem + "-key.pem";
    if (!writeKey(files.serverKey, key.get()) || !writeCert(files.serverCertificate, cert.get())) {
        error = "cannot write the server certificate into " + dir;
        return false;
    }
    return true;
}

} // namespace Certificates
