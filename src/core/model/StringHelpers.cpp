/*
 * Searches, cuts and trims strings without changing the receiver. The index functions feed
 * substringFromIndex: a position found past a label marks where its value starts, and the -1 of a
 * failed search yields an empty string there.
 */
#include "model/StringHelpers.h"

namespace NSObjectUtilities {

bool isEmptyString(const QString &string)
{
    return string.isEmpty();
}

} // namespace NSObjectUtilities

namespace Contains {

bool containsString(const QString &receiver, const QString &string)
{
    return receiver.contains(string, Qt::CaseSensitive);
}

qsizetype indexOfSubstring(const QString &receiver, const QString &string)
{
    return receiver.indexOf(string, 0, Qt::CaseSensitive);
}

qsizetype indexAtEndOfSubstring(const QString &receiver, const QString &string)
{
    const qsizetype index = indexOfSubstring(receiver, string);
    // The -1 must be kept apart, because adding the length to it would look like a real position.
    return index < 0 ? -1 : index + string.size();
}

QString substringFromIndex(const QString &receiver, qsizetype index, const QString &separator)
{
    if (index < 0 || index >= receiver.size())
        return QString::fromLatin1("");
    // For "time=00:01 x", index 5 and a space as separator, end is 10 and the result is "00:01".
    const qsizetype end = separator.isEmpty()
                              ? -1
                              : receiver.indexOf(separator, index, Qt::CaseSensitive);
    return end < 0 ? receiver.mid(index) : receiver.mid(index, end - index);
}

QString stringByTrimmingLeadingCharactersInSet(const QString &receiver, const QString &set)
{
    qsizetype start = 0;
    while (start < receiver.size() && set.contains(receiver.at(start)))
        ++start;
    return receiver.mid(start);
}

QString stringByTrimmingTrailingCharactersInSet(const QString &receiver, const QString &set)
{
    qsizetype end = receiver.size();
    // Testing end first keeps the index valid when the whole string is trimmed away.
    while (end > 0 && set.contains(receiver.at(end - 1)))
        --end;
    return receiver.left(end);
}

} // namespace Contains
