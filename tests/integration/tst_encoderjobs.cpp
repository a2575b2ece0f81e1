// Encode jobs and probes against tools/fakeffmpeg, which plays the behaviours real ffmpeg
// shows only by accident: progress cut between pieces, a full disk, hangs, crashes, short
// outputs and tools that cannot start.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "TestSupport.h"
#include "encoding/Encoder.h"
#include "encoding/EncodingSettings.h"
#include "encoding/ParallelEncoder.h"
#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "tst_encoderjobs_recorder.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// The variables that steer the fake tool. A child inherits the environment of the test process
// when it starts, so a variable must be set before the job or probe begins. cleanup() unsets
// exactly this list: a variable used in a test but absent here would leak into the tests after it.
const QByteArrayList kVariables{"FAKEFFMPEG_MODE",
                                "FAKEFFMPEG_STEPS",
                                "FAKEFFMPEG_ARGS_FILE",
                                "FAKEFFPROBE_MODE",
                                "FAKEFFPROBE_REPORT",
                                "FAKEFFPROBE_DURATION",
                                "FAKEFFMPEG_DURATION",
                                "FAKEFFMPEG_NOSPACE_MATCH",
                                "FAKEFFPROBE_DELAY_MS",
                                "FAKEFFPROBE_SLOW_MATCH"};

// In milliseconds, as an upper limit for each wait. The tests shorten the encoder's own timeouts
// where a tool is meant to hang, so that they end well within it.
constexpr int kWait = 30000;

} // namespace

// Each test sets environment variables that choose the fake tool's behaviour, starts jobs or
// probes on an Encoder or a ParallelEncoder, and spins the event loop until a RecordingDelegate
// has the expected events. The order of the events, the flag on the last one, the state of the
// queue and the number of children left are then compared. Records are filled in by hand, so an
// encode needs no probe before it. The environment and the parallel setting belong to the whole
// process, so cleanup() resets them after each test.
class TestEncoderJobs final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Creates a small file and a record that looks as if it had been probed already. The content
    // is no media at all, which is enough because only the fake tool handles it. The duration, in
    // milliseconds, is what the check after an encode compares the output with.
    FilePtr makeSource(const QString &relativePath, bool isAudio = false, double duration = 2000)
    {
        const QString path = m_dir.filePath(u"in/"_s + relativePath);
        // The relative path may name a subfolder, as "day1/clip.mov" does, and opening a file for
        // writing does not create one.
        QDir().mkpath(QFileInfo(path).path());
        QFile source(path);
        if (source.open(QIODevice::WriteOnly))
            source.write("source bytes");
        source.close();
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(path));
        file->setIsAudio(isAudio);
        file->setIsVideo(!isAudio);
        file->setAudioStreamCount(1);
        file->setAudioStreams(u"[0:1]"_s);
        auto detail = std::make_shared<VideoDetail>();
        detail->setDuration(duration);
        // Only a video has a size and a bit rate range. The original bit rate of 2000000 lies
        // above the chosen 800k to 1200k.
        if (!isAudio) {
            detail->setWidthToEncode(320);
            detail->setMinBitrate(u"800k"_s);
            detail->setMaxBitrate(u"1200k"_s);
            detail->setOriginalBitrate(2000000);
        }
        file->setVideoDetail(detail);
        return file;
    }

    // One program plays both tools, so both paths point to it. The tests for a tool that cannot
    // start must replace a path after this call, since it sets both.
    void configure(Encoder &encoder, RecordingDelegate &delegate)
    {
        encoder.setFFmpegPath(QStringLiteral(PAVLEX_FAKEFFMPEG));
        encoder.setFFprobePath(QStringLiteral(PAVLEX_FAKEFFMPEG));
        encoder.setWorkFolder(m_dir.filePath(u"work"_s));
        encoder.setDelegate(&delegate);
    }

    // A probe that runs into the fake tool's mode, or finds no tool at all.
    void configureFailingProbe(Encoder &encoder,
                               RecordingDelegate &delegate,
                               const QByteArray &probeMode,
                               bool missingTool)
    {
        configure(encoder, delegate);
        // Keeps the rows with a hanging tool short. The text "within 0.5 s" expected in
        // probeFailuresCarryTheirReason_data() comes from this value, so the two must change
        // together.
        encoder.setProbeTimeout(500);
        // The path replaces the one configure() has just set, so the order matters.
        if (missingTool)
            encoder.setFFprobePath(m_dir.filePath(u"no/such/ffprobe"_s));
        qputenv("FAKEFFPROBE_MODE", probeMode);
    }

    // A file of the input folder as it is before its probe: only where it is.
    FilePtr unprobed(const QString &name) const
    {
        // Nothing is created on disk, and there is no VideoDetail: whatever the record holds later
        // came from the probe.
        auto file = std::make_shared<File>();
        file->setUrl(QUrl::fromLocalFile(m_dir.filePath(u"in/"_s + name)));
        return file;
    }

    QString workPath(const QString &name) const { return m_dir.filePath(u"work/"_s + name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() { TestSupport::failOnFaultWarnings(); }

    // Qt Test calls this after each test function and data row, also after a failed one, so a test
    // that returns early at a failed check still leaves nothing behind.
    void cleanup()
    {
        for (const QByteArray &name : kVariables)
            qunsetenv(name.constData());
        // The side-by-side tests set 3 and 2 here, and the setting holds for the whole process.
        EncodingSettings::setParallelEncodesForThisProcess(0);
        // Tests wait for an output to appear or compare exact output names, so a file left from an
        // earlier test would mislead them. The sources in "in" may stay, as they are written anew.
        QDir(m_dir.filePath(u"work"_s)).removeRecursively();
    }

    void queueRunsInOrderAndFlagsTheLastFile()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const QString argsFile = m_dir.filePath(u"args.txt"_s);
        qputenv("FAKEFFMPEG_ARGS_FILE", argsFile.toUtf8());

        const QList<FilePtr> files{makeSource(u"one.mov"_s),
                                   makeSource(u"two.mov"_s),
                                   makeSource(u"three.mov"_s)};
        encoder.encodeFiles(files);
        // The job under way stays in the queue until it is reported, so right after the start the
        // queue still equals the whole list.
        QCOMPARE(encoder.encodeQueue(), files);
        QVERIFY(encoder.isEncoderRunning());
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 3, kWait);

        const auto ends = delegate.ends();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ends[i].kind, u"finished"_s);
            QCOMPARE(ends[i].file, files[i]);
            QCOMPARE(ends[i].isLast, i == 2);
            const VideoDetailPtr detail = files[i]->videoDetail();
            QVERIFY(detail->encodeSuccess());
            // Only the last suffix is replaced: "one.mov" becomes "one.mp4" directly in the work
            // folder.
            QCOMPARE(detail->encodedVideoUrl().toLocalFile(),
                     workPath(QFileInfo(files[i]->url().toLocalFile()).completeBaseName()
                              + u".mp4"_s));
            QCOMPARE(detail->encodedSize(),
                     double(QFileInfo(detail->encodedVideoUrl().toLocalFile()).size()));
            QVERIFY(detail->encodedSize() > 0);
        }
        QVERIFY(encoder.encodeQueue().isEmpty());
        // The recorder notes callbacks that arrive outside the main thread; none may.
        QVERIFY(!delegate.offMainThread);

        // The tool prints 0.67 s, 1.33 s (cut in the middle of its time) and 2.00 s per file;
        // pieces may merge, but what arrives is always a whole, rising time of the current file.
        const auto states = delegate.ofKind(u"state"_s);
        QVERIFY(!states.isEmpty());
        // A time cut between two pieces and parsed too early would show up as some other number,
        // such as 1000 for "1.". In milliseconds, only 670, 1330 and 2000 are whole times.
        for (const auto &state : states)
            QVERIFY2(state.milliseconds == 670 || state.milliseconds == 1330
                         || state.milliseconds == 2000,
                     qPrintable(QString::number(state.milliseconds)));

        // The command line of the last job as the tool received it.
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList received = QString::fromUtf8(args.readAll())
                                         .split(u'\n', Qt::SkipEmptyParts);
        // The file starts with "-i" and the third source, so it holds the latest command line only
        // and not all three one after the other.
        QCOMPARE(received.first(), u"-i"_s);
        QCOMPARE(received.at(1), files[2]->url().toLocalFile());
        QCOMPARE(received.at(received.size() - 2), u"-y"_s);
        QCOMPARE(received.last(), workPath(u"three.mp4"_s));
        // The exact count catches an argument that is added or lost between the two ends checked
        // above. A deliberate change of the command line has to change it too.
        QCOMPARE(received.size(), 28);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    // The rows sit on both sides of the limit: an output passes from nine tenths of the source's
    // length. For a source of 10 s, 9.00 s is enough and 8.99 s is not.
    void durationCheck_data()
    {
        QTest::addColumn<QByteArray>("encodedSeconds");
        QTest::addColumn<bool>("success");
        QTest::newRow("8.99 s of 10 s fails") << QByteArray("8.99") << false;
        QTest::newRow("9.00 s of 10 s passes") << QByteArray("9.00") << true;
        QTest::newRow("longer passes") << QByteArray("12") << true;
        // An empty value selects a report without any duration. Here the tool answers but gives no
        // length, which counts as a failure, unlike a probe that never answers.
        QTest::newRow("no duration in the report fails") << QByteArray("") << false;
    }

    void durationCheck()
    {
        QFETCH(QByteArray, encodedSeconds);
        QFETCH(bool, success);
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // A complete report replaces the fake tool's own, while the other variable changes only
        // the duration in it.
        if (encodedSeconds.isEmpty())
            qputenv("FAKEFFPROBE_REPORT", R"({"streams": []})");
        else
            qputenv("FAKEFFPROBE_DURATION", encodedSeconds);

        // The source's length is in milliseconds and the rows are in seconds: 10000 here is the
        // "10 s" of their names.
        const FilePtr file = makeSource(u"ten.mov"_s, false, 10000);
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, success ? u"finished"_s : u"problem"_s);
        QVERIFY(delegate.ends().first().isLast);
        QCOMPARE(file->videoDetail()->encodeSuccess(), success);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    // The tool's own ending is not what decides; its output is.
    void unfinishedTools_data()
    {
        // "mode" steers the encoding tool and "probeMode" the tool that measures its output, so
        // the two can fail independently.
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("probeMode");
        QTest::addColumn<bool>("success");
        QTest::newRow("crash, no output, no report")
            << QByteArray("crash") << QByteArray("garbage") << false;
        QTest::newRow("exit 0 without output, no report")
            << QByteArray("nooutput") << QByteArray("garbage") << false;
        // The check gets no answer at all. As the output exists, the job counts as finished rather
        // than as a failure.
        QTest::newRow("output there but the probe hangs")
            << QByteArray("progress") << QByteArray("hang") << true;
        // The opposite case: the encoder tool crashes, but the report describes a file of full
        // length, and that decides.
        QTest::newRow("crash, the probe finds a full-length file")
            << QByteArray("crash") << QByteArray("json") << true;
    }

    void unfinishedTools()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, probeMode);
        QFETCH(bool, success);
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // Without this the hanging row would wait for the default watchdog, once for each of the
        // two files.
        encoder.setProbeTimeout(500);
        qputenv("FAKEFFMPEG_MODE", mode);
        qputenv("FAKEFFPROBE_MODE", probeMode);

        // Two files, so that the test also shows the queue going on after a job that failed.
        const QList<FilePtr> files{makeSource(u"a.mov"_s), makeSource(u"b.mov"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 2, kWait);
        const QString kind = success ? u"finished"_s : u"problem"_s;
        QCOMPARE(delegate.ends()[0].kind, kind);
        QCOMPARE(delegate.ends()[1].kind, kind);
        QCOMPARE(delegate.ends()[1].isLast, true);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    // The main thread's event loop goes on while a probe and the duration check after an
    // encode wait for a tool that never answers: a timer keeps firing all the while.
    void timersKeepFiringWhileToolsHang()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // Long enough to collect many ticks in each phase: 1500 ms at an interval of 20 ms allows
        // about 75. Asking for only 10 leaves room for a busy machine.
        encoder.setProbeTimeout(1500);
        qputenv("FAKEFFPROBE_MODE", "hang");

        const FilePtr probed = makeSource(u"probed.mov"_s);
        const FilePtr encoded = makeSource(u"encoded.mov"_s);
        const QString output = workPath(u"encoded.mp4"_s);
        int ticksWhileProbing = 0;
        int ticksWhileChecking = 0;
        QTimer timer;
        timer.setInterval(20);
        // Runs on the main thread like the encoder's callbacks, so it can tick only while neither
        // the probe nor the check blocks the loop. The phases are told apart by what is visible
        // from outside: the "details" event ends the first, the job's end the second.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (delegate.ofKind(u"details"_s).isEmpty())
                ++ticksWhileProbing;
            // The tool has written its output and ended; the job waits for its check.
            if (QFileInfo::exists(output) && delegate.ends().isEmpty()
                && !encoder.encodeQueue().isEmpty())
                ++ticksWhileChecking;
        });
        timer.start();

        // The probe and the encode run at the same time. The hanging mode affects both, because
        // the check of the output uses the same ffprobe.
        encoder.loadVideoDetailsForFileInBackground(probed);
        encoder.encodeFiles({encoded});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ofKind(u"details"_s).size(), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        timer.stop();

        // Each wait lasted the 1.5 s watchdog; a blocked loop would have ticked once at most.
        QVERIFY2(ticksWhileProbing >= 10, qPrintable(QString::number(ticksWhileProbing)));
        QVERIFY2(ticksWhileChecking >= 10, qPrintable(QString::number(ticksWhileChecking)));
        // makeSource() had marked the file as video, so the probe that timed out has cleared the
        // flag.
        QVERIFY(!probed->isVideo());
        // The output is there, so a check that could not measure it lets it pass.
        QCOMPARE(delegate.ends().first().kind, u"finished"_s);
        QVERIFY(!delegate.offMainThread);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    void probeFailuresCarryTheirReason_data()
    {
        QTest::addColumn<QByteArray>("probeMode");
        QTest::addColumn<bool>("missingTool");
        QTest::addColumn<QString>("reason");
        // The message names the limit set in configureFailingProbe() and the file name without its
        // folder.
        QTest::newRow("hung tool") << QByteArray("hang") << false
                                   << "ffprobe did not answer within 0.5 s while reading "
                                      "any.mov and was stopped";
        QTest::newRow("crashing tool")
            << QByteArray("crash") << false << "ffprobe crashed while reading any.mov";
        // Only the beginning is fixed; the text after the colon comes from the system and differs
        // between platforms.
        QTest::newRow("tool that cannot start")
            << QByteArray("json") << true << "ffprobe could not be started: ";
        // The tool ran: a report it cannot make is the file's doing, not the tool's.
        QTest::newRow("not a report") << QByteArray("garbage") << false << QString();
    }

    void probeFailuresCarryTheirReason()
    {
        QFETCH(QByteArray, probeMode);
        QFETCH(bool, missingTool);
        QFETCH(QString, reason);
        Encoder encoder;
        RecordingDelegate delegate;
        configureFailingProbe(encoder, delegate, probeMode, missingTool);

        const FilePtr file = unprobed(u"any.mov"_s);
        encoder.loadVideoDetailsForFileInBackground(file);
        // The count is 1 directly after the call, even for a tool that cannot start, so a failure
        // is not reported from inside the call.
        QCOMPARE(encoder.pendingProbeCount(), 1);
        // Tool failures are kept in a list apart from the events, so a failing probe still makes
        // exactly one event.
        QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), 1, kWait);
        QCOMPARE(encoder.pendingProbeCount(), 0);
        if (reason.isEmpty()) {
            // An empty reason in the row means that no tool failure may be reported, although the
            // file ends up neither video nor audio.
            QVERIFY(delegate.toolFailures.isEmpty());
        } else {
            QCOMPARE(delegate.toolFailures.size(), 1);
            QCOMPARE(delegate.toolFailures.first().first, file);
            QVERIFY2(delegate.toolFailures.first().second.startsWith(reason),
                     qPrintable(delegate.toolFailures.first().second));
            if (missingTool) // the system's own reason follows
                QVERIFY(delegate.toolFailures.first().second.size() > reason.size());
        }
        QVERIFY(!file->isVideo());
        QVERIFY(!file->isAudio());
    }

    // Destroying the encoder waits for no child: a hung probe, a hung encoder tool that
    // ignores SIGTERM and its duration check are all left to end on their own, and do.
    void destructionNeverWaitsForAChild()
    {
        // Children that exist before the test are noted, so that the comparisons below concern
        // only those started here.
        const QList<qint64> before = TestSupport::childProcesses();
        qputenv("FAKEFFMPEG_MODE", "hang-hard");
        qputenv("FAKEFFPROBE_MODE", "hang-hard");
        QElapsedTimer clock;
        {
            // Held by pointer so that the encoder can be destroyed at a chosen point, with the
            // clock running around nothing else.
            auto encoder = std::make_unique<Encoder>();
            RecordingDelegate delegate;
            configure(*encoder, delegate);
            for (int i = 0; i < 3; ++i)
                encoder->loadVideoDetailsForFileInBackground(unprobed(u"%1.mov"_s.arg(i)));
            encoder->encodeFiles({makeSource(u"a.mov"_s)});
            // A progress event proves that the encoder tool is up and has printed something before
            // the encoder goes away.
            QTRY_VERIFY_WITH_TIMEOUT(!delegate.ofKind(u"state"_s).isEmpty(), kWait);
            // Asks for two more children, the encoder tool and at least one probe. All three
            // probes need not be running, since they share a bounded pool.
            QTRY_VERIFY_WITH_TIMEOUT(TestSupport::childProcesses().size() >= before.size() + 2,
                                     kWait);
            clock.start();
            encoder.reset();
            // The probes' watchdog is a minute: waiting for one would show here.
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
            // Destruction is silent: neither the job nor the waiting probes report an end to the
            // delegate.
            QVERIFY(delegate.ends().isEmpty());
            QVERIFY(delegate.ofKind(u"details"_s).isEmpty());
        }
        // The children go only after the encoder has gone. The macro keeps the event loop running
        // meanwhile and passes once the list is the same as before.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::childProcesses(), before, kWait);
    }

    // At the end of the program the tools that outlived their encoder are waited for and
    // freed, never destroyed while they run; the probe pool goes too, and an encoder made
    // after that probes as before.
    void shutdownFreesWhatOutlivedTheEncoders()
    {
        const QList<qint64> before = TestSupport::childProcesses();
        qputenv("FAKEFFMPEG_MODE", "hang-hard");
        // Becomes null when the QProcess is deleted, which shows the moment it is freed without
        // owning it.
        QPointer<QProcess> tool;
        {
            auto encoder = std::make_unique<Encoder>();
            RecordingDelegate delegate;
            configure(*encoder, delegate);
            encoder->encodeFiles({makeSource(u"a.mov"_s)});
            QTRY_VERIFY_WITH_TIMEOUT(!delegate.ofKind(u"state"_s).isEmpty(), kWait);
            // The running tool is a QObject descendant of the encoder. No probe was started here,
            // so exactly one process must be found.
            const QList<QProcess *> children = encoder->findChildren<QProcess *>();
            QCOMPARE(children.size(), 1);
            tool = children.first();
            // The process must leave the encoder's object tree before this, or it would be deleted
            // along with it while the tool still runs.
            encoder.reset();
        }
        // Handed over, still there: nothing has run the event loop since.
        QVERIFY(tool);
        Encoder::shutdown();
        // Checked without waiting: when shutdown() returns, the object is deleted and the child is
        // gone. No event loop has run in between, so nothing was left for later.
        QVERIFY(!tool);
        QCOMPARE(TestSupport::childProcesses(), before);

        qunsetenv("FAKEFFMPEG_MODE");
        // Shows that shutdown() is not final: the probe pool it took down is available again to a
        // new encoder.
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const FilePtr file = unprobed(u"probe.mov"_s);
        encoder.loadVideoDetailsForFileInBackground(file);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ofKind(u"details"_s).size(), 1, kWait);
    }

    void toolThatCannotStartFailsEachFile()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // Comes after configure(), which would otherwise set the path back to the fake tool.
        encoder.setFFmpegPath(m_dir.filePath(u"no/such/ffmpeg"_s));

        // One video and one audio file, so both kinds of job meet the missing tool.
        const QList<FilePtr> files{makeSource(u"a.mov"_s), makeSource(u"b.m4a"_s, true)};
        encoder.encodeFiles(files);
        // Reported from the event loop, not from inside encodeFiles().
        QVERIFY(delegate.events.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 2, kWait);
        QCOMPARE(delegate.ends()[0].kind, u"problem"_s);
        QCOMPARE(delegate.ends()[0].file, files[0]);
        QCOMPARE(delegate.ends()[0].isLast, false);
        QCOMPARE(delegate.ends()[1].kind, u"problem"_s);
        QCOMPARE(delegate.ends()[1].isLast, true);
        QVERIFY(!files[0]->videoDetail()->encodeSuccess());
        // Failed jobs leave the queue just as finished ones do; only a stop or a full disk keeps
        // files in it.
        QVERIFY(encoder.encodeQueue().isEmpty());
        // Each file heard why, before its end.
        QCOMPARE(delegate.toolFailures.size(), 2);
        QCOMPARE(delegate.toolFailures[0].first, files[0]);
        QVERIFY2(delegate.toolFailures[0].second.startsWith(u"ffmpeg could not be started: "),
                 qPrintable(delegate.toolFailures[0].second));
    }

    // Stopping a run while its last job's output is being checked drops the check: no
    // callback follows and the queue stays as it was.
    void stopDuringTheDurationCheck()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // With the default watchdog of a minute the check is still waiting when the test stops the
        // run, so it cannot end by itself first.
        qputenv("FAKEFFPROBE_MODE", "hang");
        const FilePtr file = makeSource(u"a.mov"_s);
        const QString output = workPath(u"a.mp4"_s);
        encoder.encodeFiles({file});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(output), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 1, kWait);
        QVERIFY(encoder.isEncoderRunning());
        encoder.stopEncoding();
        QVERIFY(!encoder.isEncoderRunning());
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
        QVERIFY(delegate.ends().isEmpty());
        // The encode had written its output, but without a finished check the file was never
        // reported, so it is still in the queue.
        QCOMPARE(encoder.encodeQueue(), QList<FilePtr>{file});
    }

    // The encoder tool never idles while an output is checked: the next job's tool starts
    // when the previous tool ends, and the jobs are still reported in the queue's order,
    // each with the next file's progress only after it.
    void nextToolRunsWhileTheOutputIsChecked()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // Every start of the tool rewrites this file, so at any moment it names the source of the
        // tool started last.
        const QString argsFile = m_dir.filePath(u"overlap-args.txt"_s);
        qputenv("FAKEFFMPEG_ARGS_FILE", argsFile.toUtf8());
        // The checks answer slowly: long enough for the next tool to have started.
        qputenv("FAKEFFPROBE_DELAY_MS", "600");
        const QList<FilePtr> files{makeSource(u"one.mov"_s),
                                   makeSource(u"two.mov"_s),
                                   makeSource(u"three.mov"_s)};
        QStringList startedAtReport;
        // Called for each event as it is recorded, so the file is read at the moment of the report
        // and not after the run, when it would name the last source every time.
        delegate.onEvent = [&](const RecordingDelegate::Event &event) {
            if (event.kind != "finished"_L1)
                return;
            QFile args(argsFile);
            // The second line is the argument after "-i". value(1) gives an empty string where
            // at(1) would assert if the file had fewer lines; an empty name then fails the check
            // below.
            startedAtReport << (args.open(QIODevice::ReadOnly)
                                    ? QFileInfo(
                                          QString::fromUtf8(args.readAll()).split(u'\n').value(1))
                                          .fileName()
                                    : QString());
        };
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 3, kWait);
        const auto ends = delegate.ends();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ends[i].file, files[i]);
            QCOMPARE(ends[i].kind, u"finished"_s);
            QCOMPARE(ends[i].isLast, i == 2);
        }
        // When one.mov and two.mov were reported, a later file's tool had already started.
        const QStringList names{u"one.mov"_s, u"two.mov"_s, u"three.mov"_s};
        QCOMPARE(startedAtReport.size(), 3);
        // Only the first two reports are checked, since nothing starts after the third file. At
        // the report of "one.mov" the index must be 1 or 2; a name that is not in the list gives
        // -1 and fails.
        for (int i = 0; i < 2; ++i)
            QVERIFY2(names.indexOf(startedAtReport.at(i)) > i, qPrintable(startedAtReport.at(i)));
        // Progress goes up within each file: no position of a file before its
        // predecessor's report.
        double last = -1;
        // Walks through the events in order. One file may give 670, 1330, 2000, and its "finished"
        // resets the mark to -1, so the next file's 670 is accepted. The same 670 arriving before
        // that report would follow 2000 and fail.
        for (const auto &event : std::as_const(delegate.events)) {
            if (event.kind == "state"_L1) {
                QVERIFY2(event.milliseconds > last, qPrintable(QString::number(event.milliseconds)));
                last = event.milliseconds;
            } else if (event.kind == "finished"_L1) {
                last = -1;
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    // A full disk met by the next tool while an output is being checked: the checked job is
    // reported first, then the full disk, and nothing after it.
    void fullDiskDuringACheckComesAfterItsReport()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // Restricts the full disk to the job of "b.mov"; the tool for "a.mov" ends normally.
        qputenv("FAKEFFMPEG_NOSPACE_MATCH", "b.mov");
        // Keeps the check of "a.mov" open while the next tool runs into the full disk, which makes
        // the order of the two reports matter.
        qputenv("FAKEFFPROBE_DELAY_MS", "600");
        const QList<FilePtr> files{makeSource(u"a.mov"_s),
                                   makeSource(u"b.mov"_s),
                                   makeSource(u"c.mov"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ofKind(u"nospace"_s).size(), 1, kWait);
        QStringList kinds;
        // Progress events are left out because their number varies with how the tool's output is
        // cut into pieces.
        for (const auto &event : std::as_const(delegate.events)) {
            if (event.kind != "state"_L1)
                kinds << event.kind;
        }
        QCOMPARE(kinds, (QStringList{u"finished"_s, u"nospace"_s}));
        QCOMPARE(delegate.ends().first().file, files[0]);
        QVERIFY(!encoder.isEncoderRunning());
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
        // "a.mov" left the queue with its report. The file that met the full disk stays at the
        // front, followed by the one never started, so both can be encoded later.
        QCOMPARE(encoder.encodeQueue(), files.mid(1));
    }

    void fullDiskStopsTheRun()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        qputenv("FAKEFFMPEG_MODE", "nospace");

        const QList<FilePtr> files{makeSource(u"a.mov"_s), makeSource(u"b.mov"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ofKind(u"nospace"_s).size(), 1, kWait);
        QVERIFY(!encoder.isEncoderRunning());
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
        // The piece that reported the full disk also held a time: only the disk counts, and
        // nothing of the stopped job follows.
        QCOMPARE(delegate.events.size(), 1);
        // Neither file was finished, so the queue still holds both, the one that met the full disk
        // included.
        QCOMPARE(encoder.encodeQueue(), files);
    }

    void stopEncoding_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("tool that ends when asked") << QByteArray("hang");
        QTest::newRow("tool that must be killed") << QByteArray("hang-hard");
        QTest::newRow("tool that goes on printing until killed") << QByteArray("stubborn");
    }

    void stopEncoding()
    {
        QFETCH(QByteArray, mode);
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The time between asking the tool to end and killing it. It is shortened for the two rows
        // that ignore the request.
        encoder.setStopGracePeriod(300);
        qputenv("FAKEFFMPEG_MODE", mode);

        const QList<FilePtr> files{makeSource(u"a.mov"_s), makeSource(u"b.mov"_s)};
        encoder.encodeFiles(files);
        // Stopping only after the first progress makes sure that a live tool is stopped and not
        // one still starting.
        QTRY_VERIFY_WITH_TIMEOUT(!delegate.ofKind(u"state"_s).isEmpty(), kWait);
        const int before = int(delegate.events.size());
        encoder.stopEncoding();
        // The run is over at once for the caller, while the process may need the grace period to
        // go. That is why runningProcessCount() is waited for separately.
        QVERIFY(!encoder.isEncoderRunning());
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
        // Compared after the process has gone, so output printed between the stop and the kill
        // would be noticed. The "stubborn" row makes such output.
        QCOMPARE(delegate.events.size(), before);
        QCOMPARE(encoder.encodeQueue(), files);

        // A later run replaces the left-over queue.
        qputenv("FAKEFFMPEG_MODE", "progress");
        // Only the second file is passed although both were left in the queue. One end, flagged as
        // the last, shows that the old entries were not added to.
        encoder.encodeFiles({files[1]});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().file, files[1]);
        QVERIFY(delegate.ends().first().isLast);
    }

    void silentToolIsTakenForHung()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The limit for a tool that prints nothing. With the grace period below, each hung job is
        // given up after well under a second.
        encoder.setStallTimeout(400);
        encoder.setStopGracePeriod(300);
        qputenv("FAKEFFMPEG_MODE", "hang-hard");
        qputenv("FAKEFFPROBE_MODE", "garbage");

        // The second file shows that a job given up for silence does not end the run: the next one
        // is started and judged in the same way.
        const QList<FilePtr> files{makeSource(u"a.mov"_s), makeSource(u"b.mov"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 2, kWait);
        QCOMPARE(delegate.ends()[0].kind, u"problem"_s);
        QCOMPARE(delegate.ends()[0].file, files[0]);
        QCOMPARE(delegate.ends()[1].kind, u"problem"_s);
        QVERIFY(delegate.ends()[1].isLast);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
    }

    // The tool behind a wrapper script on PATH that hangs without a word and ignores
    // SIGTERM, as does everything it starts: the watchdog ends script and tool within its
    // limit, and the file fails with the reason.
    void hungWrapperScriptFailsTheFile()
    {
        const QString script = m_dir.filePath(u"hung-tools/ffmpeg"_s);
        const QString marker = m_dir.filePath(u"hung-tools/started"_s);
        QDir().mkpath(QFileInfo(script).path());
        {
            // The inner scope closes the file before the script is started. Its content must be
            // written out by then, and Linux refuses to execute a file that is still open for
            // writing.
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // An ignored signal stays ignored in the processes a shell starts, so sleep does not
            // react to SIGTERM either. The script first writes its process id to the marker file,
            // for the check at the end of the test.
            file.write("#!/bin/sh\ntrap '' TERM\necho $$ > \"" + QFile::encodeName(marker)
                       + "\"\nsleep 3600\n");
        }
        // Without the execute permission the tool could not be started at all, and the file would
        // fail for another reason than the one tested.
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        encoder.setFFmpegPath(script);
        encoder.setStallTimeout(400);
        encoder.setStopGracePeriod(300);
        // The probe would report a file of full length, so the failure can only come from the
        // silent tool and not from the check of its output.
        qputenv("FAKEFFPROBE_MODE", "json");

        const FilePtr file = makeSource(u"hung.mov"_s);
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, u"problem"_s);
        QCOMPARE(file->encodeFailure(), u"the encoder stopped responding"_s);
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningProcessCount(), 0, kWait);
        // Nothing of the script's process group is left, its sleep included.
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        const pid_t group = pid_t(started.readAll().trimmed().toLongLong());
        // Unreadable content converts to 0, and a group of 0 would make kill() address the test's
        // own process group.
        QVERIFY(group > 0);
        // Signal 0 delivers nothing and only asks whether the target exists; the negative number
        // addresses the whole group. The call fails once no process of the group is left.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(-group, 0) != 0, kWait);
    }

    // A source swapped, after it was added, for a symbolic link to a file elsewhere is never
    // handed to the encoder: its job fails with the reason, and the next one still runs.
    void replacedSourceIsNotEncoded()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        qputenv("FAKEFFMPEG_MODE", "progress");
        const FilePtr swapped = makeSource(u"swapped.mov"_s);
        const FilePtr kept = makeSource(u"kept.mov"_s);
        // Both files get an identity, so the one left in place proves that an unchanged file
        // passes the same comparison.
        for (const FilePtr &file : {swapped, kept}) {
            struct stat found = {};
            // stat() follows symbolic links. It is called before the swap, so the device and inode
            // numbers recorded are those of the original file.
            QCOMPARE(::stat(QFile::encodeName(file->url().toLocalFile()).constData(), &found), 0);
            file->setIdentity({quint64(found.st_dev), quint64(found.st_ino), true});
        }
        const QString path = swapped->url().toLocalFile();
        // The original is renamed and not deleted. It keeps its inode, so the file created next
        // cannot be given the same number.
        QVERIFY(QFile::rename(path, path + u".old"_s));
        const QString elsewhere = m_dir.filePath(u"elsewhere.mov"_s);
        {
            QFile other(elsewhere);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("other bytes");
        }
        // The old path now leads to a readable file with other content. Looking only at whether
        // the path exists would not notice the swap.
        QVERIFY(QFile::link(elsewhere, path));

        encoder.encodeFiles({swapped, kept});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 2, kWait);
        QCOMPARE(delegate.ends()[0].file, swapped);
        QCOMPARE(delegate.ends()[0].kind, u"problem"_s);
        QCOMPARE(swapped->encodeFailure(), u"the file was replaced since it was added"_s);
        QCOMPARE(delegate.ends()[1].file, kept);
        QCOMPARE(delegate.ends()[1].kind, u"finished"_s);
        QVERIFY(delegate.ends()[1].isLast);
    }

    void stopEncodingWhileIdleChangesNothing()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        encoder.stopEncoding();
        QVERIFY(encoder.encodeQueue().isEmpty());
        QVERIFY(!encoder.isEncoderRunning());

        const FilePtr file = makeSource(u"a.mov"_s);
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        // The second idle case, after a completed run: it must neither add an event nor alter the
        // result already reported.
        encoder.stopEncoding();
        QCOMPARE(delegate.ends().size(), 1);
        QCOMPARE(delegate.ends().first().kind, u"finished"_s);
    }

    void stopFromACallbackHoldsTheNextJob()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The stop is called from inside the encoder's own callback, before the encoder has moved
        // on to the next job.
        delegate.onEvent = [&](const RecordingDelegate::Event &event) {
            if (event.kind == "finished"_L1)
                encoder.stopEncoding();
        };
        const QList<FilePtr> files{makeSource(u"a.mov"_s), makeSource(u"b.mov"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QVERIFY(!encoder.isEncoderRunning());
        // The finished file has already left the queue when its callback runs, so only the second
        // one remains.
        QCOMPARE(encoder.encodeQueue(), QList<FilePtr>{files[1]});
    }

    void sameBaseNamesNeverShareAnOutput()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The three sources share the base name "clip", and the third also differs in its suffix.
        // All would map to "clip.mp4" in a flat work folder.
        const QList<FilePtr> files{makeSource(u"day1/clip.mov"_s),
                                   makeSource(u"day2/clip.mov"_s),
                                   makeSource(u"day3/clip.mxf"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 3, kWait);

        QSet<QString> paths;
        for (const FilePtr &file : files) {
            const QString path = file->videoDetail()->encodedVideoUrl().toLocalFile();
            // The file name stays the same for all three, so the outputs must be kept apart by
            // their folders below the work folder.
            QCOMPARE(QFileInfo(path).fileName(), u"clip.mp4"_s);
            QVERIFY(QFileInfo::exists(path));
            QVERIFY(path.startsWith(m_dir.filePath(u"work/"_s)));
            paths.insert(path);
        }
        QCOMPARE(paths.size(), 3);
        // The first file gets the plain path; only the later ones have to give way.
        QCOMPARE(files[0]->videoDetail()->encodedVideoUrl().toLocalFile(), workPath(u"clip.mp4"_s));

        // Encoding the same record again reuses its own output.
        encoder.encodeFiles({files[1]});
        // The recorder keeps the events of the first run, so the fourth end is the one of this
        // second run.
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 4, kWait);
        QVERIFY(paths.contains(files[1]->videoDetail()->encodedVideoUrl().toLocalFile()));
    }

    // Jobs side by side: as many start as allowed, each writes a file of its own (also for
    // sources of one name), every job ends once, only the very last end is the last one,
    // and the progress is the sum of the jobs under way, never more than all of them.
    void sideBySideJobs()
    {
        // Set before the encoder is made. With four files and three places, one job has to wait
        // until another ends.
        EncodingSettings::setParallelEncodesForThisProcess(3);
        ParallelEncoder encoder;
        RecordingDelegate delegate;
        encoder.setFFmpegPath(QStringLiteral(PAVLEX_FAKEFFMPEG));
        encoder.setFFprobePath(QStringLiteral(PAVLEX_FAKEFFMPEG));
        encoder.setWorkFolder(m_dir.filePath(u"work"_s));
        encoder.setDelegate(&delegate);
        const QList<FilePtr> files{makeSource(u"day1/clip.mov"_s),
                                   makeSource(u"day2/clip.mov"_s),
                                   makeSource(u"day3/clip.mov"_s),
                                   makeSource(u"other.mov"_s)};
        encoder.encodeFiles(files);
        // Checked without running the event loop: the allowed jobs are started inside
        // encodeFiles(), and the fourth is not.
        QCOMPARE(encoder.runningJobCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 4, kWait);

        QSet<QString> paths;
        // Plain pointers are enough to tell the records apart, as "files" keeps them alive to the
        // end of the test.
        QSet<const File *> ended;
        const auto ends = delegate.ends();
        // The ends are not compared with the order of the files, since jobs side by side may
        // finish in any order. Only the flag is tied to the position.
        for (qsizetype k = 0; k < ends.size(); ++k) {
            QCOMPARE(ends[k].kind, u"finished"_s);
            QCOMPARE(ends[k].isLast, k == ends.size() - 1);
            ended.insert(ends[k].file.get());
            const QString path = ends[k].file->videoDetail()->encodedVideoUrl().toLocalFile();
            QVERIFY(QFileInfo::exists(path));
            paths.insert(path);
        }
        QCOMPARE(ended.size(), 4);
        QCOMPARE(paths.size(), 4);
        // The position is a sum over the jobs under way. Each source lasts 2000 ms and at most
        // three run at once, so it cannot exceed 6000.
        for (const auto &state : delegate.ofKind(u"state"_s))
            QVERIFY2(state.milliseconds > 0 && state.milliseconds <= 3 * 2000,
                     qPrintable(QString::number(state.milliseconds)));
        QTRY_COMPARE_WITH_TIMEOUT(encoder.runningJobCount(), 0, kWait);
    }

    // A full disk side by side stops every job, leaves none of their partial outputs, and is
    // reported once, with nothing of any stopped job after it.
    void fullDiskStopsEveryJob()
    {
        EncodingSettings::setParallelEncodesForThisProcess(2);
        ParallelEncoder encoder;
        RecordingDelegate delegate;
        encoder.setFFmpegPath(QStringLiteral(PAVLEX_FAKEFFMPEG));
        encoder.setFFprobePath(QStringLiteral(PAVLEX_FAKEFFMPEG));
        encoder.setWorkFolder(m_dir.filePath(u"work"_s));
        encoder.setDelegate(&delegate);
        qputenv("FAKEFFMPEG_MODE", "nospace");
        const QList<FilePtr> files{makeSource(u"a.mov"_s),
                                   makeSource(u"b.mov"_s),
                                   makeSource(u"c.mov"_s)};
        encoder.encodeFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ofKind(u"nospace"_s).size(), 1, kWait);
        // No waiting here: by the time the full disk is reported, no job counts as running any
        // more.
        QCOMPARE(encoder.runningJobCount(), 0);
        for (const FilePtr &file : files)
            QVERIFY(!QFileInfo::exists(file->videoDetail()->encodedVideoUrl().toLocalFile()));
        // Both tools started here run into the full disk, yet a single event is recorded, with no
        // progress or end beside it.
        QCOMPARE(delegate.events.size(), 1);
    }

    void videoWithoutAChosenSizeGetsTheFirstOption()
    {
        // The store is shared by the whole process, so it is emptied first, and the profiles come
        // from the bundle alone.
        ProfileStore &store = ProfileStore::sharedInstance();
        store.setEncodeProfiles({});
        store.loadProfilesFromBundle();
        store.setSelectedProfile(u"Pavlex Recommended"_s);
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        const QString argsFile = m_dir.filePath(u"unchosen-args.txt"_s);
        qputenv("FAKEFFMPEG_ARGS_FILE", argsFile.toUtf8());

        const FilePtr file = makeSource(u"unchosen.mov"_s);
        const VideoDetailPtr detail = file->videoDetail();
        detail->setWidth(1920);
        detail->setHeight(1080);
        // A width of 0 and null bit rates mean that nothing was chosen yet, so the encoder has to
        // fill them in from the selected profile.
        detail->setWidthToEncode(0);
        detail->setMinBitrate(QString());
        detail->setMaxBitrate(QString());
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        // Emptied before the checks, because a failed QCOMPARE returns from the function at once
        // and would leave the profiles to the tests after it.
        store.setEncodeProfiles({});

        // The shipped recommended ladder starts at 1920x1080, 4000k to 6000k.
        QCOMPARE(detail->widthToEncode(), 1920);
        QCOMPARE(detail->minBitrate(), u"4000k"_s);
        QCOMPARE(detail->maxBitrate(), u"6000k"_s);
        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList received = QString::fromUtf8(args.readAll()).split(u'\n');
        // Takes the argument that follows "-b:v". If the flag were absent, indexOf() would give -1
        // and the comparison would be made with the first argument, which fails.
        QCOMPARE(received.at(received.indexOf(u"-b:v"_s) + 1), detail->minBitrate());
        // The height is worked out inside the filter and rounded to an even number, which 4:2:0
        // video needs. For 1920x1080, 1920 / (16/9) / 2 + 0.5 is 540.5, cut to 540 and doubled to
        // 1080.
        QVERIFY(
            received.contains(u"[in]scale=1920:trunc(ow/a/2+0.5)*2[middle];[middle]yadif[out]"_s));
    }

    // The choice of MP3 comes from the delegate, while keeping the original belongs to the file.
    // Only the latter adds "_proxy" to the name.
    void audioFormatIsAskedWhenTheJobStarts_data()
    {
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codec");
        QTest::newRow("MP3") << true << false << "song.mp3"
                             << "libmp3lame";
        QTest::newRow("M4A") << false << false << "song.m4a"
                             << "aac";
        QTest::newRow("M4A beside the original") << false << true << "song_proxy.m4a"
                                                 << "aac";
    }

    void audioFormatIsAskedWhenTheJobStarts()
    {
        QFETCH(bool, mp3);
        QFETCH(bool, preserve);
        QFETCH(QString, name);
        QFETCH(QString, codec);
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The delegate must hold the answer before encodeFiles(), since it is asked when the job
        // starts.
        delegate.audioAsMP3 = mp3;
        const QString argsFile = m_dir.filePath(u"audio-args.txt"_s);
        qputenv("FAKEFFMPEG_ARGS_FILE", argsFile.toUtf8());

        const FilePtr file = makeSource(u"song.wav"_s, true);
        file->videoDetail()->setPreserveOriginal(preserve);
        encoder.encodeFiles({file});
        QTRY_COMPARE_WITH_TIMEOUT(delegate.ends().size(), 1, kWait);
        QCOMPARE(delegate.ends().first().kind, u"finished"_s);
        QCOMPARE(file->videoDetail()->encodedVideoUrl().toLocalFile(), workPath(name));

        QFile args(argsFile);
        QVERIFY(args.open(QIODevice::ReadOnly));
        // Looks for the codec anywhere in the command line, so the position of the option may
        // change without breaking the test.
        QVERIFY(QString::fromUtf8(args.readAll()).split(u'\n').contains(codec));
    }

    void probeFailuresStillEndTheProbe_data()
    {
        QTest::addColumn<QByteArray>("probeMode");
        QTest::addColumn<bool>("missingTool");
        QTest::newRow("hung tool") << QByteArray("hang") << false;
        // The timeout has to go as far as killing this tool; asking it to end is not enough.
        QTest::newRow("tool that ignores terminate") << QByteArray("hang-hard") << false;
        QTest::newRow("crashing tool") << QByteArray("crash") << false;
        QTest::newRow("not a report") << QByteArray("garbage") << false;
        QTest::newRow("tool that cannot start") << QByteArray("json") << true;
    }

    void probeFailuresStillEndTheProbe()
    {
        QFETCH(QByteArray, probeMode);
        QFETCH(bool, missingTool);
        Encoder encoder;
        RecordingDelegate delegate;
        configureFailingProbe(encoder, delegate, probeMode, missingTool);

        const FilePtr file = unprobed(u"any.mov"_s);
        // Set beforehand, so that the false expected below proves that the failed probe cleared
        // the flag. It would be false from the start otherwise.
        file->setIsVideo(true);
        encoder.loadVideoDetailsForFileInBackground(file);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), 1, kWait);
        // A failed probe ends with the same event as a successful one, so whoever counts
        // outstanding probes can depend on one event for each.
        QCOMPARE(delegate.events.first().kind, u"details"_s);
        QCOMPARE(delegate.events.first().file, file);
        QVERIFY(!file->isVideo());
        QVERIFY(!file->isAudio());
        QVERIFY(!delegate.offMainThread);
    }

    void manyProbesShareABoundedPool()
    {
        Encoder encoder;
        RecordingDelegate delegate;
        configure(encoder, delegate);
        // The report gives seconds and the record keeps milliseconds, hence the 3000.0 expected
        // below.
        qputenv("FAKEFFPROBE_DURATION", "3.00");
        QList<FilePtr> files;
        // All probes are requested before the event loop runs, so many of them have to wait for a
        // place in the pool.
        for (int i = 0; i < 24; ++i) {
            const FilePtr file = unprobed(u"%1.mov"_s.arg(i));
            files.append(file);
            encoder.loadVideoDetailsForFileInBackground(file);
        }
        QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), 24, kWait);
        // 24 events for 24 different files mean that each file was reported exactly once. Their
        // order is not checked, since probes running at the same time may end in any order.
        QSet<File *> seen;
        for (const auto &event : std::as_const(delegate.events)) {
            QCOMPARE(event.kind, u"details"_s);
            seen.insert(event.file.get());
            QVERIFY(event.file->isVideo());
            QCOMPARE(event.file->videoDetail()->duration(), 3000.0);
            QCOMPARE(event.file->videoDetail()->width(), 320.0);
        }
        QCOMPARE(seen.size(), 24);
        QVERIFY(!delegate.offMainThread);
    }
};

// Uses a QCoreApplication, so the tests run without a display but still have the event loop that
// processes, timers and the waiting macros need.
QTEST_GUILESS_MAIN(TestEncoderJobs)
#include "tst_encoderjobs.moc"
