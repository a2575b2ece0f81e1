#include "session/DataManager.h"

#include "encoding/EncoderInterface.h"
#include "encoding/ProfileStore.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/Project.h"
#include "model/User.h"
#include "model/ValidObjects.h"
#include "model/VideoDetail.h"
#include "server/ServerInterface.h"
#include "session/AccountStore.h"
#include "session/ByteCountFormatter.h"
#include "session/NotificationCenter.h"
#include "session/Notifications.h"
#include "session/PreferencesStore.h"
#include "session/SessionLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Progress posts are throttled to one per this many bytes sent.
constexpr quint64 kUIByteUpdateStep = 2'500'000;

// Adds a double to an unsigned 64-bit sum the way the counters are kept: in double, then
// truncated back, never below zero.
quint64 addBytes(quint64 sum, double bytes)
{
    const double value = double(sum) + bytes;
    return value <= 0 ? 0 : quint64(value);
}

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

void removeAll(QList<FilePtr> &list, const QList<FilePtr> &toRemove)
{
    list.removeIf([&](const FilePtr &f) { return contains(toRemove, f); });
}

void post(QLatin1StringView name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().post(name, object);
}

// The percent numbers travel as single-precision values, as the progress screen expects.
QVariant percentObject(float percent)
{
    return QVariant::fromValue(percent);
}

} // namespace

// -------------------------------------------------------------------------------------------
// Creation

DataManager::DataManager(Dependencies dependencies, QObject *parent)
    : QObject(parent)
{
    // 1. The server client, with this session as its delegate.
    Q_ASSERT(dependencies.serverManager && dependencies.keychainManager
             && dependencies.userDefaultsManager && dependencies.encoder
             && dependencies.profileStore && !dependencies.workFolder.isEmpty());
    m_serverManager = std::move(dependencies.serverManager);
    m_serverManager->setDelegate(this);

    // 2. The account store and the remembered account: signed in without asking the server.
    // A store in memory answers at once, so the account is there before step 3; the
    // keychain answers later, from the event loop (restoreRememberedUser).
    m_keychainManager = std::move(dependencies.keychainManager);
    m_restoringAccount = true;
    m_keychainManager->loadRememberedUser(
        [guard = QPointer<DataManager>(this)](const UserPtr &user) {
            if (guard)
                guard->restoreRememberedUser(user);
        });

    // 3. The preferences, in the order that re-addresses the client before anything else.
    m_userDefaultsManager = std::move(dependencies.userDefaultsManager);
    m_profileStore = dependencies.profileStore;
    setIsUsingV2(m_userDefaultsManager->shouldUseV2());
    m_shouldEncodeAudioFilesAsMP3 = m_userDefaultsManager->audioMP3();
    m_profileStore->setSelectedProfile(m_userDefaultsManager->selectedProfile());
    setAlwaysPreserveOriginal(m_userDefaultsManager->alwaysPreserveOriginal());
    setLastPrefsPane(m_userDefaultsManager->lastPrefsPane());

    // 4. The encoder, with this session as its delegate.
    m_encoder = std::move(dependencies.encoder);
    m_encoder->setDelegate(this);

    m_workFolder = dependencies.workFolder;

    // One worker formats the upload progress texts, so that they are posted in order.
    m_formatPool = std::make_unique<QThreadPool>();
    m_formatPool->setMaxThreadCount(1);
}

DataManager::~DataManager()
{
    m_formatPool->waitForDone();
    releaseIdleSleep();
    if (m_encoder)
        m_encoder->setDelegate(nullptr);
    if (m_serverManager)
        m_serverManager->setDelegate(nullptr);
}

// -------------------------------------------------------------------------------------------
// Sign-in

bool DataManager::shouldAutoLogin() const
{
    return m_loggedinUser != nullptr;
}

void DataManager::restoreRememberedUser(const UserPtr &user)
{
    m_restoringAccount = false;
    // A sign-in begun while the store was still reading wins over the remembered account.
    if (user && !m_loggedinUser && !m_tempUser) {
        m_loggedinUser = user;
        m_shouldRememberUser = true;
        m_serverManager->setKBaseUrl(user->pavlexUrl());
        m_serverManager->setAuthToken(user->apiToken());
        // Arriving after the preferences, it is re-addressed as they say.
        if (m_isUsingV2)
            setIsUsingV2(true);
    }
    const auto waiters = std::exchange(m_accountWaiters, {});
    for (const auto &[context, done] : waiters) {
        if (context)
            done();
    }
}

void DataManager::whenAccountRestored(QObject *context, std::function<void()> done)
{
    if (!m_restoringAccount) {
        done();
        return;
    }
    m_accountWaiters.append({QPointer<QObject>(context), std::move(done)});
}

void DataManager::setIsUsingV2(bool isUsingV2)
{
    m_isUsingV2 = isUsingV2;
    if (!isUsingV2)
        return;
    const UserPtr user = m_tempUser ? m_tempUser : m_loggedinUser;
    if (user)
        m_serverManager->setKBaseUrl(user->pavlexUrl() + u"/v2"_s);
}

void DataManager::loginWithPavlexUrl(const QString &pavlexUrl,
                                     const QString &username,
                                     const QString &password,
                                     bool shouldRememberUser)
{
    m_shouldRememberUser = shouldRememberUser;
    m_tempUser = std::make_shared<User>();
    m_tempUser->setUsername(username);
    m_tempUser->setPavlexUrl(pavlexUrl);
    m_serverManager->setKBaseUrl(pavlexUrl);
    m_tempPwd = password;
    setIsUsingV2(false);
    m_serverManager->loginWithUsername(username, password);
}

void DataManager::didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result, bool success)
{
    const QJsonObject *root = std::get_if<QJsonObject>(&result);
    if (success && root && m_tempUser) {
        m_tempPwd.reset();
        m_tempUser->setID(ValidObjects::intForKey(*root, u"userid"_s));
        m_tempUser->setApiToken(ValidObjects::stringForKey(*root, u"api_token"_s));
        m_loggedinUser = m_tempUser;
        // The sign-in is announced once the store has answered, so that whoever hears of it
        // (a command that ends there) finds the account stored or forgotten.
        const QJsonObject answer = *root;
        const auto announce = [guard = QPointer<DataManager>(this), answer](bool) {
            if (guard)
                post(kNotificationDidFinishLoggingIn, QVariant::fromValue(answer));
        };
        if (m_shouldRememberUser) {
            m_userDefaultsManager->setShouldUseV2(m_isUsingV2);
            m_keychainManager->storeUserInfoForUser(m_loggedinUser, announce);
        } else {
            m_userDefaultsManager->setShouldUseV2(false);
            m_keychainManager->forgetRememberedUser(announce);
        }
        return;
    }

    const ErrorResponsePtr error = std::holds_alternative<ErrorResponsePtr>(result)
                                       ? std::get<ErrorResponsePtr>(result)
                                       : nullptr;
    // The plain address failed as a request: the server may only answer on the second
    // version of the API. Try that once, silently.
    if (error && error->isServerError() && !m_isUsingV2 && m_tempUser) {
        setIsUsingV2(true);
        m_serverManager->loginWithUsername(m_tempUser->username(), m_tempPwd.value_or(QString()));
        return;
    }
    m_tempPwd.reset();
    m_tempUser.reset();
    post(kNotificationDidFailLoggingIn, QVariant::fromValue(error));
}

void DataManager::logout()
{
    m_shouldRememberUser = false;
    setIsUsingV2(false);
    m_userDefaultsManager->setShouldUseV2(false);
    m_loggedinUser.reset();
    // Announced once the store has forgotten the account.
    m_keychainManager->forgetRememberedUser([guard = QPointer<DataManager>(this)](bool) {
        if (guard)
            post(kNotificationDidFinishLoggingOut);
    });
}

// -------------------------------------------------------------------------------------------
// Permissions and catalogue

void DataManager::loadPermissions()
{
    m_serverManager->loadPermissionsWithUserId(m_loggedinUser ? m_loggedinUser->ID() : 0);
}

void DataManager::didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                                        bool success)
{
    if (const QJsonObject *answer = std::get_if<QJsonObject>(&result); success && answer) {
        m_hasMediaLibAccess = ValidObjects::boolForKey(*answer, u"hasMediaLibAccess"_s);
        m_hasProjectsAccess = ValidObjects::boolForKey(*answer, u"hasProjectsAccess"_s);
        post(kNotificationDidFinishLoadingPermissions);
        return;
    }
    const auto *error = std::get_if<ErrorResponsePtr>(&result);
    post(kNotificationDidFailLoadingPermissions,
         QVariant::fromValue(error ? *error : ErrorResponsePtr()));
}

void DataManager::loadMediaLibraryCategories()
{
    m_serverManager->loadMediaLibraryCategories();
}

void DataManager::loadCreditsForCategory(const MediaLibraryCategoryPtr &category)
{
    m_serverManager->loadCreditsForCategory(category);
}

void DataManager::loadTagsForCategory(const MediaLibraryCategoryPtr &category)
{
    m_serverManager->loadTagsForCategory(category);
}

void DataManager::checkTaggingOption()
{
    m_serverManager->getTaggingOption();
}

void DataManager::loadProjectList()
{
    m_serverManager->loadProjectList();
}

void DataManager::loadFoldersForProject(const ProjectPtr &project)
{
    m_serverManager->loadFoldersForProject(project);
}

namespace {

// Posts the list on success and the ErrorResponse on failure.
template<typename T, typename Transform>
void postResult(const ServerResult<T> &result,
                bool success,
                QLatin1StringView finished,
                QLatin1StringView failed,
                Transform transform)
{
    if (const T *value = std::get_if<T>(&result); success && value) {
        post(finished, QVariant::fromValue(transform(*value)));
        return;
    }
    const auto *error = std::get_if<ErrorResponsePtr>(&result);
    post(failed, QVariant::fromValue(error ? *error : ErrorResponsePtr()));
}

template<typename T>
T unchanged(const T &value)
{
    return value;
}

} // namespace

void DataManager::didFinishLoadingMediaLibraryCategories(
    const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success)
{
    postResult(result,
               success,
               kNotificationDidFinishLoadingMediaLibraryCategories,
               kNotificationDidFailLoadingMediaLibraryCategories,
               unchanged<QList<MediaLibraryCategoryPtr>>);
}

void DataManager::didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                                     bool success)
{
    postResult(result,
               success,
               kNotificationDidFinishLoadngCreditsForCategory,
               kNotificationDidFailLoadngCreditsForCategory,
               unchanged<QList<CreditPtr>>);
}

void DataManager::didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                                  bool success)
{
    postResult(result,
               success,
               kNotificationDidFinishLoadingTagsForCategory,
               kNotificationDidFailLoadingTagsForCategory,
               unchanged<QStringList>);
}

void DataManager::didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                              bool success)
{
    postResult(result,
               success,
               kNotificationDidFinishLoadingProjectList,
               kNotificationDidFailLoadingProjectList,
               &DataManager::projectsSortedByName);
}

void DataManager::didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                                    bool success)
{
    postResult(result,
               success,
               kNotificationDidFinishLoadingFoldersForProject,
               kNotificationDidFailLoadingFoldersForProject,
               &DataManager::foldersInTreeOrder);
}

QList<ProjectPtr> DataManager::projectsSortedByName(const QList<ProjectPtr> &projects)
{
    QList<ProjectPtr> sorted = projects;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ProjectPtr &a, const ProjectPtr &b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

qint32 DataManager::indexOfParentFolder(qint32 parentID, const QList<FolderPtr> &folders)
{
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders.at(i)->ID() == parentID)
            return qint32(i);
    }
    return -1;
}

QList<FolderPtr> DataManager::foldersInTreeOrder(const QList<FolderPtr> &folders)
{
    QList<FolderPtr> remaining;
    QList<FolderPtr> ordered;
    for (const FolderPtr &folder : folders) {
        if (folder->parentID() < 0) {
            folder->setDepthIndex(0);
            ordered.append(folder);
        } else {
            remaining.append(folder);
        }
    }

    // Each pass places every folder whose parent is placed already (also a parent placed
    // earlier in the same pass). A folder whose parent never turns up is given up on after
    // 1001 passes, so an unknown parent or a cycle cannot hang the form.
    int passes = 0;
    while (!remaining.isEmpty()) {
        QList<FolderPtr> left;
        for (const FolderPtr &folder : std::as_const(remaining)) {
            const qint32 parent = indexOfParentFolder(folder->parentID(), ordered);
            if (parent < 0) {
                left.append(folder);
                continue;
            }
            folder->setDepthIndex(ordered.at(parent)->depthIndex() + 1);
            ordered.insert(parent + 1, folder);
        }
        remaining = left;
        if (passes >= 1000)
            break;
        ++passes;
    }
    return ordered;
}

// -------------------------------------------------------------------------------------------
// Storage, updates, probes

void DataManager::getQuota()
{
    m_serverManager->loadQuotaInfo();
}

void DataManager::checkForNorvUpdates()
{
    m_serverManager->getUpdateVersionInfo();
}

void DataManager::didFinishLoadingQuotaInfo(const QJsonObject &result, bool success)
{
    if (!success)
        return;
    qCDebug(lcSession).noquote() << u"Quota values: %1 / %2"_s
                                        .arg(result.value(u"used"_s).toVariant().toString(),
                                             result.value(u"total"_s).toVariant().toString());
    // The server gives the total in gibibytes and what is used in kibibytes.
    m_storageQuota = ValidObjects::doubleForKey(result, u"total"_s) * 1073741824.0;
    m_storageUsed = ValidObjects::doubleForKey(result, u"used"_s) * 1024.0;
    qCDebug(lcSession).noquote() << QString::asprintf("Byte values: %f / %f",
                                                      m_storageUsed,
                                                      m_storageQuota);
}

void DataManager::addVideoDetailsToFileIfNeeded(const FilePtr &file)
{
    // A probe started while none waits begins a new batch, which reports its own tool
    // failure.
    if (m_probesWaiting == 0 && !m_runInProgress)
        m_toolFailure.clear();
    ++m_probesWaiting;
    m_encoder->loadVideoDetailsForFileInBackground(file);
}

void DataManager::didFinishLoadingDetailsForFile(const FilePtr &file)
{
    m_probesWaiting = std::max(0, m_probesWaiting - 1);
    post(kNotificationDidFinishLoadingDetailsForFile, QVariant::fromValue(file));
}

void DataManager::didFailToRunTool(const FilePtr &file, const QString &reason)
{
    qCDebug(lcSession).noquote() << u"Tool failure for %1: %2"_s.arg(file ? file->url().fileName()
                                                                          : QString(),
                                                                     reason);
    // One message per batch: a missing tool fails every file of it the same way.
    if (!m_toolFailure.isEmpty())
        return;
    m_toolFailure = reason;
    post(kNotificationDidFailToRunTool, QVariant::fromValue(reason));
}

// -------------------------------------------------------------------------------------------
// Preferences and profiles

void DataManager::setAlwaysPreserveOriginal(bool preserve)
{
    m_alwaysPreserveOriginal = preserve;
    m_userDefaultsManager->setAlwaysPreserveOriginal(preserve);
}

void DataManager::setAudioFormat(const QString &format)
{
    const bool mp3 = format == u"mp3"_s;
    m_shouldEncodeAudioFilesAsMP3 = mp3;
    m_userDefaultsManager->setAudioMP3(mp3);
}

void DataManager::setLastPrefsPane(const QString &pane)
{
    m_lastPrefsPane = pane;
    m_userDefaultsManager->setLastPrefsPane(pane);
}

void DataManager::loadProfilesFromBundle()
{
    m_profileStore->loadProfilesFromBundle();
}

QList<QJsonObject> DataManager::encodeProfiles() const
{
    return m_profileStore->encodeProfiles();
}

QString DataManager::selectedProfile() const
{
    return m_profileStore->selectedProfile();
}

QStringList DataManager::getProfileNames() const
{
    return m_profileStore->getProfileNames();
}

std::optional<QJsonObject> DataManager::getProfileWithName(const QString &name) const
{
    return m_profileStore->getProfileWithName(name);
}

std::optional<QJsonObject> DataManager::getSelectedProfile() const
{
    return m_profileStore->getSelectedProfile();
}

void DataManager::setProfileWithName(const QString &name)
{
    // The choice is remembered through this session's preferences store, so that a session
    // with a store of its own never writes the application's preferences.
    m_profileStore->setSelectedProfile(name);
    m_userDefaultsManager->setSelectedProfile(name);
}

QString DataManager::getSummaryForSelectedProfile() const
{
    return m_profileStore->getSummaryForSelectedProfile();
}

QString DataManager::getSummaryForProfileWithName(const QString &name) const
{
    return m_profileStore->getSummaryForProfileWithName(name);
}

// -------------------------------------------------------------------------------------------
// Runs: start

void DataManager::ensureWorkFolder() const
{
    QDir().mkpath(m_workFolder);
}

void DataManager::resetRunState(const QList<FilePtr> &files)
{
    ++m_runNumber;
    m_runInProgress = true;
    m_files = files;
    m_filesQueue = files;
    m_encodedVideosDuration = 0;
    m_bytesWritten = 0;
    m_totalDuration = 0;
    m_currentUploadPercent = 0;
    m_uploadMultiplier = 1.0f;
    m_totalBytesToWrite = 0;
    m_uploadQueue.clear();
    m_encodeFailedFiles.clear();
    m_uploadFailedFiles.clear();
    m_uploadedFiles.clear();
    m_encodeList.clear();
    m_endedEncodes = 0;
    m_toolFailure.clear();
}

void DataManager::startUploadProcessForFiles(const QList<FilePtr> &files,
                                             const QVariantMap &parameters,
                                             bool uploadToMediaLibrary)
{
    // The computer stays awake while a run uploads. Taken only when not held already, so a
    // second start in a row cannot release it by toggling.
    holdIdleSleep();
    qCDebug(lcSession) << "startUploadProcess";
    m_isEncoding = false;
    m_isUploading = false;
    m_isLocalEncode = false;
    post(kNotificationDidStartProcessing);
    ensureWorkFolder();
    m_isUploadingToMediaLibrary = uploadToMediaLibrary;
    if (uploadToMediaLibrary)
        post(kNotificationIsMediaLibraryUpload);
    resetRunState(files);
    m_uploadParameters = parameters;
    m_restoreSession.clear();

    for (const FilePtr &file : files) {
        qCDebug(lcSession).noquote()
            << QString::asprintf("[startUploadProcess] Adding %f bytes to totalBytesToWrite",
                                 file->size());
        m_totalBytesToWrite = addBytes(m_totalBytesToWrite, file->size());
        const auto detail = file->videoDetail();
        bool encode = false;
        if (file->isVideo() && detail && !detail->doNotEncode() && !detail->encodeSuccess()) {
            encode = true;
        } else if (file->isAudio() && detail) {
            // Audio is always converted, also when an earlier run converted it.
            qCDebug(lcSession) << ":: audio file detected";
            encode = true;
        }
        if (encode) {
            m_encodeList.append(file);
            m_totalDuration += detail->duration();
        } else {
            m_uploadQueue.append(file);
        }
    }

    if (!m_encodeList.isEmpty()) {
        // The flag goes up before the call: an encoder that fails a file at once reports
        // before encodeFiles() returns.
        m_isEncoding = true;
        m_encoder->encodeFiles(m_encodeList);
    }
    if (!m_uploadQueue.isEmpty()) {
        // The first batch goes out as it is, without the size correction of later ones.
        const QList<FilePtr> batch = m_uploadQueue;
        removeAll(m_filesQueue, batch);
        m_uploadQueue.clear();
        sendBatch(batch);
    } else if (m_encodeList.isEmpty() && m_runInProgress) {
        // Nothing to encode and nothing to send: the run is over before it began.
        post(kNotificationDidChangeUploadedPercent, percentObject(100.0f));
        post(kNotificationDidFinishUploading);
        endRun();
    }
}

void DataManager::startLocalEncodeForFiles(const QList<FilePtr> &files, const QUrl &outputDirectory)
{
    qCDebug(lcSession) << "startLocalEncode";
    m_isEncoding = false;
    m_isUploading = false;
    m_isLocalEncode = true;
    post(kNotificationIsLocalEncode);
    post(kNotificationDidStartProcessing);
    ensureWorkFolder();
    m_localEncodeOutputDirUrl = QUrl::fromLocalFile(localPath(outputDirectory));
    QDir().mkpath(m_localEncodeOutputDirUrl.toLocalFile());
    resetRunState(files);

    for (const FilePtr &file : files) {
        m_totalBytesToWrite = addBytes(m_totalBytesToWrite, file->size());
        const auto detail = file->videoDetail();
        if ((file->isVideo() || file->isAudio()) && detail && !detail->doNotEncode()
            && !detail->encodeSuccess()) {
            m_encodeList.append(file);
            m_totalDuration += detail->duration();
        } else {
            m_uploadQueue.append(file);
        }
    }

    if (!m_encodeList.isEmpty()) {
        m_isEncoding = true;
        m_encoder->encodeFiles(m_encodeList);
    }
    // What needs no encoding is moved (or passed over) at once; this also ends a run in
    // which nothing needed encoding.
    if (!m_uploadQueue.isEmpty() || m_encodeList.isEmpty())
        uploadFilesFromQueue();
}

void DataManager::retryUploadForFailedFiles()
{
    const QList<FilePtr> failed = failedFiles();
    if (m_isLocalEncode)
        startLocalEncodeForFiles(failed, m_localEncodeOutputDirUrl);
    else
        startUploadProcessForFiles(failed, m_uploadParameters, m_isUploadingToMediaLibrary);
}

QList<FilePtr> DataManager::failedFiles() const
{
    return m_encodeFailedFiles + m_uploadFailedFiles;
}

// -------------------------------------------------------------------------------------------
// Runs: the hand-off between encoder and server client

void DataManager::uploadFilesFromQueue()
{
    qCDebug(lcSession).noquote() << QString::asprintf("upload files from queue, count: %ld",
                                                      long(m_uploadQueue.size()));
    // Encoded files are usually smaller than their sources: rescale the progress steps so
    // that the bar still reaches the end of the run, and count the sizes really sent.
    quint64 sourceSum = 0;
    quint64 uploadSum = 0;
    for (const FilePtr &file : std::as_const(m_filesQueue)) {
        const auto detail = file->videoDetail();
        if (contains(m_uploadQueue, file)) {
            const double encodedSize = detail ? detail->encodedSize() : 0.0;
            if (detail && detail->preserveOriginal()) {
                qCDebug(lcSession) << "Preserve original: Using both original and proxy files "
                                      "for size";
                qCDebug(lcSession).noquote()
                    << QString::asprintf("[uploadFilesFromQueue] Original file size: %f bytes",
                                         file->size());
                qCDebug(lcSession).noquote() << QString::asprintf(
                    "[uploadFilesFromQueue] Encoded file: Adding %f bytes to totalBytesToWrite",
                    encodedSize);
                uploadSum = addBytes(uploadSum, file->size());
                uploadSum = addBytes(uploadSum, encodedSize);
                m_totalBytesToWrite = addBytes(m_totalBytesToWrite, encodedSize);
            } else {
                qCDebug(lcSession).noquote() << QString::asprintf(
                    "[uploadFilesFromQueue] Original file: Removing %f bytes from "
                    "totalBytesToWrite",
                    file->size());
                qCDebug(lcSession).noquote() << QString::asprintf(
                    "[uploadFilesFromQueue] Encoded file: Adding %f bytes to totalBytesToWrite",
                    encodedSize);
                m_totalBytesToWrite = addBytes(m_totalBytesToWrite, -file->size());
                m_totalBytesToWrite = addBytes(m_totalBytesToWrite, encodedSize);
                uploadSum = addBytes(uploadSum, encodedSize);
            }
        } else {
            uploadSum = addBytes(uploadSum, file->size());
        }
        sourceSum = addBytes(sourceSum, file->size());
    }
    m_uploadMultiplier = uploadSum > 0 ? float(double(sourceSum) / double(uploadSum)) : 1.0f;

    if (m_isLocalEncode) {
        moveQueueToOutputFolder();
        return;
    }
    const QList<FilePtr> batch = m_uploadQueue;
    removeAll(m_filesQueue, batch);
    m_uploadQueue.clear();
    sendBatch(batch);
}

void DataManager::sendBatch(const QList<FilePtr> &batch)
{
    // The flag goes up before the call, so a batch end reported at once is not undone.
    m_isUploading = true;
    if (m_isUploadingToMediaLibrary)
        m_serverManager->uploadFilesToMediaLibrary(batch, m_uploadParameters);
    else
        m_serverManager->uploadFilesToProjects(batch, m_uploadParameters);
}

QString DataManager::datedFileName(const QString &fileName, const QDateTime &when)
{
    const QFileInfo info(fileName);
    const QString date = QLocale::system().toString(when, u"MM-dd-yyyy h.mm.ss AP"_s);
    QString name = info.completeBaseName() + u' ' + date;
    if (!info.suffix().isEmpty())
        name += u'.' + info.suffix();
    return name;
}

void DataManager::moveQueueToOutputFolder()
{
    const QString outputFolder = m_localEncodeOutputDirUrl.toLocalFile();
    const QList<FilePtr> queue = m_uploadQueue;
    m_uploadQueue.clear();
    for (const FilePtr &file : queue) {
        const QString source = encodedPath(file);
        // A file that was never encoded (marked not to encode, not a media file) has
        // nothing to move.
        if (source.isEmpty() || !QFileInfo::exists(source))
            continue;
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
        // QFile::rename copies and removes when the output folder is on another disk; it
        // never replaces a file that is there already.
        const bool moved = QFile::rename(source, destination);
        if (!moved) {
            // The encoded file stays in the work folder; listing it as failed lets a retry
            // move it without encoding it again.
            qCDebug(lcSession).noquote()
                << u"could not move [%1] to [%2]"_s.arg(source, destination);
        }
        didFinishUploadingFile(file, moved);
    }
    removeAll(m_filesQueue, queue);
    m_isUploading = false;
    endLocalRunIfDone();
}

void DataManager::endLocalRunIfDone()
{
    if (!m_isLocalEncode || !m_runInProgress)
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
    endRun();
}

void DataManager::endRun()
{
    m_runInProgress = false;
    m_restoreSession.clear();
    releaseIdleSleep();
}

// -------------------------------------------------------------------------------------------
// Encoder callbacks

void DataManager::didChangeEncodedState(double milliseconds)
{
    float percent = float((m_encodedVideosDuration + milliseconds) * 100.0 / m_totalDuration);
    if (percent > 100.0f)
        percent = 100.0f;
    if (percent > 0.0f)
        post(kNotificationDidChangeEncodedPercent, percentObject(percent));
}

void DataManager::didFinishEncodingVideo(const FilePtr &file, bool isLastVideo)
{
    qCDebug(lcSession) << "didFinishEncodingVideo";
    ++m_endedEncodes;
    if (const auto detail = file->videoDetail())
        m_encodedVideosDuration += detail->duration();
    m_uploadQueue.append(file);
    if (!m_isUploading)
        uploadFilesFromQueue();
    if (isLastVideo) {
        m_isEncoding = false;
        post(kNotificationDidChangeEncodedPercent, percentObject(100.0f));
    }
}

void DataManager::didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo)
{
    qCDebug(lcSession).noquote() << u"didOccureProblemWhileEncodingFile: %1"_s.arg(
        file->url().fileName());
    ++m_endedEncodes;
    const QString partial = encodedPath(file);
    if (!partial.isEmpty() && QFileInfo::exists(partial))
        QFile::remove(partial);
    if (const auto detail = file->videoDetail())
        m_encodedVideosDuration += detail->duration();
    m_encodeFailedFiles.append(file);
    post(kNotificationDidOccureProblemWhileEncoding, QVariant::fromValue(file));

    if (isLastVideo) {
        m_isEncoding = false;
        post(kNotificationDidChangeEncodedPercent, percentObject(100.0f));
    }
    if (m_isLocalEncode) {
        // A local run also ends when a file other than the last fails after the others
        // were moved.
        endLocalRunIfDone();
        return;
    }
    if (isLastVideo && !m_isUploading && m_uploadQueue.isEmpty() && m_runInProgress) {
        post(kNotificationDidFinishUploading);
        endRun();
    }
}

void DataManager::didRanOutOfSpaceOnDisk()
{
    m_isEncoding = false;
    // The encoder stops after this call: the file under way and those still waiting will
    // not be encoded in this run. Count them as failed encodes so that the results show
    // them and a retry takes them again, and free the space the partial output takes.
    for (qsizetype i = m_endedEncodes; i < m_encodeList.size(); ++i) {
        const FilePtr &file = m_encodeList.at(i);
        if (i == m_endedEncodes) {
            const QString partial = encodedPath(file);
            if (!partial.isEmpty() && QFileInfo::exists(partial))
                QFile::remove(partial);
        }
        if (!contains(m_encodeFailedFiles, file))
            m_encodeFailedFiles.append(file);
    }
    m_endedEncodes = m_encodeList.size();
    post(kNotificationDidRanOutOfSpaceOnDisk);
    // A batch still out carries on and ends the run itself; otherwise the run ends here
    // (the progress screen moves on to the results after its alert).
    if (!m_isUploading) {
        m_runInProgress = false;
        m_restoreSession.clear();
        releaseIdleSleep();
    }
}

// -------------------------------------------------------------------------------------------
// Server client callbacks

void DataManager::didWriteBytes(quint64 bytes)
{
    m_bytesWritten += bytes;
    const float step = m_totalBytesToWrite > 0
                           ? float(double(bytes) * 100.0 / double(m_totalBytesToWrite)
                                   * double(m_uploadMultiplier))
                           : 0.0f;
    m_currentUploadPercent += step;
    std::fprintf(m_uploadProgressStream,
                 "bytesWritten: %f, totalBytesToWrite: %f\n",
                 double(m_bytesWritten),
                 double(m_totalBytesToWrite));
    std::fflush(m_uploadProgressStream);

    // Unsigned on purpose: a mark left above bytesWritten by an earlier run wraps around
    // and so lets the first step of the new run through.
    if (m_bytesWritten - m_lastUIByteUpdate < kUIByteUpdateStep)
        return;
    m_lastUIByteUpdate = m_bytesWritten;
    postUploadProgress(m_bytesWritten, m_totalBytesToWrite, m_currentUploadPercent);
}

void DataManager::postUploadProgress(quint64 written, quint64 total, float percent)
{
    // The texts are made on a worker; the fields are written and the posts made back on
    // the main thread, where every reader of the fields lives. The destructor waits for the
    // worker, and a queued call to a destroyed session is dropped, so `this` stays valid.
    const quint64 run = m_runNumber;
    m_formatPool->start([this, written, total, percent, run] {
        const ByteCountFormatter formatter;
        const QString uploaded = formatter.stringFromByteCount(written);
        const QString totalText = formatter.stringFromByteCount(total);
        const QString both = u"%1 / %2"_s.arg(uploaded, totalText);
        QMetaObject::invokeMethod(
            this,
            [this, uploaded, totalText, both, percent, run] {
                // A text made for a run that has ended would move the bars backwards.
                if (m_runNumber != run || !m_runInProgress)
                    return;
                m_uploadedFileSize = uploaded;
                m_totalFileSize = totalText;
                m_uploadFsString = both;
                post(kNotificationDidChangeUploadedBytes, QVariant::fromValue(both));
                post(kNotificationDidChangeUploadedPercent, QVariant::fromValue(double(percent)));
            },
            Qt::QueuedConnection);
    });
}

void DataManager::didFinishUploadingFile(const FilePtr &file, bool success)
{
    if (success)
        m_uploadedFiles.append(file);
    else
        m_uploadFailedFiles.append(file);
}

void DataManager::didFinishUploadingWithResult(const ErrorResponsePtr &result, bool success)
{
    qCDebug(lcSession).noquote() << QString::asprintf("didFinishUploadingWithSuccess: %d",
                                                      success ? 1 : 0);
    m_isUploading = false;
    if (success) {
        if (!m_uploadQueue.isEmpty()) {
            uploadFilesFromQueue();
            return;
        }
        if (m_isEncoding)
            return;
        getQuota();
        post(kNotificationDidChangeUploadedPercent, percentObject(100.0f));
        post(kNotificationDidFinishUploading);
    } else {
        if (m_isEncoding) {
            m_encoder->stopEncoding();
            m_isEncoding = false;
        }
        for (const FilePtr &file : std::as_const(m_files)) {
            if (!contains(m_uploadedFiles, file) && !contains(m_encodeFailedFiles, file)
                && !contains(m_uploadFailedFiles, file))
                m_uploadFailedFiles.append(file);
        }
        m_uploadQueue.clear();
        getQuota();
        post(kNotificationDidFailUploading, QVariant::fromValue(result));
    }
    m_bytesWritten = 0;
    m_totalBytesToWrite = 0;
    endRun();
}

// -------------------------------------------------------------------------------------------
// Stopping and cleaning up

void DataManager::stopEncoding()
{
    qCDebug(lcSession) << "stopEncoding";
    m_encoder->stopEncoding();
}

void DataManager::stopUploading()
{
    qCDebug(lcSession) << "stopUploading";
    m_serverManager->stopUploading();
}

void DataManager::clearQueues()
{
    m_filesQueue.clear();
    m_uploadQueue.clear();
    // A run cancelled while it only encoded gets no batch end: it is over now. One with a
    // batch out ends when the stopped batch reports.
    if (!m_isUploading && m_runInProgress) {
        m_isEncoding = false;
        m_runInProgress = false;
        m_restoreSession.clear();
        releaseIdleSleep();
    }
}

void DataManager::deleteEncodedFilesIfNecessary()
{
    for (const FilePtr &file : std::as_const(m_filesQueue)) {
        if (!file->isVideo())
            continue;
        const QString path = encodedPath(file);
        if (!path.isEmpty() && QFileInfo::exists(path))
            QFile::remove(path);
    }
}

// -------------------------------------------------------------------------------------------
// Idle sleep

void DataManager::disableEnableIdleSleep()
{
    if (!m_holdsIdleSleepAssertion) {
        qCDebug(lcSession) << "disable sleep";
        m_idleSleepAssertionID = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep,
                                                        u"Upload"_s);
        m_holdsIdleSleepAssertion = true;
    } else {
        qCDebug(lcSession) << "enable sleep";
        PowerAssertion::release(m_idleSleepAssertionID);
        m_idleSleepAssertionID = 0;
        m_holdsIdleSleepAssertion = false;
    }
}

void DataManager::holdIdleSleep()
{
    if (!m_holdsIdleSleepAssertion)
        disableEnableIdleSleep();
}

void DataManager::releaseIdleSleep()
{
    if (m_holdsIdleSleepAssertion)
        disableEnableIdleSleep();
}
