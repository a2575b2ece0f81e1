#pragma once

#include "encoding/EncoderInterface.h"
#include "intake/DetailsLoader.h"
#include "model/Credit.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "platform/PowerAssertion.h"
#include "server/ServerDelegate.h"
#include "server/ServerInterface.h"
#include "server/UploadRetry.h"
#include "session/AccountStore.h"
#include "session/PipelineRun.h"
#include "session/PreferencesStore.h"
#include "session/SessionMemory.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

class IdleSleepGuard;
class LocalEncodeRun;
class PipelineRun;
class ProfileStore;
class RunJournal;
class RunJournalKeeper;
class RunModel;
class QThreadPool;
class SignIn;
class UploadRun;
class User;
using UserPtr = std::shared_ptr<User>;

// The session: who is signed in and where, what the account may do, the user's choices of
// the moment, the catalogue requests, and the upload and local-encode pipelines.
//
// Screens and the command-line front end call it directly and follow it through the
// notifications of NotificationCenter. It owns the server client and the encoder and hears
// their callbacks through private adapters, so that the callbacks are no part of its own
// interface. Everything runs on the main thread.
//
// Beneath the facade the work is done by small units: SignIn (who is signed in), Catalogue
// (the orders of folders and projects), the runs (UploadRun, LocalEncodeRun, each a Job that
// ends exactly once, with UploadBatch jobs that carry an identity), UploadProgress (the
// counts), IdleSleepGuard and SessionMemory (the screens' choices).
//
// The application uses sharedInstance(). Tests and the command-line front end may build a
// session of their own around other parts (fakes of the server client and the encoder, an
// account store that is not the remembered account).
class DataManager final : public QObject, public DetailsLoader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataManager)

public:
    // What a session is built from; every part must be given. defaultDependencies() gives
    // the application's own: the real server client and encoder, the keychain's remembered
    // account, the stored preferences, the process-wide profile store and the work folder.
    struct Dependencies
    {
        std::unique_ptr<ServerInterface> serverManager;
        std::shared_ptr<AccountStore> keychainManager;
        std::shared_ptr<PreferencesStore> userDefaultsManager;
        std::unique_ptr<EncoderInterface> encoder;
        ProfileStore *profileStore = nullptr; // not owned
        // Where encoded files are written.
        QString workFolder;
    };
    static Dependencies defaultDependencies();

    explicit DataManager(Dependencies dependencies, QObject *parent = nullptr);
    ~DataManager() override;

    // The application's session, created on first use (safely, once) from the default
    // parts. It lives until the application object goes.
    static DataManager *sharedInstance();

    // --- parts ---------------------------------------------------------------------------
    ServerInterface *serverManager() const { return m_serverManager.get(); }
    EncoderInterface *encoder() const { return m_encoder.get(); }
    AccountStore *keychainManager() const { return m_keychainManager.get(); }
    PreferencesStore *userDefaultsManager() const { return m_userDefaultsManager.get(); }
    ProfileStore *profileStore() const { return m_profileStore; }

    // --- sign-in -------------------------------------------------------------------------
    // True when an account is signed in (restored from the account store at creation or
    // signed in since).
    bool shouldAutoLogin() const;
    // The account store is still reading the remembered account (the keychain answers from
    // the event loop; a store in memory answers during creation). Until then
    // shouldAutoLogin() is false.
    bool isRestoringAccount() const { return m_restoringAccount; }
    // Runs `done` once the remembered account has been read (at once when it has), unless
    // `context` is destroyed first. Start-up asks shouldAutoLogin() from there.
    void whenAccountRestored(QObject *context, std::function<void()> done);
    // Signs in on the plain address and, when that request fails at the transport or HTTP
    // level, once more on the "/v2" address. Ends with kNotificationDidFinishLoggingIn or
    // kNotificationDidFailLoggingIn.
    void loginWithPavlexUrl(const QString &pavlexUrl,
                            const QString &username,
                            const QString &password,
                            bool shouldRememberUser);
    void logout();

    UserPtr loggedinUser() const;
    void setLoggedinUser(const UserPtr &user);
    UserPtr tempUser() const;
    // The password of a sign-in in progress; empty otherwise. Memory only.
    QString tempPwd() const;
    bool hasTempPwd() const;
    bool shouldRememberUser() const;
    void setShouldRememberUser(bool remember);
    bool isUsingV2() const;
    // True re-addresses the server client to the host followed by "/v2".
    void setIsUsingV2(bool isUsingV2);

    // --- permissions and the screens' choices --------------------------------------------
    void loadPermissions();
    bool needsToLoadPermissions() const { return m_needsToLoadPermissions; }
    void setNeedsToLoadPermissions(bool value) { m_needsToLoadPermissions = value; }
    bool hasMediaLibAccess() const { return m_hasMediaLibAccess; }
    void setHasMediaLibAccess(bool value) { m_hasMediaLibAccess = value; }
    bool hasProjectsAccess() const { return m_hasProjectsAccess; }
    void setHasProjectsAccess(bool value) { m_hasProjectsAccess = value; }
    bool isPreviousViewMediaLib() const { return m_memory.isPreviousViewMediaLib; }
    void setIsPreviousViewMediaLib(bool value) { m_memory.isPreviousViewMediaLib = value; }
    bool isPreviousViewProjects() const { return m_memory.isPreviousViewProjects; }
    void setIsPreviousViewProjects(bool value) { m_memory.isPreviousViewProjects = value; }
    QString previousCategory() const { return m_memory.previousCategory; }
    void setPreviousCategory(const QString &name) { m_memory.previousCategory = name; }
    QString previousProject() const { return m_memory.previousProject; }
    void setPreviousProject(const QString &name) { m_memory.previousProject = name; }
    QString previousFolder() const { return m_memory.previousFolder; }
    void setPreviousFolder(const QString &name) { m_memory.previousFolder = name; }
    const SessionMemory &memory() const { return m_memory; }

    // --- catalogue -------------------------------------------------------------------------
    void loadMediaLibraryCategories();
    void loadCreditsForCategory(const MediaLibraryCategoryPtr &category);
    void loadTagsForCategory(const MediaLibraryCategoryPtr &category);
    void checkTaggingOption();
    void loadProjectList();
    void loadFoldersForProject(const ProjectPtr &project);
    // While the credits, tags or folders notification of an answer is being posted: the ID
    // of the category or project it was asked for (0 when not known). A form applies an
    // answer only when this is its current choice.
    qint32 catalogueAnswerAskedFor() const { return m_catalogueAnswerAskedFor; }

    // Index of the first folder of the list whose ID is parentID, or -1.
    static qint32 indexOfParentFolder(qint32 parentID, const QList<FolderPtr> &folders);
    // The folders in tree order: each child directly after its parent (so the children of
    // one parent in the reverse of their list order), depthIndex set. Folders whose parent
    // never turns up (unknown parent, cycle) are left out after at most 1001 passes.
    static QList<FolderPtr> foldersInTreeOrder(const QList<FolderPtr> &folders);
    // The projects sorted by name, ignoring case.
    static QList<ProjectPtr> projectsSortedByName(const QList<ProjectPtr> &projects);

    // --- storage and updates ---------------------------------------------------------------
    void getQuota();
    void checkForNorvUpdates();
    double storageQuota() const { return m_storageQuota; }
    void setStorageQuota(double bytes) { m_storageQuota = bytes; }
    double storageUsed() const { return m_storageUsed; }
    void setStorageUsed(double bytes) { m_storageUsed = bytes; }

    // --- files -----------------------------------------------------------------------------
    // Probes the file on the encoder's worker pool; kNotificationDidFinishLoadingDetailsForFile
    // follows on the main thread.
    void addVideoDetailsToFileIfNeeded(const FilePtr &file) override;
    // What went wrong with a tool in the current batch of probes (those started since no
    // probe was waiting) or the current run: "ffprobe could not be started: …" and the like.
    // Empty while the tools do their work. Announced once per batch and once per run with
    // kNotificationDidFailToRunTool.
    QString toolFailure() const { return m_toolFailure; }
    // Why the last quota request failed; empty after one that answered.
    QString quotaError() const { return m_quotaError; }

    // --- preferences -----------------------------------------------------------------------
    bool shouldEncodeAudioFilesAsMP3() const { return m_shouldEncodeAudioFilesAsMP3; }
    void setShouldEncodeAudioFilesAsMP3(bool mp3) { m_shouldEncodeAudioFilesAsMP3 = mp3; }
    bool alwaysPreserveOriginal() const { return m_alwaysPreserveOriginal; }
    void setAlwaysPreserveOriginal(bool preserve);
    // "mp3" (exactly) selects MP3, anything else M4A.
    void setAudioFormat(const QString &format);
    QString lastPrefsPane() const { return m_memory.lastPrefsPane; }
    void setLastPrefsPane(const QString &pane);

    // --- encoding profiles (kept by the profile store) -------------------------------------
    void loadProfilesFromBundle();
    QList<QJsonObject> encodeProfiles() const;
    QString selectedProfile() const;
    QStringList getProfileNames() const;
    std::optional<QJsonObject> getProfileWithName(const QString &name) const;
    std::optional<QJsonObject> getSelectedProfile() const;
    // Selects the profile and remembers the choice in the preferences.
    void setProfileWithName(const QString &name);
    QString getSummaryForSelectedProfile() const;
    QString getSummaryForProfileWithName(const QString &name) const;

    // --- upload and local-encode runs ------------------------------------------------------
    // Starts an upload run: files that need encoding go to the encoder, the others to the
    // server at once; every finished encode joins the next batch. Returns at once; the run
    // ends with kNotificationDidFinishUploading or kNotificationDidFailUploading. A full disk
    // (kNotificationDidRanOutOfSpaceOnDisk) ends it there when no batch is out; see
    // isRunInProgress(). The computer is kept from idle sleep until the run ends.
    void startUploadProcessForFiles(const QList<FilePtr> &files,
                                    const QVariantMap &parameters,
                                    bool uploadToMediaLibrary);
    // Starts encoding what an upload run of these files would encode, while the
    // destination is still being chosen or looked up (the encodes do not depend on it):
    // the next startUploadProcessForFiles() of exactly these files, in this order, goes on
    // from them instead of encoding anew. stopEncoding() drops them with their outputs, as
    // does a run of other files. Does nothing while a run is in progress.
    void encodeFilesAhead(const QList<FilePtr> &files);
    bool isEncodingAhead() const { return m_ahead.has_value(); }
    // Starts a local run: encoded files are moved into the output folder. Returns at once;
    // the run ends with kNotificationDidFinishUploading.
    void startLocalEncodeForFiles(const QList<FilePtr> &files, const QUrl &outputDirectory);
    // A new run of the last kind for failedFiles(), to the same destination.
    void retryUploadForFailedFiles();
    // Runs the files of an unfinished run's journal (made ready by RunResume) to the
    // journal's destination, under the journal's identity; the journal's old run folder
    // goes once the run has started.
    void startResumedRun(const RunJournal &journal, const QList<FilePtr> &files);
    // Whether runs keep a journal for a resume (true unless something else keeps their
    // place, as a watch folder's ledger does).
    void setKeepsRunJournals(bool keep) { m_keepsRunJournals = keep; }
    // The journal of the current (or last) run; null when it has none (it finished).
    RunJournalKeeper *runJournal() const { return m_journalKeeper.get(); }
    // Where the current (or last) run goes, as the user reads it: "Spring Campaign / Shoot",
    // a Media Library category, or a local run's output folder.
    QString runDestinationName() const { return m_runDestinationName; }
    // The journals of runs that ended without finishing and whose program is gone, newest
    // first; `setAside` lists the files that could not be read and were set aside.
    static QList<RunJournal> unfinishedRuns(QStringList *setAside = nullptr);
    // Forgets an unfinished run: its journal and the encoded copies kept for it.
    static void discardUnfinishedRun(const RunJournal &journal);

    // Encode failures, then upload failures, of the last run.
    QList<FilePtr> failedFiles() const;
    qsizetype uploadedFilesCount() const { return uploadedFiles().size(); }

    // The user stops the run: called before stopEncoding(), stopUploading() and
    // clearQueues(), so that the files it cuts off end as cancelled, not as failed.
    void markRunCancelled();
    void stopEncoding();
    void stopUploading();
    void clearQueues();
    // Pause and resume the upload run under way (see PipelineRun::pause()); false when
    // there is none to pause.
    bool pauseRun();
    void resumeRun();
    bool isRunPaused() const;
    // The paused run will send the file its pause cut off again (PipelineRun::sendsPartAgain).
    bool runSendsPartAgain() const;
    // The program is about to end under an upload run: the upload under way is stopped as
    // a pause stops it (a file sent whole waits for its answer, see uploadSettled()), and
    // the run is left for a resume. keepCopies: its encoded copies stay for that resume
    // ("Pause and Quit"); otherwise they go at exit, as for any quit.
    void stopUploadForQuit(bool keepCopies);
    // The computer is about to sleep: the upload under way is stopped (it would be cut off)
    // and the run waits. Once awake it goes on by itself, unless the user had paused it;
    // should the network not be back yet, the upload waits for it as any upload does.
    void prepareForSleep();
    void wokeUp();
    // Deletes the encoded videos of files still queued (at exit).
    void deleteEncodedFilesIfNecessary();
    // Sends (or, in a local run, moves) what waits in uploadQueue.
    void uploadFilesFromQueue();
    // Takes the idle-sleep assertion when none is held, else releases it.
    void disableEnableIdleSleep();

    QList<FilePtr> files() const;
    QList<FilePtr> filesQueue() const;
    QList<FilePtr> uploadQueue() const;
    QList<FilePtr> encodeFailedFiles() const;
    QList<FilePtr> uploadFailedFiles() const;
    QList<FilePtr> uploadedFiles() const;
    QVariantMap uploadParameters() const { return m_uploadParameters; }
    bool isUploadingToMediaLibrary() const { return m_isUploadingToMediaLibrary; }
    bool isLocalEncode() const;
    bool isEncoding() const;
    bool isUploading() const;
    double totalDuration() const;
    double encodedVideosDuration() const;
    quint64 totalBytesToWrite() const;
    // Held at totalBytesToWrite: the multipart framing the server client counts is not part
    // of the total.
    quint64 bytesWritten() const;
    quint64 lastUIByteUpdate() const { return m_lastUIByteUpdate; }
    void setLastUIByteUpdate(quint64 bytes) { m_lastUIByteUpdate = bytes; }
    // At most 100 until the run's closing 100 % post.
    float currentUploadPercent() const;
    float uploadMultiplier() const;
    QString uploadedFileSize() const { return m_uploadedFileSize; }
    QString totalFileSize() const { return m_totalFileSize; }
    QString uploadFsString() const { return m_uploadFsString; }
    QUrl localEncodeOutputDirUrl() const { return m_localEncodeOutputDirUrl; }
    PowerAssertion::AssertionID idleSleepAssertionID() const;
    // Whether the run's idle-sleep assertion is taken (also where logind gave no lock).
    bool holdsIdleSleepAssertion() const;
    // A run is under way: started and not yet ended (by its end notification, a full disk
    // with no batch out, or clearQueues() with no batch out).
    bool isRunInProgress() const;
    // The current (or last) run; null before the first. Each run is a Job: its finished()
    // tells how it ended.
    PipelineRun *currentRun() const { return m_run.get(); }
    // What became of each file of the current (or last) run; the same object for every
    // run of the session (it starts over when a run starts).
    RunModel *runModel() const { return m_runModel; }

    // The folder encoded files are written to.
    QString workFolder() const { return m_workFolder; }

    // The session no longer prints: the per-step upload line is a log line, and a front end
    // that shows it listens to uploadStepLogged(). Kept so that callers still build.
    void setUploadProgressStream(std::FILE *) {}

    // The dated form of an output name that is taken: "clip.mp4" becomes
    // "clip 03-03-2024 2.05.09 PM.mp4".
    static QString datedFileName(const QString &fileName, const QDateTime &when);

    // The upload session id of the current run (restore_session); empty when there is none.
    QString restoreSession() const { return m_restoreSession; }

signals:
    // The session notifications as typed signals. Each is emitted right after the
    // notification it names is posted on NotificationCenter, with the same content: a
    // front end may follow either.
    //
    // kNotificationDidFinishLoggingIn: the sign-in answer's "root" object.
    void loggedIn(const QJsonObject &answer);
    // kNotificationDidFailLoggingIn
    void loginFailed(const ErrorResponsePtr &error);
    // kNotificationDidFailToRememberAccount: why the account store could not keep it.
    void accountNotRemembered(const QString &why);
    // kNotificationDidFinishLoggingOut
    void loggedOut();
    // kNotificationDidFinishLoadingPermissions / kNotificationDidFailLoadingPermissions
    void permissionsLoaded();
    void permissionsFailed(const ErrorResponsePtr &error);
    // kNotificationNewVersionAvailable
    void newVersionAvailable();
    // kNotificationDidFinishLoadingMediaLibraryCategories / ...DidFail...
    void mediaLibraryCategoriesLoaded(const QList<MediaLibraryCategoryPtr> &categories);
    void mediaLibraryCategoriesFailed(const ErrorResponsePtr &error);
    // kNotificationDidFinishLoadngCreditsForCategory / ...DidFail...; askedFor: the ID of
    // the category the answer is for (0 when not known), as catalogueAnswerAskedFor().
    void creditsLoaded(const QList<CreditPtr> &credits, qint32 askedFor);
    void creditsFailed(const ErrorResponsePtr &error, qint32 askedFor);
    // kNotificationDidFinishLoadingTagsForCategory / ...DidFail...
    void tagsLoaded(const QStringList &tags, qint32 askedFor);
    void tagsFailed(const ErrorResponsePtr &error, qint32 askedFor);
    // kNotificationIsManagedTagging
    void managedTaggingAnnounced();
    // kNotificationDidFinishLoadingProjectList / ...DidFail...: the projects sorted by name.
    void projectListLoaded(const QList<ProjectPtr> &projects);
    void projectListFailed(const ErrorResponsePtr &error);
    // kNotificationDidFinishLoadingFoldersForProject / ...DidFail...: the folders in tree
    // order; askedFor: the project's ID.
    void foldersLoaded(const QList<FolderPtr> &folders, qint32 askedFor);
    void foldersFailed(const ErrorResponsePtr &error, qint32 askedFor);
    // kNotificationDidFinishLoadingDetailsForFile
    void detailsLoaded(const FilePtr &file);
    // kNotificationDidFailToRunTool
    void toolFailed(const QString &reason);
    // The run's: kNotificationDidStartProcessing, kNotificationIsMediaLibraryUpload,
    // kNotificationIsLocalEncode.
    void processingStarted();
    void mediaLibraryUploadStarted();
    void localEncodeStarted();
    // kNotificationDidChangeEncodedPercent
    void encodedPercentChanged(double percent);
    // kNotificationDidOccureProblemWhileEncoding
    void encodingProblemOccurred(const FilePtr &file);
    // kNotificationDidRanOutOfSpaceOnDisk
    void outOfDiskSpace();
    // kNotificationDidChangeUploadedBytes: "12.3 MB / 45.6 MB".
    void uploadedBytesChanged(const QString &text);
    // kNotificationDidChangeUploadedPercent
    void uploadedPercentChanged(double percent);
    // kNotificationDidFinishUploading / kNotificationDidFailUploading
    void uploadFinished();
    void uploadFailed(const ErrorResponsePtr &error);

    // Every quota request ends with one of the two: true when the figures were refreshed.
    void quotaRequestFinished(bool success);
    // Every tagging-option request's end (false also when it failed); the screens follow
    // kNotificationIsManagedTagging instead.
    void taggingOptionChecked(bool isManaged);
    // The per-step upload line ("bytesWritten: ..., totalBytesToWrite: ..."), also logged.
    void uploadStepLogged(const QString &line);
    // A file of the current run is sent again after a failure on the way, once the notice's
    // delay is over ("Connection lost. Trying again in 8 s (attempt 2 of 3)").
    void uploadRetryScheduled(const FilePtr &file, const UploadRetryNotice &notice);
    // The system reports no network: the current run's upload waits for it (true), or goes
    // on now that it is back (false).
    void networkWaitChanged(bool waiting);
    // The current run was paused (true) or goes on (false).
    void runPausedChanged(bool paused);
    // The current run's upload has ended: see PipelineRun::uploadSettled().
    void uploadSettled();

private:
    class ServerCallbacks;
    class EncoderCallbacks;

    // --- what the server client reports (through ServerCallbacks) ------------------------
    void didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result, bool success);
    void didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                               bool success);
    void didFinishLoadingMediaLibraryCategories(
        const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success);
    void didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result, bool success);
    void didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                            bool success,
                                            qint32 askedFor);
    void didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                         bool success,
                                         qint32 askedFor);
    void didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                           bool success,
                                           qint32 askedFor);
    void didFinishLoadingQuotaInfo(const QJsonObject &result, bool success);
    void didFailLoadingQuotaInfo(const ErrorResponsePtr &error);
    void didCheckTaggingOption(bool isManaged);
    void didCheckForUpdates(bool newerAvailable);
    void didRefuseUploadingFile(const FilePtr &file, const QString &message);
    quint64 currentUploadBatchId() const;
    void didWriteBytesInBatch(quint64 batchId, quint64 bytes);
    void didFinishUploadingFileInBatch(quint64 batchId, const FilePtr &file, bool success);
    void didFinishUploadingBatch(quint64 batchId, const ErrorResponsePtr &result, bool success);
    void willRetryUploadingFileInBatch(quint64 batchId,
                                       const FilePtr &file,
                                       const UploadRetryNotice &notice);
    void didChangeNetworkWaitInBatch(quint64 batchId, bool waiting);

    // --- what the encoder reports (through EncoderCallbacks) -----------------------------
    void didFinishLoadingDetailsForFile(const FilePtr &file);
    void didChangeEncodedState(double milliseconds);
    void didFinishEncodingVideo(const FilePtr &file, bool isLastVideo);
    void didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo);
    void didRanOutOfSpaceOnDisk();
    void didFailToRunTool(const FilePtr &file, const QString &reason);

    // After a sign-in: forgets what belongs to the account signed in before, when it was
    // another one (another server or user name).
    void forgetAnotherAccountsCatalogue(const QString &before);
    static QString accountKey(const UserPtr &user);
    RunContext runContext();
    void startNewRun(std::unique_ptr<PipelineRun> run);
    // Stops the encodes started ahead of a run and removes what they wrote.
    void dropEncodesAhead();
    // The program ends under the run: its journal keeps the states of the moment.
    void leaveRunForResume();
    void postUploadProgress(quint64 written, quint64 total, float percent);
    void encodedCopyMade(const FilePtr &file);
    void encodedCopyDone(const FilePtr &file);
    // Deletes the encoded copies this session made for files other than these.
    void deleteEncodedCopiesExcept(const QList<FilePtr> &keep);
    // Deletes the copies made for these files and marks them not encoded.
    void dropEncodedCopiesOf(const QList<FilePtr> &files);

    // Before the parts they are handed to, so that they outlive them.
    std::unique_ptr<ServerCallbacks> m_serverCallbacks;
    std::unique_ptr<EncoderCallbacks> m_encoderCallbacks;
    std::unique_ptr<ServerInterface> m_serverManager;
    std::shared_ptr<AccountStore> m_keychainManager;
    std::shared_ptr<PreferencesStore> m_userDefaultsManager;
    std::unique_ptr<EncoderInterface> m_encoder;
    ProfileStore *m_profileStore = nullptr;
    QString m_workFolder;

    std::unique_ptr<SignIn> m_signIn;
    SessionMemory m_memory;
    bool m_needsToLoadPermissions = false;
    bool m_hasMediaLibAccess = false;
    bool m_hasProjectsAccess = false;
    double m_storageQuota = 0;
    double m_storageUsed = 0;
    qint32 m_catalogueAnswerAskedFor = 0;
    // The server and user name of the last sign-in: the remembered choices, the figures and
    // the permissions belong to that account.
    QString m_catalogueAccount;
    bool m_shouldEncodeAudioFilesAsMP3 = false;
    bool m_alwaysPreserveOriginal = false;

    // The current (or last) run, kept after its end for the results and a retry.
    std::unique_ptr<PipelineRun> m_run;
    // Encodes started ahead of the upload run of `files` (encodeFilesAhead()).
    struct Ahead
    {
        QList<FilePtr> files;
        EncodesAhead encodes;
    };
    std::optional<Ahead> m_ahead;
    // The current run's signals, passed on as the session's.
    QList<QMetaObject::Connection> m_runConnections;
    std::unique_ptr<RunJournalKeeper> m_journalKeeper;
    // The journal the next run resumes.
    std::unique_ptr<RunJournal> m_resuming;
    // The run was paused for sleep (not by the user): waking up resumes it.
    bool m_pausedForSleep = false;
    // Paused only to end the upload before the program ends: the copies go at exit.
    bool m_pausedToQuit = false;
    bool m_keepsRunJournals = true;
    RunModel *m_runModel = nullptr;
    QString m_runDestinationName;
    QVariantMap m_uploadParameters;
    bool m_isUploadingToMediaLibrary = false;
    QUrl m_localEncodeOutputDirUrl;
    // Counts runs, so that progress texts formatted for an earlier run are dropped.
    quint64 m_runNumber = 0;
    quint64 m_lastBatchId = 0;
    quint64 m_lastUIByteUpdate = 0;
    QString m_uploadedFileSize;
    QString m_totalFileSize;
    QString m_uploadFsString;
    QString m_restoreSession;
    // The assertion disableEnableIdleSleep() takes when no upload run holds one.
    std::unique_ptr<IdleSleepGuard> m_idleSleep;
    // Encoded copies this session's runs made in the work folder and still hold there.
    struct EncodedCopy
    {
        FilePtr file;
        QString path;
    };
    QList<EncodedCopy> m_encodedCopies;
    std::unique_ptr<QThreadPool> m_formatPool;
    QString m_toolFailure;
    QString m_quotaError;
    int m_probesWaiting = 0;
    bool m_restoringAccount = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_accountWaiters;
};
