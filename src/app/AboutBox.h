#pragma once

#include <QString>

#include <optional>

class QMessageBox;
class QWidget;

// The About box: the version, copyright, licence and website, the versions of Qt, libcurl
// and FFmpeg in use, where updates come from and the account signed in. FFmpeg's version is
// asked of the program the encoder runs, on a worker thread; the box says so until it has
// the answer, then shows it, or "not found".
namespace AboutBox {

// A window-modal box on the parent, opened, deleted when closed. serverLine is the last
// line ("Server: media.example.com" or "Not signed in").
QMessageBox *open(QWidget *parent, const QString &serverLine);

// The box's text with FFmpeg's version known (empty: not found) or, without one, still
// being asked (std::nullopt).
QString text(const std::optional<QString> &ffmpegVersion, const QString &serverLine);

} // namespace AboutBox
