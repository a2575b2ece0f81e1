#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include <functional>

class QNetworkReply;

// Trust in a server whose certificate comes from a private CA, beside the system store.
//
// The system store is never decoded as a whole: libcurl and Qt both keep OpenSSL's lookup
// in the system's hashed certificate folder, which reads only the issuers a chain names.
// libcurl gets the private CA beside that folder. Qt cannot be given extra CA certificates
// without turning that lookup off (and then every system certificate has to be listed,
// decoded and added to each connection), so for what still goes through an access manager
// (the crash reports) the private CA is checked here, with OpenSSL, when Qt reports that it
// could not find the chain's issuer.
namespace CaTrust {

// Certificates trusted beside the system store by this process only (a CA named for one
// command); never stored.
void trustForThisProcess(const QList<QSslCertificate> &certificates);
// The same for the certificates of a PEM file, read with OpenSSL alone; returns how many
// were read (0: none, and nothing is trusted).
int trustFileForThisProcess(const QString &path);

// How the user of this program is told to trust a private CA, when a server's certificate is
// refused only because its issuer is unknown: the text for the verifier's words `errors`.
// Without one the window's wording (its trusted-CA setting) is used. Set once at start-up,
// before any request.
using UnknownIssuerText = std::function<QString(const QString &errors)>;
void setUnknownIssuerTextForThisProcess(UnknownIssuerText text);
const UnknownIssuerText &unknownIssuerTextForThisProcess();

// The certificates trusted beside the system store: those of the trusted-CA setting's file
// (read again when the setting or the file changes) and this process's own.
QList<QSslCertificate> extraCertificates();
// The same as PEM text, read and written with OpenSSL alone: what only goes to libcurl
// need not load Qt's TLS backend (the plug-in, and its set-up of the TLS library, cost a
// short command a fifth of its instructions).
QByteArray extraCertificatesPem();

// The system's folder of CA certificates, hashed by subject.
QByteArray systemCertificateFolder();

// True when the peer's chain (its own certificate first) leads to a certificate of the
// system folder or of `extra`, and the first one is valid for `host` (a name or an address)
// as a TLS server. `why` gets OpenSSL's reason otherwise.
bool verifies(const QList<QSslCertificate> &chain,
              const QString &host,
              const QList<QSslCertificate> &extra,
              QString *why = nullptr);

// Whether a refused certificate's fault is only that its issuer is unknown (self-signed, or
// its CA is not trusted): the one fault that naming a CA file can mend. An expired
// certificate or one for another host is refused whatever CA is trusted.
bool isAboutTheIssuer(QSslError::SslError error);
// Every one of the errors (and at least one) is about the issuer.
bool onlyAboutTheIssuer(const QList<QSslError> &errors);
// The same for OpenSSL's verification result (X509_V_ERR_…), as libcurl reports it.
bool isAboutTheIssuer(long verifyResult);

// For a handler of QNetworkReply::sslErrors: when every error only says that the chain's
// issuer is not in the system store and the chain verifies with `extra`, ignores the errors
// so that the handshake goes on, and returns true.
bool acceptWithExtraCertificates(QNetworkReply *reply,
                                 const QList<QSslError> &errors,
                                 const QList<QSslCertificate> &extra);

} // namespace CaTrust
