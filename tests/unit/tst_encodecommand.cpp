/*
 * Checks the argument lists, bitrate rule and file names that EncodeCommand produces, without
 * starting an encoder. Qt Test runs each private slot as a test; a slot ending in _data fills a
 * table whose rows are passed one at a time to the slot of the same name without the suffix. Rows
 * describe an input through the small Source struct, makeFile turns that into a File with its
 * VideoDetail, and the result is compared with a literal expectation. The bitrates and width set
 * in makeFile reappear in the expected lists, so they have to change together.
 */
#include <QTest>

#include "encoding/EncodeCommand.h"
#include "model/File.h"
#include "model/VideoDetail.h"

using namespace Qt::StringLiterals;

namespace {

// Inputs that vary between rows; the defaults stand for a video with one audio stream and no
// colour data. Rows fill it by position, so reordering the fields would change their meaning, and
// swapping the two bools would still compile.
struct Source
{
    bool isAudio = false;
    bool preserveOriginal = false;
    int audioStreamCount = 1;
    QString audioStreams = u"[0:1]"_s;
    QString colorRange, colorPrimaries, colorTransfer;
};

// Builds a file that is either audio or video, never both. Both kinds get a VideoDetail, because
// preserveOriginal lives there, but width, bitrates and colours are set for video only. The path
// is just text here: nothing in this function opens it.
FilePtr makeFile(const QString &path, const Source &source)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setIsAudio(source.isAudio);
    file->setIsVideo(!source.isAudio);
    file->setAudioStreamCount(source.audioStreamCount);
    file->setAudioStreams(source.audioStreams);
    auto detail = std::make_shared<VideoDetail>();
    detail->setPreserveOriginal(source.preserveOriginal);
    if (!source.isAudio) {
        detail->setWidthToEncode(1280);
        detail->setMinBitrate(u"2500k"_s);
        detail->setMaxBitrate(u"4000k"_s);
        detail->setColorRange(source.colorRange);
        detail->setColorPrimaries(source.colorPrimaries);
        detail->setColorTransfer(source.colorTransfer);
    }
    file->setVideoDetail(detail);
    return file;
}

// Splits on spaces and drops empty parts, so it suits only arguments that contain no space
// themselves. The amerge filter does contain one, which is why those rows build their lists by
// hand.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

// Must match the 1280 width set in makeFile. The height expression rounds to the nearest even
// number: with an aspect ratio of 1.5, ow/a is 853.33, half of it plus 0.5 is 427.17, trunc gives
// 427, and doubling gives 854.
const char *const kVideoFilter = "[in]scale=1280:trunc(ow/a/2+0.5)*2[middle];[middle]yadif[out]";

} // namespace

// Lets Source travel through a QVariant-based test column. The macro specialises a Qt template, so
// it has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(Source)

class TestEncodeCommand final : public QObject
{
    Q_OBJECT

private slots:
    void commandLines_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QStringList>("expected");

        const QString vf = QString::fromUtf8(kVideoFilter);
        // Ends with -vf so that the filter string can follow as a single list element. The minimum
        // bitrate is expected three times: as target rate, as minimum rate and as buffer size.
        const QStringList rates = words(
            "-q:v 1 -b:v 2500k -minrate 2500k -maxrate 4000k -bufsize 2500k -vcodec libx264 "
            "-pix_fmt yuv410p -vf");
        const QStringList audioTail = words("-movflags faststart -c:a aac -b:a 128k");

        QTest::newRow("video, one audio stream")
            << Source{} << false
            << (QStringList{u"-i"_s, u"/media/in/clip.mov"_s} + rates + QStringList{vf} + audioTail
                + words("-max_muxing_queue_size 9999 -y") + QStringList{u"/work/clip.mp4"_s});
        // Passes mp3 as true to show that the flag leaves a video command unchanged. Having no
        // audio stream gives the same list as having one.
        QTest::newRow("video, no audio stream")
            << Source{false, false, 0, QString(), {}, {}, {}} << true
            << (QStringList{u"-i"_s, u"/media/in/clip.mov"_s} + rates + QStringList{vf} + audioTail
                + words("-max_muxing_queue_size 9999 -y") + QStringList{u"/work/clip.mp4"_s});
        // From two streams on, the stream labels and amerge form one argument right after the
        // input, and the muxing queue option is no longer expected.
        QTest::newRow("video, two audio streams are merged")
            << Source{false, false, 2, u"[0:1][0:2]"_s, {}, {}, {}} << false
            << (QStringList{u"-i"_s,
                            u"/media/in/clip.mov"_s,
                            u"-filter_complex"_s,
                            u"[0:1][0:2] amerge=inputs=2"_s}
                + rates + QStringList{vf} + audioTail + QStringList{u"-y"_s, u"/work/clip.mp4"_s});
        // The output path still ends in .mp4 because arguments() is expected to use the path as
        // given; choosing the extension is tested separately in outputNames.
        QTest::newRow("audio to MP3")
            << Source{true, false, 1, u"[0:0]"_s, {}, {}, {}} << true
            << (words("-i /media/in/clip.mov -codec:a libmp3lame -b:a 192k -y")
                + QStringList{u"/work/clip.mp4"_s});
        QTest::newRow("audio to M4A")
            << Source{true, false, 1, u"[0:0]"_s, {}, {}, {}} << false
            << (words("-i /media/in/clip.mov -codec:a aac -movflags faststart -q:a 2 -y")
                + QStringList{u"/work/clip.mp4"_s});
        // Colour options belong after the audio options and before -y. The transfer bt470bg has to
        // come out as gamma28, while the primaries pass through unchanged.
        QTest::newRow("colour arguments follow the case")
            << Source{false, false, 2, u"[0:1][0:2]"_s, u"tv"_s, u"bt709"_s, u"bt470bg"_s} << false
            << (QStringList{u"-i"_s,
                            u"/media/in/clip.mov"_s,
                            u"-filter_complex"_s,
                            u"[0:1][0:2] amerge=inputs=2"_s}
                + rates + QStringList{vf} + audioTail
                + words("-color_range 1 -color_primaries bt709 -color_trc gamma28 -y")
                + QStringList{u"/work/clip.mp4"_s});
    }

    void commandLines()
    {
        QFETCH(Source, source);
        QFETCH(bool, mp3);
        QFETCH(QStringList, expected);
        const FilePtr file = makeFile(u"/media/in/clip.mov"_s, source);
        const QStringList args = EncodeCommand::arguments(*file, u"/work/clip.mp4"_s, mp3);
        QCOMPARE(args, expected);
        // Counts the merged-audio command without its final -y and output path and without colour
        // arguments: 4 for input and merge filter, 15 for the rates up to -vf, 1 for the filter
        // and 6 for the audio tail make 26.
        if (!source.isAudio && source.audioStreamCount >= 2)
            QCOMPARE(args.size() - 2 - EncodeCommand::colorArguments(*file->videoDetail()).size(),
                     26);
    }

    void scaleWidthIsEven_data()
    {
        QTest::addColumn<int>("widthToEncode");
        QTest::addColumn<QString>("filter");
        QTest::newRow("even width unchanged")
            << 1280 << u"[in]scale=1280:trunc(ow/a/2+0.5)*2[middle];[middle]yadif[out]"_s;
        // An odd width is rounded down, 1001 to 1000, not up, so the picture is never scaled wider
        // than the requested size.
        QTest::newRow("odd source width one narrower")
            << 1001 << u"[in]scale=1000:trunc(ow/a/2+0.5)*2[middle];[middle]yadif[out]"_s;
    }

    void scaleWidthIsEven()
    {
        QFETCH(int, widthToEncode);
        QFETCH(QString, filter);
        const FilePtr file = makeFile(u"/media/in/clip.mov"_s, Source{});
        file->videoDetail()->setWidthToEncode(widthToEncode);
        const QStringList args = EncodeCommand::arguments(*file, u"/work/clip.mp4"_s, false);
        const qsizetype vf = args.indexOf(u"-vf"_s);
        QVERIFY(vf >= 0);
        // value() yields an empty string when nothing follows -vf, so a missing filter shows up as
        // a failed comparison instead of an out-of-range access.
        QCOMPARE(args.value(vf + 1), filter);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("primaries");
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QStringList>("expected");

        // A null string means the source carried no such colour data, and no option may be emitted
        // for it. Plain literals in these rows are converted by Qt Test to match the QString
        // columns.
        QTest::newRow("none") << QString() << QString() << QString() << QStringList{};
        QTest::newRow("tv") << "tv" << QString() << QString() << words("-color_range 1");
        QTest::newRow("mpeg") << "mpeg" << QString() << QString() << words("-color_range 1");
        QTest::newRow("pc") << "pc" << QString() << QString() << words("-color_range 2");
        QTest::newRow("jpeg") << "jpeg" << QString() << QString() << words("-color_range 2");
        // An unrecognised range is dropped, not passed on, unlike unrecognised transfers, which go
        // through as they are.
        QTest::newRow("unknown range adds nothing")
            << "unknown" << QString() << QString() << QStringList{};
        QTest::newRow("primaries unchanged")
            << QString() << "bt2020" << QString() << words("-color_primaries bt2020");
        QTest::newRow("bt470bg is gamma28")
            << QString() << QString() << "bt470bg" << words("-color_trc gamma28");
        QTest::newRow("bt470m is gamma22")
            << QString() << QString() << "bt470m" << words("-color_trc gamma22");
        QTest::newRow("other transfers unchanged")
            << QString() << QString() << "smpte2084" << words("-color_trc smpte2084");
        QTest::newRow("all three in order")
            << "pc"
            << "bt709"
            << "bt709" << words("-color_range 2 -color_primaries bt709 -color_trc bt709");
    }

    void colours()
    {
        QFETCH(QString, range);
        QFETCH(QString, primaries);
        QFETCH(QString, transfer);
        QFETCH(QStringList, expected);
        VideoDetail detail;
        detail.setColorRange(range);
        detail.setColorPrimaries(primaries);
        detail.setColorTransfer(transfer);
        QCOMPARE(EncodeCommand::colorArguments(detail), expected);
    }

    // The messages must be registered before the call, and the test fails if one of them never
    // arrives. The transfer line names the source value bt470bg, not the gamma28 that goes into
    // the arguments.
    void colourLogLines()
    {
        VideoDetail detail;
        detail.setColorRange(u"tv"_s);
        detail.setColorTransfer(u"bt470bg"_s);
        QTest::ignoreMessage(QtDebugMsg, "Color range data detected in source file");
        QTest::ignoreMessage(QtDebugMsg, "Setting limited color range (TV)");
        QTest::ignoreMessage(QtDebugMsg, "Setting color transfer characteristics to bt470bg");
        EncodeCommand::colorArguments(detail);
    }

    // Below 1500000 bit/s the range is replaced: the minimum is the source rate divided by 1024
    // and truncated, the maximum is 5 more. For 1200000 that is 1171.875, hence 1171k and 1176k.
    void lowBitrateRule_data()
    {
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::newRow("1499999") << 1499999 << true << "1464k"
                                 << "1469k";
        QTest::newRow("1200000") << 1200000 << true << "1171k"
                                 << "1176k";
        QTest::newRow("1023 bit/s") << 1023 << true << "0k"
                                    << "5k";
        // The limit itself is excluded, so exactly 1500000 leaves the preset range alone.
        QTest::newRow("1500000 keeps the range") << 1500000 << false << "2500k"
                                                 << "4000k";
        // A rate of 0 counts as unknown, not as very low; otherwise such a file would be limited
        // to 0k-5k.
        QTest::newRow("unknown rate keeps the range") << 0 << false << "2500k"
                                                      << "4000k";
    }

    // The rule edits the detail in place and returns whether it did so, so both the result and the
    // stored bitrates are checked.
    void lowBitrateRule()
    {
        QFETCH(int, bitrate);
        QFETCH(bool, applied);
        QFETCH(QString, min);
        QFETCH(QString, max);
        VideoDetail detail;
        detail.setOriginalBitrate(bitrate);
        detail.setMinBitrate(u"2500k"_s);
        detail.setMaxBitrate(u"4000k"_s);
        QCOMPARE(EncodeCommand::applyLowBitrateRule(detail), applied);
        QCOMPARE(detail.minBitrate(), min);
        QCOMPARE(detail.maxBitrate(), max);
    }

    // The extension depends on the kind of file, and on mp3 for audio only. Preserving the
    // original adds _proxy before the extension, which keeps the two names apart even when the
    // extensions match.
    void outputNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isAudio");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<QString>("expected");
        QTest::newRow("video") << "/in/clip.mov" << false << false << true << "clip.mp4";
        QTest::newRow("video kept beside")
            << "/in/clip.mov" << false << true << false << "clip_proxy.mp4";
        QTest::newRow("audio MP3") << "/in/song.wav" << true << false << true << "song.mp3";
        QTest::newRow("audio M4A") << "/in/song.wav" << true << false << false << "song.m4a";
        QTest::newRow("audio kept beside")
            << "/in/song.wav" << true << true << true << "song_proxy.mp3";
        QTest::newRow("only the last extension goes")
            << "/in/day.1.take.mxf" << false << false << false << "day.1.take.mp4";
        QTest::newRow("no extension") << "/in/README" << false << false << false << "README.mp4";
    }

    void outputNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, isAudio);
        QFETCH(bool, preserve);
        QFETCH(bool, mp3);
        QFETCH(QString, expected);
        Source source;
        source.isAudio = isAudio;
        source.preserveOriginal = preserve;
        QCOMPARE(EncodeCommand::outputFileName(*makeFile(path, source), mp3), expected);
    }
};

// Runs without a GUI application object. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEncodeCommand)
#include "tst_encodecommand.moc"
