/*
 * Turns literal JSON probe reports into File objects and checks what the File then says about
 * itself. No external program runs and no media file is read: the reports are byte arrays written
 * in the tests, and applyToFile() puts its findings on the File it is given. One table-driven test
 * covers how a file is classed as video, audio or neither, another how several video streams
 * merge, and the last the duration read on its own. The tests share no state, since a fresh File
 * is made wherever one is needed.
 */
#include <QTest>

#include "encoding/ProbeReport.h"
#include "model/File.h"
#include "model/VideoDetail.h"

using namespace Qt::StringLiterals;

class TestProbeReport final : public QObject
{
    Q_OBJECT

private slots:
    void arguments()
    {
        // The path holds a space and is still expected as one list element without quotes, because
        // the list is meant for a process call and not for a shell. The comparison covers the
        // order too, with the path last.
        QCOMPARE(ProbeReport::arguments(u"/m/a b.mov"_s),
                 (QStringList{u"-v"_s,
                              u"quiet"_s,
                              u"-print_format"_s,
                              u"json"_s,
                              u"-show_entries"_s,
                              u"format=duration"_s,
                              u"-show_streams"_s,
                              u"/m/a b.mov"_s}));
    }

    void reports_data()
    {
        // Reports give durations in seconds, while the expected column is in milliseconds.
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<bool>("isAudio");
        QTest::addColumn<int>("audioStreamCount");
        QTest::addColumn<QString>("audioStreams");
        QTest::addColumn<double>("duration"); // -1: no VideoDetail

        // The duration is rounded to hundredths of a second: 12.344 becomes 12.34 s, so 12340. A
        // stream index may be a number or a string, as "2" here still gives [0:2].
        QTest::newRow("video with two audio streams")
            << QByteArray(R"({"streams":[{"index":0,"codec_type":"video","width":1920,"height":1080},
                            {"index":1,"codec_type":"audio"},{"index":"2","codec_type":"audio"}],
                            "format":{"duration":"12.344"}})")
            << true << true << false << 2 << "[0:1][0:2]" << 12340.0;
        // Here the duration is a bare JSON number, which has to work like the quoted form. 12.346
        // goes up to 12.35 s, so 12350.
        QTest::newRow("rounding half up")
            << QByteArray(R"({"streams":[{"codec_type":"video"}],"format":{"duration":12.346}})")
            << true << true << false << 0 << "" << 12350.0;
        // The limit is exclusive. The detail is still created and keeps its 500 ms; only isVideo()
        // turns false.
        QTest::newRow("exactly 0.5 s is not video")
            << QByteArray(R"({"streams":[{"codec_type":"video"}],"format":{"duration":"0.5"}})")
            << true << false << false << 0 << "" << 500.0;
        QTest::newRow("audio only keeps only the duration")
            << QByteArray(R"({"streams":[{"index":0,"codec_type":"audio","bit_rate":"128000"}],
                            "format":{"duration":"3.2"}})")
            << true << false << true << 1 << "[0:0]" << 3200.0;
        // The audio stream is counted and listed, yet the file is not audio either: the video
        // stream rules that out even when its length is 0.
        QTest::newRow("no format duration: a video of length 0 is not video")
            << QByteArray(R"({"streams":[{"codec_type":"video"},{"index":1,"codec_type":"audio"}]})")
            << true << false << false << 1 << "[0:1]" << 0.0;
        // The format duration of 4 s is dropped, because without an audio or video stream no
        // VideoDetail is made to hold it.
        QTest::newRow("no streams") << QByteArray(R"({"format":{"duration":"4"}})") << true << false
                                    << false << 0 << "" << -1.0;
        QTest::newRow("subtitles and data are ignored")
            << QByteArray(R"({"streams":[{"codec_type":"subtitle"},{"codec_type":"data"}]})")
            << true << false << false << 0 << "" << -1.0;
        QTest::newRow("not JSON") << QByteArray("garbage") << false << false << false << 0 << ""
                                  << -1.0;
        QTest::newRow("empty") << QByteArray() << false << false << false << 0 << "" << -1.0;
    }

    void reports()
    {
        QFETCH(QByteArray, report);
        QFETCH(bool, parsed);
        QFETCH(bool, isVideo);
        QFETCH(bool, isAudio);
        QFETCH(int, audioStreamCount);
        QFETCH(QString, audioStreams);
        QFETCH(double, duration);

        File file;
        // The return value tells only whether the report parsed, not whether it described usable
        // media; "no streams" returns true.
        QCOMPARE(ProbeReport::applyToFile(file, report), parsed);
        QCOMPARE(file.isVideo(), isVideo);
        QCOMPARE(file.isAudio(), isAudio);
        QCOMPARE(file.audioStreamCount(), audioStreamCount);
        QCOMPARE(file.audioStreams(), audioStreams);
        // A missing detail and a detail of length 0 are different results, so -1 stands for the
        // first and 0.0 is compared as a real duration.
        if (duration < 0) {
            QVERIFY(!file.videoDetail());
        } else {
            QVERIFY(file.videoDetail());
            QCOMPARE(file.videoDetail()->duration(), duration);
        }
    }

    void videoStreamFields()
    {
        File file;
        ProbeReport::applyToFile(file, R"({"streams":[
            {"index":0,"codec_type":"video","width":640,"height":"360","bit_rate":"1200000",
             "duration":"9.99","color_range":"tv","color_space":"bt709","color_transfer":"",
             "color_primaries":"bt709"},
            {"index":1,"codec_type":"video","width":1280,"height":720,"bit_rate":"3000000",
             "color_range":"pc","color_transfer":"bt470bg"}],
            "format":{"duration":"10.004"}})");
        // With several video streams the last one wins.
        const VideoDetailPtr detail = file.videoDetail();
        QCOMPARE(detail->width(), 1280.0);
        QCOMPARE(detail->height(), 720.0);
        QCOMPARE(detail->originalBitrate(), 3000000);
        // The length comes from the format section, 10.004 s rounded to 10000 ms, and not from the
        // first stream's own 9.99.
        QCOMPARE(detail->duration(), 10000.0);
        QCOMPARE(detail->colorRange(), u"pc"_s);
        QCOMPARE(detail->colorTransfer(), u"bt470bg"_s);
        // The last stream replaces the earlier one whole. The first had bt709 here, but the second
        // names no primaries, so nothing may be carried over.
        QVERIFY(detail->colorPrimaries().isNull());
        QVERIFY(detail->colorSpace().isNull());

        File first;
        ProbeReport::applyToFile(first, R"({"streams":[{"codec_type":"video","width":640,
            "color_transfer":"","color_primaries":"bt709"}],"format":{"duration":"1"}})");
        // An empty string in the report counts as absent and reads back as null.
        QVERIFY(first.videoDetail()->colorTransfer().isNull());
        QCOMPARE(first.videoDetail()->colorPrimaries(), u"bt709"_s);
        QCOMPARE(first.videoDetail()->originalBitrate(), 0);
    }

    void formatDuration()
    {
        QCOMPARE(ProbeReport::formatDuration(R"({"format":{"duration":"8.99"}})").value(), 8990.0);
        // Valid JSON without a duration gives 0, while text that does not parse gives no value at
        // all, so a caller can tell the two apart.
        QCOMPARE(ProbeReport::formatDuration(R"({})").value(), 0.0);
        QVERIFY(!ProbeReport::formatDuration("").has_value());
    }
};

// No GUI application is created, so the test runs without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProbeReport)
#include "tst_probereport.moc"
