/*
 * Holds the latest encode and upload readings and turns them into text on request. The two setters
 * store clamped percentages and work out speeds from the times handed in; the figures methods
 * format that state, and the bar and single-line methods build on those figures. Nothing is
 * written to a terminal here. Repeated setter calls with a rising `nowMs` are what make the speeds
 * appear.
 */
#include "ProgressBars.h"

#include "session/ByteCountFormatter.h"

#include <QCoreApplication>
#include <QtMath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

double clampPercent(double p)
{
    // NaN fails both comparisons in std::clamp and would come back unchanged; the later
    // conversions to int need a finite value.
    if (qIsNaN(p))
        return 0;
    return std::clamp(p, 0.0, 100.0);
}

} // namespace

void ProgressBars::setEncoded(double percent, double encodedMs, double totalMs, qint64 nowMs)
{
    m_encodedPercent = clampPercent(percent);
    m_encodedMs = encodedMs;
    m_totalMs = totalMs;
    // The first call fixes the start, so it yields no speed. Later calls give the average since
    // then: 30000 ms of media after 10000 ms is 3.0.
    if (m_encodeStartMs < 0)
        m_encodeStartMs = nowMs;
    const qint64 elapsed = nowMs - m_encodeStartMs;
    if (elapsed > 0)
        m_encodeSpeed = encodedMs / double(elapsed);
}

void ProgressBars::setUploaded(double percent,
                               const QString &bytesText,
                               quint64 bytesWritten,
                               qint64 nowMs)
{
    m_uploadedPercent = clampPercent(percent);
    if (!bytesText.isEmpty())
        m_bytesText = bytesText;
    // A sample needs an earlier reading, a later time and a count that has not dropped, since the
    // unsigned subtraction would wrap.
    if (m_lastBytesMs >= 0 && nowMs > m_lastBytesMs && bytesWritten >= m_lastBytes) {
        const double instant = double(bytesWritten - m_lastBytes) * 1000.0
                               / double(nowMs - m_lastBytesMs);
        // A little smoothing keeps the figure readable between bursts of progress.
        m_uploadSpeed = m_uploadSpeed > 0 ? 0.7 * m_uploadSpeed + 0.3 * instant : instant;
    }
    // A call within the same millisecond leaves the baseline alone, so its bytes count in the next
    // sample. A dropped count does move the baseline, and measuring resumes from there.
    if (m_lastBytesMs < 0 || nowMs > m_lastBytesMs) {
        m_lastBytes = bytesWritten;
        m_lastBytesMs = nowMs;
    }
}

QString ProgressBars::formatBytes(double bytes)
{
    // The session's own formatter, in its compact style and with the C locale's point, so
    // that the bars and the session's texts agree on units and rounding.
    const ByteCountFormatter formatter(QLocale::c(), ByteCountFormatter::Style::Compact);
    // The sign is split off because a negative double cannot be converted to an unsigned integer.
    if (bytes < 0)
        return u'-' + formatter.stringFromByteCount(quint64(-bytes));
    return formatter.stringFromByteCount(quint64(bytes));
}

QString ProgressBars::formatDuration(double milliseconds)
{
    // Part seconds are cut off and negative times become 0. 3723000 ms is 3723 s: 1 hour, 62 % 60
    // = 2 minutes, 3 seconds, shown as 01:02:03.
    const qint64 total = qMax<qint64>(0, qint64(milliseconds / 1000.0));
    const qint64 h = total / 3600;
    const qint64 m = (total / 60) % 60;
    const qint64 s = total % 60;
    if (h > 0)
        return u"%1:%2:%3"_s.arg(h, 2, 10, QLatin1Char('0'))
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return u"%1:%2"_s.arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

QString ProgressBars::encodedFigures() const
{
    // Truncation shows 99.9 as 99, so 100 appears only at the full value.
    QString figures = u"%1%"_s.arg(int(m_encodedPercent), 3);
    if (m_totalMs > 0)
        figures += u"  "_s + formatDuration(m_encodedMs) + u" / "_s + formatDuration(m_totalMs);
    if (m_encodeSpeed > 0)
        figures += u"  "_s + QString::number(m_encodeSpeed, 'f', 1) + u"x"_s;
    return figures;
}

QString ProgressBars::uploadedFigures() const
{
    QString figures = u"%1%"_s.arg(int(m_uploadedPercent), 3);
    if (!m_bytesText.isEmpty())
        figures += u"  "_s + m_bytesText;
    if (m_uploadSpeed > 0)
        figures += u"  "_s + formatBytes(m_uploadSpeed) + u"/s"_s;
    return figures;
}

QString ProgressBars::bar(
    const QString &label, double percent, const QString &figures, int columns, int figuresWidth)
{
    // "Encoded  [#####-----]  50%  ...": the bar takes what the widest figures leave (at
    // least 10), so that both bars line up.
    const QString head = label.leftJustified(9) + u'[';
    // The 2 is for "] " and the 1 keeps the last column free. With a 10-character head, 80 columns
    // and figures of 30, the bar gets 37.
    const int width = std::max(10, columns - int(head.size()) - 2 - figuresWidth - 1);
    // Rounds to the nearest cell; at 50 percent of 37 cells that is 19. A percent within 0 to 100
    // keeps both run lengths from going negative.
    const int filled = int(width * percent / 100.0 + 0.5);
    QString line = head + QString(filled, u'#') + QString(width - filled, u'-') + u"] "_s + figures;
    // The minimum bar width can still make the line too long. A wrapped line would take two rows,
    // while Terminal::eraseBars counts one per bar.
    if (columns > 0 && line.size() > columns - 1)
        line.truncate(std::max(0, columns - 1));
    return line;
}

QStringList ProgressBars::render(int columns) const
{
    const QString encoded = encodedFigures();
    const QString uploaded = m_withUploadBar ? uploadedFigures() : QString();
    const int figuresWidth = int(std::max(encoded.size(), uploaded.size()));
    QStringList lines{bar(QCoreApplication::translate("ProgressBars", "Encoded"),
                          m_encodedPercent,
                          encoded,
                          columns,
                          figuresWidth)};
    if (m_withUploadBar)
        lines << bar(QCoreApplication::translate("ProgressBars", "Uploaded"),
                     m_uploadedPercent,
                     uploaded,
                     columns,
                     figuresWidth);
    return lines;
}

QString ProgressBars::encodedLine() const
{
    return QCoreApplication::translate("ProgressBars", "encoded ") + encodedFigures().trimmed();
}

QString ProgressBars::uploadedLine() const
{
    return QCoreApplication::translate("ProgressBars", "uploaded ") + uploadedFigures().trimmed();
}
