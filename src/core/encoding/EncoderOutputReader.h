#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

// Follows the encoder tool's combined output piece by piece as the pipe delivers it. The
// tool ends its status lines with carriage returns and a piece may stop anywhere, so the
// unfinished end of a piece is kept (a few kilobytes at most) and read with the next one;
// nothing else is collected.
class EncoderOutputReader final
{
public:
    struct Result
    {
        bool decoded = true;                // false: the piece was not text and was ignored
        bool noSpaceLeft = false;           // "No space left on device" was seen
        std::optional<double> milliseconds; // the first complete progress time of the piece
        QString text;                       // the piece as text, for the log
    };

    Result feed(const QByteArray &piece);
    void reset();

    // "hh:mm:ss.xx" to milliseconds (NSDateUtilities' conversion). Nothing for text that is
    // not a time, such as N/A or a negative time.
    static std::optional<double> millisecondsFromTime(const QString &time);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_unfinished;
};
