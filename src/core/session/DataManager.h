#pragma once

#include "encoding/EncoderDelegate.h"
#include "encoding/EncoderInterface.h"
#include "platform/PowerAssertion.h"
#include "server/ServerDelegate.h"
#include "server/ServerInterface.h"
#include "session/AccountStore.h"
#include "session/PreferencesStore.h"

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

class ProfileStore;
class QThreadPool;
class User;
using UserPtr = std::shared_ptr<User>;

// The session: who is signed in and where, what the account may do, the user's choices of
// the moment, the catalogue requests, and the upload and local-encode pipelines.
//
// Screens and the command-line front end call it directly and follow it through the
// notifications of NotificationCenter. It is the delegate of the server client and of the
// encoder; it owns both. Everything runs on the main thread.
//
// The application uses sharedInstance(). Tests and the command-line front end may build a
// session of their own around other parts (fakes of the server client and the encoder, an
// account store that is not the remembered account).
class DataManager final : public QObject, public ServerDelegate, public EncoderDelegate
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

    UserPtr loggedinUser() const { return m_loggedinUser; }
    void setLoggedinUser(const UserPtr &user) { m_loggedinUser = user; }
    UserPtr tempUser() const { return m_tempUser; }
    // The password of a sign-in in progress; empty otherwise. Memory only.
    QString tempPwd() const { return m_tempPwd.value_or(QString()); }
    bool hasTempPwd() const { return m_tempPwd.has_value(); }
    bool shouldRememberUser() const { return m_shouldRememberUser; }
    void setShouldRememberUser(bool remember) { m_shouldRememberUser = remember; }
    bool isUsingV2() const { return m_isUsingV2; }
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
    bool isPreviousViewMediaLib() const { return m_isPreviousViewMediaLib; }
    void setIsPreviousViewMediaLib(bool value) { m_isPreviousViewMediaLib = value; }
    bool isPreviousViewProjects() const { return m_isPreviousViewProjects; }
    void setIsPreviousViewProjects(bool value) { m_isPreviousViewProjects = value; }
    QString previousCategory() const { return m_previousCategory; }
    void setPreviousCategory(const QString &name) { m_previousCategory = name; }
    QString previousProject() const { return m_previousProject; }
    void setPreviousProject(const QString &name) { m_previousProject = name; }
    QString previousFolder() const { return m_previousFolder; }
    void setPreviousFolder(const QString &name) { m_previousFolder = name; }

    // --- catalogue -------------------------------------------------------------------------
    void loadMediaLibraryCategories();
    void loadCreditsForCategory(const MediaLibraryCategoryPtr &category);
    void loadTagsForCategory(const MediaLibraryCategoryPtr &category);
    void checkTaggingOption();
    void loadProjectList();
    void loadFoldersForProject(const ProjectPtr &project);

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
    void addVideoDetailsToFileIfNeeded(const FilePtr &file);
    // What went wrong with a tool in the current batch of probes (those started since no
    // probe was waiting) or the current run: "ffprobe could not be started: …" and the like.
    // Empty while the tools do their work. Announced once per batch and once per run with
    // kNotificationDidFailToRunTool.
    QString toolFailure() const { return m_toolFailure; }

    // --- preferences -----------------------------------------------------------------------
    bool shouldEncodeAudioFilesAsMP3() const override { return m_shouldEncodeAudioFilesAsMP3; }
    void setShouldEncodeAudioFilesAsMP3(bool mp3) { m_shouldEncodeAudioFilesAsMP3 = mp3; }
    bool alwaysPreserveOriginal() const { return m_alwaysPreserveOriginal; }
    void setAlwaysPreserveOriginal(bool preserve);
    // "mp3" (exactly) selects MP3, anything else M4A.
    void setAudioFormat(const QString &format);
    QString lastPrefsPane() const { return m_lastPrefsPane; }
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
    // Starts a local run: encoded files are moved into the output folder. Returns at once;
    // the run ends with kNotificationDidFinishUploading.
    void startLocalEncodeForFiles(const QList<FilePtr> &files, const QUrl &outputDirectory);
    // A new run of the last kind for failedFiles(), to the same destination.
    void retryUploadForFailedFiles();

    // Encode failures, then upload failures, of the last run.
    QList<FilePtr> failedFiles() const;
    qsizetype uploadedFilesCount() const { return m_uploadedFiles.size(); }

    void stopEncoding();
    void stopUploading();
    void clearQueues();
    // Deletes the encoded videos of files still queued (at exit).
    void deleteEncodedFilesIfNecessary();
    // Sends (or, in a local run, moves) what waits in uploadQueue.
    void uploadFilesFromQueue();
    // Takes the idle-sleep assertion when none is held, else releases it.
    void disableEnableIdleSleep();

    QList<FilePtr> files() const { return m_files; }
    QList<FilePtr> filesQueue() const { return m_filesQueue; }
    QList<FilePtr> uploadQueue() const { return m_uploadQueue; }
    QList<FilePtr> encodeFailedFiles() const { return m_encodeFailedFiles; }
    QList<FilePtr> uploadFailedFiles() const { return m_uploadFailedFiles; }
    QList<FilePtr> uploadedFiles() const { return m_uploadedFiles; }
    QVariantMap uploadParameters() const { return m_uploadParameters; }
    bool isUploadingToMediaLibrary() const { return m_isUploadingToMediaLibrary; }
    bool isLocalEncode() const { return m_isLocalEncode; }
    bool isEncoding() const { return m_isEncoding; }
    bool isUploading() const { return m_isUploading; }
    double totalDuration() const { return m_totalDuration; }
    double encodedVideosDuration() const { return m_encodedVideosDuration; }
    quint64 totalBytesToWrite() const { return m_totalBytesToWrite; }
    quint64 bytesWritten() const { return m_bytesWritten; }
    quint64 lastUIByteUpdate() const { return m_lastUIByteUpdate; }
    void setLastUIByteUpdate(quint64 bytes) { m_lastUIByteUpdate = bytes; }
    float currentUploadPercent() const { return m_currentUploadPercent; }
    float uploadMultiplier() const { return m_uploadMultiplier; }
    QString uploadedFileSize() const { return m_uploadedFileSize; }
    QString totalFileSize() const { return m_totalFileSize; }
    QString uploadFsString() const { return m_uploadFsString; }
    QUrl localEncodeOutputDirUrl() const { return m_localEncodeOutputDirUrl; }
    PowerAssertion::AssertionID idleSleepAssertionID() const { return m_idleSleepAssertionID; }
    // Whether the run's idle-sleep assertion is taken (also where logind gave no lock).
    bool holdsIdleSleepAssertion() const { return m_holdsIdleSleepAssertion; }
    // A run is under way: started and not yet ended (by its end notification, a full disk
    // with no batch out, or clearQueues() with no batch out).
    bool isRunInProgress() const { return m_runInProgress; }

    // The folder encoded files are written to.
    QString workFolder() const { return m_workFolder; }

    // Where the per-step upload line goes; standard output by default. The command-line
    // front end keeps standard output for results and sends it to standard error.
    void setUploadProgressStream(std::FILE *stream) { m_uploadProgressStream = stream; }

    // The dated form of an output name that is taken: "clip.mp4" becomes
    // "clip 03-03-2024 2.05.09 PM.mp4".
    static QString datedFileName(const QString &fileName, const QDateTime &when);

    // --- ServerDelegate --------------------------------------------------------------------
    void didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result,
                                      bool success) override;
    void didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                               bool success) override;
    void didFinishLoadingMediaLibraryCategories(
        const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success) override;
    void didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                     bool success) override;
    void didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                            bool success) override;
    void didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                         bool success) override;
    void didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                           bool success) override;
    void didFinishLoadingQuotaInfo(const QJsonObject &result, bool success) override;
    void didWriteBytes(quint64 bytes) override;
    void didFinishUploadingFile(const FilePtr &file, bool success) override;
    void didFinishUploadingWithResult(const ErrorResponsePtr &result, bool success) override;
    QString restoreSession() const override { return m_restoreSession; }
    void setRestoreSession(const QString &restoreSession) override
    {
        m_restoreSession = restoreSession;
    }

    // --- EncoderDelegate -------------------------------------------------------------------
    void didFinishLoadingDetailsForFile(const FilePtr &file) override;
    void didChangeEncodedState(double milliseconds) override;
    void didFinishEncodingVideo(const FilePtr &file, bool isLastVideo) override;
    void didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo) override;
    void didRanOutOfSpaceOnDisk() override;
    void didFailToRunTool(const FilePtr &file, const QString &reason) override;

private:
    void restoreRememberedUser(const UserPtr &user);
    void startRun();
    void resetRunState(const QList<FilePtr> &files);
    void ensureWorkFolder() const;
    void sendBatch(const QList<FilePtr> &batch);
    void moveQueueToOutputFolder();
    void endLocalRunIfDone();
    void endRun();
    void holdIdleSleep();
    void releaseIdleSleep();
    void postUploadProgress(quint64 written, quint64 total, float percent);

    std::unique_ptr<ServerInterface> m_serverManager;
    std::shared_ptr<AccountStore> m_keychainManager;
    std::shared_ptr<PreferencesStore> m_userDefaultsManager;
    std::unique_ptr<EncoderInterface> m_encoder;
    ProfileStore *m_profileStore = nullptr;
    QString m_workFolder;

    UserPtr m_loggedinUser;
    UserPtr m_tempUser;
    std::optional<QString> m_tempPwd;
    bool m_shouldRememberUser = false;
    bool m_isUsingV2 = false;
    bool m_needsToLoadPermissions = false;
    bool m_hasMediaLibAccess = false;
    bool m_hasProjectsAccess = false;
    bool m_isPreviousViewMediaLib = false;
    bool m_isPreviousViewProjects = false;
    QString m_previousCategory;
    QString m_previousProject;
    QString m_previousFolder;
    double m_storageQuota = 0;
    double m_storageUsed = 0;
    bool m_shouldEncodeAudioFilesAsMP3 = false;
    bool m_alwaysPreserveOriginal = false;
    QString m_lastPrefsPane;

    // The current (or last) run.
    QList<FilePtr> m_files;
    QList<FilePtr> m_filesQueue;
    QList<FilePtr> m_uploadQueue;
    QList<FilePtr> m_encodeList;
    QList<FilePtr> m_encodeFailedFiles;
    QList<FilePtr> m_uploadFailedFiles;
    QList<FilePtr> m_uploadedFiles;
    QVariantMap m_uploadParameters;
    bool m_isUploadingToMediaLibrary = false;
    bool m_isLocalEncode = false;
    bool m_isEncoding = false;
    bool m_isUploading = false;
    bool m_runInProgress = false;
    // Counts runs, so that progress texts formatted for an earlier run are dropped.
    quint64 m_runNumber = 0;
    qsizetype m_endedEncodes = 0;
    double m_totalDuration = 0;
    double m_encodedVideosDuration = 0;
    quint64 m_totalBytesToWrite = 0;
    quint64 m_bytesWritten = 0;
    quint64 m_lastUIByteUpdate = 0;
    float m_currentUploadPercent = 0;
    float m_uploadMultiplier = 1.0f;
    QString m_uploadedFileSize;
    QString m_totalFileSize;
    QString m_uploadFsString;
    QString m_restoreSession;
    QUrl m_localEncodeOutputDirUrl;
    PowerAssertion::AssertionID m_idleSleepAssertionID = 0;
    bool m_holdsIdleSleepAssertion = false;
    std::FILE *m_uploadProgressStream = stdout;
    std::unique_ptr<QThreadPool> m_formatPool;
    QString m_toolFailure;
    int m_probesWaiting = 0;
    bool m_restoringAccount = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_accountWaiters;
};
