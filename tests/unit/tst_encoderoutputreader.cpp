/*
 * Feeds an EncoderOutputReader with encoder output cut into arbitrary pieces and checks what it
 * reports after each one: a time in milliseconds, a full disk, undecodable bytes or nothing. One
 * reader serves a whole row, because it carries unfinished text from one piece to the next. The
 * conversion of a time to milliseconds is also tested alone.
 */
#include <QTest>

#include "encoding/EncoderOutputReader.h"

using Pieces = QList<QByteArray>;
// Per piece: -1 no time, -2 full disk, -3 ignored (not text), otherwise the milliseconds.
using Reports = QList<double>;

class TestEncoderOutputReader final : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<Reports>("reports");

        QTest::newRow("one status line") << Pieces{"frame=  10 fps=0.0 q=28.0 size=  256kB "
                                                   "time=00:01:05.43 bitrate=1.0kbits/s\r"}
                                         << Reports{65430};
        // Seconds are rounded to hundredths: 3.456 becomes 3.46, and 3600000 + 120000 + 3460 gives
        // 3723460.
        QTest::newRow("hours and minutes")
            << Pieces{"size=1kB time=01:02:03.456 bitrate=N/A\r"} << Reports{3723460};
        QTest::newRow("only the first time of a piece counts")
            << Pieces{"time=00:00:01.00 a\rtime=00:00:02.00 b\r"} << Reports{1000};
        QTest::newRow("banner without time")
            << Pieces{"ffmpeg version 5\n  built with gcc\n"} << Reports{-1};
        QTest::newRow("time not yet known")
            << Pieces{"frame=0 time=N/A bitrate=N/A\r", "frame=1 time=00:00:00.04 x\r"}
            << Reports{-1, 40};
        // The first piece ends inside the time, so nothing is reported until the second completes
        // it to 00:00:03.50.
        QTest::newRow("a time cut by the end of a piece is read with the next")
            << Pieces{"frame=5 size=2kB time=00:0", "0:03.50 bitrate=1\r"} << Reports{-1, 3500};
        // The blank after the time shows that it is complete, so it is reported at once. It must
        // then count as used, or the second piece would yield 4250 again and not 5000.
        QTest::newRow("a complete time is read before its line ends")
            << Pieces{"frame=5 time=00:00:04.25 bitrate=1.0kbits/s    ",
                      "\rframe=6 time=00:00:05.00 x\r"}
            << Reports{4250, 5000};
        QTest::newRow("a time read before its line ends is not read again")
            << Pieces{"frame=5 time=00:00:04.25 bit", "rate=1.0kbits/s    \r"} << Reports{4250, -1};
        // Without a blank, more digits could still follow, so the time is held back until the
        // carriage return arrives.
        QTest::newRow("a line without a blank after the time, ended by the next piece")
            << Pieces{"frame=5 time=00:00:04.25", "\r"} << Reports{-1, 4250};
        QTest::newRow("full disk wins over a time in the same piece")
            << Pieces{"time=00:00:01.00 x\r[mp4] No space left on device\n"} << Reports{-2};
        // The message is recognised only once both halves are joined, so the first piece reports
        // nothing.
        QTest::newRow("full disk split over two pieces")
            << Pieces{"av_interleaved_write_frame(): No space le", "ft on device\n"}
            << Reports{-1, -2};
        // The bytes ff and fe never occur in UTF-8. The whole piece is rejected, including its
        // readable time, yet the reader goes on with the next one.
        QTest::newRow("bytes that are not text are ignored")
            << Pieces{QByteArray("time=00:00:01.00 \xff\xfe\r"), "time=00:00:02.00 x\r"}
            << Reports{-3, 2000};
        // The bytes c3 and a9 form one character. A cut between them must not make the first piece
        // count as undecodable.
        QTest::newRow("UTF-8 split between pieces is still text")
            << Pieces{"Input #0, from 'caf\xc3", "\xa9.mov':\ntime=00:00:00.50 x\r"}
            << Reports{-1, 500};
        QTest::newRow("negative start time") << Pieces{"time=-00:00:00.05 x\r"} << Reports{-1};
    }

    void pieces()
    {
        QFETCH(Pieces, pieces);
        QFETCH(Reports, reports);
        EncoderOutputReader reader;
        // Comes before the loop, which indexes reports by the position in pieces.
        QCOMPARE(pieces.size(), reports.size());
        for (int i = 0; i < pieces.size(); ++i) {
            const auto result = reader.feed(pieces[i]);
            const double expected = reports[i];
            // For an undecodable piece the other fields are left unchecked.
            if (expected == -3) {
                QVERIFY2(!result.decoded, qPrintable(QString::number(i)));
                continue;
            }
            QVERIFY(result.decoded);
            QCOMPARE(result.noSpaceLeft, expected == -2);
            if (expected == -1 || expected == -2) {
                QVERIFY2(!result.milliseconds, qPrintable(QString::number(i)));
            } else {
                QVERIFY2(result.milliseconds, qPrintable(QString::number(i)));
                QCOMPARE(*result.milliseconds, expected);
            }
        }
    }

    // A negative expected value stands for no result at all, as with N/A. Hundredths are rounded,
    // not cut: 62.345 seconds give 62350.
    void times_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("milliseconds");
        QTest::newRow("whole seconds") << "00:00:05.00" << 5000.0;
        QTest::newRow("rounded to hundredths") << "00:01:02.345" << 62350.0;
        QTest::newRow("no fraction") << "00:00:07" << 7000.0;
        QTest::newRow("N/A") << "N/A" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }

    void times()
    {
        QFETCH(QString, time);
        QFETCH(double, milliseconds);
        const auto result = EncoderOutputReader::millisecondsFromTime(time);
        if (milliseconds < 0) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(*result, milliseconds);
        }
    }
};

QTEST_GUILESS_MAIN(TestEncoderOutputReader)
#include "tst_encoderoutputreader.moc"
