#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files of state that must survive a crash or a power cut: written whole or not at all
// (a temporary file beside the target, flushed to the disk, then renamed over it), readable
// by their owner only. Never for secrets.
namespace StateFile {

// How far a write must have got when it returns. Either way the file is replaced whole, so
// that a crash of the process never leaves half of it.
enum class Durability {
    // On the disk, the rename included: survives a power cut (costs a flush of the file and
    // of its folder, milliseconds on many disks).
    PowerCut,
    // In the system's cache only: survives the process, not a power cut, after which the
    // previous contents or none may be found (a file cut short is set aside by read()).
    ProcessCrash,
};

// Writes the bytes; false (with the reason) when the file could not be replaced, in which
// case the previous contents stay.
bool write(const QString &path,
           const QByteArray &contents,
           QString *errorString = nullptr,
           Durability durability = Durability::PowerCut);

// Removes the file; with PowerCut, the removal has reached the disk when it returns.
void remove(const QString &path, Durability durability = Durability::PowerCut);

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
