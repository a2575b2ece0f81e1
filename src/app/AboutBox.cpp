/*
 * Assembles the About box's rich text and shows it twice over: at once with FFmpeg's version still
 * open, then again when a future brings the answer. Both passes go through text(), which keeps no
 * state and builds the whole body each time. The alert owns the watcher that waits for the future,
 * so closing the box early also drops the pending update.
 */
#include "AboutBox.h"

#include "encoding/Encoder.h"
#include "encoding/ToolVersion.h"
#include "platform/BuildInfo.h"
#include "platform/Installation.h"
#include "server/UploadTransport.h"
#include "views/AlertStyle.h"
#include "views/Images.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QIcon>
#include <QMessageBox>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace AboutBox {

// serverLine goes into the rich text as it stands, so the caller must already have escaped
// anything in it that is not markup.
QString text(const std::optional<QString> &ffmpegVersion, const QString &serverLine)
{
    const QString website = BuildInfo::homepage();
    // Three states share one optional: no value means still asking, an empty string means not
    // found, and a value such as "6.1" gives "FFmpeg 6.1".
    const QString ffmpeg = !ffmpegVersion
                               ? QCoreApplication::translate("AboutBox", "FFmpeg: looking for it…")
                           : ffmpegVersion->isEmpty()
                               ? QCoreApplication::translate("AboutBox", "FFmpeg: not found")
                               : QCoreApplication::translate("AboutBox", "FFmpeg %1")
                                     .arg(ffmpegVersion->toHtmlEscaped());
    const QString updates
        = Installation::checksForUpdates()
              ? QCoreApplication::translate("AboutBox",
                                            "Pavlex looks for new versions on the Pavlex website.")
              : QCoreApplication::translate("AboutBox", "Updates come from your package manager.");
    // Each entry is one paragraph with its own single line breaks. The link's three values are
    // filled in by one arg() call, which replaces them in a single pass, so a percent sign in the
    // address is not taken for a placeholder.
    const QStringList paragraphs{
        QCoreApplication::translate("AboutBox", "Version %1 (build %2)")
                .arg(BuildInfo::shortVersion(), BuildInfo::buildNumber())
            + u"<br>"_s
            + QCoreApplication::translate(
                "AboutBox", "Uploads and encodes media for the Pavlex media asset server."),
        QCoreApplication::translate("AboutBox", "© %1 Orrindale. All rights reserved.")
                .arg(BuildInfo::copyrightYear())
            + u"<br>"_s
            + QCoreApplication::translate("AboutBox",
                                          "Licensed to the users of Pavlex media asset servers.")
            + u"<br>"_s
            + u"<a href=\"%1\" style=\"color: %3\">%2</a>"_s.arg(website.toHtmlEscaped(),
                                                                 QUrl(website).host().toHtmlEscaped(),
                                                                 Theme::accent().name()),
        QCoreApplication::translate("AboutBox", "Qt %1").arg(QString::fromLatin1(qVersion()))
            + u"<br>"_s
            + QCoreApplication::translate("AboutBox", "libcurl %1")
                  .arg(UploadTransport::libraryVersion().toHtmlEscaped())
            + u"<br>"_s + ffmpeg,
        updates + u"<br>"_s + serverLine,
    };
    return paragraphs.join(u"<br><br>"_s);
}

QMessageBox *open(QWidget *parent, const QString &serverLine)
{
    auto *alert = new QMessageBox(parent);
    alert->setObjectName(u"aboutBox"_s);
    alert->setWindowTitle(QCoreApplication::translate("AboutBox", "About Pavlex"));
    alert->setIconPixmap(Images::icon(u"pavlex-app-icon.png"_s).pixmap(64, 64));
    alert->setTextFormat(Qt::RichText);
    alert->setText(u"<b>Pavlex</b>"_s);
    alert->setInformativeText(text(std::nullopt, serverLine));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    AlertStyle::apply(alert);
    // The box deletes itself once finished, so the returned pointer is only good until then.
    QObject::connect(alert, &QDialog::finished, alert, &QObject::deleteLater);

    // Starting a program and waiting for it has no place on the main thread.
    auto *watcher = new QFutureWatcher<QString>(alert);
    // Connected before setFuture(), so that a future that has already finished is not missed.
    QObject::connect(watcher,
                     &QFutureWatcher<QString>::finished,
                     alert,
                     [alert, watcher, serverLine] {
                         // The plain string becomes a filled optional here, so an empty result
                         // reads as "not found" and no longer as "looking for it".
                         alert->setInformativeText(text(watcher->result(), serverLine));
                         alert->setProperty("ffmpegVersionKnown", true);
                     });
    watcher->setFuture(ToolVersion::later(Encoder::findTool(u"ffmpeg"_s)));
    alert->open();
    return alert;
}

} // namespace AboutBox
