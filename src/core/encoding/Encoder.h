#pragma once

#include "encoding/EncoderInterface.h"
#include "encoding/EncoderOutputReader.h"
#include "encoding/ProbeReport.h"
#include "encoding/ToolRun.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class VideoDetail;

// Probes files with ffprobe and encodes them with ffmpeg, one encoder tool at a time. When a
// job's tool ends, the next job's tool starts while the output is checked; the jobs are
// reported in the order of the queue all the same, and the next job's progress only after
// the report of the one before.
//
// The tools are looked up beside the executable first, then on PATH. Tests and other front
// ends can point the encoder at other builds (for instance tools/fakeffmpeg) with
// setFFmpegPath() and setFFprobePath(); set them before the first probe or job.
//
// Lives on the main thread: jobs, their output and their end are handled there and every
// callback is sent there. Nothing here blocks the main thread. Probes run on a bounded pool
// of worker threads, which only produce a value (the tool's outcome and the parsed report);
// the value is applied to the File and VideoDetail records on the main thread, right before
// the delegate hears of it. The duration check after each encode runs its ffprobe as an
// asynchronous child of the main thread.
//
// Every child process has a watchdog: a probe that takes longer than probeTimeout() is
// killed and ends as a failed probe. A stopped encoder tool is asked to terminate and killed
// after stopGracePeriod(); the QProcess is destroyed only once it has ended, also when the
// encoder goes first. Every child gets the parent-death signal, so none outlives the program.
class Encoder final : public QObject, public EncoderInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Encoder)

public:
    explicit Encoder(QObject *parent = nullptr);
    ~Encoder() override;

    void setDelegate(EncoderDelegate *delegate) override { m_delegate = delegate; }
    EncoderDelegate *delegate() const override { return m_delegate; }

    void loadVideoDetailsForFileInBackground(const FilePtr &file) override;
    void encodeFiles(const QList<FilePtr> &files) override;
    void encodeFile(const FilePtr &file) override;
    void stopEncoding() override;

    // The tool programs; empty means the default lookup.
    void setFFmpegPath(const QString &path) { m_ffmpegPath = path; }
    void setFFprobePath(const QString &path) { m_ffprobePath = path; }
    QString ffmpegPath() const;
    QString ffprobePath() const;
    // A tool beside the executable if there is one, else the one on PATH, else the bare name.
    static QString findTool(const QString &name);
    // At the end of the program: drops the probes not yet started and waits (briefly) for
    // the running ones, so that no probe thread outlives the application object. False
    // when a probe still runs after that wait.
    static bool stopProbes();
    // At the end of the program, once no encoder is left: stops the probes, then frees the
    // probe pool and the keeper of the tools that outlived their encoder, each of which is
    // waited for (it was killed already) rather than destroyed while it runs. An encoder
    // made after this starts them afresh.
    static void shutdown();

    // Where encoded files are written; by default the application's work folder.
    void setWorkFolder(const QString &path) { m_workFolder = path; }
    QString workFolder() const;

    // Watchdog of every ffprobe run, in milliseconds (default 60 s).
    void setProbeTimeout(int milliseconds) { m_probeTimeout = milliseconds; }
    int probeTimeout() const { return m_probeTimeout; }
    // How long a stopped encoder tool may take to end before it is killed (default 5 s).
    void setStopGracePeriod(int milliseconds) { m_stopGracePeriod = milliseconds; }
    int stopGracePeriod() const { return m_stopGracePeriod; }
    // An encoder tool that prints nothing for this long is taken for hung: it is stopped
    // (with whatever it started, killed after stopGracePeriod() when it ignores SIGTERM) and
    // its job fails with "the encoder stopped responding" (File::encodeFailure()). Unless set
    // here (0: back to the setting), the limit is EncodingSettings::encoderStallSeconds(),
    // read as each job starts.
    void setStallTimeout(int milliseconds);
    int stallTimeout() const;

    // Encoders that run jobs side by side hand out output paths from one table (set before
    // the first job), and tidy the work folder once before a run rather than each of them.
    void shareOutputPathsWith(const Encoder &other) { m_outputOwners = other.m_outputOwners; }
    void prepareForRun();

    QList<FilePtr> encodeQueue() const { return m_encodeQueue; }
    // The last position the tool reported for the current file, in milliseconds.
    double currentState() const { return m_currentState; }
    // Whether a job is under way: its tool runs, or its output is being checked or waits
    // for its report.
    bool isEncoderRunning() const { return m_encoderTask != nullptr || !m_endedJobs.isEmpty(); }
    // Child processes of jobs that have not ended yet (encoder tools, stopped ones included,
    // and duration checks).
    int runningProcessCount() const;
    // Probes handed to the pool whose result has not been applied yet.
    int pendingProbeCount() const { return m_pendingProbes; }

    // Runs a tool to its end, with a watchdog, and tells how it ended. Blocking, for worker
    // threads: never call it on the main thread. `cancelled` (optional) stops it early.
    static ToolRun runTool(const QString &program,
                           const QStringList &arguments,
                           int timeoutMilliseconds,
                           const std::atomic<bool> *cancelled = nullptr);
    // runTool()'s standard output; nothing when the tool did not finish by itself.
    static std::optional<QByteArray> runToEnd(const QString &program,
                                              const QStringList &arguments,
                                              int timeoutMilliseconds);

private:
    // What the probe workers share with the encoder; outlives it. The lock is held while a
    // worker posts its result, so that it never posts to an encoder being destroyed.
    struct ProbeShared
    {
        std::mutex lock;
        std::atomic<bool> cancelled{false};
        Encoder *encoder = nullptr;
    };

    void handleOutput(QProcess *process);
    void handleFinished(QProcess *process);
    void handleFailedStart(QProcess *process);
    void startJob(const FilePtr &file);
    void endJob(const FilePtr &file, bool started, const QString &failure = QString());
    void checkNextEndedJob();
    void afterEndedJobs();
    void stopTool();
    void removePartialOutput(const FilePtr &file, QProcess *process);
    void startVerification(const FilePtr &file);
    void endVerification(QProcess *process, const ToolRun &run);
    void handleVerificationTimeout();
    void reportJob(const FilePtr &file, bool success);
    void applyProbe(const FilePtr &file, const ToolRun &run, const ProbeReport::Parsed &parsed);
    // A probe of the pool ends: counted off, then delivered.
    void finishProbe(const FilePtr &file, const ToolRun &run, const ProbeReport::Parsed &parsed);
    // Applies the result to the records, then tells the delegate.
    void deliverProbe(const FilePtr &file, const ToolRun &run, const ProbeReport::Parsed &parsed);
    void startNextIfAny();
    void retire(QProcess *process);
    void endProcess(QProcess *process);
    void handleStall();
    QString outputPathFor(const FilePtr &file, const QString &name);
    void removeEmptySubfolders() const;

    EncoderDelegate *m_delegate = nullptr;
    QList<FilePtr> m_encodeQueue;
    QProcess *m_encoderTask = nullptr;
    FilePtr m_currentFile;
    // A job whose tool has ended, waiting for its output's check and its report.
    struct EndedJob
    {
        FilePtr file;
        bool started = true; // false: the tool never ran, so there is nothing to check
        QString failure;     // a tool failure to tell the delegate before the report
    };
    // Oldest first; the head's output is being checked (m_verifyTask). Reports go out in
    // this order while the next job's tool already runs, so that the encoder never idles
    // during a check.
    QList<EndedJob> m_endedJobs;
    QProcess *m_verifyTask = nullptr;
    // The running job's progress, held back until the jobs before it have been reported.
    std::optional<double> m_heldState;
    // The running tool found the disk full while earlier jobs still wait for their report:
    // told once they have been.
    bool m_diskFullPending = false;
    // Changes with every start and stop of a run, so that code after a delegate callback
    // sees that the callback started or stopped one.
    quint64 m_generation = 0;
    QTimer *m_verifyTimer = nullptr;
    double m_currentState = 0;
    bool m_stopRequested = false;
    // The current job's tool went silent and is being ended by the stall watchdog.
    bool m_stalled = false;
    EncoderOutputReader m_reader;
    QList<QProcess *> m_stoppingTasks;
    // Output paths handed out, so that two sources with one base name never share one.
    // Shared by encoders that work side by side (ParallelEncoder), so that no two jobs are
    // ever handed one output path.
    std::shared_ptr<QHash<QString, std::weak_ptr<File>>>
        m_outputOwners = std::make_shared<QHash<QString, std::weak_ptr<File>>>();

    QString m_ffmpegPath;
    QString m_ffprobePath;
    QString m_workFolder;
    int m_probeTimeout = 60000;
    int m_stopGracePeriod = 5000;
    int m_stallTimeout = 0; // milliseconds; 0: the setting
    QTimer *m_stallTimer = nullptr;
    std::shared_ptr<ProbeShared> m_probeShared;
    int m_pendingProbes = 0;
};
