#include "encoding/EncoderOutputReader.h"

#include "model/NSDateUtilities.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kMaxUnfinished = 4096;

bool isSeparator(QChar c)
{
    return c == u'\r' || c == u'\n';
}
} // namespace

void EncoderOutputReader::reset()
{
    m_decoder.resetState();
    m_unfinished.clear();
}

std::optional<double> EncoderOutputReader::millisecondsFromTime(const QString &time)
{
    // Status lines say time=N/A before the first frame, and a time before the start of the
    // file is negative; neither tells how far the encode has got.
    static const QRegularExpression pattern(u"^\\d+:\\d+:\\d+(\\.\\d*)?$"_s);
    if (!pattern.match(time).hasMatch())
        return std::nullopt;
    return NSDateUtilities::sharedInstance().millisecondsFromString(time);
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
    if (text.contains("No space left on device"_L1)) {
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

    // Complete lines first: a time cut by the end of the piece is read with the next one.
    qsizetype lineStart = 0;
    while (lineStart < end && !result.milliseconds) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < end && !isSeparator(text[lineEnd]))
            ++lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        const qsizetype at = line.indexOf("time="_L1);
        if (at >= 0) {
            QStringView rest = line.mid(at + 5);
            const qsizetype blank = rest.indexOf(u' ');
            if (blank >= 0)
                rest = rest.left(blank);
            result.milliseconds = millisecondsFromTime(rest.toString());
        }
        lineStart = lineEnd + 1;
    }

    // A time that a blank already follows is complete even while its line is not: it is read
    // now rather than with the next piece, and dropped from the kept end so that the line's
    // end does not report it a second time.
    if (!result.milliseconds) {
        const qsizetype at = m_unfinished.indexOf("time="_L1);
        const qsizetype blank = at >= 0 ? m_unfinished.indexOf(u' ', at + 5) : -1;
        if (blank >= 0) {
            result.milliseconds = millisecondsFromTime(m_unfinished.mid(at + 5, blank - at - 5));
            m_unfinished.remove(0, blank);
        }
    }
    return result;
}
