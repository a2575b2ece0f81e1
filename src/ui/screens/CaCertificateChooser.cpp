/*
 * Lets the user pick a PEM file, shows what its certificates say and stores the file's path as the
 * trusted CA setting after consent. choose() runs the file picker, whose callback passes the path
 * to confirm(); that opens either a refusal or a question box. The dialogs are opened without
 * blocking and delete themselves on closing, so the outcome travels through the done callbacks.
 * The replaceable file picker is the only state kept here between calls.
 */
#include "CaCertificateChooser.h"

#include "platform/Logging.h"
#include "server/ServerSettings.h"
#include "views/AlertStyle.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

namespace CaCertificateChooser {

namespace {

FilePicker &currentPicker()
{
    // Starts out empty, which choose() takes to mean the standard dialog.
    static FilePicker picker;
    return picker;
}

QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    auto *box = new QMessageBox(icon, u"Pavlex"_s, text, QMessageBox::NoButton, parent);
    // Window modality blocks the parent's window; without a parent the box blocks the whole
    // application instead.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The box deletes itself once closed, so callers must not keep the pointer beyond its
    // finished() handler.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(u"caCertificateBox"_s);
    return box;
}

void confirm(QWidget *parent, const QString &path, std::function<void(bool)> done)
{
    // The list is also empty for a file that is missing, unreadable or not PEM, so these cases end
    // in the refusal below too. A file with several certificates gives them all.
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty()) {
        QMessageBox *refusal = makeBox(
            parent,
            QMessageBox::Warning,
            QCoreApplication::translate("CaCertificateChooser",
                                        "No certificate found in %1. Choose a PEM file "
                                        "(\"-----BEGIN CERTIFICATE-----\").")
                .arg(QDir::toNativeSeparators(path)));
        refusal->addButton(QMessageBox::Ok);
        AlertStyle::apply(refusal);
        // finished() comes for the OK button, Escape and closing the box alike, so each of them
        // reports false.
        QObject::connect(refusal, &QDialog::finished, refusal, [done](int) { done(false); });
        refusal->open();
        return;
    }
    QMessageBox *box = makeBox(
        parent,
        QMessageBox::Question,
        QCoreApplication::translate("CaCertificateChooser",
                                    "Trust the certificate authority in %1 for the servers you "
                                    "sign in to?")
            .arg(QFileInfo(path).fileName()));
    box->setInformativeText(
        describe(certificates) + u"\n\n"_s
        + QCoreApplication::translate(
            "CaCertificateChooser",
            "Compare the fingerprint with the one your administrator gave you before you "
            "trust it."));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *trust = box->addButton(QCoreApplication::translate("CaCertificateChooser", "Trust"),
                                        QMessageBox::AcceptRole);
    trust->setObjectName(u"trustButton"_s);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(u"cancelButton"_s);
    box->setDefaultButton(trust);
    // Escape and closing the window count as Cancel, so the handler below sees a button other than
    // trust.
    box->setEscapeButton(cancel);
    AlertStyle::apply(box);
    // Resolved now, so that a relative path from a picker does not depend on a later working
    // directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QObject::connect(box, &QDialog::finished, box, [box, trust, absolute, done](int) {
        // Compares the button because the result number of a box with custom buttons does not say
        // which role was chosen.
        if (box->clickedButton() != trust) {
            done(false);
            return;
        }
        // Stored before done(true), so that a caller can rely on the setting inside its callback.
        ServerSettings::setTrustedCAFile(absolute);
        PAVLEX_LOG("Trusted CA certificate file chosen: {}", absolute);
        done(true);
    });
    box->open();
}

} // namespace

FilePicker standardFilePicker()
{
    return [](QWidget *parent, std::function<void(const QString &)> done) {
        auto *dialog = new QFileDialog(parent);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setWindowTitle(
            QCoreApplication::translate("CaCertificateChooser", "Choose CA Certificate"));
        dialog->setNameFilters(
            {QCoreApplication::translate("CaCertificateChooser",
                                         "PEM certificates (*.pem *.crt *.cer)"),
             QCoreApplication::translate("CaCertificateChooser", "All files (*)")});
        dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QStringList chosen = dialog->selectedFiles();
            // The result is checked as well as the list, since a cancelled dialog may still have a
            // file selected. An empty text stands for cancelled.
            done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.constFirst() : QString());
        });
        dialog->open();
    };
}

void setFilePicker(FilePicker picker)
{
    currentPicker() = std::move(picker);
}

QString fingerprint(const QSslCertificate &certificate)
{
    // SHA-256 gives 32 bytes, hence 64 hex digits and 32 pairs: 95 characters with the colons.
    // Bytes ab 01 come out as "AB:01".
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (qsizetype at = 0; at + 1 < hex.size(); at += 2)
        pairs << QString::fromLatin1(hex.mid(at, 2));
    return pairs.join(u':');
}

QString subject(const QSslCertificate &certificate)
{
    QStringList parts;
    const std::pair<QSslCertificate::SubjectInfo, const char *> names[] = {
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::CountryName, "C"},
    };
    for (const auto &[info, label] : names) {
        // An attribute can occur more than once, and each value gets its own label: "CN=Root,
        // OU=A, OU=B".
        for (const QString &value : certificate.subjectInfo(info))
            parts << QString::fromLatin1(label) + u'=' + value;
    }
    return parts.isEmpty() ? certificate.subjectDisplayName() : parts.join(", "_L1);
}

QString describe(const QList<QSslCertificate> &certificates)
{
    QStringList paragraphs;
    // The two-argument arg() fills both places in one pass, so a "%2" inside a subject stays as
    // text and is not replaced by the fingerprint.
    for (const QSslCertificate &certificate : certificates)
        paragraphs << QCoreApplication::translate("CaCertificateChooser", "Subject: %1\nSHA-256: %2")
                          .arg(subject(certificate), fingerprint(certificate));
    return paragraphs.join("\n\n"_L1);
}

void choose(QWidget *parent, std::function<void(bool trusted)> done)
{
    // Takes a copy, so a setFilePicker() call made while the dialog is open affects later choices
    // only.
    const FilePicker picker = currentPicker() ? currentPicker() : standardFilePicker();
    const QPointer<QWidget> guard(parent);
    picker(parent,
           [guard, hadParent = parent != nullptr, done = std::move(done)](const QString &path) {
               // A null guard alone is ambiguous: hadParent tells a parent destroyed in the
               // meantime, where the choice ends silently, from a call made without one, which
               // goes on.
               if (hadParent && !guard)
                   return;
               if (path.isEmpty()) {
                   done(false);
                   return;
               }
               confirm(guard, path, done);
           });
}

} // namespace CaCertificateChooser
