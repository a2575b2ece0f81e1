#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Tolerant typed reads from decoded JSON. Server answers, tool reports and the stored
// account are read through these so that a missing key, a null or a value of the wrong
// type yields a neutral result instead of a failure. None of them throws.
namespace ValidObjects {

// The string, or a null QString when the key is absent, null, not a string or empty.
QString stringForKey(const QJsonObject &object, const QString &key);
// A number with its fraction dropped (true/false read as 1/0), the leading integer digits of
// a numeric string, 0 otherwise. Out-of-range values saturate.
int intForKey(const QJsonObject &object, const QString &key);
// A number (true/false read as 1/0) or the value of a numeric string; 0 otherwise.
double doubleForKey(const QJsonObject &object, const QString &key);
// Like doubleForKey, but nothing when the value is neither a number nor a numeric string.
std::optional<double> numberForKey(const QJsonObject &object, const QString &key);
// True for a non-zero number or true; false for strings and everything else.
bool boolForKey(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> dictionaryForKey(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> arrayForKey(const QJsonObject &object, const QString &key);
// True for any value but null and absent, the empty string included.
bool hasValidObjectForKey(const QJsonObject &object, const QString &key);

// The element at the index, nothing when the index is not below the count. A null element
// is returned as it is.
std::optional<QJsonValue> validObjectAtIndex(const QJsonArray &array, qsizetype index);

// Whether the whole text, surrounding white space aside, is one decimal number: optional
// sign, digits, optional fraction, optional exponent ("12", "-3.5", "1e3").
bool isValidNumber(const QString &text);
// Only strings can be numeric; numbers themselves are not "valid numbers" here.
bool isValidNumber(const QJsonValue &value);

} // namespace ValidObjects

// Null tests on any decoded value.
namespace ConvenienceMethods {

// True for the JSON null value only.
bool isNull(const QJsonValue &value);
// Negation of isNull, except that an absent (undefined) value reads as neither.
bool notNull(const QJsonValue &value);
bool isString(const QJsonValue &value);
using ValidObjects::isValidNumber;

} // namespace ConvenienceMethods
