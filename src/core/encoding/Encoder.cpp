#include "encoding/Encoder.h"

#include "encoding/EncodeCommand.h"
#include "encoding/EncoderDelegate.h"
#include "encoding/EncodingLog.h"
#include "encoding/FFmpegUtilities.h"
#include "encoding/ProbeReport.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

QString fileName(const File &file)
{
    return QFileInfo(file.url().toLocalFile()).fileName();
}

QString fixed(double value)
{
    return QString::number(value, 'f', 6);
}

} // namespace

Encoder::Encoder(QObject *parent)
    : QObject(parent)
{
    // One probe per core keeps the machine busy while a folder of hundreds of clips is added,
    // without ever starting one process per clip at once.
    m_probePool.setMaxThreadCount(std::max(QThread::idealThreadCount(), 2));

    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(m_stallTimeout);
    connect(m_stallTimer, &QTimer::timeout, this, &Encoder::handleStall);
}

void Encoder::setStallTimeout(int milliseconds)
{
    m_stallTimeout = milliseconds;
    m_stallTimer->setInterval(milliseconds);
}

Encoder::~Encoder()
{
    // Probes that have not started yet are dropped; running ones end within their watchdog.
    m_probePool.clear();
    m_probePool.waitForDone();

    QList<QProcess *> processes = m_stoppingTasks;
    if (m_encoderTask)
        processes.append(m_encoderTask);
    for (QProcess *process : std::as_const(processes)) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString Encoder::findTool(const QString &name)
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        const QFileInfo info(beside);
        if (info.isFile() && info.isExecutable())
            return beside;
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? name : onPath;
}

QString Encoder::ffmpegPath() const
{
    return m_ffmpegPath.isEmpty() ? findTool(QStringLiteral("ffmpeg")) : m_ffmpegPath;
}

QString Encoder::ffprobePath() const
{
    return m_ffprobePath.isEmpty() ? findTool(QStringLiteral("ffprobe")) : m_ffprobePath;
}

QString Encoder::workFolder() const
{
    if (!m_workFolder.isEmpty())
        return m_workFolder;
    return Paths::workFolder();
}

int Encoder::runningProcessCount() const
{
    int count = 0;
    for (const QProcess *process : m_stoppingTasks)
        count += process->state() != QProcess::NotRunning ? 1 : 0;
    if (m_encoderTask && m_encoderTask->state() != QProcess::NotRunning)
        ++count;
    return count;
}

std::optional<QByteArray> Encoder::runToEnd(const QString &program,
                                            const QStringList &arguments,
                                            int timeoutMilliseconds)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMilliseconds)) {
        qCDebug(lcEncoding).noquote() << "Cannot start" << program << "-" << process.errorString();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        return std::nullopt;
    }
    if (!process.waitForFinished(timeoutMilliseconds)) {
        qCDebug(lcEncoding).noquote()
            << program << "did not end within" << timeoutMilliseconds << "ms, stopping it";
        process.kill();
        process.waitForFinished(-1);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        qCDebug(lcEncoding).noquote() << program << "crashed";
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

void Encoder::loadVideoDetailsForFile(const FilePtr &file)
{
    if (!file)
        return;
    const std::optional<QByteArray> report = runToEnd(ffprobePath(),
                                                      ProbeReport::arguments(
                                                          file->url().toLocalFile()),
                                                      m_probeTimeout);
    // A tool that could not run leaves the file neither video nor audio, as an unreadable
    // file does; the callback below still tells the caller that the probe is over.
    if (report) {
        ProbeReport::applyToFile(*file, *report);
    } else {
        file->setIsVideo(false);
        file->setIsAudio(false);
    }

    QMetaObject::invokeMethod(
        this,
        [this, file] {
            if (m_delegate)
                m_delegate->didFinishLoadingDetailsForFile(file);
        },
        Qt::QueuedConnection);

    qCDebug(lcEncoding).noquote().nospace()
        << "File: " << fileName(*file) << ", Size: " << fixed(file->size())
        << ", IsVideo: " << int(file->isVideo()) << ", IsAudio: " << int(file->isAudio());
    qCDebug(lcEncoding).noquote() << "FFprobe response:"
                                  << QString::fromUtf8(report.value_or(QByteArray()));
    qCDebug(lcEncoding).noquote().nospace()
        << file->audioStreamCount() << " audio stream(s): " << file->audioStreams();
}

void Encoder::loadVideoDetailsForFileInBackground(const FilePtr &file)
{
    if (!file)
        return;
    m_probePool.start([this, file] { loadVideoDetailsForFile(file); });
}

void Encoder::encodeFiles(const QList<FilePtr> &files)
{
    m_encodeQueue = files;
    if (m_encodeQueue.isEmpty())
        return;
    removeEmptySubfolders();
    m_outputOwners.removeIf([](const auto &entry) { return entry.value().expired(); });
    encodeFile(m_encodeQueue.first());
}

void Encoder::encodeFile(const FilePtr &file)
{
    if (!file)
        return;
    // Only one encoder tool runs at a time: a job started over a running one replaces it.
    if (m_encoderTask)
        stopEncoding();
    m_stopRequested = false;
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
    EncodeCommand::applyLowBitrateRule(*detail);
    const QStringList arguments = EncodeCommand::arguments(*file, outputPath, audioAsMP3);
    qCDebug(lcEncoding).noquote() << "FFMPEG params:" << arguments.join(QLatin1Char(' '));

    auto *process = new QProcess(this);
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
    m_stallTimer->start();
    qCDebug(lcEncoding).noquote().nospace()
        << "Encoding: " << fileName(*file) << ", size: " << fixed(file->size());
}

void Encoder::stopEncoding()
{
    m_stopRequested = true;
    if (!m_encoderTask)
        return;
    QProcess *process = m_encoderTask;
    m_encoderTask = nullptr;
    m_stallTimer->stop();
    m_currentFile.reset();
    m_reader.reset();
    // From here on nothing of this process reaches the runner.
    disconnect(process, nullptr, this, nullptr);
    retire(process);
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
    process->terminate();
    QTimer::singleShot(m_stopGracePeriod, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
}

void Encoder::handleStall()
{
    if (!m_encoderTask || m_encoderTask->state() == QProcess::NotRunning)
        return;
    qCDebug(lcEncoding).noquote() << "The encoder tool printed nothing for" << m_stallTimeout
                                  << "ms, stopping it";
    // Still listened to: its end finishes the job, whose output then fails the check.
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
        if (m_delegate)
            m_delegate->didRanOutOfSpaceOnDisk();
        stopEncoding();
        return;
    }
    if (result.milliseconds) {
        m_currentState = *result.milliseconds;
        if (m_delegate)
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
    endJob(file, true);
}

void Encoder::handleFailedStart(QProcess *process)
{
    if (process != m_encoderTask)
        return;
    qCDebug(lcEncoding).noquote() << "Cannot start the encoder tool" << process->program() << "-"
                                  << process->errorString();
    disconnect(process, nullptr, this, nullptr);
    m_encoderTask = nullptr;
    m_stallTimer->stop();
    process->deleteLater();
    const FilePtr file = std::exchange(m_currentFile, nullptr);
    endJob(file, false);
}

void Encoder::endJob(const FilePtr &file, bool started)
{
    if (!m_encodeQueue.isEmpty() && m_encodeQueue.first() == file)
        m_encodeQueue.removeFirst();
    else
        m_encodeQueue.removeOne(file);
    const bool isLast = m_encodeQueue.isEmpty();

    const VideoDetailPtr detail = file->videoDetail();
    const double duration = detail->duration();
    qCDebug(lcEncoding).noquote() << "DURATION VALUE:" << fixed(duration * 90 / 100);
    qCDebug(lcEncoding).noquote() << "DURATION VALUE 2:" << fixed(duration);

    bool success = false;
    if (started) {
        const QString outputPath = detail->encodedVideoUrl().toLocalFile();
        const std::optional<QByteArray> report = runToEnd(ffprobePath(),
                                                          ProbeReport::arguments(outputPath),
                                                          m_probeTimeout);
        const std::optional<double> encodedDuration = report ? ProbeReport::formatDuration(*report)
                                                             : std::nullopt;
        if (encodedDuration) {
            qCDebug(lcEncoding).noquote() << "Encoded duration:" << fixed(*encodedDuration);
            success = !(duration * 90 / 100 > *encodedDuration);
            if (!success) {
                qCDebug(lcEncoding).noquote().nospace()
                    << "Ooops: file: " << fileName(*file) << ", duration: " << fixed(duration)
                    << ", encodedDuration: " << fixed(*encodedDuration);
            }
        } else {
            // Without a report the length cannot be checked; an output that is there is
            // taken as it is, but a missing or empty one is no success.
            const QFileInfo output(outputPath);
            success = output.isFile() && output.size() > 0;
            qCDebug(lcEncoding).noquote()
                << "Encoded duration: no report for" << outputPath
                << (success ? "- taking the output as it is" : "- no output");
        }
    }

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
    startNextIfAny();
}

void Encoder::startNextIfAny()
{
    // The delegate may have started a new run or stopped this one from its callback.
    if (m_encoderTask || m_stopRequested || m_encodeQueue.isEmpty())
        return;
    encodeFile(m_encodeQueue.first());
}

QString Encoder::outputPathFor(const FilePtr &file, const QString &name)
{
    const QString folder = workFolder();
    QDir().mkpath(folder);
    const auto isFreeFor = [&](const QString &path) {
        const auto it = m_outputOwners.constFind(path);
        if (it != m_outputOwners.constEnd()) {
            const FilePtr owner = it->lock();
            // A record that is gone can no longer reach its output.
            if (!owner)
                return true;
            return owner == file;
        }
        return !QFileInfo::exists(path);
    };

    // A record encoded again (a retry) writes over its own earlier output.
    for (auto it = m_outputOwners.cbegin(); it != m_outputOwners.cend(); ++it) {
        if (it.value().lock() == file && QFileInfo(it.key()).fileName() == name
            && it.key().startsWith(folder + QLatin1Char('/'))) {
            QDir().mkpath(QFileInfo(it.key()).path());
            return it.key();
        }
    }

    QString path = folder + QLatin1Char('/') + name;
    if (!isFreeFor(path)) {
        // Another source with the same base name: its output keeps the same file name, so
        // that the server or the output folder receives it unchanged, in a folder of its own.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString subfolder = folder + QLatin1Char('/')
                                      + QUuid::createUuid().toString(QUuid::Id128).left(12);
            if (!QFileInfo::exists(subfolder) && QDir().mkpath(subfolder)) {
                path = subfolder + QLatin1Char('/') + name;
                break;
            }
        }
    }
    m_outputOwners.insert(path, file);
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
