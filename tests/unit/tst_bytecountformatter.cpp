/*
 * Pins the text ByteCountFormatter gives for a byte count in its default style, in the compact
 * style and under a German locale. The first two are table tests: Qt Test runs a slot once for
 * each row its _data slot adds. The rows sit mostly at the edges where a unit, a plural or the
 * number of decimals changes.
 */
#include <QTest>

#include "session/ByteCountFormatter.h"

class TestByteCountFormatter final : public QObject
{
    Q_OBJECT

private slots:
    void decimalUnits_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << QStringLiteral("0 bytes");
        QTest::newRow("one") << quint64(1) << QStringLiteral("1 byte");
        QTest::newRow("below a kilobyte") << quint64(999) << QStringLiteral("999 bytes");
        QTest::newRow("kilobyte is 1000") << quint64(1000) << QStringLiteral("1 KB");
        // 12.499 KB is shown without decimals, so it rounds down to 12.
        QTest::newRow("kilobytes whole") << quint64(12'499) << QStringLiteral("12 KB");
        // 999.6 KB would round to 1000 KB, so the text moves on to 1 MB.
        QTest::newRow("rounds up into MB") << quint64(999'600) << QStringLiteral("1 MB");
        QTest::newRow("megabytes one decimal") << quint64(12'500'000) << QStringLiteral("12.5 MB");
        QTest::newRow("no trailing zero") << quint64(80'000'000) << QStringLiteral("80 MB");
        QTest::newRow("gigabytes two decimals")
            << quint64(1'234'567'890) << QStringLiteral("1.23 GB");
        QTest::newRow("a gibibyte") << quint64(1'073'741'824) << QStringLiteral("1.07 GB");
        QTest::newRow("terabytes") << quint64(2'000'000'000'000) << QStringLiteral("2 TB");
    }

    void decimalUnits()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        // A fixed C locale keeps the decimal point independent of the machine's settings.
        const ByteCountFormatter formatter(QLocale::c());
        QCOMPARE(formatter.stringFromByteCount(bytes), text);
    }

    // The command line's bars use the compact style of the same formatter.
    void compactStyle_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << quint64(1) << QStringLiteral("1 byte");
        QTest::newRow("below a kilobyte") << quint64(999) << QStringLiteral("999 bytes");
        QTest::newRow("kilobytes with a decimal") << quint64(1'500) << QStringLiteral("1.5 KB");
        QTest::newRow("no trailing zero") << quint64(12'000) << QStringLiteral("12 KB");
        // 250.4 MB loses its decimal here, while 1.5 KB above keeps one: compact drops it for
        // large numbers.
        QTest::newRow("hundreds whole") << quint64(250'400'000) << QStringLiteral("250 MB");
        // At one decimal 999.96 KB would read 1000 KB, so rounding has to come before the unit is
        // final.
        QTest::newRow("rounds up into the next unit") << quint64(999'960) << QStringLiteral("1 MB");
        // 1.0737 GB gives 1.1 here and 1.07 in the default style.
        QTest::newRow("a gibibyte") << quint64(1'073'741'824) << QStringLiteral("1.1 GB");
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
        QCOMPARE(formatter.stringFromByteCount(12'500'000), QStringLiteral("12,5 MB"));
    }
};

QTEST_GUILESS_MAIN(TestByteCountFormatter)
#include "tst_bytecountformatter.moc"
