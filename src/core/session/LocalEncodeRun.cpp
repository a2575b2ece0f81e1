#include "session/LocalEncodeRun.h"

#include "encoding/EncoderInterface.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "session/LocalMove.h"
#include "session/RunModel.h"
#include "session/SessionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;
using namespace RunFiles;

LocalEncodeRun::LocalEncodeRun(RunContext context,
                               QList<FilePtr> files,
                               const QUrl &outputDirectory,
                               QObject *parent)
    : PipelineRun(std::move(context), std::move(files), parent)
    , m_outputDirUrl(QUrl::fromLocalFile(localPath(outputDirectory)))
{}

QString LocalEncodeRun::datedFileName(const QString &fileName, const QDateTime &when)
{
    const QFileInfo info(fileName);
    const QString date = QLocale::system().toString(when, u"MM-dd-yyyy h.mm.ss AP"_s);
    QString name = info.completeBaseName() + u' ' + date;
    if (!info.suffix().isEmpty())
        name += u'.' + info.suffix();
    return name;
}

void LocalEncodeRun::doStart()
{
    // The computer stays awake while the run encodes, as it does for an upload.
    m_idleSleep.emplace(u"Encode"_s);
    qCDebug(lcSession) << "startLocalEncode";
    post(kNotificationIsLocalEncode);
    emit localEncodeStarted();
    post(kNotificationDidStartProcessing);
    emit processingStarted();
    QDir().mkpath(m_context.workFolder);
    QDir().mkpath(m_outputDirUrl.toLocalFile());

    for (const FilePtr &file : std::as_const(m_files)) {
        m_progress.addSource(file->size());
        const auto detail = file->videoDetail();
        if ((file->isVideo() || file->isAudio()) && detail && !detail->doNotEncode()
            && !detail->encodeSuccess()) {
            m_encodeList.append(file);
            m_progress.addDurationToEncode(detail->duration());
        } else {
            m_uploadQueue.append(file);
        }
    }

    startEncoding();
    // What needs no encoding is moved (or passed over) at once; this also ends a run in
    // which nothing needed encoding.
    if (isRunning() && (!m_uploadQueue.isEmpty() || m_encodeList.isEmpty()))
        uploadFilesFromQueue();
}

void LocalEncodeRun::uploadFilesFromQueue()
{
    qCDebug(lcSession).noquote() << QString::asprintf("upload files from queue, count: %ld",
                                                      long(m_uploadQueue.size()));
    m_progress.correctForBatch(m_filesQueue, m_uploadQueue);
    moveQueueToOutputFolder();
}

void LocalEncodeRun::moveQueueToOutputFolder()
{
    const QString outputFolder = m_outputDirUrl.toLocalFile();
    const QList<FilePtr> queue = m_uploadQueue;
    m_uploadQueue.clear();
    bool diskFull = false;
    for (const FilePtr &file : queue) {
        if (diskFull) {
            // Not tried: the output disk is full. The encoded copy stays for a retry.
            m_uploadFailedFiles.append(file);
            m_model->setState(file, RunModel::State::NotAttempted, RunModel::notAttemptedReason());
            continue;
        }
        const QString source = encodedPath(file);
        // A file that was never encoded (marked not to encode, not a media file) has
        // nothing to move.
        if (source.isEmpty() || !QFileInfo::exists(source)) {
            m_model->setState(file, RunModel::State::Skipped);
            continue;
        }
        const QString encodedName = QFileInfo(source).fileName();
        QString destination = QDir(outputFolder).filePath(encodedName);
        if (QFileInfo::exists(destination)) {
            const QString dated = datedFileName(encodedName, QDateTime::currentDateTime());
            // Should the dated name be taken too (a second move within the same second),
            // the move below fails and leaves the file in the work folder for a retry.
            destination = QDir(outputFolder).filePath(dated);
            qCDebug(lcSession) << "File exists, changing output path";
        }
        qCDebug(lcSession).noquote() << u"moving file at [%1] to [%2]"_s
                                            .arg(file->videoDetail()->encodedVideoUrl().toString(),
                                                 QUrl::fromLocalFile(destination).toString());
        const LocalMove::Result moved = m_context.moveFile
                                            ? m_context.moveFile(source, destination)
                                            : LocalMove::moveFile(source, destination);
        if (moved.outcome == LocalMove::Outcome::Moved) {
            m_uploadedFiles.append(file);
            m_model->setSavedPath(file, destination);
            m_model->setState(file, RunModel::State::Saved);
            if (m_context.encodedCopyDone)
                m_context.encodedCopyDone(file);
            continue;
        }
        // The encoded file stays in the work folder; listing it as failed lets a retry move
        // it without encoding it again.
        qCDebug(lcSession).noquote()
            << u"could not move [%1] to [%2]: %3"_s.arg(source, destination, moved.errorString);
        m_uploadFailedFiles.append(file);
        m_model->setState(file, RunModel::State::Failed, moved.errorString);
        diskFull = moved.outcome == LocalMove::Outcome::DiskFull;
    }
    removeAll(m_filesQueue, queue);
    m_isUploading = false;
    if (diskFull) {
        // As a full work disk does: nothing more is encoded, what was not is listed as
        // failed, and the run ends.
        PAVLEX_LOG("No space left on device: {}", outputFolder);
        if (m_isEncoding) {
            m_context.encoder->stopEncoding();
            m_isEncoding = false;
        }
        failRemainingEncodes();
        post(kNotificationDidRanOutOfSpaceOnDisk);
        emit outOfDiskSpace();
        emitResult(JobResult::failure(
            QCoreApplication::translate("LocalEncodeRun", "No space left on device.")));
        return;
    }
    endIfDone();
}

void LocalEncodeRun::endIfDone()
{
    if (!isRunning())
        return;
    // Over once every file is moved, passed over or failed: what is left in filesQueue can
    // only be files still to encode or files whose encode failed.
    for (const FilePtr &file : std::as_const(m_filesQueue)) {
        if (!contains(m_encodeFailedFiles, file))
            return;
    }
    if (!m_uploadQueue.isEmpty())
        return;
    post(kNotificationDidFinishUploading);
    emit uploadFinished();
    emitResult(JobResult::success());
}

void LocalEncodeRun::encodeFailureEnds(bool)
{
    // A local run also ends when a file other than the last fails after the others were
    // moved.
    endIfDone();
}

void LocalEncodeRun::diskFullEnds()
{
    if (!m_isUploading)
        emitResult(JobResult::failure(
            QCoreApplication::translate("LocalEncodeRun", "No space left on device.")));
}
