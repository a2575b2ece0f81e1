#pragma once

#include <QString>
#include <QStringList>

// The two bars of a run (encoded and uploaded) as text: percent, amounts and speed. Time is
// passed in, never read here, so the figures can be checked without waiting.
class ProgressBars
{
public:
    explicit ProgressBars(bool withUploadBar = true)
        : m_withUploadBar(withUploadBar)
    {}

    void setWithUploadBar(bool on) { m_withUploadBar = on; }
    bool withUploadBar() const { return m_withUploadBar; }

    // encodedMs and totalMs are the media time encoded so far and in all; 0 when unknown.
    void setEncoded(double percent, double encodedMs, double totalMs, qint64 nowMs);
    // bytesText is the pipeline's own "12.5 MB / 80 MB" text; bytesWritten feeds the speed.
    void setUploaded(double percent, const QString &bytesText, quint64 bytesWritten, qint64 nowMs);

    double encodedPercent() const { return m_encodedPercent; }
    double uploadedPercent() const { return m_uploadedPercent; }

    // One line per bar, fitted to the terminal width.
    QStringList render(int columns) const;
    // The one line written per notification when standard error is not a terminal.
    QString encodedLine() const;
    QString uploadedLine() const;

    // "12.5 MB": decimal units, as the session's byte counts are shown.
    static QString formatBytes(double bytes);
    // "01:02:03" or "02:03".
    static QString formatDuration(double milliseconds);

private:
    QString encodedFigures() const;
    QString uploadedFigures() const;
    static QString bar(const QString &label,
                       double percent,
                       const QString &figures,
                       int columns,
                       int figuresWidth);

    bool m_withUploadBar;
    double m_encodedPercent = 0;
    double m_encodedMs = 0;
    double m_totalMs = 0;
    double m_encodeSpeed = 0; // media time per wall time
    qint64 m_encodeStartMs = -1;

    double m_uploadedPercent = 0;
    QString m_bytesText;
    double m_uploadSpeed = 0; // bytes per second
    quint64 m_lastBytes = 0;
    qint64 m_lastBytesMs = -1;
};
