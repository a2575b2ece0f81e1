#include "session/UploadProgress.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "session/SessionLog.h"

#include <algorithm>

// Subtracting works by passing a negative value: 100 and -150 give 0. The check comes before the
// cast because converting a negative double to an unsigned integer is undefined.
quint64 UploadProgress::addBytes(quint64 sum, double bytes)
{
    const double value = double(sum) + bytes;
    return value <= 0 ? 0 : quint64(value);
}

// With 60,000 ms already encoded, 30,000 ms into the current file and a total of 120,000 ms, the
// result is 75.
std::optional<float> UploadProgress::encodedPercent(double milliseconds) const
{
    float percent = float((m_encodedVideosDuration + milliseconds) * 100.0 / m_totalDuration);
    if (percent > 100.0f)
        percent = 100.0f;
    // With no duration and no progress the division is 0/0; the NaN fails this comparison too, so
    // nothing is posted.
    if (percent > 0.0f)
        return percent;
    return std::nullopt;
}

void UploadProgress::addFileAsSent(const File *file, double size)
{
    m_counted.insert(file, size);
    addSource(size);
}

void UploadProgress::addFileToEncode(const File *file,
                                     double sourceSize,
                                     std::optional<double> expected,
                                     bool preserveOriginal)
{
    if (!expected) {
        addSource(sourceSize);
        return;
    }
    const double counted = preserveOriginal ? sourceSize + *expected : *expected;
    m_counted.insert(file, counted);
    m_expected.insert(file, *expected);
    addSource(counted);
}

double UploadProgress::countedOf(const File &file) const
{
    return m_counted.value(&file, file.size());
}

void UploadProgress::correctForBatch(const QList<FilePtr> &filesQueue, const QList<FilePtr> &batch)
{
    // Encoded files are usually smaller than their sources: rescale the progress steps so
    // that the bar still reaches the end of the run, and count the sizes really sent in
    // place of what stood in for them (the expected size, or else the source's).
    quint64 countedSum = 0;
    quint64 uploadSum = 0;
    for (const FilePtr &file : filesQueue) {
        const double counted = countedOf(*file);
        countedSum = addBytes(countedSum, counted);
        if (!batch.contains(file)) {
            uploadSum = addBytes(uploadSum, counted);
            continue;
        }
        const auto detail = file->videoDetail();
        const double encodedSize = detail ? detail->encodedSize() : 0.0;
        const bool preserve = detail && detail->preserveOriginal();
        // The original sent beside its copy was counted from the start.
        const auto expected = m_expected.constFind(file.get());
        const double standIn = expected != m_expected.cend() ? *expected
                               : preserve                    ? 0.0
                                                             : file->size();
        if (preserve) {
            qCDebug(lcSession) << "Preserve original: Using both original and proxy files "
                                  "for size";
            qCDebug(lcSession).noquote()
                << QString::asprintf("[uploadFilesFromQueue] Original file size: %f bytes",
                                     file->size());
        } else {
            qCDebug(lcSession).noquote()
                << QString::asprintf("[uploadFilesFromQueue] Original file: Removing %f bytes from "
                                     "totalBytesToWrite",
                                     standIn);
        }
        qCDebug(lcSession).noquote() << QString::asprintf(
            "[uploadFilesFromQueue] Encoded file: Adding %f bytes to totalBytesToWrite",
            encodedSize);
        m_totalBytesToWrite = addBytes(m_totalBytesToWrite, -standIn);
        m_totalBytesToWrite = addBytes(m_totalBytesToWrite, encodedSize);
        uploadSum = addBytes(uploadSum, counted - standIn + encodedSize);
        m_counted.insert(file.get(), counted - standIn + encodedSize);
        m_expected.remove(file.get());
    }
    m_uploadMultiplier = uploadSum > 0 ? float(double(countedSum) / double(uploadSum)) : 1.0f;
    // A total corrected downwards must not leave the count shown above it.
    m_bytesWritten = std::min(m_bytesSent, m_totalBytesToWrite);
}

void UploadProgress::takeBack(quint64 bytes)
{
    bytes = std::min(bytes, m_bytesSent);
    m_bytesSent -= bytes;
    m_bytesWritten = std::min(m_bytesSent, m_totalBytesToWrite);
    const float step = m_totalBytesToWrite > 0
                           ? float(double(bytes) * 100.0 / double(m_totalBytesToWrite)
                                   * double(m_uploadMultiplier))
                           : 0.0f;
    m_currentUploadPercent = std::max(0.0f, m_currentUploadPercent - step);
}

bool UploadProgress::addWritten(quint64 bytes, quint64 &lastUIByteUpdate)
{
    m_bytesSent += bytes;
    // m_bytesSent itself is not capped, so the shown count can catch up if correctForBatch() later
    // raises the total.
    m_bytesWritten = std::min(m_bytesSent, m_totalBytesToWrite);
    const float step = m_totalBytesToWrite > 0
                           ? float(double(bytes) * 100.0 / double(m_totalBytesToWrite)
                                   * double(m_uploadMultiplier))
                           : 0.0f;
    m_currentUploadPercent = std::min(100.0f, m_currentUploadPercent + step);

    // Unsigned on purpose: a mark left above bytesWritten by an earlier run wraps around
    // and so lets the first step of the new run through.
    if (m_bytesWritten - lastUIByteUpdate < kUIByteUpdateStep)
        return false;
    // The mark moves only when a post is due, so small reports add up: two of 1,500,000 bytes from
    // a mark of 0 give false, then true.
    lastUIByteUpdate = m_bytesWritten;
    return true;
}
