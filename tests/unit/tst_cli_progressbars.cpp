/*
 * Checks the figures and the layout of the text progress bars. The setters take the time as an
 * argument in milliseconds, so the speeds come out the same on every run, and render() then turns
 * the last values into lines for a given terminal width.
 */
#include <QTest>

#include "ProgressBars.h"

using namespace Qt::StringLiterals;

class TestCliProgressBars final : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 999.0 << u"999 bytes"_s;
        QTest::newRow("kilo") << 1000.0 << u"1 KB"_s;
        QTest::newRow("mega") << 12'500'000.0 << u"12.5 MB"_s;
        // 250.4 loses its decimal, while 12.5 in the row above keeps it.
        QTest::newRow("hundreds") << 250'400'000.0 << u"250 MB"_s;
        // The units are powers of ten: 1,073,741,824 / 1,000,000,000 is about 1.07, shown as 1.1.
        // Binary units would give exactly 1.
        QTest::newRow("giga") << 1'073'741'824.0 << u"1.1 GB"_s;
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
        bars.setEncoded(50, 5000, 10000, 3000); // 5 s of media in 2 s
        bars.setUploaded(25, u"12.5 MB / 50 MB"_s, 0, 1000);
        // A speed needs two samples: 5,000,000 bytes more in 1000 ms gives 5 MB/s.
        bars.setUploaded(25, u"12.5 MB / 50 MB"_s, 5'000'000, 2000);
        const QStringList lines = bars.render(100);
        QCOMPARE(lines.size(), 2);
        for (const QString &line : lines)
            QVERIFY(line.size() < 100);
        QVERIFY(lines.at(0).startsWith("Encoded  ["_L1));
        QVERIFY2(lines.at(0).contains(" 50%  00:05 / 00:10  2.5x"_L1), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(" 25%  12.5 MB / 50 MB  5 MB/s"_L1), qPrintable(lines.at(1)));
        // Half of the encoded bar is filled.
        const qsizetype open = lines.at(0).indexOf(u'[');
        const qsizetype close = lines.at(0).indexOf(u']');
        const QString inner = lines.at(0).mid(open + 1, close - open - 1);
        // A bar with an odd number of cells can't be split evenly, so a difference of one is
        // allowed.
        QVERIFY(qAbs(inner.count(u'#') - inner.count(u'-')) <= 1);
        QCOMPARE(bars.uploadedLine(), u"uploaded 25%  12.5 MB / 50 MB  5 MB/s"_s);
    }

    void percentIsClampedForDisplay()
    {
        ProgressBars bars(false);
        // Not-a-number must come out as 0, and 130 further down as 100.
        bars.setEncoded(qQNaN(), 0, 0, 0);
        QCOMPARE(bars.encodedPercent(), 0.0);
        bars.setUploaded(130, QString(), 0, 0);
        QCOMPARE(bars.uploadedPercent(), 100.0);
        QCOMPARE(bars.render(80).size(), 1); // a local run shows the encoded bar only
    }
};

QTEST_GUILESS_MAIN(TestCliProgressBars)
#include "tst_cli_progressbars.moc"
