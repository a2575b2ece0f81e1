#pragma once

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "session/IdleSleepGuard.h"
#include "session/Job.h"
#include "session/LocalMove.h"
#include "session/UploadProgress.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class EncoderInterface;
class File;
class RunModel;
class ServerInterface;
class UploadBatch;
using FilePtr = std::shared_ptr<File>;

// What a run needs from the session that starts it.
struct RunContext
{
    ServerInterface *server = nullptr;
    EncoderInterface *encoder = nullptr;
    QString workFolder;
    // The mark of the last upload progress post; it outlives the runs.
    quint64 *lastUIByteUpdate = nullptr;
    // A new identity for each upload batch of the session.
    std::function<quint64()> nextBatchId;
    // Formats and posts the upload progress texts (off the main thread, dropped once the
    // run has ended).
    std::function<void(quint64 written, quint64 total, float percent)> postUploadProgress;
    // The run has ended: the upload session id is forgotten.
    std::function<void()> runEnded;
    // An encoded copy of the file was made in the work folder by this run.
    std::function<void(const FilePtr &)> encodedCopyMade;
    // The encoded copy of the file is no longer needed (uploaded, or moved away).
    std::function<void(const FilePtr &)> encodedCopyDone;
    // The per-step upload line, for a front end that shows it (it is logged either way).
    std::function<void(const QString &)> uploadStepLogged;
    // Moves an encoded file into a local run's output folder; LocalMove::moveFile() when
    // not set.
    std::function<LocalMove::Result(const QString &source, const QString &destination)> moveFile;
    // What became of each file, for the screens (not owned; the run keeps one of its own
    // when none is given).
    RunModel *model = nullptr;
};

// Encodes that the session started before their run was made (an upload whose destination
// was still being looked up), already in the encoder's queue, and how those that ended
// before the run did.
struct EncodesAhead
{
    struct Ended
    {
        FilePtr file;
        bool success = false;
        bool isLastVideo = false;
    };
    QList<FilePtr> encodeList;
    QList<Ended> ended;
    bool diskFull = false;
};

// What an upload run and a local-encode run share: the files and queues of the run, its
// counts, and the hand-off from the encoder. A run is a Job: it starts with start(), ends
// exactly once (success; the ErrorResponse of a failed batch; a full disk; a stop), and
// answers only for itself: reports of encodes and batches that are not its own are dropped.
//
// The lists stay filled after the run has ended, for the results screen and for a retry.
class PipelineRun : public Job
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PipelineRun)

public:
    PipelineRun(RunContext context, QList<FilePtr> files, QObject *parent = nullptr);
    ~PipelineRun() override;

    virtual bool isLocalEncode() const = 0;

    // The run goes on from encodes the session started ahead of it, in the encoder's queue
    // already: they are not started again, and those that ended count as they ended. Call
    // before start().
    void takeOverEncodes(EncodesAhead ahead) { m_ahead = std::move(ahead); }
    bool takesOverEncodes() const { return m_ahead.has_value(); }

    // --- the encoder's reports -----------------------------------------------------------
    void encodedState(double milliseconds);
    void encodeFinished(const FilePtr &file, bool isLastVideo);
    void encodeFailed(const FilePtr &file, bool isLastVideo);
    void ranOutOfSpaceOnDisk();

    // --- the server client's reports (batch id 0: whichever batch is out) ----------------
    void bytesWritten(quint64 batchId, quint64 bytes);
    void fileAnswered(quint64 batchId, const FilePtr &file, bool success);
    void batchEnded(quint64 batchId, const ErrorResponsePtr &result, bool success);
    // The server's (or the transport's) words on a file it is about to report as not
    // uploaded.
    void fileRefused(const FilePtr &file, const QString &message);
    // The user is stopping the run: what ends from here on ends as cancelled.
    void cancelRequested() { m_cancelRequested = true; }
    bool wasCancelRequested() const { return m_cancelRequested; }
    // Pause: nothing more is sent until resume(); the upload under way is stopped and sent
    // again from its start then. Encodes go on. Upload runs only.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // The pause cut off a file that had sent part of itself: it goes again from its start.
    // False while the stop still waits for an answer (see uploadSettled()).
    bool sendsPartAgain() const { return m_sendsPartAgain; }
    // The identity of the batch out, 0 when none is.
    quint64 currentBatchId() const;

    // Sends (or, in a local run, moves) what waits in uploadQueue.
    virtual void uploadFilesFromQueue() = 0;
    // The progress screen's cancel: the queues are emptied. A run with nothing out is over.
    void clearQueues();
    // A new run takes this one's place at once: it ends now, quietly, as stopped; a batch
    // still out is abandoned (its reports carry an identity the new run does not know).
    void abandon();

    QList<FilePtr> files() const { return m_files; }
    QList<FilePtr> filesQueue() const { return m_filesQueue; }
    QList<FilePtr> uploadQueue() const { return m_uploadQueue; }
    QList<FilePtr> encodeList() const { return m_encodeList; }
    QList<FilePtr> encodeFailedFiles() const { return m_encodeFailedFiles; }
    QList<FilePtr> uploadFailedFiles() const { return m_uploadFailedFiles; }
    QList<FilePtr> uploadedFiles() const { return m_uploadedFiles; }
    bool isEncoding() const { return m_isEncoding; }
    bool isUploading() const { return m_isUploading; }
    const UploadProgress &progress() const { return m_progress; }
    RunModel *model() const { return m_model; }

    // The computer is kept from idle sleep from the run's start to its end, whichever way
    // it ends: an encode of an hour must not be cut off by the screen saver's suspend any
    // more than an upload.
    bool holdsIdleSleepAssertion() const { return m_idleSleep.has_value(); }
    PowerAssertion::AssertionID idleSleepAssertionID() const
    {
        return m_idleSleep ? m_idleSleep->assertionID() : 0;
    }
    void toggleIdleSleep();

signals:
    void pausedChanged(bool paused);
    // The batch out has ended (answered to its end, failed or stopped): nothing is being
    // sent. A stop may take a moment to get here, while it waits for an answer.
    void uploadSettled();

    // Each is emitted right after the session notification of the same meaning is posted;
    // DataManager passes them on as its own.
    void processingStarted();
    void mediaLibraryUploadStarted();
    void localEncodeStarted();
    void encodedPercentChanged(double percent);
    void encodingProblemOccurred(const FilePtr &file);
    void outOfDiskSpace();
    void uploadedPercentChanged(double percent);
    void uploadFinished();
    void uploadFailed(const ErrorResponsePtr &error);

protected:
    bool doStop() override;
    void aboutToFinish(const JobResult &result) override;

    // Hands the encode list to the encoder (unless it has them already, taken over).
    void startEncoding();
    // Whether the run encodes the file: its encodes taken over decide when there are some.
    bool encodesFile(const FilePtr &file) const;
    // The reports of encodes taken over that ended before the run started, in the order
    // they came.
    void catchUpWithEncodesAhead();
    // Counts the files of the stopped encoder as failed (the one under way and those still
    // waiting), frees the partial output, and posts the full disk.
    void failRemainingEncodes();
    void sendBatch(const QList<FilePtr> &batch, const QVariantMap &parameters, bool toMediaLibrary);
    // The end of the batch out, after the run's own reaction to it.
    virtual void batchFinished(const ErrorResponsePtr &result, bool success) = 0;
    // Hooks for the parts that differ.
    virtual void encodeFailureEnds(bool isLastVideo) = 0;
    virtual void diskFullEnds() = 0;
    // The rows still open when the run ends: cut off by a failure (the file being sent
    // failed with `reason`, the others not attempted) or by the user (cancelled).
    void endOpenRows(const QString &reason);
    // The next file of the encode list is under way.
    void markNextEncode();
    // The first file of the encode list whose encode has not ended; null when none.
    FilePtr firstOpenEncode() const;
    // Posts the upload progress texts for the counts of the moment.
    void postProgress();

    RunContext m_context;
    QList<FilePtr> m_files;
    QList<FilePtr> m_filesQueue;
    QList<FilePtr> m_uploadQueue;
    QList<FilePtr> m_encodeList;
    QList<FilePtr> m_encodeFailedFiles;
    QList<FilePtr> m_uploadFailedFiles;
    QList<FilePtr> m_uploadedFiles;
    bool m_isEncoding = false;
    bool m_isUploading = false;
    bool m_stopRequested = false;
    // Encodes may end out of order when several run at once: the files whose encode has
    // ended, and how many of the encode list, from its start, have gone on in list order
    // (to the upload queue, or as failed), so that uploads keep the order of the list.
    QList<FilePtr> m_endedEncodes;
    qsizetype m_releasedEncodes = 0;
    bool m_cancelRequested = false;
    bool m_paused = false;
    // The batch stopped for a pause has not reported its end yet.
    bool m_pausing = false;
    bool m_sendsPartAgain = false;
    std::optional<IdleSleepGuard> m_idleSleep;
    UploadProgress m_progress;
    std::unique_ptr<UploadBatch> m_batch;
    RunModel *m_model = nullptr;
    std::optional<EncodesAhead> m_ahead;

private:
    std::unique_ptr<RunModel> m_ownModel;
    std::pair<FilePtr, QString> m_refusal;
    bool isOwnEncode(const FilePtr &file) const;
    // After a pause stopped the batch: its files without an answer go back to the queue.
    void requeueUnanswered();
    // Moves the encoded files that are next in list order to the upload queue and starts
    // sending them when nothing is out.
    void releaseInListOrder();
    bool isOwnBatch(quint64 batchId) const;
};

// Helpers shared by the runs.
namespace RunFiles {
QString localPath(const QUrl &url);
QString encodedPath(const FilePtr &file);
bool contains(const QList<FilePtr> &list, const FilePtr &file);
// Whether an upload run encodes the file before sending it: a video with a size to encode
// at and no copy encoded yet, and any audio file (always converted).
bool needsUploadEncode(const FilePtr &file);
void removeAll(QList<FilePtr> &list, const QList<FilePtr> &toRemove);
void post(QLatin1StringView name, const QVariant &object = {});
QVariant percentObject(float percent);
// What the server client sends for the file: its encoded copy (and the original beside it
// when that is kept), or the file itself.
quint64 uploadSizeOf(const FilePtr &file, bool encoded);
} // namespace RunFiles
