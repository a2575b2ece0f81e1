#include "UploadBody.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// One run of the body. An fd of 0 or more marks a file segment, which leaves bytes empty;
// otherwise only bytes is used. The body owns the descriptor and closes it in its destructor.
struct UploadBody::Segment
{
    QByteArray bytes; // framing and text parts
    int fd = -1;      // a file part's contents
    QString path;
    qint64 size = 0;
    struct timespec modified = {};
    struct timespec statusChanged = {}; // also moves when the modification time is set back
    dev_t device = 0;
    ino_t inode = 0;
    bool checked = false; // the file's end was reached and found unchanged

    qint64 length() const { return fd >= 0 ? size : qint64(bytes.size()); }
};

namespace {

// The 24 random bytes are filled as six 32-bit values. Being a multiple of 3, they encode to
// exactly 32 characters with no "=" padding, and the URL-safe alphabet needs no quoting in the
// Content-Type header.
QByteArray randomBoundary()
{
    // Long enough that no file is likely to contain it; the same shape as Qt's boundaries.
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                          random.size() / 4);
    return "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding);
}

QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + '"';
}

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

UploadBody::UploadBody(const QList<UploadRequest::Part> &parts, const QByteArray &boundary)
    : m_boundary(boundary.isEmpty() ? randomBoundary() : boundary)
{
    QByteArray pending;
    const auto flushPending = [&]() {
        if (pending.isEmpty())
            return;
        auto segment = std::make_unique<Segment>();
        segment->bytes = std::exchange(pending, QByteArray());
        m_segments.push_back(std::move(segment));
    };
    for (const UploadRequest::Part &part : parts) {
        QByteArray head = "--" + m_boundary
                          + "\r\nContent-Disposition: form-data; name=" + quoted(part.name);
        if (!part.isFile()) {
            pending += head + "\r\n\r\n" + part.text.toUtf8() + "\r\n";
            continue;
        }
        // A path that was the file itself when it was added is never followed through a
        // symbolic link put in its place meanwhile (one to a file outside a dropped folder).
        const FileIdentity &identity = part.identity;
        const int flags = O_RDONLY | O_CLOEXEC
                          | (identity.isKnown() && identity.plainFile ? O_NOFOLLOW : 0);
        const int fd = ::open(QFile::encodeName(part.filePath).constData(), flags);
        if (fd < 0) {
            if (errno == ELOOP && (flags & O_NOFOLLOW))
                failAsReplaced(part.filePath);
            continue;
        }
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            continue;
        }
        // The file opened must be the one that was added, not another put under its name.
        if (identity.isKnown()
            && (quint64(info.st_dev) != identity.device || quint64(info.st_ino) != identity.inode)) {
            ::close(fd);
            failAsReplaced(part.filePath);
            continue;
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        // Set as raw bytes: the name goes out as UTF-8, as typed.
        pending += head + "; filename=" + quoted(part.fileName)
                   + "\r\nContent-Type: " + part.contentType.toUtf8() + "\r\n\r\n";
        flushPending();
        auto segment = std::make_unique<Segment>();
        segment->fd = fd;
        segment->path = part.filePath;
        segment->size = qint64(info.st_size);
        segment->modified = info.st_mtim;
        segment->statusChanged = info.st_ctim;
        segment->device = info.st_dev;
        segment->inode = info.st_ino;
        m_segments.push_back(std::move(segment));
        pending += "\r\n";
    }
    pending += "--" + m_boundary + "--\r\n";
    flushPending();
    for (const auto &segment : m_segments)
        m_size += segment->length();
}

UploadBody::~UploadBody()
{
    for (const auto &segment : m_segments) {
        if (segment->fd >= 0)
            ::close(segment->fd);
    }
}

QByteArray UploadBody::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

// A change of mode or owner also moves the status change time, so it counts as a change even when
// the contents are the same.
bool UploadBody::fileStillAsTaken(const Segment &segment) const
{
    struct stat info = {};
    if (::fstat(segment.fd, &info) != 0)
        return false;
    // A rewrite in place whose modification time was then restored (a copy tool keeping
    // times) still moves the status change time.
    return qint64(info.st_size) == segment.size && sameTime(info.st_mtim, segment.modified)
           && sameTime(info.st_ctim, segment.statusChanged) && info.st_dev == segment.device
           && info.st_ino == segment.inode;
}

void UploadBody::failAsReplaced(const QString &path)
{
    if (m_failed)
        return;
    // Nothing of the body is sent: its first read fails.
    m_failed = true;
    m_fileChanged = true;
    m_errorString = QFileInfo(path).fileName() + u' '
                    + QCoreApplication::translate("UploadBody", "was replaced since it was added");
}

void UploadBody::fail(const Segment &segment, bool changed, const QString &reason)
{
    m_failed = true;
    m_fileChanged = changed;
    const QString name = QFileInfo(segment.path).fileName();
    m_errorString = changed ? QString(name + u' ' + reason) : QString(name + ": "_L1 + reason);
}

// Fills data across segment borders. With segments of 100, 4096 and 50 bytes, a first call for 200
// copies all 100 of the text and 100 of the file, leaving m_segment at 1 and m_inSegment at 100.
// On -1, anything already copied by the same call is to be dropped.
qint64 UploadBody::read(char *data, qint64 maxSize)
{
    if (m_failed)
        return -1;
    qint64 copied = 0;
    while (copied < maxSize && m_segment < m_segments.size()) {
        Segment &segment = *m_segments[m_segment];
        const qint64 left = segment.length() - m_inSegment;
        const qint64 wanted = std::min(left, maxSize - copied);
        if (segment.fd < 0) {
            std::memcpy(data + copied, segment.bytes.constData() + m_inSegment, size_t(wanted));
        } else if (wanted > 0) {
            // pread takes its offset from m_inSegment and leaves the descriptor's own position
            // alone, so rewind() only has to reset counters. It may return less than asked; the
            // loop then goes round for the rest.
            const ssize_t got = ::pread(segment.fd, data + copied, size_t(wanted), m_inSegment);
            if (got < 0) {
                // Nothing has been advanced yet, so the same range is simply read again.
                if (errno == EINTR)
                    continue;
                fail(segment, false, QString::fromLocal8Bit(std::strerror(errno)));
                return -1;
            }
            if (got == 0) {
                // Shorter than when the body was built: the announced length cannot be met.
                fail(segment,
                     true,
                     QCoreApplication::translate("UploadBody", "changed while uploading"));
                return -1;
            }
            copied += got;
            m_inSegment += got;
            m_position += got;
            if (m_inSegment < segment.length())
                continue;
        }
        if (segment.fd < 0) {
            copied += wanted;
            m_inSegment += wanted;
            m_position += wanted;
        }
        // An empty file gets here without a read and is checked as well. Since the closing
        // boundary follows every file, a failed check always stops the body short of its announced
        // size.
        if (m_inSegment >= segment.length()) {
            // Every byte of the file has been read: it must still be the file whose size
            // and time were taken, or what was read may mix two versions of it.
            if (segment.fd >= 0 && !segment.checked) {
                if (!fileStillAsTaken(segment)) {
                    fail(segment,
                         true,
                         QCoreApplication::translate("UploadBody", "changed while uploading"));
                    return -1;
                }
                segment.checked = true;
            }
            ++m_segment;
            m_inSegment = 0;
        }
    }
    return copied;
}

bool UploadBody::rewind()
{
    if (m_failed)
        return false;
    m_position = 0;
    m_segment = 0;
    m_inSegment = 0;
    // Files not reached yet are compared too, so a change shows up before anything is sent again.
    // Clearing checked makes the next pass repeat the check at each file's end.
    for (const auto &segment : m_segments) {
        if (segment->fd >= 0 && !fileStillAsTaken(*segment)) {
            fail(*segment,
                 true,
                 QCoreApplication::translate("UploadBody", "changed while uploading"));
            return false;
        }
        segment->checked = false;
    }
    return true;
}
