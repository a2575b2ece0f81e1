/*
 * Pins the texts ByteCountFormatter makes from byte counts. Units step by 1000, and the default
 * and compact styles differ in the decimals they keep. Both tables use the C locale, so the
 * expected texts do not depend on the machine; the last test checks that another locale's decimal
 * sign comes through.
 */
#include <QTest>

#include "session/ByteCountFormatter.h"

using namespace Qt::StringLiterals;

class TestByteCountFormatter final : public QObject
{
    Q_OBJECT

private slots:
    void decimalUnits_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << u"0 bytes"_s;
        QTest::newRow("one") << quint64(1) << u"1 byte"_s;
        QTest::newRow("below a kilobyte") << quint64(999) << u"999 bytes"_s;
        QTest::newRow("kilobyte is 1000") << quint64(1000) << u"1 KB"_s;
        QTest::newRow("kilobytes whole") << quint64(12'499) << u"12 KB"_s;
        // 999.6 KB rounds to 1000 KB, which has to appear as 1 MB, so the unit cannot be settled
        // before rounding.
        QTest::newRow("rounds up into MB") << quint64(999'600) << u"1 MB"_s;
        QTest::newRow("megabytes one decimal") << quint64(12'500'000) << u"12.5 MB"_s;
        QTest::newRow("no trailing zero") << quint64(80'000'000) << u"80 MB"_s;
        QTest::newRow("gigabytes two decimals") << quint64(1'234'567'890) << u"1.23 GB"_s;
        // 1,073,741,824 / 10^9 is 1.0737: two decimals give 1.07 here, and the compact style's
        // single decimal gives 1.1.
        QTest::newRow("a gibibyte") << quint64(1'073'741'824) << u"1.07 GB"_s;
        QTest::newRow("terabytes") << quint64(2'000'000'000'000) << u"2 TB"_s;
    }

    void decimalUnits()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        const ByteCountFormatter formatter(QLocale::c());
        QCOMPARE(formatter.stringFromByteCount(bytes), text);
    }

    // The command line's bars use the compact style of the same formatter.
    void compactStyle_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << quint64(1) << u"1 byte"_s;
        QTest::newRow("below a kilobyte") << quint64(999) << u"999 bytes"_s;
        QTest::newRow("kilobytes with a decimal") << quint64(1'500) << u"1.5 KB"_s;
        QTest::newRow("no trailing zero") << quint64(12'000) << u"12 KB"_s;
        // Compact style drops the decimal from 100 upwards: 250.4 becomes 250, while 1.5 keeps its
        // own.
        QTest::newRow("hundreds whole") << quint64(250'400'000) << u"250 MB"_s;
        QTest::newRow("rounds up into the next unit") << quint64(999'960) << u"1 MB"_s;
        QTest::newRow("a gibibyte") << quint64(1'073'741'824) << u"1.1 GB"_s;
    }

    void compactStyle()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        const ByteCountFormatter formatter(QLocale::c(), ByteCountFormatter::Style::Compact);
        QCOMPARE(formatter.stringFromByteCount(bytes), text);
    }

    void followsTheLocale()
    {
        const ByteCountFormatter formatter(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatter.stringFromByteCount(12'500'000), u"12,5 MB"_s);
    }
};

QTEST_GUILESS_MAIN(TestByteCountFormatter)
#include "tst_bytecountformatter.moc"
