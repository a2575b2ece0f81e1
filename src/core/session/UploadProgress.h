#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <memory>
#include <optional>

class File;
using FilePtr = std::shared_ptr<File>;

// The byte and duration counts of one run, from which the two progress bars are drawn.
// Plain arithmetic, no notifications: the run decides what to post.
//
// The server client counts every byte of the request body, multipart framing included,
// against a total made of file sizes; the written count is therefore held at the total and
// the percent at 100, so that nothing shown ever passes the end before the run's own
// closing 100 %.
class UploadProgress final
{
public:
    // Progress posts are throttled to one per this many bytes sent.
    static constexpr quint64 kUIByteUpdateStep = 2'500'000;

    // Adds a double to an unsigned 64-bit sum the way the counters are kept: in double, then
    // truncated back, never below zero.
    static quint64 addBytes(quint64 sum, double bytes);

    // A file of the run: its source size counts towards the bytes to send; a file to be
    // encoded also adds its duration to the total to encode.
    void addSource(double size) { m_totalBytesToWrite = addBytes(m_totalBytesToWrite, size); }
    // A file that is sent as it is, with what the server client sends for it (the copy
    // encoded before, of a resumed run, in place of its source).
    void addFileAsSent(const File *file, double size);
    // A file to be encoded: until correctForBatch() puts its real size in place, its copy
    // counts as `expected` bytes (see EncodeCommand::expectedBytes()), beside its source
    // when the original is sent too; without an estimate, as its source's size, so that
    // what is shown then is what it always was.
    void addFileToEncode(const File *file,
                         double sourceSize,
                         std::optional<double> expected,
                         bool preserveOriginal);
    void addDurationToEncode(double milliseconds) { m_totalDuration += milliseconds; }

    // The encode percent to post for x milliseconds of the current file, or nothing for 0.
    std::optional<float> encodedPercent(double milliseconds) const;
    // An encode ended, successfully or not.
    void encodeEnded(double durationMilliseconds)
    {
        m_encodedVideosDuration += durationMilliseconds;
    }

    // Corrects the totals when a batch of encoded files is about to be sent (the sizes
    // really sent replace the sources) and rescales the progress steps; logs each step.
    void correctForBatch(const QList<FilePtr> &filesQueue, const QList<FilePtr> &batch);

    // n more bytes were sent; returns whether a progress post is due (against the mark of
    // the last post, which outlives the run and is moved here when a post is due).
    bool addWritten(quint64 bytes, quint64 &lastUIByteUpdate);

    // An upload stopped half way is sent again from its start: what it had sent no longer
    // counts.
    void takeBack(quint64 bytes);

    // Both complete endings start the counts over.
    void clearByteCounts()
    {
        m_bytesWritten = 0;
        m_totalBytesToWrite = 0;
    }

    double totalDuration() const { return m_totalDuration; }
    double encodedVideosDuration() const { return m_encodedVideosDuration; }
    quint64 totalBytesToWrite() const { return m_totalBytesToWrite; }
    quint64 bytesWritten() const { return m_bytesWritten; }
    float currentUploadPercent() const { return m_currentUploadPercent; }
    float uploadMultiplier() const { return m_uploadMultiplier; }

private:
    // What each file counts for in the total, and the part of it that stands in for an
    // encoded copy not yet made; files not in them count as their source's size.
    double countedOf(const File &file) const;
    QHash<const File *, double> m_counted;
    QHash<const File *, double> m_expected;
    double m_totalDuration = 0;
    double m_encodedVideosDuration = 0;
    quint64 m_totalBytesToWrite = 0;
    // Everything sent, framing included; what is shown is held at the total.
    quint64 m_bytesSent = 0;
    quint64 m_bytesWritten = 0;
    float m_currentUploadPercent = 0;
    float m_uploadMultiplier = 1.0f;
};
