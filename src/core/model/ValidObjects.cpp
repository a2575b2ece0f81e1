/*
 * Reads typed values out of decoded JSON, giving a neutral result where the type does not fit.
 * Numeric reads share one path: numberOf() takes numbers, booleans and strings that pass
 * isValidNumber(), and both floating-point readers rest on it. intForKey() goes its own way,
 * because it must truncate and saturate and reads only the leading digits of a string. No state is
 * kept between calls apart from the pattern, compiled once.
 */
#include "model/ValidObjects.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QRegularExpression &numericPattern()
{
    // A leading or trailing dot is accepted ("12.", ".5"), as a number scanner would.
    static const QRegularExpression pattern(
        uR"(\A[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"_s);
    return pattern;
}

int saturatedInt(double value)
{
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Casting a double outside the range of int is undefined behaviour; infinities end here or at
    // the upper limit too.
    if (value <= lowest)
        return std::numeric_limits<int>::min();
    if (value >= highest)
        return std::numeric_limits<int>::max();
    return int(std::trunc(value));
}

// The leading integer part of a numeric string: "12.7" -> 12, "1e3" -> 1, "-0.5" -> 0.
int leadingInteger(const QString &numeric)
{
    const QString text = numeric.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == u'+' || text.at(end) == u'-'))
        ++end;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    // Going through double lets long digit runs saturate: "99999999999" gives the largest int,
    // where toInt() would fail and give 0. For ".5" no digits are collected, the conversion fails
    // and the result is 0.
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok ? saturatedInt(value) : 0;
}

// Numbers and booleans count as numbers; a JSON true or false is 1 or 0.
std::optional<double> numberOf(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (ValidObjects::isValidNumber(value))
        return value.toString().trimmed().toDouble();
    return std::nullopt;
}

} // namespace

namespace ValidObjects {

QString stringForKey(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // An empty string becomes a null one, so callers can't tell it from a missing key.
    if (!value.isString() || value.toString().isEmpty())
        return QString();
    return value.toString();
}

int intForKey(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble())
        return saturatedInt(value.toDouble());
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    // The exponent is ignored for strings only: "1e3" gives 1 here but 1000 from doubleForKey(),
    // while the JSON number 1e3 gives 1000 from both.
    if (isValidNumber(value))
        return leadingInteger(value.toString());
    return 0;
}

double doubleForKey(const QJsonObject &object, const QString &key)
{
    return numberOf(object.value(key)).value_or(0.0);
}

std::optional<double> numberForKey(const QJsonObject &object, const QString &key)
{
    return numberOf(object.value(key));
}

bool boolForKey(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        return value.toBool();
    // Strings fall through to false, even "1" or "true", although intForKey() reads "1" as 1.
    if (value.isDouble())
        return value.toDouble() != 0.0;
    return false;
}

std::optional<QJsonObject> dictionaryForKey(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonArray> arrayForKey(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

bool hasValidObjectForKey(const QJsonObject &object, const QString &key)
{
    // value() returns an undefined value for an absent key, which isNull() doesn't cover, hence
    // both tests.
    const QJsonValue value = object.value(key);
    return !value.isNull() && !value.isUndefined();
}

std::optional<QJsonValue> validObjectAtIndex(const QJsonArray &array, qsizetype index)
{
    if (index < 0 || index >= array.size())
        return std::nullopt;
    return array.at(index);
}

bool isValidNumber(const QString &text)
{
    return numericPattern().match(text.trimmed()).hasMatch();
}

bool isValidNumber(const QJsonValue &value)
{
    return value.isString() && isValidNumber(value.toString());
}

} // namespace ValidObjects

namespace ConvenienceMethods {

bool isNull(const QJsonValue &value)
{
    return value.isNull();
}

bool notNull(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

bool isString(const QJsonValue &value)
{
    return value.isString();
}

} // namespace ConvenienceMethods
