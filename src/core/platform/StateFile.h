#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files of state that must survive a crash or a power cut: written whole or not at all
// (a temporary file beside the target, flushed to the disk, then renamed over it), readable
// by their owner only. Never for secrets.
namespace StateFile {

// Writes the bytes; false (with the reason) when the file could not be replaced, in which
// case the previous contents stay.
bool write(const QString &path, const QByteArray &contents, QString *errorString = nullptr);

// What a read found.
struct ReadResult
{
    std::optional<QByteArray> contents; // unset: no file, or one set aside
    QString setAsidePath;               // where a corrupt file was moved, when it was
};

// Reads the file. `isValid` judges the contents; a file it refuses is moved aside (renamed
// with ".corrupt-<UTC time>", and "-2", "-3"... when that name is taken) so that it is kept
// for a look but never read again.
ReadResult read(const QString &path, bool (*isValid)(const QByteArray &contents));

} // namespace StateFile
