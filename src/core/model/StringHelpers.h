#pragma once

#include <QString>

// Small string helpers shared by the encoder's progress reader and the tag editor.

namespace NSObjectUtilities {

// True for a null string and for one of length 0; white space is not trimmed.
bool isEmptyString(const QString &string);

} // namespace NSObjectUtilities

namespace Contains {

// Exact, case-sensitive containment.
bool containsString(const QString &receiver, const QString &string);
// Position of the first occurrence, -1 when the text does not occur.
qsizetype indexOfSubstring(const QString &receiver, const QString &string);
// Position just past the first occurrence, -1 when the text does not occur.
qsizetype indexAtEndOfSubstring(const QString &receiver, const QString &string);
// The text from the index up to, not including, the first separator after it; the whole
// rest when there is no separator, empty when the index is past the end.
QString substringFromIndex(const QString &receiver, qsizetype index, const QString &separator);
// The receiver without the run of characters from the set at its start (or its end).
QString stringByTrimmingLeadingCharactersInSet(const QString &receiver, const QString &set);
QString stringByTrimmingTrailingCharactersInSet(const QString &receiver, const QString &set);

} // namespace Contains
