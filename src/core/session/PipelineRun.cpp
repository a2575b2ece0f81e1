#include "session/PipelineRun.h"

#include "encoding/EncoderInterface.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "server/ServerInterface.h"
#include "session/RunModel.h"
#include "session/SessionLog.h"
#include "session/UploadBatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using namespace RunFiles;

namespace RunFiles {

// A file URL as a local path. The encoder writes "file://localhost/..." URLs, which
// QUrl::toLocalFile() would turn into a network path.
QString localPath(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return {};
    if (url.isLocalFile() && url.host().compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return url.path();
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QString encodedPath(const FilePtr &file)
{
    const auto detail = file->videoDetail();
    return detail ? localPath(detail->encodedVideoUrl()) : QString();
}

bool contains(const QList<FilePtr> &list, const FilePtr &file)
{
    return std::find(list.cbegin(), list.cend(), file) != list.cend();
}

bool needsUploadEncode(const FilePtr &file)
{
    const auto detail = file->videoDetail();
    if (!detail)
        return false;
    if (file->isVideo() && !detail->doNotEncode() && !detail->encodeSuccess())
        return true;
    // Audio is always converted, also when an earlier run converted it.
    return file->isAudio();
}

void removeAll(QList<FilePtr> &list, const QList<FilePtr> &toRemove)
{
    list.removeIf([&](const FilePtr &f) { return contains(toRemove, f); });
}

void post(QLatin1StringView name, const QVariant &object)
{
    NotificationCenter::defaultCenter().post(name, object);
}

// The percent numbers travel as single-precision values, as the progress screen expects.
QVariant percentObject(float percent)
{
    return QVariant::fromValue(percent);
}

quint64 uploadSizeOf(const FilePtr &file, bool encoded)
{
    const auto detail = file->videoDetail();
    double size = file->size();
    if (detail && (encoded || detail->encodeSuccess()) && detail->encodedSize() > 0)
        size = detail->preserveOriginal() ? file->size() + detail->encodedSize()
                                          : detail->encodedSize();
    return size > 0 ? quint64(size) : 0;
}

} // namespace RunFiles

namespace {

// The encoder's own reason when it knows more than that the encode failed (a hung tool),
// so that the row says why.
QString encodeFailureReason(const File &file)
{
    if (!file.encodeFailure().isEmpty())
        return file.encodeFailure();
    return QCoreApplication::translate("PipelineRun", "The file could not be encoded.");
}

} // namespace

PipelineRun::PipelineRun(RunContext context, QList<FilePtr> files, QObject *parent)
    : Job(parent)
    , m_context(std::move(context))
    , m_files(files)
    , m_filesQueue(std::move(files))
{
    m_model = m_context.model;
    if (!m_model) {
        m_ownModel = std::make_unique<RunModel>();
        m_model = m_ownModel.get();
    }
}

PipelineRun::~PipelineRun()
{
    // The batch ends with the run; nothing of the run is left to hear it.
    if (m_batch)
        m_batch->disconnect(this);
}

quint64 PipelineRun::currentBatchId() const
{
    return m_batch && m_batch->isRunning() ? m_batch->id() : 0;
}

bool PipelineRun::isOwnEncode(const FilePtr &file) const
{
    if (!isRunning())
        return false;
    if (contains(m_encodeList, file))
        return true;
    qCDebug(lcSession).noquote() << u"dropping an encoder report for a file of no run: %1"_s.arg(
        file ? file->url().fileName() : QString());
    return false;
}

bool PipelineRun::isOwnBatch(quint64 batchId) const
{
    if (!isRunning())
        return false;
    // Reports without an identity come from a client that keeps none: they are the batch
    // out, as the client starts one batch at a time.
    if (batchId == 0 || (m_batch && m_batch->isRunning() && m_batch->id() == batchId))
        return true;
    PAVLEX_LOG("dropping a report of upload batch {}, which is not this run's", batchId);
    return false;
}

// -------------------------------------------------------------------------------------------
// Encoder reports

void PipelineRun::encodedState(double milliseconds)
{
    if (!isRunning())
        return;
    // With one encode at a time the position is that of the first file not yet done;
    // several at once report the sum of theirs, which the rows cannot split.
    if (const FilePtr file = firstOpenEncode())
        m_model->encodingProgress(file, milliseconds);
    if (const auto percent = m_progress.encodedPercent(milliseconds)) {
        post(kNotificationDidChangeEncodedPercent, percentObject(*percent));
        emit encodedPercentChanged(*percent);
    }
}

void PipelineRun::encodeFinished(const FilePtr &file, bool isLastVideo)
{
    if (!isOwnEncode(file))
        return;
    qCDebug(lcSession) << "didFinishEncodingVideo";
    m_endedEncodes.append(file);
    m_model->setState(file, RunModel::State::Encoded);
    markNextEncode();
    if (const auto detail = file->videoDetail())
        m_progress.encodeEnded(detail->duration());
    if (m_context.encodedCopyMade)
        m_context.encodedCopyMade(file);
    releaseInListOrder();
    if (isLastVideo) {
        m_isEncoding = false;
        post(kNotificationDidChangeEncodedPercent, percentObject(100.0f));
        emit encodedPercentChanged(100.0f);
    }
}

void PipelineRun::encodeFailed(const FilePtr &file, bool isLastVideo)
{
    if (!isOwnEncode(file))
        return;
    qCDebug(lcSession).noquote() << u"didOccureProblemWhileEncodingFile: %1"_s.arg(
        file->url().fileName());
    m_endedEncodes.append(file);
    if (m_cancelRequested)
        m_model->setState(file, RunModel::State::Cancelled);
    else
        m_model->setState(file, RunModel::State::Failed, encodeFailureReason(*file));
    markNextEncode();
    const QString partial = encodedPath(file);
    if (!partial.isEmpty() && QFileInfo::exists(partial) && partial != file->url().toLocalFile())
        QFile::remove(partial);
    if (const auto detail = file->videoDetail())
        m_progress.encodeEnded(detail->duration());
    m_encodeFailedFiles.append(file);
    post(kNotificationDidOccureProblemWhileEncoding, QVariant::fromValue(file));
    emit encodingProblemOccurred(file);
    // Encoded files held behind this one go on now.
    releaseInListOrder();

    if (isLastVideo) {
        m_isEncoding = false;
        post(kNotificationDidChangeEncodedPercent, percentObject(100.0f));
        emit encodedPercentChanged(100.0f);
    }
    encodeFailureEnds(isLastVideo);
}

void PipelineRun::ranOutOfSpaceOnDisk()
{
    if (!isRunning())
        return;
    m_isEncoding = false;
    failRemainingEncodes();
    post(kNotificationDidRanOutOfSpaceOnDisk);
    emit outOfDiskSpace();
    diskFullEnds();
}

void PipelineRun::failRemainingEncodes()
{
    // The encoder stops: the file under way and those still waiting will not be encoded in
    // this run. Count them as failed encodes so that the results show them and a retry takes
    // them again, and free the space the partial output takes.
    // Encodes start in list order, so the first one that has not ended is under way (the
    // encoder removes the partial outputs of any others it ran beside it).
    bool first = true;
    for (const FilePtr &file : std::as_const(m_encodeList)) {
        if (contains(m_endedEncodes, file))
            continue;
        if (std::exchange(first, false)) {
            const QString partial = encodedPath(file);
            if (!partial.isEmpty() && QFileInfo::exists(partial)
                && partial != file->url().toLocalFile())
                QFile::remove(partial);
            m_model->setState(file,
                              RunModel::State::Failed,
                              QCoreApplication::translate("PipelineRun",
                                                          "No space left on device."));
        } else {
            m_model->setState(file, RunModel::State::NotAttempted, RunModel::notAttemptedReason());
        }
        if (!contains(m_encodeFailedFiles, file))
            m_encodeFailedFiles.append(file);
        m_endedEncodes.append(file);
    }
    m_releasedEncodes = m_encodeList.size();
}

void PipelineRun::releaseInListOrder()
{
    bool released = false;
    while (m_releasedEncodes < m_encodeList.size()
           && contains(m_endedEncodes, m_encodeList.at(m_releasedEncodes))) {
        const FilePtr &file = m_encodeList.at(m_releasedEncodes++);
        if (contains(m_encodeFailedFiles, file))
            continue;
        m_uploadQueue.append(file);
        released = true;
    }
    if (released && !m_isUploading && !m_paused)
        uploadFilesFromQueue();
}

FilePtr PipelineRun::firstOpenEncode() const
{
    for (const FilePtr &file : m_encodeList)
        if (!contains(m_endedEncodes, file))
            return file;
    return {};
}

void PipelineRun::markNextEncode()
{
    if (const FilePtr file = firstOpenEncode())
        m_model->encodingStarted(file);
}

void PipelineRun::startEncoding()
{
    // The lists of the run are made: the model starts over with them.
    m_model->reset(m_files, isLocalEncode());
    for (const FilePtr &file : std::as_const(m_encodeList)) {
        const auto detail = file->videoDetail();
        m_model->setToEncode(file, detail ? detail->duration() : 0.0);
    }
    if (m_encodeList.isEmpty())
        return;
    markNextEncode();
    // The flag goes up before the call: an encoder that fails a file at once reports before
    // encodeFiles() returns.
    m_isEncoding = true;
    if (m_ahead)
        return;
    m_context.encoder->encodeFiles(m_encodeList);
}

bool PipelineRun::encodesFile(const FilePtr &file) const
{
    // An encode taken over may have ended already, its copy made: it is still this run's.
    if (m_ahead)
        return contains(m_ahead->encodeList, file);
    return needsUploadEncode(file);
}

void PipelineRun::catchUpWithEncodesAhead()
{
    if (!m_ahead)
        return;
    const EncodesAhead ahead = *std::exchange(m_ahead, std::nullopt);
    for (const EncodesAhead::Ended &ended : ahead.ended) {
        if (!isRunning())
            return;
        if (ended.success)
            encodeFinished(ended.file, ended.isLastVideo);
        else
            encodeFailed(ended.file, ended.isLastVideo);
    }
    if (ahead.diskFull)
        ranOutOfSpaceOnDisk();
}

// -------------------------------------------------------------------------------------------
// Server client reports

void PipelineRun::bytesWritten(quint64 batchId, quint64 bytes)
{
    if (!isOwnBatch(batchId))
        return;
    if (m_batch) {
        const int row = m_model->uploadingRow();
        if (row >= 0)
            m_model->addBytesSent(m_model->row(row).file, bytes);
    }
    const bool due = m_progress.addWritten(bytes, *m_context.lastUIByteUpdate);
    // One line per step for whoever listens (the command line shows it when asked), not
    // for the log: a line per step would be most of a large upload's log and its cost.
    if (m_context.uploadStepLogged)
        m_context.uploadStepLogged(QString::asprintf("bytesWritten: %f, totalBytesToWrite: %f",
                                                     double(m_progress.bytesWritten()),
                                                     double(m_progress.totalBytesToWrite())));
    if (due)
        postProgress();
}

void PipelineRun::postProgress()
{
    if (!m_context.postUploadProgress)
        return;
    m_context.postUploadProgress(m_progress.bytesWritten(),
                                 m_progress.totalBytesToWrite(),
                                 m_progress.currentUploadPercent());
}

void PipelineRun::fileAnswered(quint64 batchId, const FilePtr &file, bool success)
{
    // The refusal carries no batch identity: it counts only with the answer it precedes.
    const auto refusal = std::exchange(m_refusal, {});
    if (!isOwnBatch(batchId))
        return;
    // The file that a pause cut off is sent again, not failed.
    if (m_pausing && !success)
        return;
    if (success) {
        m_uploadedFiles.append(file);
        m_model->setState(file, RunModel::State::Uploaded);
        if (m_context.encodedCopyDone)
            m_context.encodedCopyDone(file);
    } else {
        m_uploadFailedFiles.append(file);
        // The reason came just before, with the refusal.
        m_model->setState(file,
                          RunModel::State::Failed,
                          refusal.first == file && !refusal.second.isEmpty()
                              ? refusal.second
                              : QCoreApplication::translate("PipelineRun",
                                                            "The server did not accept the file."));
    }
    // The next file of the batch is on its way.
    if (m_batch) {
        const QList<FilePtr> batch = m_batch->files();
        const qsizetype at = batch.indexOf(file);
        if (at >= 0 && at + 1 < batch.size()) {
            const FilePtr &next = batch.at(at + 1);
            m_model->uploadStarted(next, uploadSizeOf(next, contains(m_encodeList, next)));
        }
    }
}

void PipelineRun::fileRefused(const FilePtr &file, const QString &message)
{
    m_refusal = {file, message};
}

void PipelineRun::endOpenRows(const QString &reason)
{
    if (m_cancelRequested || m_stopRequested)
        m_model->endOpenRows(RunModel::State::Cancelled, RunModel::State::Cancelled, {});
    else
        m_model->endOpenRows(RunModel::State::NotAttempted, RunModel::State::Failed, reason);
}

void PipelineRun::batchEnded(quint64 batchId, const ErrorResponsePtr &result, bool success)
{
    if (!isOwnBatch(batchId))
        return;
    qCDebug(lcSession).noquote() << QString::asprintf("didFinishUploadingWithSuccess: %d",
                                                      success ? 1 : 0);
    if (m_batch && m_batch->isRunning())
        m_batch->batchEnded(result, success);
    m_isUploading = false;
    // A pause's stop: the files wait for resume(). Cancelled meanwhile, the run ends as
    // any stopped run does.
    if (std::exchange(m_pausing, false) && !success && !m_cancelRequested && !m_stopRequested) {
        requeueUnanswered();
        // The stop waited for the answer of the batch's last file, and every file got one:
        // nothing is left to send again, so the batch ended as if it had not been stopped
        // (the run ends, or waits for its encodes).
        if (m_uploadQueue.isEmpty()) {
            batchFinished(result, true);
            emit uploadSettled();
            return;
        }
        if (!m_paused)
            uploadFilesFromQueue();
        emit uploadSettled();
        return;
    }
    batchFinished(result, success);
    emit uploadSettled();
}

void PipelineRun::pause()
{
    if (!isRunning() || m_paused || isLocalEncode())
        return;
    PAVLEX_LOG("The run is paused");
    m_paused = true;
    m_sendsPartAgain = false;
    if (m_isUploading && m_batch && m_batch->isRunning() && !m_pausing) {
        m_pausing = true;
        m_context.server->stopUploading();
    }
    emit pausedChanged(true);
}

void PipelineRun::resume()
{
    if (!isRunning() || !m_paused)
        return;
    PAVLEX_LOG("The run goes on");
    m_paused = false;
    emit pausedChanged(false);
    if (!m_isUploading && !m_pausing && !m_uploadQueue.isEmpty())
        uploadFilesFromQueue();
}

void PipelineRun::requeueUnanswered()
{
    // The files of the stopped batch that got no answer go first when sending resumes; the
    // one under way starts over, and what it had sent no longer counts.
    QList<FilePtr> again;
    for (const FilePtr &file : m_batch ? m_batch->files() : QList<FilePtr>()) {
        if (contains(m_uploadedFiles, file) || contains(m_uploadFailedFiles, file))
            continue;
        const quint64 sent = m_model->uploadStopped(file);
        if (sent > 0)
            m_sendsPartAgain = true;
        m_progress.takeBack(sent);
        again.append(file);
    }
    m_uploadQueue = again + m_uploadQueue;
    postProgress();
}

void PipelineRun::sendBatch(const QList<FilePtr> &batch,
                            const QVariantMap &parameters,
                            bool toMediaLibrary)
{
    // The flag goes up before the call, so a batch end reported at once is not undone.
    m_isUploading = true;
    if (m_batch)
        m_batch->disconnect(this);
    m_batch = std::make_unique<UploadBatch>(m_context.nextBatchId ? m_context.nextBatchId() : 0,
                                            m_context.server,
                                            batch,
                                            parameters,
                                            toMediaLibrary);
    if (!batch.isEmpty())
        m_model->uploadStarted(batch.first(),
                               uploadSizeOf(batch.first(), contains(m_encodeList, batch.first())));
    m_batch->start();
}

// -------------------------------------------------------------------------------------------
// Ending

void PipelineRun::clearQueues()
{
    m_cancelRequested = true;
    m_filesQueue.clear();
    m_uploadQueue.clear();
    // A run cancelled while it only encoded gets no batch end: it is over now. One with a
    // batch out ends when the stopped batch reports.
    if (!m_isUploading && isRunning()) {
        m_isEncoding = false;
        emitResult(JobResult::stopped());
    }
}

bool PipelineRun::doStop()
{
    m_stopRequested = true;
    if (m_isEncoding) {
        m_context.encoder->stopEncoding();
        m_isEncoding = false;
    }
    if (m_isUploading && m_batch && m_batch->isRunning()) {
        // The client reports the cancellation as the batch's end, which ends the run.
        m_batch->stop();
        return false;
    }
    return true;
}

void PipelineRun::abandon()
{
    if (!isRunning())
        return;
    if (m_isEncoding) {
        m_context.encoder->stopEncoding();
        m_isEncoding = false;
    }
    if (m_batch && m_batch->isRunning())
        m_batch->abandon();
    m_isUploading = false;
    emitResult(
        JobResult::stopped(QCoreApplication::translate("PipelineRun", "Replaced by a new run")));
}

void PipelineRun::toggleIdleSleep()
{
    if (m_idleSleep)
        m_idleSleep.reset();
    else
        m_idleSleep.emplace();
}

void PipelineRun::aboutToFinish(const JobResult &result)
{
    m_idleSleep.reset();
    // Whatever is still open did not get done in this run.
    endOpenRows(result.message());
    if (m_context.runEnded)
        m_context.runEnded();
}
