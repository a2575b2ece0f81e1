#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>

class QWidget;

// Choosing the CA certificate of a server whose certificate comes from a private authority:
// a file dialog for PEM files, then the certificate's subject and SHA-256 fingerprint for the
// user to confirm, and only then the trusted-CA setting. Nothing here lets a connection go on
// without verification: the chosen certificates only join those a server's chain may lead to.
namespace CaCertificateChooser {

// Shows a dialog for one PEM file and calls done with its path, or with an empty text when the
// user cancelled. It must not block: done may come later, from the event loop.
using FilePicker = std::function<void(QWidget *parent,
                                      std::function<void(const QString &path)> done)>;
// The platform's file dialog (QFileDialog, window-modal), for PEM files.
FilePicker standardFilePicker();
// Replaces the file dialog of every later choice (tests); nullptr restores the standard one.
void setFilePicker(FilePicker picker);

// "AB:CD:…", the SHA-256 digest of the certificate's encoded form.
QString fingerprint(const QSslCertificate &certificate);
// The subject's names as a reader expects them ("CN=…, O=…"); the whole subject line when it
// has none of the usual ones.
QString subject(const QSslCertificate &certificate);
// Subject and fingerprint of each certificate, one paragraph each.
QString describe(const QList<QSslCertificate> &certificates);

// Runs the whole choice, window-modal on parent: the file dialog, a refusal when the file holds
// no certificate, the confirmation. done(true) once the file is the trusted CA file; done(false)
// when the user cancelled or the file was refused. done is not called when parent goes first.
void choose(QWidget *parent, std::function<void(bool trusted)> done);

} // namespace CaCertificateChooser
