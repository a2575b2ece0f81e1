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

namespace {

constexpr int kWait = 120000;

QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestEncoderFFmpeg final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString clip(const QString &name) const { return m_dir.filePath(QStringLiteral("in/") + name); }

    bool generate(const QString &name, const QStringList &arguments)
    {
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        ffmpeg.start(Encoder::findTool(QStringLiteral("ffmpeg")),
                     QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                         + arguments + QStringList{clip(name)});
        if (!ffmpeg.waitForFinished(kWait)) {
            ffmpeg.kill();
            ffmpeg.waitForFinished();
            qWarning().noquote() << "generating" << name << "did not finish";
            return false;
        }
        if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            qWarning().noquote() << "generating" << name << "failed:" << ffmpeg.readAll();
            return false;
        }
        return true;
    }

    // What ffprobe says about an output, for checking it.
    QJsonObject report(const QString &path)
    {
        const auto output = Encoder::runToEnd(Encoder::findTool(QStringLiteral("ffprobe")),
                                              words("-v quiet -print_format json -show_format "
                                                    "-show_streams")
                                                  + QStringList{path},
                                              kWait);
        return output ? QJsonDocument::fromJson(*output).object() : QJsonObject();
    }

    QJsonObject firstStream(const QJsonObject &report, const QString &type)
    {
        const QJsonArray streams = report.value(QLatin1String("streams")).toArray();
        for (const QJsonValue &stream : streams) {
            if (stream.toObject().value(QLatin1String("codec_type")).toString() == type)
                return stream.toObject();
        }
        return {};
    }

    void configure(Encoder &encoder, RecordingDelegate &delegate)
    {
        encoder.setWorkFolder(m_dir.filePath(QStringLiteral("work")));
        encoder.setDelegate(&delegate);
    }

    FilePtr probed(Encoder &encoder, RecordingDelegate &delegate, const QString &name)
    {
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(clip(name)));
        const qsizetype before = delegate.events.size();
        encoder.loadVideoDetailsForFileInBackground(file);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), before + 1, kWait); }();
        return file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("in"))));
        const QStringList video = words("-f lavfi -i testsrc=size=320x240:rate=25:duration=2");
        QVERIFY(generate(QStringLiteral("two audio.mp4"),
                         video
                             + words("-f lavfi -i sine=frequency=440:duration=2 -f lavfi -i "
                                     "sine=frequency=880:duration=2 -map 0:v -map 1:a -map 2:a "
                                     "-c:v libx264 -pix_fmt yuv420p -b:v 1000k -c:a aac")));
        QVERIFY(
            generate(QStringLiteral("colour.mp4"),
                     words(
                         "-f lavfi -i testsrc=size=320x180:rate=25:duration=2,noise=alls=80:allf=t "
                         "-f lavfi -i "
                         "sine=duration=2 -c:v libx264 -pix_fmt yuv420p -b:v 3000k "
                         "-color_range tv -colorspace bt709 -color_primaries bt709 "
                         "-color_trc gamma28 -c:a aac")));
        QVERIFY(generate(QStringLiteral("song.wav"), words("-f lavfi -i sine=duration=2")));
        QVERIFY(generate(
            QStringLiteral("cover.mp3"),
            words("-f lavfi -i sine=duration=2 -f lavfi -i color=c=red:size=64x64:duration=0.04 "
                  "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v mjpeg "
                  "-disposition:v attached_pic")));
        QVERIFY(generate(
            QStringLiteral("short cover.mp3"),
            words("-f lavfi -i sine=duration=0.3 -f lavfi -i color=c=red:size=64x64:duration=0.04 "
                  "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v mjpeg "
                  "-disposition:v attached_pic")));
        QVERIFY(generate(QStringLiteral("short.mp4"),
                         words("-f lavfi -i testsrc=size=320x240:rate=25:duration=0.4 -c:v "
                               "libx264 -pix_fmt yuv420p")));
        QFile unreadable(clip(QStringLiteral("unreadable.mov")));
        QVERIFY(unreadable.open(QIODevice::WriteOnly));
        unreadable.write(QByteArray(4096, '\x5a'));
    }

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
        QCOMPARE(delegate.events.last().kind, QStringLiteral("details"));
        QCOMPARE(file->isVideo(), isVideo);
        QCOMPARE(file->isAudio(), isAudio);
        QCOMPARE(file->audioStreamCount(), audioStreamCount);
        QCOMPARE(file->audioStreams(), audioStreams);
        if (width < 0) {
            QVERIFY(!file->videoDetail());
            return;
        }
        const VideoDetailPtr detail = file->videoDetail();
        QVERIFY(detail);
        QCOMPARE(detail->width(), width);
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
        const FilePtr file = probed(encoder, delegate, QStringLiteral("colour.mp4"));
        const VideoDetailPtr detail = file->videoDetail();
        QCOMPARE(detail->width(), 320.0);
        QCOMPARE(detail->height(), 180.0);
        QCOMPARE(detail->colorRange(), QStringLiteral("tv"));
        QCOMPARE(detail->colorSpace(), QStringLiteral("bt709"));
        QCOMPARE(detail->colorPrimaries(), QStringLiteral("bt709"));
        QCOMPARE(detail->colorTransfer(), QStringLiteral("bt470bg"));
        QVERIFY(detail->originalBitrate() > 0);
    }

    void encodeQueue()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        delegate.audioAsMP3 = true;

        const FilePtr twoAudio = probed(encoder, delegate, QStringLiteral("two audio.mp4"));
        twoAudio->videoDetail()->setWidthToEncode(160);
        twoAudio->videoDetail()->setMinBitrate(QStringLiteral("2000k"));
        twoAudio->videoDetail()->setMaxBitrate(QStringLiteral("3000k"));
        const FilePtr colour = probed(encoder, delegate, QStringLiteral("colour.mp4"));
        colour->videoDetail()->setWidthToEncode(256);
        colour->videoDetail()->setMinBitrate(QStringLiteral("1500k"));
        colour->videoDetail()->setMaxBitrate(QStringLiteral("2500k"));
        colour->videoDetail()->setPreserveOriginal(true);
        const FilePtr song = probed(encoder, delegate, QStringLiteral("song.wav"));
        const int twoAudioBitrate = twoAudio->videoDetail()->originalBitrate();
        QVERIFY(twoAudioBitrate > 0 && twoAudioBitrate < 1500000);

        encoder.encodeFiles({twoAudio, colour, song});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 3, kWait);
        const auto ends = delegate.ends();
        QCOMPARE(ends[0].file, twoAudio);
        QCOMPARE(ends[1].file, colour);
        QCOMPARE(ends[2].file, song);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ends[i].kind, QStringLiteral("finished"));
            QCOMPARE(ends[i].isLast, i == 2);
        }
        QVERIFY(!delegate.ofKind(QStringLiteral("state")).isEmpty());

        // Two audio streams merged into one; scaled to the chosen width with an even height;
        // the source's low bit rate replaced the chosen range.
        const QString twoAudioOut = twoAudio->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(twoAudioOut).fileName(), QStringLiteral("two audio.mp4"));
        const int k = twoAudioBitrate / 1024;
        QCOMPARE(twoAudio->videoDetail()->minBitrate(), QStringLiteral("%1k").arg(k));
        QCOMPARE(twoAudio->videoDetail()->maxBitrate(), QStringLiteral("%1k").arg(k + 5));
        const QJsonObject twoAudioReport = report(twoAudioOut);
        QCOMPARE(firstStream(twoAudioReport, QStringLiteral("video"))
                     .value(QLatin1String("width"))
                     .toInt(),
                 160);
        QCOMPARE(firstStream(twoAudioReport, QStringLiteral("video"))
                     .value(QLatin1String("height"))
                     .toInt(),
                 120);
        QCOMPARE(firstStream(twoAudioReport, QStringLiteral("audio"))
                     .value(QLatin1String("channels"))
                     .toInt(),
                 2);
        int audioStreams = 0;
        for (const QJsonValue &stream : twoAudioReport.value(QLatin1String("streams")).toArray())
            audioStreams += stream.toObject().value(QLatin1String("codec_type")).toString()
                                    == QLatin1String("audio")
                                ? 1
                                : 0;
        QCOMPARE(audioStreams, 1);
        QCOMPARE(twoAudio->videoDetail()->encodedSize(), double(QFileInfo(twoAudioOut).size()));

        // The original is kept beside: "_proxy"; the colour description is carried over.
        const QString colourOut = colour->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(colourOut).fileName(), QStringLiteral("colour_proxy.mp4"));
        QCOMPARE(colour->videoDetail()->minBitrate(), QStringLiteral("1500k"));
        const QJsonObject colourVideo = firstStream(report(colourOut), QStringLiteral("video"));
        QCOMPARE(colourVideo.value(QLatin1String("width")).toInt(), 256);
        QCOMPARE(colourVideo.value(QLatin1String("height")).toInt(), 144);
        QCOMPARE(colourVideo.value(QLatin1String("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(colourVideo.value(QLatin1String("color_range")).toString(), QStringLiteral("tv"));
        QCOMPARE(colourVideo.value(QLatin1String("color_primaries")).toString(),
                 QStringLiteral("bt709"));
        QCOMPARE(colourVideo.value(QLatin1String("color_transfer")).toString(),
                 QStringLiteral("bt470bg"));

        const QString songOut = song->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(songOut).fileName(), QStringLiteral("song.mp3"));
        QCOMPARE(firstStream(report(songOut), QStringLiteral("audio"))
                     .value(QLatin1String("codec_name"))
                     .toString(),
                 QStringLiteral("mp3"));
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    void encodeAudioToM4A()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const FilePtr song = probed(encoder, delegate, QStringLiteral("song.wav"));
        song->videoDetail()->setPreserveOriginal(true);
        encoder.encodeFiles({song});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, QStringLiteral("finished"));
        const QString out = song->videoDetail()->encodedVideoUrl().toLocalFile();
        QCOMPARE(QFileInfo(out).fileName(), QStringLiteral("song_proxy.m4a"));
        const QJsonObject outReport = report(out);
        QCOMPARE(firstStream(outReport, QStringLiteral("audio"))
                     .value(QLatin1String("codec_name"))
                     .toString(),
                 QStringLiteral("aac"));
        QVERIFY(qAbs(outReport.value(QLatin1String("format"))
                         .toObject()
                         .value(QLatin1String("duration"))
                         .toString()
                         .toDouble()
                     - 2.0)
                < 0.1);
    }

    // An unreadable source makes ffmpeg give up at once; its missing output fails the check.
    void unreadableSourceFailsTheCheck()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(clip(QStringLiteral("unreadable.mov"))));
        file->setIsVideo(true);
        auto detail = std::make_shared<VideoDetail>();
        detail->setDuration(2000);
        detail->setWidthToEncode(160);
        detail->setMinBitrate(QStringLiteral("800k"));
        detail->setMaxBitrate(QStringLiteral("1200k"));
        file->setVideoDetail(detail);
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, QStringLiteral("problem"));
        QVERIFY(delegate.ends().first().isLast);
        QVERIFY(!detail->encodeSuccess());
    }
};

QTEST_GUILESS_MAIN(TestEncoderFFmpeg)
#include "tst_encoderffmpeg.moc"
