/*
 * Checks the three-way version comparison and the five yes/no helpers built around the same
 * question, using tables of inputs. Qt Test runs each _data slot first, then calls the slot of the
 * same name once per row, where QFETCH picks the columns up by name and type. A new case therefore
 * needs just one more row.
 */
#include "server/VersionComparison.h"

#include <QTest>

using namespace VersionComparison;
using namespace Qt::StringLiterals;

class TestVersionComparison : public QObject
{
    Q_OBJECT

private slots:
    void compare_data();
    void compare();
    void relatives_data();
    void relatives();
};

void TestVersionComparison::compare_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("version");
    // The sign describes the receiver as seen from the version: 1 is newer, -1 older, 0 equal. It
    // is compared exactly, so a result of 2 would fail.
    QTest::addColumn<int>("expected");

    QTest::newRow("components are numbers") << u"1.10"_s << u"1.9"_s << 1;
    QTest::newRow("older by number") << u"1.9"_s << u"1.10"_s << -1;
    QTest::newRow("missing component is zero") << u"1.2"_s << u"1.2.0"_s << 0;
    QTest::newRow("trailing text ignored") << u"2.0b"_s << u"2.0"_s << 0;
    QTest::newRow("shorter is older") << u"2"_s << u"2.0.1"_s << -1;
    QTest::newRow("identical text") << u"2.1"_s << u"2.1"_s << 0;
    QTest::newRow("newer major") << u"3.0"_s << u"2.99.99"_s << 1;
    QTest::newRow("leading space and sign") << u" +4.1"_s << u"4.1"_s << 0;
    QTest::newRow("negative component") << u"1.-1"_s << u"1.0"_s << -1;
    QTest::newRow("no digits reads zero") << u"1.x"_s << u"1.0"_s << 0;
    QTest::newRow("empty against zero") << QString() << u"0"_s << 0;
    // The long component does not fit in 64 bits and is held at 9223372036854775807, one above the
    // other side, hence 1. Wrapping round or reading it as zero would give -1.
    QTest::newRow("huge component saturates")
        << u"1.99999999999999999999999"_s << u"1.9223372036854775806"_s << 1;
}

void TestVersionComparison::compare()
{
    QFETCH(QString, receiver);
    QFETCH(QString, version);
    QFETCH(int, expected);
    QCOMPARE(compareToVersion(receiver, version), expected);
    // Swapping the arguments must flip the sign, which runs the missing, signed and oversized
    // components through the other parameter as well.
    QCOMPARE(compareToVersion(version, receiver), -expected);
}

void TestVersionComparison::relatives_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("equal");

    QTest::newRow("older") << u"1.0"_s << u"1.1"_s << true << false << false;
    QTest::newRow("newer") << u"1.1"_s << u"1.0"_s << false << true << false;
    QTest::newRow("same") << u"1.0"_s << u"1.0.0"_s << false << false << true;
}

void TestVersionComparison::relatives()
{
    QFETCH(QString, receiver);
    QFETCH(QString, version);
    QFETCH(bool, older);
    QFETCH(bool, newer);
    QFETCH(bool, equal);
    QCOMPARE(isOlderThanVersion(receiver, version), older);
    QCOMPARE(isNewerThanVersion(receiver, version), newer);
    QCOMPARE(isEqualToVersion(receiver, version), equal);
    // The two combined helpers need no columns: equal or older is the same as not newer, and the
    // reverse.
    QCOMPARE(isEqualOrOlderThanVersion(receiver, version), !newer);
    QCOMPARE(isEqualOrNewerThanVersion(receiver, version), !older);
}

QTEST_APPLESS_MAIN(TestVersionComparison)
#include "tst_versioncomparison.moc"
