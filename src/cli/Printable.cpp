#include "Printable.h"

using namespace Qt::StringLiterals;

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The backslash starts every escape, so it is written as one itself: a name holding
        // a backslash and "n" must not read like a name holding a line feed.
        if (u == u'\\') {
            out += "\\\\"_L1;
            continue;
        }
        if (u >= 0x20 && u != 0x7f && !(u >= 0x80 && u <= 0x9f) && u != 0x2028 && u != 0x2029) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\n':
            out += "\\n"_L1;
            break;
        case u'\t':
            out += "\\t"_L1;
            break;
        case u'\r':
            out += "\\r"_L1;
            break;
        case 0x1b:
            out += "\\e"_L1;
            break;
        default:
            if (u < 0x100)
                out += u"\\x%1"_s.arg(uint(u), 2, 16, QLatin1Char('0'));
            else
                out += u"\\u%1"_s.arg(uint(u), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted << u'"' + QString(name).replace(u'"', "\"\""_L1) + u'"';
    return quoted.join(", "_L1);
}
