/*
 * Pins down how loosely typed JSON is read: which stored values count as strings, integers, reals,
 * booleans or containers, and what comes back when the type does not fit. One table runs every
 * kind of value through all the scalar reads, so their differences stand side by side; further
 * tests cover containers, array elements, the rule for numeric strings and the null checks. The
 * reads do not fail on a wrong type but return zero, false, a null string or an empty optional.
 * The last test repeats the key cases on parsed account text.
 */
#include "model/ValidObjects.h"

#include <QJsonDocument>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Needed for the "number" column, whose values are stored in a QVariant.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The object under test holds the value at key "v"; "absent" leaves the key out.
QJsonObject holding(const QJsonValue &value)
{
    QJsonObject object;
    if (!value.isUndefined())
        object.insert(u"v"_s, value);
    return object;
}

// Must be the same key that holding() inserts under, otherwise each row would read as absent.
const QString key = u"v"_s;

} // namespace

class TestValidObjects : public QObject
{
    Q_OBJECT

private slots:
    void scalarReads_data();
    void scalarReads();
    void containers();
    void validObjectAtIndex();
    void numericStrings_data();
    void numericStrings();
    void nullTests();
    void savedAccountText();
};

// One row per kind of stored value, with what every scalar read makes of it.
void TestValidObjects::scalarReads_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("string");
    QTest::addColumn<int>("integer");
    QTest::addColumn<double>("real");
    QTest::addColumn<std::optional<double>>("number");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<bool>("valid");

    // The expected result of numberForKey() where there is no number. doubleForKey() gives 0.0
    // both for a stored 0 and for a word; only the optional tells them apart.
    const std::optional<double> none;
    QTest::newRow("integer") << QJsonValue(42) << QString() << 42 << 42.0 << std::optional(42.0)
                             << true << true;
    // The integer read cuts towards zero: -12.7 becomes -12, not -13.
    QTest::newRow("fraction dropped")
        << QJsonValue(-12.7) << QString() << -12 << -12.7 << std::optional(-12.7) << true << true;
    QTest::newRow("zero is false")
        << QJsonValue(0) << QString() << 0 << 0.0 << std::optional(0.0) << false << true;
    QTest::newRow("two is true") << QJsonValue(2) << QString() << 2 << 2.0 << std::optional(2.0)
                                 << true << true;
    // 1e12 does not fit an int, so the result stops at the largest int instead of wrapping round.
    QTest::newRow("huge number saturates")
        << QJsonValue(1e12) << QString() << std::numeric_limits<int>::max() << 1e12
        << std::optional(1e12) << true << true;
    QTest::newRow("true is a number")
        << QJsonValue(true) << QString() << 1 << 1.0 << std::optional(1.0) << true << true;
    QTest::newRow("false is a number")
        << QJsonValue(false) << QString() << 0 << 0.0 << std::optional(0.0) << false << true;
    // A string can serve as a number but not as a boolean: 42 is true, "42" is false.
    QTest::newRow("numeric string")
        << QJsonValue(u"42"_s) << u"42"_s << 42 << 42.0 << std::optional(42.0) << false << true;
    QTest::newRow("string with fraction")
        << QJsonValue(u"12.7"_s) << u"12.7"_s << 12 << 12.7 << std::optional(12.7) << false << true;
    // The integer read stops at the 'e' and gives 1, while the real read understands the exponent
    // and gives 1000. Reading such a string as an int therefore loses its size.
    QTest::newRow("string with exponent") << QJsonValue(u"1e3"_s) << u"1e3"_s << 1 << 1000.0
                                          << std::optional(1000.0) << false << true;
    QTest::newRow("negative string")
        << QJsonValue(u"-3.5"_s) << u"-3.5"_s << -3 << -3.5 << std::optional(-3.5) << false << true;
    // Spaces around the number are ignored by the numeric reads, but the string read returns them
    // unchanged.
    QTest::newRow("string with spaces")
        << QJsonValue(u" 2.5 "_s) << u" 2.5 "_s << 2 << 2.5 << std::optional(2.5) << false << true;
    // The text as a whole has to be a number. The integer read gives 0 here, not the leading 2,
    // although it gives 12 for "12.7".
    QTest::newRow("trailing garbage")
        << QJsonValue(u"2.5x"_s) << u"2.5x"_s << 0 << 0.0 << none << false << true;
    QTest::newRow("word") << QJsonValue(u"abc"_s) << u"abc"_s << 0 << 0.0 << none << false << true;
    QTest::newRow("string true is no boolean")
        << QJsonValue(u"true"_s) << u"true"_s << 0 << 0.0 << none << false << true;
    // The string column cannot tell null from empty, since QString compares the two as equal;
    // savedAccountText() checks that with isNull().
    QTest::newRow("empty string") << QJsonValue(u""_s) << QString() << 0 << 0.0 << none << false
                                  << true;
    // Null and absent give the same result in every column, and these two are the only rows that
    // are not valid.
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString() << 0 << 0.0 << none << false
                          << false;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QString() << 0 << 0.0 << none
                            << false << false;
    // Valid means present and not null, whatever the type. An object or an array passes that test
    // even though no scalar read gets anything from it.
    QTest::newRow("object") << QJsonValue(QJsonObject{{u"a"_s, 1}}) << QString() << 0 << 0.0 << none
                            << false << true;
    QTest::newRow("array") << QJsonValue(QJsonArray{1, 2}) << QString() << 0 << 0.0 << none << false
                           << true;
}

void TestValidObjects::scalarReads()
{
    QFETCH(QJsonValue, value);
    const QJsonObject object = holding(value);

    // QTEST compares the result with the column of that name in the current row, so no QFETCH is
    // needed for the expected values.
    QTEST(ValidObjects::stringForKey(object, key), "string");
    QTEST(ValidObjects::intForKey(object, key), "integer");
    QTEST(ValidObjects::doubleForKey(object, key), "real");
    QTEST(ValidObjects::numberForKey(object, key), "number");
    QTEST(ValidObjects::boolForKey(object, key), "boolean");
    QTEST(ValidObjects::hasValidObjectForKey(object, key), "valid");
}

void TestValidObjects::containers()
{
    const QJsonObject inner{{u"a"_s, 1}};
    const QJsonArray list{1, u"two"_s, QJsonValue::Null};
    const QJsonObject object{{u"map"_s, inner},
                             {u"list"_s, list},
                             {u"text"_s, u"x"_s},
                             {u"number"_s, 3},
                             {u"null"_s, QJsonValue::Null}};

    QCOMPARE(ValidObjects::dictionaryForKey(object, u"map"_s), std::optional(inner));
    QCOMPARE(ValidObjects::arrayForKey(object, u"list"_s), std::optional(list));
    // Each other type, null and an absent key give an empty optional, not an empty object. The key
    // is passed as the message, since a failure inside the loop would not show which one it was.
    for (const QString &other : {u"list"_s, u"text"_s, u"number"_s, u"null"_s, u"absent"_s})
        QVERIFY2(!ValidObjects::dictionaryForKey(object, other), qPrintable(other));
    for (const QString &other : {u"map"_s, u"text"_s, u"number"_s, u"null"_s, u"absent"_s})
        QVERIFY2(!ValidObjects::arrayForKey(object, other), qPrintable(other));
}

void TestValidObjects::validObjectAtIndex()
{
    const QJsonArray array{u"first"_s, QJsonValue::Null};
    QCOMPARE(ValidObjects::validObjectAtIndex(array, 0), std::optional(QJsonValue(u"first"_s)));
    // A null element is handed back as null, not filtered out.
    const std::optional<QJsonValue> second = ValidObjects::validObjectAtIndex(array, 1);
    QVERIFY(second.has_value());
    QVERIFY(second->isNull());
    // The index equal to the size is the first one out of range; in an empty array that is already
    // 0. Both give an empty optional.
    QVERIFY(!ValidObjects::validObjectAtIndex(array, array.size()));
    QVERIFY(!ValidObjects::validObjectAtIndex(QJsonArray(), 0));
}

void TestValidObjects::numericStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");

    QTest::newRow("digits") << u"12"_s << true;
    QTest::newRow("signed fraction") << u"-3.5"_s << true;
    QTest::newRow("plus sign") << u"+7"_s << true;
    QTest::newRow("exponent") << u"1e3"_s << true;
    QTest::newRow("signed exponent") << u"2.5E-2"_s << true;
    // White space is allowed around the number but not inside it, as the row "1 2" shows.
    QTest::newRow("surrounding white space") << u"\t 12 \n"_s << true;
    QTest::newRow("trailing letters") << u"12abc"_s << false;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("only space") << u"  "_s << false;
    QTest::newRow("only sign") << u"-"_s << false;
    QTest::newRow("two numbers") << u"1 2"_s << false;
    // An exponent needs digits in front of it.
    QTest::newRow("bare exponent") << u"e3"_s << false;
    // Many number parsers accept hexadecimal, "nan" and "inf". Here they are refused, so a string
    // that passes is a finite decimal notation.
    QTest::newRow("hexadecimal") << u"0x10"_s << false;
    QTest::newRow("not a number") << u"nan"_s << false;
    QTest::newRow("infinity") << u"inf"_s << false;
    // These are digits in Unicode, but only the ASCII ones count.
    QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << false;
}

void TestValidObjects::numericStrings()
{
    QFETCH(QString, text);
    // The rule is reachable in two places, once for plain text and once for a JSON value; the same
    // table keeps both in step.
    QTEST(ValidObjects::isValidNumber(text), "numeric");
    QTEST(ConvenienceMethods::isValidNumber(QJsonValue(text)), "numeric");
}

void TestValidObjects::nullTests()
{
    const QJsonValue null(QJsonValue::Null);
    const QJsonValue absent(QJsonValue::Undefined);
    const QJsonValue text(u"x"_s);
    const QJsonValue number(5);

    QVERIFY(ConvenienceMethods::isNull(null));
    QVERIFY(!ConvenienceMethods::notNull(null));
    // An absent value is neither null nor not null.
    QVERIFY(!ConvenienceMethods::isNull(absent));
    // As both checks are false for an absent value, !isNull() does not prove that there is
    // something to read; notNull() does.
    QVERIFY(!ConvenienceMethods::notNull(absent));
    QVERIFY(ConvenienceMethods::notNull(text));
    QVERIFY(ConvenienceMethods::isString(text));
    QVERIFY(!ConvenienceMethods::isString(number));
    // Numbers themselves are not "valid numbers": only strings can be.
    QVERIFY(!ConvenienceMethods::isValidNumber(number));
    QVERIFY(ConvenienceMethods::isValidNumber(QJsonValue(u"5"_s)));
}

// The reads as the account store uses them on text decoded from the keychain.
void TestValidObjects::savedAccountText()
{
    const QJsonObject account = QJsonDocument::fromJson(
                                    R"({"userID":"17","pavlexUrl":"","username":null})")
                                    .object();
    // The id is saved as a string, so this depends on the integer read accepting numeric strings.
    QCOMPARE(ValidObjects::intForKey(account, u"userID"_s), 17);
    // An empty string comes back as a null QString, the same as for the null and the absent key
    // below. Callers can test isNull() for all three cases, and only hasValidObjectForKey() shows
    // that the empty one was stored.
    QVERIFY(ValidObjects::stringForKey(account, u"pavlexUrl"_s).isNull());
    QVERIFY(ValidObjects::hasValidObjectForKey(account, u"pavlexUrl"_s));
    QVERIFY(ValidObjects::stringForKey(account, u"username"_s).isNull());
    QVERIFY(ValidObjects::stringForKey(account, u"apiToken"_s).isNull());
}

QTEST_GUILESS_MAIN(TestValidObjects)
#include "tst_validobjects.moc"
