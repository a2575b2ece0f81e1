#include "session/UploadProgress.h"

#include "model/File.h"
#include "model/VideoDetail.h"
#include "session/SessionLog.h"

#include <algorithm>

quint64 UploadProgress::addBytes(quint64 sum, double bytes)
{
    const double value = double(sum) + bytes;
    return value <= 0 ? 0 : quint64(value);
}

std::optional<float> UploadProgress::encodedPercent(double milliseconds) const
{
    float percent = float((m_encodedVideosDuration + milliseconds) * 100.0 / m_totalDuration);
    if (percent > 100.0f)
        percent = 100.0f;
    if (percent > 0.0f)
        return percent;
    return std::nullopt;
}

void UploadProgress::correctForBatch(const QList<FilePtr> &filesQueue, const QList<FilePtr> &batch)
{
    // Encoded files are usually smaller than their sources: rescale the progress steps so
    // that the bar still reaches the end of the run, and count the sizes really sent.
    quint64 sourceSum = 0;
    quint64 uploadSum = 0;
    for (const FilePtr &file : filesQueue) {
        const auto detail = file->videoDetail();
        if (batch.contains(file)) {
            const double encodedSize = detail ? detail->encodedSize() : 0.0;
            if (detail && detail->preserveOriginal()) {
                qCDebug(lcSession) << "Preserve original: Using both original and proxy files "
                                      "for size";
                qCDebug(lcSession).noquote()
                    << QString::asprintf("[uploadFilesFromQueue] Original file size: %f bytes",
                                         file->size());
                qCDebug(lcSession).noquote() << QString::asprintf(
                    "[uploadFilesFromQueue] Encoded file: Adding %f bytes to totalBytesToWrite",
                    encodedSize);
                uploadSum = addBytes(uploadSum, file->size());
                uploadSum = addBytes(uploadSum, encodedSize);
                m_totalBytesToWrite = addBytes(m_totalBytesToWrite, encodedSize);
            } else {
                qCDebug(lcSession).noquote() << QString::asprintf(
                    "[uploadFilesFromQueue] Original file: Removing %f bytes from "
                    "totalBytesToWrite",
                    file->size());
                qCDebug(lcSession).noquote() << QString::asprintf(
                    "[uploadFilesFromQueue] Encoded file: Adding %f bytes to totalBytesToWrite",
                    encodedSize);
                m_totalBytesToWrite = addBytes(m_totalBytesToWrite, -file->size());
                m_totalBytesToWrite = addBytes(m_totalBytesToWrite, encodedSize);
                uploadSum = addBytes(uploadSum, encodedSize);
            }
        } else {
            uploadSum = addBytes(uploadSum, file->size());
        }
        sourceSum = addBytes(sourceSum, file->size());
    }
    m_uploadMultiplier = uploadSum > 0 ? float(double(sourceSum) / double(uploadSum)) : 1.0f;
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
    lastUIByteUpdate = m_bytesWritten;
    return true;
}
