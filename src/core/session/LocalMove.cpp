#include "session/LocalMove.h"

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
    for (;;) {
        buffer = in.read(kChunk);
        if (buffer.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                return failed(Outcome::Failed, in.errorString());
            break;
        }
        errno = 0;
        if (destination.write(buffer) != buffer.size())
            break;
    }
    errno = 0;
    // Buffered writes show a full disk only when they reach the file.
    const bool flushed = destination.flush();
    const int flushErrno = errno;
    if (destination.error() == QFileDevice::NoError && flushed)
        return {Outcome::Moved, {}};
    // Qt files a full disk under ResourceError; errno tells it apart from other resources.
    const bool full = flushErrno == ENOSPC || destination.error() == QFileDevice::ResourceError
                      || destination.errorString().contains(
                          QString::fromLocal8Bit(std::strerror(ENOSPC)));
    return failed(full ? Outcome::DiskFull : Outcome::Failed,
                  full ? QStringLiteral("No space left on device") : destination.errorString());
}

Result moveFile(const QString &source, const QString &destination)
{
    if (QFileInfo::exists(destination))
        return failed(Outcome::Failed, QStringLiteral("A file of that name exists already"));
    // rename() replaces what it finds; the check above keeps the rule of never replacing
    // (short of a file appearing in between).
    if (std::rename(QFile::encodeName(source).constData(),
                    QFile::encodeName(destination).constData())
        == 0)
        return {Outcome::Moved, {}};
    const int renameErrno = errno;
    if (renameErrno != EXDEV) {
        return failed(renameErrno == ENOSPC ? Outcome::DiskFull : Outcome::Failed,
                      renameErrno == ENOSPC ? QStringLiteral("No space left on device")
                                            : QString::fromLocal8Bit(std::strerror(renameErrno)));
    }

    // Another file system: copy, then remove the source. NewOnly never replaces a file.
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool full = out.error() == QFileDevice::ResourceError;
        return failed(full ? Outcome::DiskFull : Outcome::Failed,
                      full ? QStringLiteral("No space left on device") : out.errorString());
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
