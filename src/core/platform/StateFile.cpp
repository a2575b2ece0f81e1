#include "platform/StateFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace StateFile {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A single write() may take fewer bytes than asked: if 4 of 10 go through, the next round starts
// at offset 4 with 6 left.
bool writeAll(int fd, const QByteArray &contents)
{
    qsizetype written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd,
                                  contents.constData() + written,
                                  size_t(contents.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since a call that makes no progress would keep the loop
        // going forever.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    const int dir = ::open(QFile::encodeName(folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

bool write(const QString &path,
           const QByteArray &contents,
           QString *errorString,
           Durability durability)
{
    const bool sync = durability == Durability::PowerCut;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (errorString)
            *errorString = u"cannot create %1"_s.arg(folder);
        return false;
    }
    // Owner-only from its creation; a name of this process's own, so that two writers never
    // share one temporary file.
    const QByteArray temporary = QFile::encodeName(
        path + u".tmp-%1"_s.arg(QCoreApplication::applicationPid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errorString)
            *errorString = systemError();
        return false;
    }
    const bool ok = writeAll(fd, contents) && (!sync || ::fsync(fd) == 0);
    const QString reason = ok ? QString() : systemError();
    ::close(fd);
    if (!ok || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        if (errorString)
            *errorString = ok ? systemError() : reason;
        ::unlink(temporary.constData());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (sync)
        syncFolder(folder);
    return true;
}

void remove(const QString &path, Durability durability)
{
    if (QFile::remove(path) && durability == Durability::PowerCut)
        syncFolder(QFileInfo(path).absolutePath());
}

ReadResult read(const QString &path, bool (*isValid)(const QByteArray &contents))
{
    ReadResult result;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return result;
    const QByteArray contents = file.readAll();
    file.close();
    if (isValid && !isValid(contents)) {
        // A second bad file within the same second (a program restarted at once, two
        // commands side by side) must not find its name taken: rename() never replaces, so
        // the file would stay where it is, unreported, and be refused again on every read.
        const QString stem = path + u".corrupt-"_s
                             + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
        for (int n = 1; n <= 100; ++n) {
            const QString aside = n == 1 ? stem : stem + u"-%1"_s.arg(n);
            if (QFileInfo::exists(aside))
                continue;
            if (QFile::rename(path, aside))
                result.setAsidePath = aside;
            break;
        }
        return result;
    }
    result.contents = contents;
    return result;
}

} // namespace StateFile
