// The longest stall of the main thread's event loop while the encoder probes a folder of
// clips and then encodes one: a 1 ms timer on the main thread notes the longest gap between
// two of its ticks. Nothing the encoder does on the main thread may hold the loop for long.
//
//   bench_mainthread CLIPS_FOLDER SOURCE WORK_FOLDER
// Prints one line per phase and a last line "longest stall: N ms".
#include "encoding/Encoder.h"
#include "encoding/EncoderDelegate.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestAt = m_last;
            }
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // When the longest gap began, in milliseconds since start().
    double longestAt() const { return double(m_longestAt) / 1e6; }
    // The longest gap since start(), in milliseconds, less the timer's own interval.
    double takeLongest()
    {
        const double longest = std::max(0.0, double(m_longest) / 1e6 - 1.0);
        m_longest = 0;
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestAt = 0;
};

class Delegate final : public EncoderDelegate
{
public:
    void didFinishLoadingDetailsForFile(const FilePtr &) override
    {
        if (++probed == expected && onProbed)
            onProbed();
    }
    void didFinishEncodingVideo(const FilePtr &, bool) override { end(true); }
    void didOccureProblemWhileEncodingFile(const FilePtr &, bool) override { end(false); }

    int probed = 0;
    int expected = 0;
    bool encoded = false;
    std::function<void()> onProbed;
    std::function<void()> onEncoded;

private:
    void end(bool success)
    {
        encoded = success;
        if (onEncoded)
            onEncoded();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The log goes to its rolling file through the asynchronous logger, as in the programs.
    Logging::start();
    if (argc != 4) {
        std::fputs("usage: bench_mainthread CLIPS_FOLDER SOURCE WORK_FOLDER\n", stderr);
        return 2;
    }
    const QDir clips(QString::fromLocal8Bit(argv[1]));
    const QString source = QString::fromLocal8Bit(argv[2]);

    Encoder encoder;
    Delegate delegate;
    encoder.setDelegate(&delegate);
    encoder.setWorkFolder(QString::fromLocal8Bit(argv[3]));
    StallMeter meter;
    QElapsedTimer phase;
    double probeStall = 0;
    double encodeStall = 0;
    int status = 0;

    const QStringList names = clips.entryList(QDir::Files, QDir::Name);
    delegate.expected = int(names.size());
    delegate.onProbed = [&] {
        const double at = meter.longestAt();
        probeStall = meter.takeLongest();
        std::printf("probed %d clips in %.2f s, longest stall %.1f ms (%.0f ms after the start)\n",
                    delegate.probed,
                    double(phase.elapsed()) / 1000.0,
                    probeStall,
                    at);
        // The encode of the 10 s 720p source the script made, with the duration check that
        // follows it.
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(source));
        file->setIsVideo(true);
        file->setAudioStreamCount(1);
        file->setAudioStreams(QStringLiteral("[0:1]"));
        auto detail = std::make_shared<VideoDetail>();
        detail->setDuration(10000);
        detail->setWidth(1280);
        detail->setHeight(720);
        detail->setOriginalBitrate(4000000);
        detail->setWidthToEncode(640);
        detail->setMinBitrate(QStringLiteral("1500k"));
        detail->setMaxBitrate(QStringLiteral("2000k"));
        file->setVideoDetail(detail);
        phase.restart();
        encoder.encodeFiles({file});
    };
    delegate.onEncoded = [&] {
        encodeStall = meter.takeLongest();
        std::printf("encoded one clip in %.2f s (%s), longest stall %.1f ms\n",
                    double(phase.elapsed()) / 1000.0,
                    delegate.encoded ? "passed its check" : "FAILED",
                    encodeStall);
        std::printf("longest stall: %.1f ms (goal < 50 ms)\n", std::max(probeStall, encodeStall));
        status = delegate.encoded ? 0 : 1;
        QCoreApplication::exit(status);
    };
    struct LogShutdown
    {
        ~LogShutdown() { Logging::shutdown(); }
    } logShutdown;

    // First two seconds of doing nothing: how long the machine alone keeps the timer waiting.
    meter.start();
    QTimer::singleShot(2000, &app, [&] {
        std::printf("idle for 2 s, longest stall %.1f ms (the machine's own)\n",
                    meter.takeLongest());
        phase.start();
        for (const QString &name : names) {
            auto file = std::make_shared<File>();
            file->setUrl(QUrl::fromLocalFile(clips.filePath(name)));
            encoder.loadVideoDetailsForFileInBackground(file);
        }
    });
    return QCoreApplication::exec();
}
