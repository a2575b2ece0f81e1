#include "encoding/EncoderOutputReader.h"

#include <QRegularExpression>

#include <cmath>

namespace {
constexpr qsizetype kMaxUnfinished = 4096;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
} // namespace

void EncoderOutputReader::reset()
{
    m_decoder.resetState();
    m_unfinished.clear();
}

std::optional<double> EncoderOutputReader::millisecondsFromTime(const QString &time)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(-?)(\\d+):(\\d+):(\\d+(?:\\.\\d*)?)$"));
    const QRegularExpressionMatch match = pattern.match(time);
    if (!match.hasMatch())
        return std::nullopt;
    const double hours = match.captured(2).toDouble();
    const double minutes = match.captured(3).toDouble();
    const double seconds = match.captured(4).toDouble();
    const double total = hours * 3600000 + minutes * 60000 + std::round(seconds * 100) / 100 * 1000;
    return match.captured(1).isEmpty() ? total : -total;
}

EncoderOutputReader::Result EncoderOutputReader::feed(const QByteArray &piece)
{
    Result result;
    const QString decoded = m_decoder.decode(piece);
    if (m_decoder.hasError()) {
        m_decoder.resetState();
        result.decoded = false;
        return result;
    }
    result.text = decoded;

    const QString text = m_unfinished + decoded;
    if (text.contains(QLatin1String("No space left on device"))) {
        result.noSpaceLeft = true;
        m_unfinished.clear();
        return result;
    }

    qsizetype end = text.size();
    while (end > 0 && !isSeparator(text[end - 1]))
        --end;
    m_unfinished = text.mid(end);
    if (m_unfinished.size() > kMaxUnfinished)
        m_unfinished = m_unfinished.right(kMaxUnfinished);

    // Complete lines only: a time cut by the end of the piece is read with the next one.
    qsizetype lineStart = 0;
    while (lineStart < end && !result.milliseconds) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < end && !isSeparator(text[lineEnd]))
            ++lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        const qsizetype at = line.indexOf(QLatin1String("time="));
        if (at >= 0) {
            QStringView rest = line.mid(at + 5);
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                rest = rest.left(blank);
            result.milliseconds = millisecondsFromTime(rest.toString());
        }
        lineStart = lineEnd + 1;
    }
    return result;
}
