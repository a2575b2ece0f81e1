#pragma once

#include <QFuture>
#include <QString>

// The version a tool names of itself ("ffmpeg version 5.1.6-0+deb12u1 Copyright ..." gives
// "5.1.6-0+deb12u1"), for the About box.
namespace ToolVersion {

// Runs `<program> -version` and reads its first line. Empty when the program is missing,
// does not start, takes longer than a few seconds or answers with something else. Blocks:
// call it off the main thread (later()).
QString read(const QString &program);

// read() on a worker thread.
QFuture<QString> later(const QString &program);

// The version from the first line of `-version`'s output; empty when the line is not one.
QString fromFirstLine(const QByteArray &line);

} // namespace ToolVersion
