#include "session/UploadRun.h"

#include "encoding/EncodeCommand.h"
#include "encoding/EncoderInterface.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "server/ServerInterface.h"
#include "session/SessionLog.h"

#include <QCoreApplication>
#include <QDir>

using namespace RunFiles;

UploadRun::UploadRun(RunContext context,
                     QList<FilePtr> files,
                     QVariantMap parameters,
                     bool toMediaLibrary,
                     QObject *parent)
    : PipelineRun(std::move(context), std::move(files), parent)
    , m_parameters(std::move(parameters))
    , m_toMediaLibrary(toMediaLibrary)
{}

UploadRun::~UploadRun() = default;

void UploadRun::doStart()
{
    // The computer stays awake while the run uploads.
    m_idleSleep.emplace();
    qCDebug(lcSession) << "startUploadProcess";
    post(kNotificationDidStartProcessing);
    emit processingStarted();
    QDir().mkpath(m_context.workFolder);
    if (m_toMediaLibrary) {
        post(kNotificationIsMediaLibraryUpload);
        emit mediaLibraryUploadStarted();
    }

    for (const FilePtr &file : std::as_const(m_files)) {
        if (encodesFile(file)) {
            // The percent does not jump when the encode ends smaller than its source: the
            // copy counts as what its target rates make of its duration until it is made.
            const auto detail = file->videoDetail();
            const std::optional<double> expected = EncodeCommand::expectedBytes(*file);
            qCDebug(lcSession).noquote()
                << QString::asprintf("[startUploadProcess] Adding %f bytes to totalBytesToWrite",
                                     expected
                                         ? *expected
                                               + (detail->preserveOriginal() ? file->size() : 0.0)
                                         : file->size());
            m_progress.addFileToEncode(file.get(),
                                       file->size(),
                                       expected,
                                       detail && detail->preserveOriginal());
            m_encodeList.append(file);
            m_progress.addDurationToEncode(detail->duration());
        } else {
            // A resumed run's copy encoded before is what goes, not its source.
            const double sent = double(uploadSizeOf(file, false));
            qCDebug(lcSession).noquote()
                << QString::asprintf("[startUploadProcess] Adding %f bytes to totalBytesToWrite",
                                     sent);
            m_progress.addFileAsSent(file.get(), sent);
            m_uploadQueue.append(file);
        }
    }

    startEncoding();
    if (!isRunning())
        return;
    if (!m_uploadQueue.isEmpty()) {
        // The first batch goes out as it is, without the size correction of later ones.
        const QList<FilePtr> batch = m_uploadQueue;
        removeAll(m_filesQueue, batch);
        m_uploadQueue.clear();
        sendBatch(batch, m_parameters, m_toMediaLibrary);
    } else if (m_encodeList.isEmpty()) {
        // Nothing to encode and nothing to send: the run is over before it began.
        post(kNotificationDidChangeUploadedPercent, percentObject(100.0f));
        emit uploadedPercentChanged(100.0f);
        post(kNotificationDidFinishUploading);
        emit uploadFinished();
        emitResult(JobResult::success());
        return;
    }
    // Encodes that ended before the run go on as they would have, after the first batch.
    catchUpWithEncodesAhead();
}

void UploadRun::uploadFilesFromQueue()
{
    qCDebug(lcSession).noquote() << QString::asprintf("upload files from queue, count: %ld",
                                                      long(m_uploadQueue.size()));
    // This has to come before removeAll(), because the correction looks for the batch's files
    // inside m_filesQueue.
    m_progress.correctForBatch(m_filesQueue, m_uploadQueue);
    const QList<FilePtr> batch = m_uploadQueue;
    removeAll(m_filesQueue, batch);
    // The queue is emptied before sending, so files added from here on belong to the next batch.
    m_uploadQueue.clear();
    sendBatch(batch, m_parameters, m_toMediaLibrary);
}

void UploadRun::batchFinished(const ErrorResponsePtr &result, bool success)
{
    if (success) {
        if (!m_uploadQueue.isEmpty()) {
            // Paused: the queue waits for resume().
            if (!m_paused)
                uploadFilesFromQueue();
            return;
        }
        if (m_isEncoding)
            return;
        m_context.server->loadQuotaInfo();
        post(kNotificationDidChangeUploadedPercent, percentObject(100.0f));
        emit uploadedPercentChanged(100.0f);
        post(kNotificationDidFinishUploading);
        emit uploadFinished();
        m_progress.clearByteCounts();
        emitResult(JobResult::success());
        return;
    }
    if (m_isEncoding) {
        m_context.encoder->stopEncoding();
        m_isEncoding = false;
    }
    for (const FilePtr &file : std::as_const(m_files)) {
        if (!contains(m_uploadedFiles, file) && !contains(m_encodeFailedFiles, file)
            && !contains(m_uploadFailedFiles, file))
            m_uploadFailedFiles.append(file);
    }
    m_uploadQueue.clear();
    endOpenRows(result ? result->message() : QString());
    m_context.server->loadQuotaInfo();
    post(kNotificationDidFailUploading, QVariant::fromValue(result));
    emit uploadFailed(result);
    m_progress.clearByteCounts();
    emitResult(m_stopRequested ? JobResult::stopped(result) : JobResult::failure(result));
}

void UploadRun::encodeFailureEnds(bool isLastVideo)
{
    if (isLastVideo && !m_isUploading && m_uploadQueue.isEmpty() && isRunning()) {
        post(kNotificationDidFinishUploading);
        emit uploadFinished();
        emitResult(JobResult::success());
    }
}

void UploadRun::diskFullEnds()
{
    // A batch still out carries on and ends the run itself; otherwise the run ends here
    // (the progress screen moves on to the results after its alert).
    if (!m_isUploading)
        emitResult(JobResult::failure(
            QCoreApplication::translate("UploadRun", "No space left on device.")));
}

void UploadRun::aboutToFinish(const JobResult &result)
{
    PipelineRun::aboutToFinish(result);
}
