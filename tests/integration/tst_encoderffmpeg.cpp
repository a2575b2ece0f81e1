// The probe and the encode jobs with the real ffmpeg and ffprobe, on clips generated with
// lavfi for each run.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "TestSupport.h"
#include "encoding/Encoder.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "tst_encoderjobs_recorder.h"

using namespace Qt::StringLiterals;

namespace {

// In milliseconds. It is an upper limit for one wait on a real tool, not a delay: the waiting
// calls and macros go on as soon as their condition holds.
constexpr int kWait = 120000;

// Splits at spaces and drops empty pieces, with no notion of quoting, so an argument that itself
// contains a space cannot go through here. File names such as "two audio.mp4" are therefore
// appended as list elements of their own.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// initTestCase() has ffmpeg make the source clips once. The tests then probe them through an
// Encoder, encode some of them, and read the results back with a separate ffprobe run, so that an
// output is judged by its content and not by what the encoder says of it. A RecordingDelegate
// collects the callbacks, and the tests wait on the number of recorded events. The clips are
// shared by all tests, so their sizes, lengths and bit rates are part of what the tests expect.
class TestEncoderFFmpeg final : public QObject
{
    Q_OBJECT

private:
    // Holds the sources in "in" and the encoder's outputs in "work". It is removed with everything
    // in it when the test object is destroyed.
    QTemporaryDir m_dir;

    // Only builds the path; nothing checks that the clip exists. The "gone.mov" row of
    // probe_data() depends on that.
    QString clip(const QString &name) const { return m_dir.filePath(u"in/"_s + name); }

    // Runs ffmpeg with the given arguments between the common options and the output path, which
    // ffmpeg expects last. A failure is logged with its cause and returned as false, so the
    // QVERIFY in initTestCase() stops the whole run before a test meets a missing clip.
    bool generate(const QString &name, const QStringList &arguments)
    {
        QProcess ffmpeg;
        // ffmpeg writes its errors to standard error; merging the channels lets the readAll()
        // below put them into the warning.
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(Encoder::findTool(u"ffmpeg"_s),
                     QStringList{u"-v"_s, u"error"_s, u"-y"_s} + arguments
                         + QStringList{clip(name)});
        if (!ffmpeg.waitForFinished(kWait)) {
            // The second wait collects the killed child, so that the QProcess is not destroyed
            // while its process still runs.
            ffmpeg.kill();
            ffmpeg.waitForFinished();
            qWarning().noquote() << "generating" << name << "did not finish";
            return false;
        }
        // The exit code means something only after a normal exit, so both are checked.
        if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            qWarning().noquote() << "generating" << name << "failed:" << ffmpeg.readAll();
            return false;
        }
        return true;
    }

    // What ffprobe says about an output, for checking it.
    QJsonObject report(const QString &path)
    {
        const auto output = Encoder::runToEnd(Encoder::findTool(u"ffprobe"_s),
                                              words("-v quiet -print_format json -show_format "
                                                    "-show_streams")
                                                  + QStringList{path},
                                              kWait);
        // A failed run gives an empty object. Lookups in it yield 0 or an empty string, so the
        // caller's comparison fails with a readable value.
        return output ? QJsonDocument::fromJson(*output).object() : QJsonObject();
    }

    // Returns the first stream whose codec_type matches, in the order ffprobe lists them, or an
    // empty object if there is none. Further streams of the same type stay unnoticed, which is why
    // encodeQueue() counts the audio streams itself.
    QJsonObject firstStream(const QJsonObject &report, const QString &type)
    {
        const QJsonArray streams = report.value("streams"_L1).toArray();
        for (const QJsonValue &stream : streams) {
            if (stream.toObject().value("codec_type"_L1).toString() == type)
                return stream.toObject();
        }
        return {};
    }

    void configure(Encoder &encoder, RecordingDelegate &delegate)
    {
        encoder.setWorkFolder(m_dir.filePath(u"work"_s));
        encoder.setDelegate(&delegate);
    }

    // Starts a probe and returns once the delegate has recorded one more event. After a timeout
    // the test is marked as failed, but the file is still returned and the caller goes on.
    FilePtr probed(Encoder &encoder, RecordingDelegate &delegate, const QString &name)
    {
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(clip(name)));
        // Counted before the probe starts, because one delegate serves several probes in a row: in
        // encodeQueue() the expected sizes are 1, 2 and 3.
        const qsizetype before = delegate.events.size();
        encoder.loadVideoDetailsForFileInBackground(file);
        // On failure the macro executes a plain "return;", which does not compile in a function
        // that returns a FilePtr. The lambda gives it a void function to return from.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), before + 1, kWait); }();
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(u"in"_s)));
        const QStringList video = words("-f lavfi -i testsrc=size=320x240:rate=25:duration=2");
        // The -map order fixes the stream numbers: video is 0 and the two tones are 1 and 2, which
        // probe_data() expects as "[0:1][0:2]". The 1000k target keeps the source under the limit
        // that encodeQueue() asserts before it encodes.
        QVERIFY(generate(u"two audio.mp4"_s,
                         video
                             + words("-f lavfi -i sine=frequency=440:duration=2 -f lavfi -i "
                                     "sine=frequency=880:duration=2 -map 0:v -map 1:a -map 2:a "
                                     "-c:v libx264 -pix_fmt yuv420p -b:v 1000k -c:a aac")));
        // The noise makes the picture hard to compress, so the clip really uses a high bit rate.
        // encodeQueue() needs that: its chosen range must survive for this file while it is
        // replaced for the other one.
        QVERIFY(
            generate(u"colour.mp4"_s,
                     words(
                         "-f lavfi -i testsrc=size=320x180:rate=25:duration=2,noise=alls=80:allf=t "
                         "-f lavfi -i "
                         "sine=duration=2 -c:v libx264 -pix_fmt yuv420p -b:v 3000k "
                         "-color_range tv -colorspace bt709 -color_primaries bt709 "
                         "-color_trc gamma28 -c:a aac")));
        QVERIFY(generate(u"song.wav"_s, words("-f lavfi -i sine=duration=2")));
        // Audio is mapped first, so it is stream 0 and the picture stream 1. The colour source
        // lasts a single frame, and the attached_pic disposition marks it as a cover instead of a
        // moving picture.
        QVERIFY(generate(
            u"cover.mp3"_s,
            words("-f lavfi -i sine=duration=2 -f lavfi -i color=c=red:size=64x64:duration=0.04 "
                  "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v mjpeg "
                  "-disposition:v attached_pic")));
        QVERIFY(generate(
            u"short cover.mp3"_s,
            words("-f lavfi -i sine=duration=0.3 -f lavfi -i color=c=red:size=64x64:duration=0.04 "
                  "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v mjpeg "
                  "-disposition:v attached_pic")));
        // At 25 frames a second this is 10 frames: a valid video whose only peculiarity is its
        // length.
        QVERIFY(generate(u"short.mp4"_s,
                         words("-f lavfi -i testsrc=size=320x240:rate=25:duration=0.4 -c:v "
                               "libx264 -pix_fmt yuv420p")));
        // One byte value repeated 4096 times has no container structure, so the file exists and
        // can be opened but holds nothing ffprobe can describe.
        QFile unreadable(clip(u"unreadable.mov"_s));
        QVERIFY(unreadable.open(QIODevice::WriteOnly));
        unreadable.write(QByteArray(4096, '\x5a'));
    }

    // Qt Test calls this before each test function and again before each data row, so every row of
    // probe() gets it anew.
    void init() { TestSupport::failOnFaultWarnings(); }

    void probe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<bool>("isAudio");
        QTest::addColumn<int>("audioStreamCount");
        QTest::addColumn<QString>("audioStreams");
        QTest::addColumn<double>("width"); // -1: no VideoDetail, 0: audio's duration only

        QTest::newRow("video with two audio streams")
            << "two audio.mp4" << true << false << 2 << "[0:1][0:2]" << 320.0;
        QTest::newRow("audio only") << "song.wav" << false << true << 1 << "[0:0]" << 0.0;
        QTest::newRow("audio with a cover picture counts as video")
            << "cover.mp3" << true << false << 1 << "[0:0]" << 64.0;
        // The record still gets a VideoDetail with the cover's width although both flags are
        // false, so the presence of a detail does not mean that the file can be encoded.
        QTest::newRow("short audio with a cover picture is neither")
            << "short cover.mp3" << false << false << 1 << "[0:0]" << 64.0;
        QTest::newRow("0.4 s clip is neither") << "short.mp4" << false << false << 0 << "" << 320.0;
        QTest::newRow("unreadable file is neither")
            << "unreadable.mov" << false << false << 0 << "" << -1.0;
        QTest::newRow("missing file is neither") << "gone.mov" << false << false << 0 << "" << -1.0;
    }

    void probe()
    {
        QFETCH(QString, name);
        QFETCH(bool, isVideo);
        QFETCH(bool, isAudio);
        QFETCH(int, audioStreamCount);
        QFETCH(QString, audioStreams);
        QFETCH(double, width);

        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const FilePtr file = probed(encoder, delegate, name);
        // The same event ends a probe that found nothing, so the unreadable and the missing file
        // pass here too.
        QCOMPARE(delegate.events.last().kind, u"details"_s);
        QCOMPARE(file->isVideo(), isVideo);
        QCOMPARE(file->isAudio(), isAudio);
        QCOMPARE(file->audioStreamCount(), audioStreamCount);
        QCOMPARE(file->audioStreams(), audioStreams);
        // A negative width stands for "no detail expected". The test must end here, because the
        // lines below dereference the detail.
        if (width < 0) {
            QVERIFY(!file->videoDetail());
            return;
        }
        const VideoDetailPtr detail = file->videoDetail();
        QVERIFY(detail);
        QCOMPARE(detail->width(), width);
        // Durations are in milliseconds. The rows that are neither video nor audio are left out,
        // since their clips last 300 or 400 ms.
        if (isVideo || isAudio) {
            // lavfi clips last 2 s; containers add a few milliseconds at most.
            QVERIFY2(qAbs(detail->duration() - 2000) <= 100,
                     qPrintable(QString::number(detail->duration())));
        }
    }

    void probeReadsColourAndBitRate()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const FilePtr file = probed(encoder, delegate, u"colour.mp4"_s);
        const VideoDetailPtr detail = file->videoDetail();
        QCOMPARE(detail->width(), 320.0);
        QCOMPARE(detail->height(), 180.0);
        QCOMPARE(detail->colorRange(), u"tv"_s);
        QCOMPARE(detail->colorSpace(), u"bt709"_s);
        QCOMPARE(detail->colorPrimaries(), u"bt709"_s);
        // The clip was made with gamma28, but ffprobe calls that transfer curve bt470bg, and the
        // encoder stores ffprobe's name.
        QCOMPARE(detail->colorTransfer(), u"bt470bg"_s);
        QVERIFY(detail->originalBitrate() > 0);
    }

    void encodeQueue()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // Makes the song come out as "song.mp3"; encodeAudioToM4A() leaves this alone and gets an
        // .m4a.
        delegate.audioAsMP3 = true;

        const FilePtr twoAudio = probed(encoder, delegate, u"two audio.mp4"_s);
        twoAudio->videoDetail()->setWidthToEncode(160);
        twoAudio->videoDetail()->setMinBitrate(u"2000k"_s);
        twoAudio->videoDetail()->setMaxBitrate(u"3000k"_s);
        const FilePtr colour = probed(encoder, delegate, u"colour.mp4"_s);
        colour->videoDetail()->setWidthToEncode(256);
        colour->videoDetail()->setMinBitrate(u"1500k"_s);
        colour->videoDetail()->setMaxBitrate(u"2500k"_s);
        colour->videoDetail()->setPreserveOriginal(true);
        const FilePtr song = probed(encoder, delegate, u"song.wav"_s);
        const int twoAudioBitrate = twoAudio->videoDetail()->originalBitrate();
        // The source must lie clearly below the 2000k chosen above, otherwise the replacement of
        // the range checked further down would not happen.
        QVERIFY(twoAudioBitrate > 0 && twoAudioBitrate < 1500000);

        encoder.encodeFiles({twoAudio, colour, song});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 3, kWait);
        const auto ends = delegate.ends();
        QCOMPARE(ends[0].file, twoAudio);
        QCOMPARE(ends[1].file, colour);
        QCOMPARE(ends[2].file, song);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ends[i].kind, u"finished"_s);
            QCOMPARE(ends[i].isLast, i == 2);
        }
        QVERIFY(!delegate.ofKind(u"state"_s).isEmpty());

        // Two audio streams merged into one; scaled to the chosen width with an even height;
        // the source's low bit rate replaced the chosen range.
        const QString twoAudioOut = twoAudio->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(twoAudioOut).fileName(), u"two audio.mp4"_s);
        // Integer division: a source of 1000000 bit/s gives 976, so the range becomes "976k" to
        // "981k".
        const int k = twoAudioBitrate / 1024;
        QCOMPARE(twoAudio->videoDetail()->minBitrate(), u"%1k"_s.arg(k));
        QCOMPARE(twoAudio->videoDetail()->maxBitrate(), u"%1k"_s.arg(k + 5));
        const QJsonObject twoAudioReport = report(twoAudioOut);
        QCOMPARE(firstStream(twoAudioReport, u"video"_s).value("width"_L1).toInt(), 160);
        QCOMPARE(firstStream(twoAudioReport, u"video"_s).value("height"_L1).toInt(), 120);
        // Each tone is a mono stream, so two channels in the output show that both were merged and
        // neither was dropped.
        QCOMPARE(firstStream(twoAudioReport, u"audio"_s).value("channels"_L1).toInt(), 2);
        int audioStreams = 0;
        for (const QJsonValue &stream : twoAudioReport.value("streams"_L1).toArray())
            audioStreams += stream.toObject().value("codec_type"_L1).toString() == "audio"_L1 ? 1
                                                                                              : 0;
        QCOMPARE(audioStreams, 1);
        QCOMPARE(twoAudio->videoDetail()->encodedSize(), double(QFileInfo(twoAudioOut).size()));

        // The original is kept beside: "_proxy"; the colour description is carried over.
        const QString colourOut = colour->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(colourOut).fileName(), u"colour_proxy.mp4"_s);
        // The noisy source has a high enough bit rate, so here the chosen range stays as it was
        // set.
        QCOMPARE(colour->videoDetail()->minBitrate(), u"1500k"_s);
        const QJsonObject colourVideo = firstStream(report(colourOut), u"video"_s);
        QCOMPARE(colourVideo.value("width"_L1).toInt(), 256);
        // The source is 320x180, so a width of 256 gives 256 * 180 / 320 = 144.
        QCOMPARE(colourVideo.value("height"_L1).toInt(), 144);
        QCOMPARE(colourVideo.value("codec_name"_L1).toString(), u"h264"_s);
        QCOMPARE(colourVideo.value("color_range"_L1).toString(), u"tv"_s);
        QCOMPARE(colourVideo.value("color_primaries"_L1).toString(), u"bt709"_s);
        QCOMPARE(colourVideo.value("color_transfer"_L1).toString(), u"bt470bg"_s);

        const QString songOut = song->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(songOut).fileName(), u"song.mp3"_s);
        QCOMPARE(firstStream(report(songOut), u"audio"_s).value("codec_name"_L1).toString(),
                 u"mp3"_s);
        // The last callback may come before the last child has gone; this waits until the encoder
        // counts none.
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    void encodeAudioToM4A()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const FilePtr song = probed(encoder, delegate, u"song.wav"_s);
        song->videoDetail()->setPreserveOriginal(true);
        encoder.encodeFiles({song});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, u"finished"_s);
        const QString out = song->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(out).fileName(), u"song_proxy.m4a"_s);
        const QJsonObject outReport = report(out);
        QCOMPARE(firstStream(outReport, u"audio"_s).value("codec_name"_L1).toString(), u"aac"_s);
        QVERIFY(
            qAbs(outReport.value("format"_L1).toObject().value("duration"_L1).toString().toDouble()
                 - 2.0)
            < 0.1);
    }

    // An unreadable source makes ffmpeg give up at once; its missing output fails the check.
    void unreadableSourceFailsTheCheck()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The record is filled in by hand, because a probe of this file would leave it without a
        // VideoDetail and not marked as video. The duration of 2000 ms gives the check a length to
        // compare with.
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(clip(u"unreadable.mov"_s)));
        file->setIsVideo(true);
        auto detail = std::make_shared<VideoDetail>();
        detail->setDuration(2000);
        detail->setWidthToEncode(160);
        detail->setMinBitrate(u"800k"_s);
        detail->setMaxBitrate(u"1200k"_s);
        file->setVideoDetail(detail);
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, u"problem"_s);
        QVERIFY(delegate.ends().first().isLast);
        QVERIFY(!detail->encodeSuccess());
    }
};

// Runs the tests under a QCoreApplication: the event loop is there for processes and timers, but
// no display is needed. The .moc include has to follow, since the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestEncoderFFmpeg)
#include "tst_encoderffmpeg.moc"
