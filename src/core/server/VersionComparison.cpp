#include "VersionComparison.h"

#include <QList>
#include <QStringView>

#include <limits>

namespace VersionComparison {

namespace {

// The leading integer of a component, read the way a C library reads an integer from the
// start of a text: white space skipped, an optional sign, then digits up to the first other
// character. No digits gives 0; a value too large for 64 bits saturates rather than wraps.
qint64 leadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace

int compareToVersion(const QString &receiver, const QString &version)
{
    if (receiver == version)
        return 0;
    const QList<QStringView> mine = QStringView(receiver).split(u'.');
    const QList<QStringView> theirs = QStringView(version).split(u'.');
    const qsizetype count = std::max(mine.size(), theirs.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 a = i < mine.size() ? leadingInteger(mine.at(i)) : 0;
        const qint64 b = i < theirs.size() ? leadingInteger(theirs.at(i)) : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

bool isOlderThanVersion(const QString &receiver, const QString &version)
{
    return compareToVersion(receiver, version) < 0;
}

bool isNewerThanVersion(const QString &receiver, const QString &version)
{
    return compareToVersion(receiver, version) > 0;
}

bool isEqualToVersion(const QString &receiver, const QString &version)
{
    return compareToVersion(receiver, version) == 0;
}

bool isEqualOrOlderThanVersion(const QString &receiver, const QString &version)
{
    return compareToVersion(receiver, version) <= 0;
}

bool isEqualOrNewerThanVersion(const QString &receiver, const QString &version)
{
    return compareToVersion(receiver, version) >= 0;
}

} // namespace VersionComparison
