#include "session/LocalMove.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace LocalMove {

namespace {

Result failed(Outcome outcome, const QString &error)
{
    return {outcome, error};
}

} // namespace

Result copyInto(const QString &source, QFile &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(Outcome::Failed, in.errorString());
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer;
    bool writeFailed = false;
    int writeErrno = 0;
    while (!writeFailed) {
        buffer = in.read(kChunk);
        if (buffer.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                return failed(Outcome::Failed, in.errorString());
            break;
        }
        // A write can take part of the data and fail only on the rest (a disk that fills
        // up): go on until all of it is written or a write takes nothing.
        qint64 done = 0;
        while (done < buffer.size()) {
            errno = 0;
            const qint64 written = destination.write(buffer.constData() + done,
                                                     buffer.size() - done);
            if (written <= 0) {
                writeErrno = errno;
                writeFailed = true;
                break;
            }
            done += written;
        }
    }
    if (!writeFailed) {
        // Buffered writes show a full disk only when they reach the file.
        errno = 0;
        if (destination.flush() && destination.error() == QFileDevice::NoError)
            return {Outcome::Moved, {}};
        writeErrno = errno;
    }
    // Qt files a full disk under ResourceError; errno tells it apart from other resources.
    const bool full = writeErrno == ENOSPC || destination.error() == QFileDevice::ResourceError;
    if (full)
        return failed(Outcome::DiskFull,
                      QCoreApplication::translate("LocalMove", "No space left on device"));
    const QString reason = destination.error() != QFileDevice::NoError
                               ? destination.errorString()
                               : QString::fromLocal8Bit(
                                   std::strerror(writeErrno ? writeErrno : EIO));
    return failed(Outcome::Failed, reason);
}

Result moveFile(const QString &source, const QString &destination)
{
    if (QFileInfo::exists(destination))
        return failed(Outcome::Failed,
                      QCoreApplication::translate("LocalMove",
                                                  "A file of that name exists already"));
    // rename() replaces what it finds; the check above keeps the rule of never replacing
    // (short of a file appearing in between).
    if (std::rename(QFile::encodeName(source).constData(),
                    QFile::encodeName(destination).constData())
        == 0)
        return {Outcome::Moved, {}};
    const int renameErrno = errno;
    if (renameErrno != EXDEV) {
        return failed(renameErrno == ENOSPC ? Outcome::DiskFull : Outcome::Failed,
                      renameErrno == ENOSPC
                          ? QCoreApplication::translate("LocalMove", "No space left on device")
                          : QString::fromLocal8Bit(std::strerror(renameErrno)));
    }

    // Another file system: copy, then remove the source. NewOnly never replaces a file.
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool full = out.error() == QFileDevice::ResourceError;
        return failed(full ? Outcome::DiskFull : Outcome::Failed,
                      full ? QCoreApplication::translate("LocalMove", "No space left on device")
                           : out.errorString());
    }
    Result result = copyInto(source, out);
    out.close();
    if (result.outcome == Outcome::Moved && out.error() != QFileDevice::NoError)
        result = failed(Outcome::Failed, out.errorString());
    if (result.outcome != Outcome::Moved) {
        // Nothing half-written stays behind in the output folder.
        QFile::remove(destination);
        return result;
    }
    QFile::setPermissions(destination, QFile::permissions(source));
    QFile::remove(source);
    return result;
}

} // namespace LocalMove
