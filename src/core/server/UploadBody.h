#pragma once

#include "server/UploadRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The multipart/form-data body of one upload request, read straight from the files as it
// is sent.
//
// Every file is opened, and its size, modification and status change times and inode taken,
// when the body is built;
// the body then serves exactly those sizes. A file that shrinks, grows or is rewritten
// before its last byte has been read makes read() fail with fileChanged() set, so that a
// body mixing old and new content, or shorter than announced, never reaches the server as a
// complete request.
//
// A file part that names the file it was added as (Part::identity) is sent only if its path
// still leads to that file; otherwise the body fails at its first read with fileChanged() set
// ("… was replaced since it was added"), so that nothing of another file is ever sent.
//
// Built on one thread and then read on another is fine; it is never used by two at once.
class UploadBody final
{
public:
    // The parts in body order (UploadRequest::partsForFile). A file part whose file cannot
    // be opened, or is not a regular file, is left out like a missing one. An empty boundary
    // picks a random one.
    explicit UploadBody(const QList<UploadRequest::Part> &parts, const QByteArray &boundary = {});
    ~UploadBody();
    Q_DISABLE_COPY_MOVE(UploadBody)

    QByteArray boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=..."
    QByteArray contentType() const;
    // Bytes of the whole body, fixed when it was built.
    qint64 size() const { return m_size; }
    qint64 position() const { return m_position; }
    bool atEnd() const { return m_position >= m_size; }

    // Copies up to maxSize bytes of the body into data. Returns the number copied (0 at the
    // end), or -1 when a file could not be read or changed (errorString() says which).
    qint64 read(char *data, qint64 maxSize);
    // Back to the first byte, for a request that has to be sent again. False when a file
    // changed meanwhile.
    bool rewind();

    bool fileChanged() const { return m_fileChanged; }
    QString errorString() const { return m_errorString; }

private:
    struct Segment;

    bool fileStillAsTaken(const Segment &segment) const;
    void fail(const Segment &segment, bool changed, const QString &reason);
    void failAsReplaced(const QString &path);

    QByteArray m_boundary;
    std::vector<std::unique_ptr<Segment>> m_segments;
    qint64 m_size = 0;
    qint64 m_position = 0;
    size_t m_segment = 0;   // the segment that holds m_position
    qint64 m_inSegment = 0; // offset of m_position inside it
    bool m_failed = false;
    bool m_fileChanged = false;
    QString m_errorString;
};
