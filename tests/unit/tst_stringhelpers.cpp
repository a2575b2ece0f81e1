/*
 * Checks the small text helpers that pick values out of tool output: searching, cutting and
 * trimming strings, and turning a time such as 00:00:01.20 into milliseconds. The wider tests are
 * driven by tables: a _data() method fills the rows, and QTest runs the method of the same name
 * once for each row. No state is shared between rows.
 */
#include "model/NSDateUtilities.h"
#include "model/StringHelpers.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStringHelpers : public QObject
{
    Q_OBJECT

private slots:
    void isEmptyString();
    void substrings();
    void substringFromIndex_data();
    void substringFromIndex();
    void trimming_data();
    void trimming();
    void millisecondsFromString_data();
    void millisecondsFromString();
};

void TestStringHelpers::isEmptyString()
{
    QVERIFY(NSObjectUtilities::isEmptyString(QString()));
    // A null and an empty string both count as empty, but a single space does not: nothing is
    // trimmed first.
    QVERIFY(NSObjectUtilities::isEmptyString(u""_s));
    QVERIFY(!NSObjectUtilities::isEmptyString(u" "_s));
    QVERIFY(!NSObjectUtilities::isEmptyString(u"a"_s));
}

void TestStringHelpers::substrings()
{
    const QString line = u"frame=  10 fps=25 time=00:00:01.20 bitrate=1500k"_s;
    QVERIFY(Contains::containsString(line, u"time="_s));
    // The search is case-sensitive.
    QVERIFY(!Contains::containsString(line, u"TIME="_s));
    // "frame=  10 " takes 11 characters and "fps=25 " another 7, so the match starts at 18; the
    // end index is the one just past it, 18 + 5 = 23.
    QCOMPARE(Contains::indexOfSubstring(line, u"time="_s), 18);
    QCOMPARE(Contains::indexAtEndOfSubstring(line, u"time="_s), 23);
    QCOMPARE(Contains::indexOfSubstring(line, u"speed="_s), -1);
    // A missing text gives -1 here too, not -1 plus the length of the text.
    QCOMPARE(Contains::indexAtEndOfSubstring(line, u"speed="_s), -1);
}

void TestStringHelpers::substringFromIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("up to separator") << u"time=00:01 bitrate"_s << 5 << u" "_s << u"00:01"_s;
    QTest::newRow("no separator takes the rest") << u"time=00:01"_s << 5 << u" "_s << u"00:01"_s;
    // The space at 1 lies before the start index 2, so the one at 3 ends the piece.
    QTest::newRow("separator before index ignored") << u"a b c"_s << 2 << u" "_s << u"b"_s;
    QTest::newRow("separator at index") << u"ab cd"_s << 2 << u" "_s << u""_s;
    // The whole separator has to match: ", " is found at 3, which leaves the one character at 2.
    QTest::newRow("longer separator") << u"x=1, y=2"_s << 2 << u", "_s << u"1"_s;
    QTest::newRow("index at end") << u"abc"_s << 3 << u" "_s << u""_s;
}

void TestStringHelpers::substringFromIndex()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, separator);
    QTEST(Contains::substringFromIndex(text, index, separator), "expected");
}

void TestStringHelpers::trimming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("leading");
    QTest::addColumn<QString>("trailing");

    // The set is a list of single characters, not a prefix: each comma or space at the end in
    // question goes, in whatever order, while the ", " inside the text stays.
    QTest::newRow("commas and spaces")
        << u", ,tag, one ,"_s << u", "_s << u"tag, one ,"_s << u", ,tag, one"_s;
    QTest::newRow("only members") << u"   "_s << u" "_s << u""_s << u""_s;
    QTest::newRow("no members") << u"tag"_s << u" "_s << u"tag"_s << u"tag"_s;
    QTest::newRow("empty") << u""_s << u" "_s << u""_s << u""_s;
}

void TestStringHelpers::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, set);
    QTEST(Contains::stringByTrimmingLeadingCharactersInSet(text, set), "leading");
    QTEST(Contains::stringByTrimmingTrailingCharactersInSet(text, set), "trailing");
}

// The results are rounded to hundredths of a second: 3.456 s becomes 3.46 s, so the first row
// gives 3600000 + 120000 + 3460.
void TestStringHelpers::millisecondsFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("milliseconds");

    QTest::newRow("hours minutes seconds") << u"01:02:03.456"_s << 3723460.0;
    QTest::newRow("whole seconds") << u"00:00:05.00"_s << 5000.0;
    // 2.345 s lies halfway between two hundredths and goes up to 2.35 s: 60000 + 2350.
    QTest::newRow("half rounds up") << u"00:01:02.345"_s << 62350.0;
    QTest::newRow("below half rounds down") << u"00:00:00.344"_s << 340.0;
    QTest::newRow("half of the last hundredth") << u"00:00:00.005"_s << 10.0;
    QTest::newRow("carry into the next second") << u"00:00:59.999"_s << 60000.0;
    QTest::newRow("many hours") << u"25:00:00.00"_s << 90000000.0;
    // Components are read from the left, so two of them are hours and minutes, not minutes and
    // seconds.
    QTest::newRow("missing seconds") << u"01:02"_s << 3720000.0;
    QTest::newRow("only hours") << u"02"_s << 7200000.0;
    QTest::newRow("empty") << u""_s << 0.0;
    // An unreadable component counts as zero and the others still count: 0 hours and 1 minute.
    QTest::newRow("unreadable component") << u"xx:01:00.00"_s << 60000.0;
    QTest::newRow("not available") << u"N/A"_s << 0.0;
}

void TestStringHelpers::millisecondsFromString()
{
    QFETCH(QString, text);
    QTEST(NSDateUtilities::sharedInstance().millisecondsFromString(text), "milliseconds");
}

QTEST_GUILESS_MAIN(TestStringHelpers)
#include "tst_stringhelpers.moc"
