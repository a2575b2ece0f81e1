/*
 * Checks the progress text of the command line: how byte amounts are worded, and what the encoding
 * and upload bars show. The bar tests feed samples through setEncoded and setUploaded, then
 * compare the lines from render and the percentages read back.
 */
#include <QTest>

#include "ProgressBars.h"

class TestCliProgressBars final : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 999.0 << QStringLiteral("999 bytes");
        QTest::newRow("kilo") << 1000.0 << QStringLiteral("1 KB");
        QTest::newRow("mega") << 12'500'000.0 << QStringLiteral("12.5 MB");
        QTest::newRow("hundreds") << 250'400'000.0 << QStringLiteral("250 MB");
        // Units are decimal: 1,073,741,824 / 1,000,000,000 is 1.07, shown as 1.1 GB, where units
        // of 1024 would give 1 GB.
        QTest::newRow("giga") << 1'073'741'824.0 << QStringLiteral("1.1 GB");
    }

    void bytes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(ProgressBars::formatBytes(bytes), text);
    }

    void barsFitAndShowFigures()
    {
        ProgressBars bars;
        bars.setEncoded(50, 5000, 10000, 1000);
        // Both samples report 5000 ms of media, so the speed comes from the time since the first
        // call: 5000 / (3000 - 1000) = 2.5x.
        bars.setEncoded(50, 5000, 10000, 3000); // 5 s of media in 2 s
        bars.setUploaded(25, QStringLiteral("12.5 MB / 50 MB"), 0, 1000);
        bars.setUploaded(25, QStringLiteral("12.5 MB / 50 MB"), 5'000'000, 2000);
        const QStringList lines = bars.render(100);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY(line.size() < 100);
        QVERIFY(lines.at(0).startsWith(QLatin1String("Encoded  [")));
        QVERIFY2(lines.at(0).contains(QLatin1String(" 50%  00:05 / 00:10  2.5x")),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(QLatin1String(" 25%  12.5 MB / 50 MB  5 MB/s")),
                 qPrintable(lines.at(1)));
        // Half of the encoded bar is filled.
        const qsizetype open = lines.at(0).indexOf(QLatin1Char('['));
        const qsizetype close = lines.at(0).indexOf(QLatin1Char(']'));
        const QString inner = lines.at(0).mid(open + 1, close - open - 1);
        // A bar with an odd number of cells cannot split evenly, hence the tolerance of one.
        QVERIFY(qAbs(inner.count(QLatin1Char('#')) - inner.count(QLatin1Char('-'))) <= 1);
        QCOMPARE(bars.uploadedLine(), QStringLiteral("uploaded 25%  12.5 MB / 50 MB  5 MB/s"));
    }

    void percentIsClampedForDisplay()
    {
        ProgressBars bars(false);
        // A percentage that is not a number counts as 0, and 130 below is cut to 100.
        bars.setEncoded(qQNaN(), 0, 0, 0);
        QCOMPARE(bars.encodedPercent(), 0.0);
        bars.setUploaded(130, QString(), 0, 0);
        QCOMPARE(bars.uploadedPercent(), 100.0);
        QCOMPARE(bars.render(80).size(), 1); // a local run shows the encoded bar only
    }
};

QTEST_GUILESS_MAIN(TestCliProgressBars)
#include "tst_cli_progressbars.moc"
