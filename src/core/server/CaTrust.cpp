/*
 * Keeps extra CA certificates as PEM text beside the system store and checks server chains against
 * both. Certificates named for this process and those of the settings file meet in one shared,
 * locked state, from which extraCertificatesPem() builds the joined text and extraCertificates()
 * decodes it for Qt. When Qt reports TLS errors, acceptWithExtraCertificates() lets through only
 * issuer errors, has verifies() repeat the whole check with OpenSSL, and only then has the reply
 * ignore them.
 */
#include "server/CaTrust.h"

#include "server/ServerLog.h"
#include "server/ServerSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace CaTrust {

namespace {

struct State
{
    // Guards all the fields below; state() hands out the object unlocked, so whoever touches a
    // field takes the lock first.
    std::mutex mutex;
    QByteArray process; // PEM
    // The setting's file as last read, and what it held (PEM).
    QString file;
    // With `file`, the key of the cached text: a change in either makes extraCertificatesPem()
    // read again. Invalid when no file is set or it does not exist.
    QDateTime fileTime;
    QByteArray fromFile;
};

State &state()
{
    static State s;
    return s;
}

// The certificates of PEM text, written again as PEM (anything else in the text left out),
// and how many there were.
QByteArray certificatesOfPem(const QByteArray &text, int *count)
{
    *count = 0;
    // This BIO reads straight from the bytes of `text` without copying them, so `text` must stay
    // alive and unchanged until the loop is done.
    const std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(text.constData(),
                                                                       int(text.size())),
                                                       &BIO_free);
    const std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
    if (!in || !out)
        return {};
    // Each certificate returned is a new object that must be freed here. The loop ends at the
    // first failure, be it the end of the text or a block that does not decode; what was written
    // before it is kept.
    while (X509 *certificate = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
        if (PEM_write_bio_X509(out.get(), certificate) == 1)
            ++*count;
        X509_free(certificate);
    }
    // The end of the text reads as an error.
    ERR_clear_error();
    char *data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    // The bytes belong to `out`, which is freed on return, so they are copied.
    return size > 0 ? QByteArray(data, qsizetype(size)) : QByteArray();
}

// A file that cannot be opened and one without certificates look alike to the caller: the count is
// 0 and the text empty.
QByteArray certificatesOfFile(const QString &path, int *count)
{
    *count = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return certificatesOfPem(file.readAll(), count);
}

} // namespace

void trustForThisProcess(const QList<QSslCertificate> &certificates)
{
    QByteArray pem;
    for (const QSslCertificate &certificate : certificates)
        pem += certificate.toPem();
    // Encoding is done before the lock is taken. Calls add up: nothing replaces or removes what an
    // earlier call trusted.
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.process += pem;
}

int trustFileForThisProcess(const QString &path)
{
    int count = 0;
    const QByteArray pem = certificatesOfFile(path, &count);
    if (count == 0)
        return 0;
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.process += pem;
    return count;
}

namespace {
// Has no lock of its own, unlike state(), which is why the text must be set before requests can
// read it.
UnknownIssuerText &unknownIssuerText()
{
    static UnknownIssuerText text;
    return text;
}
} // namespace

void setUnknownIssuerTextForThisProcess(UnknownIssuerText text)
{
    unknownIssuerText() = std::move(text);
}

// The function is empty when none was set, and calling an empty std::function throws, so test it
// first.
const UnknownIssuerText &unknownIssuerTextForThisProcess()
{
    return unknownIssuerText();
}

QByteArray extraCertificatesPem()
{
    const QString file = ServerSettings::trustedCAFile();
    // Taken before the file is read: if the file changes in between, the older time is stored and
    // the next call reads it again.
    const QDateTime fileTime = file.isEmpty() ? QDateTime() : QFileInfo(file).lastModified();
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (file != s.file || fileTime != s.fileTime) {
        // The key is stored even if reading then fails, so a bad file is warned about once and not
        // at every call, until its path or time changes.
        s.file = file;
        s.fileTime = fileTime;
        // Cleared first, so that certificates of a former file are not trusted once the setting is
        // emptied or the new file fails.
        s.fromFile.clear();
        if (!file.isEmpty()) {
            int count = 0;
            s.fromFile = certificatesOfFile(file, &count);
            if (count == 0)
                qCWarning(lcServer).noquote()
                    << u"No CA certificate could be read from %1"_s.arg(file);
        }
    }
    return s.process + s.fromFile;
}

QList<QSslCertificate> extraCertificates()
{
    const QByteArray pem = extraCertificatesPem();
    // With no extra certificates Qt's decoder is not called at all.
    return pem.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromData(pem, QSsl::Pem);
}

QByteArray systemCertificateFolder()
{
    // libcurl's own choice where it was built with one, so that both transports look in
    // the same place; OpenSSL's otherwise.
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && info->capath ? QByteArray(info->capath)
                                : QByteArray(X509_get_default_cert_dir());
}

// Builds a store of its own for every call, from the system folder and `extra`, then sets purpose
// and host on the context before the one call that verifies. Any step that fails on the way
// refuses the chain.
bool verifies(const QList<QSslCertificate> &chain,
              const QString &host,
              const QList<QSslCertificate> &extra,
              QString *why)
{
    // Returns false so that a caller can refuse and give the reason in one statement; `why` may be
    // null.
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (chain.isEmpty())
        return fail(u"no certificate"_s);
    auto *leaf = static_cast<X509 *>(chain.constFirst().handle());
    if (!leaf)
        return fail(u"no certificate"_s);

    // Declared before the context that refers to it, so that it is destroyed after it.
    const std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(),
                                                                        &X509_STORE_free);
    const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)>
        context(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    // The stack only lends the chain's certificates, which Qt owns.
    const auto freeStack = [](STACK_OF(X509) * stack) { sk_X509_free(stack); };
    const std::unique_ptr<STACK_OF(X509), decltype(freeStack)> untrusted(sk_X509_new_null(),
                                                                         freeStack);
    if (!store || !context || !untrusted)
        return fail(u"out of memory"_s);

    // The store owns the lookup. It opens files by subject hash only when an issuer is wanted, so
    // adding the folder decodes nothing yet.
    X509_LOOKUP *folder = X509_STORE_add_lookup(store.get(), X509_LOOKUP_hash_dir());
    const QByteArray folderPath = systemCertificateFolder();
    if (folder)
        X509_LOOKUP_add_dir(folder, folderPath.constData(), X509_FILETYPE_PEM);
    for (const QSslCertificate &certificate : extra) {
        // A duplicate is refused and harmless.
        if (auto *x509 = static_cast<X509 *>(certificate.handle()))
            X509_STORE_add_cert(store.get(), x509);
    }
    // Starts at 1 because the leaf is handed over separately. The others come from the peer, so
    // they may help to build the path but are never trusted for being there.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        if (auto *x509 = static_cast<X509 *>(chain.at(i).handle()))
            sk_X509_push(untrusted.get(), x509);
    }
    ERR_clear_error();
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf, untrusted.get()) != 1)
        return fail(u"could not start the verification"_s);

    // Owned by the context and set up by the init call above, so these settings must come after it
    // and before X509_verify_cert().
    X509_VERIFY_PARAM *parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    // As libcurl does by default, so that both transports accept the same certificates: a
    // trusted intermediate CA is enough, without its root.
    X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    // Null for anything that is not an address. Addresses and names are matched against different
    // entries of the certificate, hence the two branches.
    const QHostAddress address(host);
    if (!address.isNull()) {
        if (X509_VERIFY_PARAM_set1_ip_asc(parameters, address.toString().toLatin1().constData())
            != 1)
            return fail(u"invalid address"_s);
    } else {
        // Certificates hold names in ASCII form: "bücher.example" becomes "xn--bcher-kva.example".
        // An empty result must be refused here, because OpenSSL takes an empty name as "no host
        // check" and would accept a certificate for any host.
        const QByteArray name = QUrl::toAce(host);
        if (name.isEmpty()
            || X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size())) != 1)
            return fail(u"invalid host name"_s);
    }
    // The call can also return a negative number on an internal error, so only 1 counts as
    // success.
    const bool ok = X509_verify_cert(context.get()) == 1;
    if (!ok)
        fail(QString::fromUtf8(
            X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()))));
    ERR_clear_error();
    return ok;
}

// Anything not listed, such as an expired certificate or a wrong host name, falls to the default
// and cannot be mended by an extra CA.
bool isAboutTheIssuer(QSslError::SslError error)
{
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

bool onlyAboutTheIssuer(const QList<QSslError> &errors)
{
    // An empty list is not a yes: the loop alone would return true for it.
    if (errors.isEmpty())
        return false;
    for (const QSslError &error : errors) {
        if (!isAboutTheIssuer(error.error()))
            return false;
    }
    return true;
}

// OpenSSL's codes for the same faults as in the QSslError overload; a change to one list belongs
// in the other too.
bool isAboutTheIssuer(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return true;
    default:
        return false;
    }
}

bool acceptWithExtraCertificates(QNetworkReply *reply,
                                 const QList<QSslError> &errors,
                                 const QList<QSslCertificate> &extra)
{
    // One error of another kind, say an expiry beside an unknown issuer, ends it here before any
    // chain is checked.
    if (extra.isEmpty() || !onlyAboutTheIssuer(errors))
        return false;
    QString why;
    const QList<QSslCertificate> chain = reply->sslConfiguration().peerCertificateChain();
    if (!verifies(chain, reply->url().host(), extra, &why)) {
        qCInfo(lcServer).noquote() << u"The server's certificate is not trusted by the trusted CA "
                                      "setting either: %1"_s.arg(why);
        return false;
    }
    // Passes the list on, so that only these errors are ignored and a different one would still
    // stop the connection.
    reply->ignoreSslErrors(errors);
    return true;
}

} // namespace CaTrust
