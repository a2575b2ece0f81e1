#include "encoding/Encoder.h"

#include "encoding/EncodeCommand.h"
#include "encoding/EncoderDelegate.h"
#include "encoding/EncodingLog.h"
#include "encoding/EncodingSettings.h"
#include "encoding/FFmpegUtilities.h"
#include "encoding/ProbeReport.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/RunFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Whether the source's path still leads to the file that was added (File::identity()): a
// path that was the file itself is not followed through a symbolic link put in its place,
// and the file opened must have the inode found then. A file without a known identity, or
// one that is gone (the tool says so), passes.
bool sourceIsAsAdded(const File &file)
{
    const FileIdentity identity = file.identity();
    if (!identity.isKnown())
        return true;
    const int flags = O_RDONLY | O_CLOEXEC | (identity.plainFile ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(file.url().toLocalFile()).constData(), flags);
    if (fd < 0)
        return !(errno == ELOOP && identity.plainFile);
    struct stat info = {};
    const bool same = ::fstat(fd, &info) == 0 && quint64(info.st_dev) == identity.device
                      && quint64(info.st_ino) == identity.inode;
    ::close(fd);
    return same;
}

QString fileName(const File &file)
{
    return QFileInfo(file.url().toLocalFile()).fileName();
}

QString fixed(double value)
{
    return QString::number(value, 'f', 6);
}

const QString kProbeTool = u"ffprobe"_s;

// Whether the file's name says it is video or audio (its extension's MIME type).
bool nameSaysMedia(const File &file)
{
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(file.url().toLocalFile(),
                                                    QMimeDatabase::MatchExtension);
    const QString name = type.name();
    return name.startsWith("video/"_L1) || name.startsWith("audio/"_L1);
}

// Why the probe of the file failed as a tool, or empty. Besides a tool that could not run,
// one that finished with a failing status without printing anything for a file named as
// video or audio counts (a broken library or build fails that way for every file): taking
// such a file for "other" would send a video as it is, without a word. The tool prints at
// least an empty report for a file it cannot read, which stays the file's doing, and so is
// a silent failure for a file named otherwise.
QString probeFailure(const File &file, const ToolRun &run)
{
    const QString failure = run.failureMessage(kProbeTool, fileName(file));
    if (!failure.isEmpty())
        return failure;
    if (run.finished() && run.exitCode != 0 && run.output.trimmed().isEmpty() && nameSaysMedia(file))
        return ToolRun::exitFailureMessage(kProbeTool, fileName(file), run.exitCode);
    return {};
}
const QString kEncoderTool = u"ffmpeg"_s;

// One pool for every encoder of the process: its destructor would wait for the probes still
// running, and an encoder must be able to go without waiting. A probe of an encoder that is
// gone is cancelled and ends within moments. Created on first use; Encoder::shutdown() frees
// it at the end of the program, once no probe runs any more.
std::mutex g_sharedLock;
QThreadPool *g_probePool = nullptr;
// Takes over child processes of an encoder that is being destroyed, so that none is
// destroyed while it runs: each is deleted once it has ended. Created on first use, freed
// by Encoder::shutdown().
QObject *g_orphanage = nullptr;

QThreadPool &probePool()
{
    const std::lock_guard<std::mutex> guard(g_sharedLock);
    if (!g_probePool) {
        g_probePool = new QThreadPool;
        // One probe per core keeps the machine busy while a folder of hundreds of clips is
        // added, without ever starting one process per clip at once.
        g_probePool->setMaxThreadCount(std::max(QThread::idealThreadCount(), 2));
    }
    return *g_probePool;
}

QObject &orphanage()
{
    const std::lock_guard<std::mutex> guard(g_sharedLock);
    if (!g_orphanage)
        g_orphanage = new QObject;
    return *g_orphanage;
}

} // namespace

Encoder::Encoder(QObject *parent)
    : QObject(parent)
    , m_probeShared(std::make_shared<ProbeShared>())
{
    m_probeShared->encoder = this;

    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, &Encoder::handleStall);

    m_verifyTimer = new QTimer(this);
    m_verifyTimer->setSingleShot(true);
    connect(m_verifyTimer, &QTimer::timeout, this, &Encoder::handleVerificationTimeout);
}

void Encoder::setStallTimeout(int milliseconds)
{
    m_stallTimeout = milliseconds;
}

int Encoder::stallTimeout() const
{
    if (m_stallTimeout > 0)
        return m_stallTimeout;
    return int(std::min<qint64>(qint64(EncodingSettings::encoderStallSeconds()) * 1000,
                                std::numeric_limits<int>::max()));
}

Encoder::~Encoder()
{
    {
        // Probes still queued or running are dropped; none posts to this encoder after this.
        const std::lock_guard<std::mutex> guard(m_probeShared->lock);
        m_probeShared->cancelled = true;
        m_probeShared->encoder = nullptr;
    }

    // Nothing waits here: the children are told to end and handed to a keeper that deletes
    // each once it has ended.
    QList<QProcess *> processes = m_stoppingTasks;
    if (m_encoderTask)
        processes.append(m_encoderTask);
    if (m_verifyTask)
        processes.append(m_verifyTask);
    for (QProcess *process : std::as_const(processes)) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() == QProcess::NotRunning) {
            delete process;
            continue;
        }
        process->setParent(&orphanage());
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    }
}

bool Encoder::stopProbes()
{
    QThreadPool *pool = nullptr;
    {
        const std::lock_guard<std::mutex> guard(g_sharedLock);
        pool = g_probePool;
    }
    if (!pool)
        return true;
    pool->clear();
    // A probe whose encoder is gone is cancelled and ends within moments.
    return pool->waitForDone(10000);
}

void Encoder::shutdown()
{
    const bool probesEnded = stopProbes();
    QThreadPool *pool = nullptr;
    QObject *keeper = nullptr;
    {
        const std::lock_guard<std::mutex> guard(g_sharedLock);
        // A pool whose probe is still running would wait for it in its destructor; it is
        // left to the end of the process instead.
        if (probesEnded)
            pool = std::exchange(g_probePool, nullptr);
        keeper = std::exchange(g_orphanage, nullptr);
    }
    delete pool;
    if (!keeper)
        return;
    // The tools kept here were killed when their encoder went; each has ended or ends within
    // moments. One that does not is let go rather than destroyed while it runs (its
    // parent-death signal ends it with the program).
    const QList<QProcess *> processes = keeper->findChildren<QProcess *>(Qt::FindDirectChildrenOnly);
    for (QProcess *process : processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->kill();
        if (!process->waitForFinished(5000))
            process->setParent(nullptr);
    }
    delete keeper;
}

QString Encoder::findTool(const QString &name)
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
        const QFileInfo info(beside);
        if (info.isFile() && info.isExecutable())
            return beside;
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? name : onPath;
}

QString Encoder::ffmpegPath() const
{
    return m_ffmpegPath.isEmpty() ? findTool(u"ffmpeg"_s) : m_ffmpegPath;
}

QString Encoder::ffprobePath() const
{
    return m_ffprobePath.isEmpty() ? findTool(u"ffprobe"_s) : m_ffprobePath;
}

QString Encoder::workFolder() const
{
    if (!m_workFolder.isEmpty())
        return m_workFolder;
    // This process's own sub-folder, so that another process never writes the same file.
    return RunFolder::forThisProcess();
}

int Encoder::runningProcessCount() const
{
    int count = 0;
    for (const QProcess *process : m_stoppingTasks)
        count += process->state() != QProcess::NotRunning ? 1 : 0;
    if (m_encoderTask && m_encoderTask->state() != QProcess::NotRunning)
        ++count;
    if (m_verifyTask && m_verifyTask->state() != QProcess::NotRunning)
        ++count;
    return count;
}

ToolRun Encoder::runTool(const QString &program,
                         const QStringList &arguments,
                         int timeoutMilliseconds,
                         const std::atomic<bool> *cancelled)
{
    ToolRun run;
    run.timeoutMilliseconds = timeoutMilliseconds;
    QProcess process;
    ChildProcess::bindToParent(process);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto stop = [&process](ToolRun::Outcome outcome, ToolRun &result) {
        // Killed, then waited for: a QProcess is never destroyed while its child runs.
        process.kill();
        process.waitForFinished(-1);
        result.outcome = outcome;
        result.output.clear();
    };

    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMilliseconds)) {
        run.outcome = ToolRun::Outcome::FailedToStart;
        run.error = process.errorString();
        qCDebug(lcEncoding).noquote() << "Cannot start" << program << "-" << run.error;
        if (process.state() != QProcess::NotRunning)
            stop(ToolRun::Outcome::FailedToStart, run);
        return run;
    }
    // Waits in short slices, so that a cancelled probe ends within moments; the wait itself
    // returns as soon as the tool ends.
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        run.output += process.readAllStandardOutput();
        if (cancelled && cancelled->load()) {
            stop(ToolRun::Outcome::Stopped, run);
            return run;
        }
        if (deadline.hasExpired()) {
            qCDebug(lcEncoding).noquote()
                << program << "did not end within" << timeoutMilliseconds << "ms, stopping it";
            stop(ToolRun::Outcome::TimedOut, run);
            return run;
        }
    }
    run.output += process.readAllStandardOutput();
    run.exitCode = process.exitCode();
    if (process.exitStatus() != QProcess::NormalExit) {
        qCDebug(lcEncoding).noquote() << program << "crashed";
        run.outcome = ToolRun::Outcome::Crashed;
        run.output.clear();
    }
    return run;
}

std::optional<QByteArray> Encoder::runToEnd(const QString &program,
                                            const QStringList &arguments,
                                            int timeoutMilliseconds)
{
    ToolRun run = runTool(program, arguments, timeoutMilliseconds);
    if (!run.finished())
        return std::nullopt;
    return std::move(run.output);
}

void Encoder::loadVideoDetailsForFileInBackground(const FilePtr &file)
{
    if (!file)
        return;
    // What the worker needs of the file is taken here, on the main thread: the worker never
    // reads or writes the records, it only carries the record's pointer back with its
    // result. The tool is looked up on the worker, as a PATH search per file would add up
    // on the main thread when hundreds are added at once.
    const QString chosenProgram = m_ffprobePath;
    const QStringList arguments = ProbeReport::arguments(file->url().toLocalFile());
    const int timeout = m_probeTimeout;
    const std::shared_ptr<ProbeShared> shared = m_probeShared;
    ++m_pendingProbes;
    probePool().start([shared, chosenProgram, arguments, timeout, file] {
        if (shared->cancelled)
            return;
        const QString program = chosenProgram.isEmpty() ? findTool(kProbeTool) : chosenProgram;
        const ToolRun run = runTool(program, arguments, timeout, &shared->cancelled);
        const ProbeReport::Parsed parsed = run.finished() ? ProbeReport::parse(run.output)
                                                          : ProbeReport::Parsed();
        const std::lock_guard<std::mutex> guard(shared->lock);
        if (Encoder *encoder = shared->encoder) {
            QMetaObject::invokeMethod(
                encoder,
                [encoder, file, run, parsed] { encoder->finishProbe(file, run, parsed); },
                Qt::QueuedConnection);
        }
    });
}

void Encoder::applyProbe(const FilePtr &file, const ToolRun &run, const ProbeReport::Parsed &parsed)
{
    // A tool that could not run leaves the file neither video nor audio, as an unreadable
    // file does; the delegate still hears that the probe is over.
    file->setProbeFailure(probeFailure(*file, run));
    if (run.finished() && file->probeFailure().isEmpty()) {
        ProbeReport::apply(*file, parsed);
    } else {
        file->setIsVideo(false);
        file->setIsAudio(false);
    }
    qCDebug(lcEncoding).noquote().nospace()
        << "File: " << fileName(*file) << ", Size: " << fixed(file->size())
        << ", IsVideo: " << int(file->isVideo()) << ", IsAudio: " << int(file->isAudio());
    qCDebug(lcEncoding).noquote() << "FFprobe response:" << QString::fromUtf8(run.output);
    qCDebug(lcEncoding).noquote().nospace()
        << file->audioStreamCount() << " audio stream(s): " << file->audioStreams();
}

void Encoder::finishProbe(const FilePtr &file, const ToolRun &run, const ProbeReport::Parsed &parsed)
{
    --m_pendingProbes;
    deliverProbe(file, run, parsed);
}

void Encoder::deliverProbe(const FilePtr &file,
                           const ToolRun &run,
                           const ProbeReport::Parsed &parsed)
{
    applyProbe(file, run, parsed);
    if (!m_delegate)
        return;
    const QString failure = file->probeFailure();
    if (!failure.isEmpty())
        m_delegate->didFailToRunTool(file, failure);
    m_delegate->didFinishLoadingDetailsForFile(file);
}

void Encoder::encodeFiles(const QList<FilePtr> &files)
{
    ++m_generation;
    m_encodeQueue = files;
    if (m_encodeQueue.isEmpty())
        return;
    prepareForRun();
    encodeFile(m_encodeQueue.first());
}

void Encoder::prepareForRun()
{
    removeEmptySubfolders();
    m_outputOwners->removeIf([](const auto &entry) { return entry.value().expired(); });
}

void Encoder::encodeFile(const FilePtr &file)
{
    if (!file)
        return;
    // Only one run at a time: a job started over a running one replaces it.
    if (isEncoderRunning())
        stopEncoding();
    ++m_generation;
    startJob(file);
}

void Encoder::startJob(const FilePtr &file)
{
    m_stopRequested = false;
    m_stalled = false;
    file->setEncodeFailure({});
    m_currentFile = file;
    m_currentState = 0;
    m_reader.reset();

    if (!file->videoDetail())
        file->setVideoDetail(std::make_shared<VideoDetail>());
    const VideoDetailPtr detail = file->videoDetail();
    const bool audioAsMP3 = m_delegate && m_delegate->shouldEncodeAudioFilesAsMP3();

    qCDebug(lcEncoding).noquote() << "file.url is" << file->url().toString();
    const QString outputPath = outputPathFor(file, EncodeCommand::outputFileName(*file, audioAsMP3));
    detail->setEncodedVideoUrl(QUrl::fromLocalFile(outputPath));
    qCDebug(lcEncoding).noquote() << "Set encodedVideoUrl to"
                                  << detail->encodedVideoUrl().toString();

    if (!file->isAudio()
        && (detail->widthToEncode() <= 0 || detail->minBitrate().isEmpty()
            || detail->maxBitrate().isEmpty())) {
        // No size was ever chosen for this video (its row was never shown, or a front end
        // without rows queued it): it gets the first option of its menu, as its row would
        // have offered, instead of a command line with empty rates.
        const QList<EncodingOption>
            options = FFmpegUtilities::resolutionsBySize(QSizeF(detail->width(), detail->height()),
                                                         false);
        if (!options.isEmpty()) {
            detail->setWidthToEncode(options.first().width);
            detail->setMinBitrate(options.first().minBitrate);
            detail->setMaxBitrate(options.first().maxBitrate);
            qCDebug(lcEncoding).noquote()
                << "No size chosen, using" << options.first().sizeDescription;
        }
    }
    if (!sourceIsAsAdded(*file)) {
        // Another file now stands under the source's name (a link to one outside the dropped
        // folder): it is never encoded in the source's place. Ended from the event loop, as
        // a tool that cannot start is.
        qCDebug(lcEncoding).noquote()
            << "The source was replaced since it was added:" << fileName(*file);
        file->setEncodeFailure(
            QCoreApplication::translate("Encoder", "the file was replaced since it was added"));
        QMetaObject::invokeMethod(
            this,
            [this, file, generation = m_generation] {
                if (generation != m_generation || m_currentFile != file || m_encoderTask)
                    return;
                m_currentFile.reset();
                endJob(file, false);
            },
            Qt::QueuedConnection);
        return;
    }
    EncodeCommand::applyLowBitrateRule(*detail);
    const QStringList arguments = EncodeCommand::arguments(*file, outputPath, audioAsMP3);
    qCDebug(lcEncoding).noquote() << "FFMPEG params:" << arguments.join(u' ');

    auto *process = new QProcess(this);
    // A group of its own: a wrapper script's tool ends with the script.
    ChildProcess::bindToParent(*process, true);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // ffmpeg reads commands from its standard input; it gets none.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProgram(ffmpegPath());
    process->setArguments(arguments);
    connect(process, &QProcess::readyRead, this, [this, process] { handleOutput(process); });
    connect(process, &QProcess::finished, this, [this, process] { handleFinished(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            // Handled from the event loop, never from inside start().
            QMetaObject::invokeMethod(
                this,
                [this, guard = QPointer<QProcess>(process)] {
                    if (guard)
                        handleFailedStart(guard);
                },
                Qt::QueuedConnection);
        }
    });
    m_encoderTask = process;
    process->start(QIODevice::ReadOnly);
    // Read for every job, so that a changed limit applies to the next file without a restart.
    m_stallTimer->start(stallTimeout());
    qCDebug(lcEncoding).noquote().nospace()
        << "Encoding: " << fileName(*file) << ", size: " << fixed(file->size());
}

void Encoder::stopEncoding()
{
    m_stopRequested = true;
    ++m_generation;
    // Jobs whose tool has ended and whose output is being checked or waits for it: the
    // checks are dropped and, as for a running tool, nothing of those jobs follows.
    m_endedJobs.clear();
    m_heldState.reset();
    m_diskFullPending = false;
    if (m_verifyTask) {
        QProcess *probe = std::exchange(m_verifyTask, nullptr);
        m_verifyTimer->stop();
        disconnect(probe, nullptr, this, nullptr);
        retire(probe);
    }
    stopTool();
}

void Encoder::stopTool()
{
    if (!m_encoderTask)
        return;
    QProcess *process = m_encoderTask;
    m_encoderTask = nullptr;
    m_stallTimer->stop();
    const FilePtr file = std::exchange(m_currentFile, nullptr);
    m_reader.reset();
    // From here on nothing of this process reaches the runner.
    disconnect(process, nullptr, this, nullptr);
    removePartialOutput(file, process);
    retire(process);
}

void Encoder::removePartialOutput(const FilePtr &file, QProcess *process)
{
    const VideoDetailPtr detail = file ? file->videoDetail() : nullptr;
    if (!detail)
        return;
    const QString output = detail->encodedVideoUrl().toLocalFile();
    if (output.isEmpty() || output == file->url().toLocalFile())
        return;
    // A stopped encode's output is half a file that nothing will use. Unlinked now, while the
    // tool may still write to it (its writes go to a file without a name, freed when it ends),
    // so that it goes even when the program ends first; and once more when the tool has
    // ended, in case it made the file only after this, unless a new job of this encoder
    // writes that path by then.
    QFile::remove(output);
    if (process->state() == QProcess::NotRunning)
        return;
    connect(process, &QProcess::finished, this, [this, output] {
        const VideoDetailPtr current = m_currentFile ? m_currentFile->videoDetail() : nullptr;
        if (!current || current->encodedVideoUrl().toLocalFile() != output)
            QFile::remove(output);
    });
}

void Encoder::retire(QProcess *process)
{
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    m_stoppingTasks.append(process);
    connect(process, &QProcess::finished, this, [this, process] {
        m_stoppingTasks.removeOne(process);
        process->deleteLater();
    });
    endProcess(process);
}

void Encoder::endProcess(QProcess *process)
{
    ChildProcess::signalGroup(*process, SIGTERM);
    process->terminate();
    QTimer::singleShot(m_stopGracePeriod, process, [process] {
        if (process->state() != QProcess::NotRunning) {
            ChildProcess::signalGroup(*process, SIGKILL);
            process->kill();
        }
    });
}

void Encoder::handleStall()
{
    if (!m_encoderTask || m_encoderTask->state() == QProcess::NotRunning)
        return;
    qCDebug(lcEncoding).noquote() << "The encoder tool printed nothing for"
                                  << m_stallTimer->interval() << "ms, stopping it";
    // Still listened to: its end fails the job.
    m_stalled = true;
    endProcess(m_encoderTask);
}

void Encoder::handleOutput(QProcess *process)
{
    if (process != m_encoderTask)
        return;
    const QByteArray piece = process->readAll();
    if (piece.isEmpty())
        return;
    m_stallTimer->start();
    const EncoderOutputReader::Result result = m_reader.feed(piece);
    if (!result.decoded)
        return;
    qCDebug(lcEncoding).noquote() << result.text;
    if (result.noSpaceLeft) {
        if (!m_endedJobs.isEmpty()) {
            // The jobs before this one are reported first; then the full disk ends the run.
            m_diskFullPending = true;
            stopTool();
            return;
        }
        if (m_delegate)
            m_delegate->didRanOutOfSpaceOnDisk();
        stopEncoding();
        return;
    }
    if (result.milliseconds) {
        m_currentState = *result.milliseconds;
        // A position of this file before the end of the previous one would make the
        // progress step back.
        if (!m_endedJobs.isEmpty())
            m_heldState = m_currentState;
        else if (m_delegate)
            m_delegate->didChangeEncodedState(m_currentState);
    }
}

void Encoder::handleFinished(QProcess *process)
{
    if (process != m_encoderTask)
        return;
    // What the tool wrote last may still wait in the pipe; it may be the full disk.
    if (process->bytesAvailable() > 0)
        handleOutput(process);
    if (process != m_encoderTask)
        return;
    disconnect(process, nullptr, this, nullptr);
    m_encoderTask = nullptr;
    m_stallTimer->stop();
    process->deleteLater();
    const FilePtr file = std::exchange(m_currentFile, nullptr);
    if (std::exchange(m_stalled, false)) {
        // What a tool that hung wrote is no output worth checking.
        file->setEncodeFailure(
            QCoreApplication::translate("Encoder", "the encoder stopped responding"));
        QFile::remove(file->videoDetail()->encodedVideoUrl().toLocalFile());
        endJob(file, false);
        return;
    }
    endJob(file, true);
}

void Encoder::handleFailedStart(QProcess *process)
{
    if (process != m_encoderTask)
        return;
    qCDebug(lcEncoding).noquote() << "Cannot start the encoder tool" << process->program() << "-"
                                  << process->errorString();
    ToolRun run;
    run.outcome = ToolRun::Outcome::FailedToStart;
    run.error = process->errorString();
    disconnect(process, nullptr, this, nullptr);
    m_encoderTask = nullptr;
    m_stallTimer->stop();
    process->deleteLater();
    const FilePtr file = std::exchange(m_currentFile, nullptr);
    // Told in the order of the jobs: after the reports of those still being checked.
    endJob(file, false, run.failureMessage(kEncoderTool, fileName(*file)));
}

void Encoder::endJob(const FilePtr &file, bool started, const QString &failure)
{
    const VideoDetailPtr detail = file->videoDetail();
    const double duration = detail->duration();
    qCDebug(lcEncoding).noquote() << "DURATION VALUE:" << fixed(duration * 90 / 100);
    qCDebug(lcEncoding).noquote() << "DURATION VALUE 2:" << fixed(duration);
    m_endedJobs.append({file, started, failure});
    const quint64 generation = m_generation;
    if (m_endedJobs.size() == 1)
        checkNextEndedJob();
    // The next job's tool runs while this output is checked.
    if (generation == m_generation)
        startNextIfAny();
}

void Encoder::checkNextEndedJob()
{
    const quint64 generation = m_generation;
    while (!m_endedJobs.isEmpty() && !m_verifyTask) {
        if (m_endedJobs.constFirst().started) {
            startVerification(m_endedJobs.constFirst().file);
            return;
        }
        // Its tool never ran: there is no output to check.
        const EndedJob job = m_endedJobs.takeFirst();
        if (!job.failure.isEmpty() && m_delegate) {
            m_delegate->didFailToRunTool(job.file, job.failure);
            // The delegate may have stopped the run or started another from its callback.
            if (generation != m_generation)
                return;
        }
        reportJob(job.file, false);
        if (generation != m_generation)
            return;
    }
    if (m_endedJobs.isEmpty())
        afterEndedJobs();
}

void Encoder::afterEndedJobs()
{
    if (m_diskFullPending) {
        m_diskFullPending = false;
        if (m_delegate)
            m_delegate->didRanOutOfSpaceOnDisk();
        stopEncoding();
        return;
    }
    if (m_heldState) {
        const double state = *std::exchange(m_heldState, std::nullopt);
        if (m_encoderTask && m_delegate)
            m_delegate->didChangeEncodedState(state);
    }
}

void Encoder::startVerification(const FilePtr &file)
{
    // The output's length is measured by an ffprobe of its own, asynchronously, with the
    // probes' watchdog; the job ends when it has answered.
    const QString outputPath = file->videoDetail()->encodedVideoUrl().toLocalFile();
    auto *probe = new QProcess(this);
    ChildProcess::bindToParent(*probe);
    probe->setStandardInputFile(QProcess::nullDevice());
    probe->setStandardErrorFile(QProcess::nullDevice());
    probe->setProgram(ffprobePath());
    probe->setArguments(ProbeReport::arguments(outputPath));
    connect(probe, &QProcess::finished, this, [this, probe](int, QProcess::ExitStatus status) {
        ToolRun run;
        run.outcome = status == QProcess::NormalExit ? ToolRun::Outcome::Finished
                                                     : ToolRun::Outcome::Crashed;
        if (run.finished())
            run.output = probe->readAllStandardOutput();
        endVerification(probe, run);
    });
    connect(probe, &QProcess::errorOccurred, this, [this, probe](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        ToolRun run;
        run.outcome = ToolRun::Outcome::FailedToStart;
        run.error = probe->errorString();
        // Handled from the event loop, never from inside start().
        QMetaObject::invokeMethod(
            this,
            [this, guard = QPointer<QProcess>(probe), run] {
                if (guard)
                    endVerification(guard, run);
            },
            Qt::QueuedConnection);
    });
    m_verifyTask = probe;
    m_verifyTimer->start(m_probeTimeout);
    probe->start(QIODevice::ReadOnly);
}

void Encoder::handleVerificationTimeout()
{
    if (!m_verifyTask)
        return;
    qCDebug(lcEncoding).noquote() << "The duration check did not end within" << m_probeTimeout
                                  << "ms, stopping it";
    ToolRun run;
    run.outcome = ToolRun::Outcome::TimedOut;
    run.timeoutMilliseconds = m_probeTimeout;
    endVerification(m_verifyTask, run);
}

void Encoder::endVerification(QProcess *process, const ToolRun &run)
{
    if (process != m_verifyTask)
        return;
    disconnect(process, nullptr, this, nullptr);
    m_verifyTask = nullptr;
    m_verifyTimer->stop();
    // A probe stopped by its watchdog still runs: it is killed and deleted once it ends.
    retire(process);
    const FilePtr file = m_endedJobs.takeFirst().file;

    const VideoDetailPtr detail = file->videoDetail();
    const double duration = detail->duration();
    const QString outputPath = detail->encodedVideoUrl().toLocalFile();
    const std::optional<double> encodedDuration = run.finished()
                                                      ? ProbeReport::formatDuration(run.output)
                                                      : std::nullopt;
    bool success = false;
    if (encodedDuration) {
        qCDebug(lcEncoding).noquote() << "Encoded duration:" << fixed(*encodedDuration);
        success = !(duration * 90 / 100 > *encodedDuration);
        if (!success) {
            qCDebug(lcEncoding).noquote().nospace()
                << "Ooops: file: " << fileName(*file) << ", duration: " << fixed(duration)
                << ", encodedDuration: " << fixed(*encodedDuration);
        }
    } else {
        // Without a report the length cannot be checked; an output that is there is taken
        // as it is, but a missing or empty one is no success.
        const QFileInfo output(outputPath);
        success = output.isFile() && output.size() > 0;
        qCDebug(lcEncoding).noquote() << "Encoded duration: no report for" << outputPath
                                      << (success ? "- taking the output as it is" : "- no output");
    }

    const quint64 generation = m_generation;
    const QString failure = run.failureMessage(kProbeTool, QFileInfo(outputPath).fileName());
    if (!failure.isEmpty() && m_delegate) {
        m_delegate->didFailToRunTool(file, failure);
        // The delegate may have stopped the run or started another from its callback.
        if (generation != m_generation)
            return;
    }
    reportJob(file, success);
    if (generation != m_generation)
        return;
    checkNextEndedJob();
    if (generation == m_generation)
        startNextIfAny();
}

void Encoder::reportJob(const FilePtr &file, bool success)
{
    if (!m_encodeQueue.isEmpty() && m_encodeQueue.first() == file)
        m_encodeQueue.removeFirst();
    else
        m_encodeQueue.removeOne(file);
    const bool isLast = m_encodeQueue.isEmpty();

    const VideoDetailPtr detail = file->videoDetail();
    if (success) {
        detail->setEncodedSize(double(QFileInfo(detail->encodedVideoUrl().toLocalFile()).size()));
        detail->setEncodeSuccess(true);
        if (m_delegate)
            m_delegate->didFinishEncodingVideo(file, isLast);
    } else {
        detail->setEncodeSuccess(false);
        if (m_delegate)
            m_delegate->didOccureProblemWhileEncodingFile(file, isLast);
    }
}

void Encoder::startNextIfAny()
{
    if (m_encoderTask || m_stopRequested || m_diskFullPending)
        return;
    // The first file of the queue whose job has not ended yet.
    for (const FilePtr &file : std::as_const(m_encodeQueue)) {
        const bool ended = std::any_of(m_endedJobs.cbegin(),
                                       m_endedJobs.cend(),
                                       [&file](const EndedJob &job) { return job.file == file; });
        if (!ended) {
            startJob(file);
            return;
        }
    }
}

QString Encoder::outputPathFor(const FilePtr &file, const QString &name)
{
    const QString folder = workFolder();
    QDir().mkpath(folder);
    const auto isFreeFor = [&](const QString &path) {
        const auto it = m_outputOwners->constFind(path);
        if (it != m_outputOwners->constEnd()) {
            const FilePtr owner = it->lock();
            // A record that is gone can no longer reach its output.
            if (!owner)
                return true;
            return owner == file;
        }
        return !QFileInfo::exists(path);
    };

    // A record encoded again (a retry) writes over its own earlier output.
    for (auto it = m_outputOwners->cbegin(); it != m_outputOwners->cend(); ++it) {
        if (it.value().lock() == file && QFileInfo(it.key()).fileName() == name
            && it.key().startsWith(folder + u'/')) {
            QDir().mkpath(QFileInfo(it.key()).path());
            return it.key();
        }
    }

    QString path = folder + u'/' + name;
    if (!isFreeFor(path)) {
        // Another source with the same base name: its output keeps the same file name, so
        // that the server or the output folder receives it unchanged, in a folder of its own.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString subfolder = folder + u'/'
                                      + QUuid::createUuid().toString(QUuid::Id128).left(12);
            if (!QFileInfo::exists(subfolder) && QDir().mkpath(subfolder)) {
                path = subfolder + u'/' + name;
                break;
            }
        }
    }
    m_outputOwners->insert(path, file);
    return path;
}

void Encoder::removeEmptySubfolders() const
{
    // The folders made for outputs with a shared name are left empty once their file was
    // uploaded or moved; rmdir only ever removes an empty folder.
    QDir folder(workFolder());
    const QStringList subfolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &subfolder : subfolders)
        folder.rmdir(subfolder);
}
