#include "session/DataManager.h"

#include "encoding/EncoderDelegate.h"
#include "encoding/EncoderInterface.h"
#include "encoding/ProfileStore.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/Project.h"
#include "model/User.h"
#include "model/ValidObjects.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Installation.h"
#include "platform/Logging.h"
#include "platform/RunFolder.h"
#include "server/ServerInterface.h"
#include "session/AccountStore.h"
#include "session/ByteCountFormatter.h"
#include "session/Catalogue.h"
#include "session/IdleSleepGuard.h"
#include "session/LocalEncodeRun.h"
#include "session/PreferencesStore.h"
#include "session/RunJournal.h"
#include "session/RunJournalKeeper.h"
#include "session/RunModel.h"
#include "session/SessionLog.h"
#include "session/SignIn.h"
#include "session/UploadRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QThreadPool>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

void post(QLatin1StringView name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().post(name, object);
}

// Whether two paths name the same file; also for paths of which one no longer exists.
bool samePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return (!ca.isEmpty() && ca == cb)
           || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

const QList<FilePtr> kNoFiles;

} // namespace

// -------------------------------------------------------------------------------------------
// The callbacks of the server client and the encoder, handed on to the session's handlers

class DataManager::ServerCallbacks final : public ServerDelegate
{
public:
    explicit ServerCallbacks(DataManager &session)
        : m_session(session)
    {}

    void didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result, bool success) override
    {
        m_session.didFinishLoggingInWithResult(result, success);
    }
    void didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                               bool success) override
    {
        m_session.didFinishLoadingPermissionsWithResult(result, success);
    }
    void didFinishLoadingMediaLibraryCategories(
        const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success) override
    {
        m_session.didFinishLoadingMediaLibraryCategories(result, success);
    }
    void didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                     bool success) override
    {
        m_session.didFinishLoadingProjectList(result, success);
    }
    void didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                            bool success,
                                            qint32 askedFor) override
    {
        m_session.didFinishLoadingCreditsForCategory(result, success, askedFor);
    }
    void didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                         bool success,
                                         qint32 askedFor) override
    {
        m_session.didFinishLoadingTagsForCategory(result, success, askedFor);
    }
    void didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                           bool success,
                                           qint32 askedFor) override
    {
        m_session.didFinishLoadingFoldersForProject(result, success, askedFor);
    }
    void didCheckTaggingOption(bool isManaged) override
    {
        m_session.didCheckTaggingOption(isManaged);
    }
    void didCheckForUpdates(bool newerAvailable, const ErrorResponsePtr & /*error*/) override
    {
        m_session.didCheckForUpdates(newerAvailable);
    }
    void didFinishLoadingQuotaInfo(const QJsonObject &result, bool success) override
    {
        m_session.didFinishLoadingQuotaInfo(result, success);
    }
    void didFailLoadingQuotaInfo(const ErrorResponsePtr &error) override
    {
        m_session.didFailLoadingQuotaInfo(error);
    }
    void didRefuseUploadingFile(const FilePtr &file, const QString &message) override
    {
        m_session.didRefuseUploadingFile(file, message);
    }
    void willRetryUploadingFileInBatch(quint64 batchId,
                                       const FilePtr &file,
                                       const UploadRetryNotice &notice) override
    {
        m_session.willRetryUploadingFileInBatch(batchId, file, notice);
    }
    void didChangeNetworkWaitInBatch(quint64 batchId, bool waiting) override
    {
        m_session.didChangeNetworkWaitInBatch(batchId, waiting);
    }
    quint64 currentUploadBatchId() const override { return m_session.currentUploadBatchId(); }
    void didWriteBytesInBatch(quint64 batchId, quint64 bytes) override
    {
        m_session.didWriteBytesInBatch(batchId, bytes);
    }
    void didFinishUploadingFileInBatch(quint64 batchId, const FilePtr &file, bool success) override
    {
        m_session.didFinishUploadingFileInBatch(batchId, file, success);
    }
    void didFinishUploadingBatch(quint64 batchId,
                                 const ErrorResponsePtr &result,
                                 bool success) override
    {
        m_session.didFinishUploadingBatch(batchId, result, success);
    }
    QString restoreSession() const override { return m_session.m_restoreSession; }
    void setRestoreSession(const QString &restoreSession) override
    {
        m_session.m_restoreSession = restoreSession;
    }

private:
    DataManager &m_session;
};

class DataManager::EncoderCallbacks final : public EncoderDelegate
{
public:
    explicit EncoderCallbacks(DataManager &session)
        : m_session(session)
    {}

    void didFinishLoadingDetailsForFile(const FilePtr &file) override
    {
        m_session.didFinishLoadingDetailsForFile(file);
    }
    void didChangeEncodedState(double milliseconds) override
    {
        m_session.didChangeEncodedState(milliseconds);
    }
    void didFinishEncodingVideo(const FilePtr &file, bool isLastVideo) override
    {
        m_session.didFinishEncodingVideo(file, isLastVideo);
    }
    void didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo) override
    {
        m_session.didOccureProblemWhileEncodingFile(file, isLastVideo);
    }
    void didRanOutOfSpaceOnDisk() override { m_session.didRanOutOfSpaceOnDisk(); }
    void didFailToRunTool(const FilePtr &file, const QString &reason) override
    {
        m_session.didFailToRunTool(file, reason);
    }
    bool shouldEncodeAudioFilesAsMP3() const override
    {
        return m_session.shouldEncodeAudioFilesAsMP3();
    }

private:
    DataManager &m_session;
};

// -------------------------------------------------------------------------------------------
// Creation

DataManager::DataManager(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_serverCallbacks(std::make_unique<ServerCallbacks>(*this))
    , m_encoderCallbacks(std::make_unique<EncoderCallbacks>(*this))
    , m_runModel(new RunModel(this))
{
    // 1. The server client, reporting to this session.
    Q_ASSERT(dependencies.serverManager && dependencies.keychainManager
             && dependencies.userDefaultsManager && dependencies.encoder
             && dependencies.profileStore && !dependencies.workFolder.isEmpty());
    m_serverManager = std::move(dependencies.serverManager);
    m_serverManager->setDelegate(m_serverCallbacks.get());

    // 2. The account store and the remembered account: signed in without asking the server.
    m_keychainManager = std::move(dependencies.keychainManager);
    m_userDefaultsManager = std::move(dependencies.userDefaultsManager);
    m_signIn = std::make_unique<SignIn>(m_serverManager.get(),
                                        m_keychainManager.get(),
                                        m_userDefaultsManager.get());
    m_signIn->setNotRememberedHandler([this](const QString &why) {
        post(kNotificationDidFailToRememberAccount, why);
        emit accountNotRemembered(why);
    });
    // A store in memory answers at once, so the account is there before step 3; the
    // keychain answers later, from the event loop.
    m_restoringAccount = true;
    m_signIn->restoreRememberedAccount([guard = QPointer<DataManager>(this)] {
        if (!guard)
            return;
        guard->m_restoringAccount = false;
        const auto waiters = std::exchange(guard->m_accountWaiters, {});
        for (const auto &[context, done] : waiters) {
            if (context)
                done();
        }
    });

    // 3. The preferences, in the order that re-addresses the client before anything else.
    m_profileStore = dependencies.profileStore;
    setIsUsingV2(m_userDefaultsManager->shouldUseV2());
    m_shouldEncodeAudioFilesAsMP3 = m_userDefaultsManager->audioMP3();
    m_profileStore->setSelectedProfile(m_userDefaultsManager->selectedProfile());
    setAlwaysPreserveOriginal(m_userDefaultsManager->alwaysPreserveOriginal());
    setLastPrefsPane(m_userDefaultsManager->lastPrefsPane());

    // 4. The encoder, reporting to this session.
    m_encoder = std::move(dependencies.encoder);
    m_encoder->setDelegate(m_encoderCallbacks.get());

    m_workFolder = dependencies.workFolder;

    // One worker formats the upload progress texts, so that they are posted in order.
    m_formatPool = std::make_unique<QThreadPool>();
    m_formatPool->setMaxThreadCount(1);
}

DataManager::~DataManager()
{
    m_formatPool->waitForDone();
    // A run still going on is left for a resume, as a crash would leave it.
    leaveRunForResume();
    if (m_journalKeeper)
        m_journalKeeper->detach();
    // The run ends with the session (and releases what it holds) before the parts it uses go.
    // Its end is not news for the session any more: a run still going would report it from
    // its base's destructor, when the run itself is gone already.
    if (m_run)
        disconnect(m_run.get(), nullptr, this, nullptr);
    m_run.reset();
    m_idleSleep.reset();
    // The copies this session's runs made are of no use to anyone after it.
    deleteEncodedCopiesExcept({});
    if (m_encoder)
        m_encoder->setDelegate(nullptr);
    if (m_serverManager)
        m_serverManager->setDelegate(nullptr);
}

// -------------------------------------------------------------------------------------------
// Sign-in

bool DataManager::shouldAutoLogin() const
{
    return m_signIn->shouldAutoLogin();
}

void DataManager::whenAccountRestored(QObject *context, std::function<void()> done)
{
    if (!m_restoringAccount) {
        done();
        return;
    }
    m_accountWaiters.append({QPointer<QObject>(context), std::move(done)});
}

UserPtr DataManager::loggedinUser() const
{
    return m_signIn->loggedinUser();
}

void DataManager::setLoggedinUser(const UserPtr &user)
{
    m_signIn->setLoggedinUser(user);
}

UserPtr DataManager::tempUser() const
{
    return m_signIn->tempUser();
}

QString DataManager::tempPwd() const
{
    return m_signIn->tempPwd();
}

bool DataManager::hasTempPwd() const
{
    return m_signIn->hasTempPwd();
}

bool DataManager::shouldRememberUser() const
{
    return m_signIn->shouldRememberUser();
}

void DataManager::setShouldRememberUser(bool remember)
{
    m_signIn->setShouldRememberUser(remember);
}

bool DataManager::isUsingV2() const
{
    return m_signIn->isUsingV2();
}

void DataManager::setIsUsingV2(bool isUsingV2)
{
    m_signIn->setIsUsingV2(isUsingV2);
}

void DataManager::loginWithPavlexUrl(const QString &pavlexUrl,
                                     const QString &username,
                                     const QString &password,
                                     bool shouldRememberUser)
{
    m_signIn->login(pavlexUrl, username, password, shouldRememberUser);
}

void DataManager::didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result, bool success)
{
    ErrorResponsePtr error;
    // The sign-in is announced once the account store has answered, so that whoever hears of
    // it (a command that ends there) finds the account stored or forgotten.
    const auto announce = [guard = QPointer<DataManager>(this), result] {
        if (!guard)
            return;
        const QJsonObject answer = std::get<QJsonObject>(result);
        post(kNotificationDidFinishLoggingIn, QVariant::fromValue(answer));
        emit guard->loggedIn(answer);
    };
    // The account the held catalogue belongs to: the last one signed in to, or the one
    // restored at start.
    const QString before = m_catalogueAccount.isEmpty() ? accountKey(loggedinUser())
                                                        : m_catalogueAccount;
    switch (m_signIn->loginAnswered(result, success, &error, announce)) {
    case SignIn::Outcome::SignedIn:
        forgetAnotherAccountsCatalogue(before);
        return;
    case SignIn::Outcome::Retrying:
        return;
    case SignIn::Outcome::Failed:
        post(kNotificationDidFailLoggingIn, QVariant::fromValue(error));
        emit loginFailed(error);
        return;
    }
}

QString DataManager::accountKey(const UserPtr &user)
{
    return user ? user->pavlexUrl() + u'\n' + user->username() : QString();
}

void DataManager::forgetAnotherAccountsCatalogue(const QString &before)
{
    m_catalogueAccount = accountKey(loggedinUser());
    const bool changed = !before.isEmpty() && before != m_catalogueAccount;
    if (!changed)
        return;
    // The names of the last category, project and folder, the quota and the permissions
    // were the other account's: kept, they would preselect a project of the same name (or
    // check the quota) on a server the user never saw them on.
    PAVLEX_LOG("Signed in to another account: its catalogue is loaded afresh");
    m_memory.previousCategory.clear();
    m_memory.previousProject.clear();
    m_memory.previousFolder.clear();
    m_storageQuota = 0;
    m_storageUsed = 0;
    m_hasMediaLibAccess = false;
    m_hasProjectsAccess = false;
}

void DataManager::logout()
{
    // The next sign-in starts from the destination screen with a fresh stack; a form that
    // thinks it sits under the account screen would take that screen's place.
    m_memory.isPreviousViewMediaLib = false;
    m_memory.isPreviousViewProjects = false;
    // Announced once the account store has forgotten the account.
    m_signIn->logout([guard = QPointer<DataManager>(this)] {
        if (!guard)
            return;
        post(kNotificationDidFinishLoggingOut);
        emit guard->loggedOut();
    });
}

// -------------------------------------------------------------------------------------------
// Permissions and catalogue

void DataManager::loadPermissions()
{
    const UserPtr user = loggedinUser();
    m_serverManager->loadPermissionsWithUserId(user ? user->ID() : 0);
}

void DataManager::didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                                        bool success)
{
    if (const QJsonObject *answer = std::get_if<QJsonObject>(&result); success && answer) {
        m_hasMediaLibAccess = ValidObjects::boolForKey(*answer, u"hasMediaLibAccess"_s);
        m_hasProjectsAccess = ValidObjects::boolForKey(*answer, u"hasProjectsAccess"_s);
        post(kNotificationDidFinishLoadingPermissions);
        emit permissionsLoaded();
        return;
    }
    const auto *error = std::get_if<ErrorResponsePtr>(&result);
    const ErrorResponsePtr failure = error ? *error : ErrorResponsePtr();
    post(kNotificationDidFailLoadingPermissions, QVariant::fromValue(failure));
    emit permissionsFailed(failure);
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

// Posts the list on success and the ErrorResponse on failure, then hands the same to
// loaded() or failed() (the typed signals).
template<typename T, typename Transform, typename Loaded, typename Failed>
void postResult(const ServerResult<T> &result,
                bool success,
                QLatin1StringView finished,
                QLatin1StringView failed,
                Transform transform,
                Loaded loaded,
                Failed failedSignal)
{
    if (const T *value = std::get_if<T>(&result); success && value) {
        const auto list = transform(*value);
        post(finished, QVariant::fromValue(list));
        loaded(list);
        return;
    }
    const auto *error = std::get_if<ErrorResponsePtr>(&result);
    const ErrorResponsePtr failure = error ? *error : ErrorResponsePtr();
    post(failed, QVariant::fromValue(failure));
    failedSignal(failure);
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
    postResult(
        result,
        success,
        kNotificationDidFinishLoadingMediaLibraryCategories,
        kNotificationDidFailLoadingMediaLibraryCategories,
        unchanged<QList<MediaLibraryCategoryPtr>>,
        [this](const QList<MediaLibraryCategoryPtr> &list) {
            emit mediaLibraryCategoriesLoaded(list);
        },
        [this](const ErrorResponsePtr &error) { emit mediaLibraryCategoriesFailed(error); });
}

void DataManager::didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                                     bool success,
                                                     qint32 askedFor)
{
    const QScopedValueRollback answering(m_catalogueAnswerAskedFor, askedFor);
    postResult(
        result,
        success,
        kNotificationDidFinishLoadngCreditsForCategory,
        kNotificationDidFailLoadngCreditsForCategory,
        unchanged<QList<CreditPtr>>,
        [this, askedFor](const QList<CreditPtr> &list) { emit creditsLoaded(list, askedFor); },
        [this, askedFor](const ErrorResponsePtr &error) { emit creditsFailed(error, askedFor); });
}

void DataManager::didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                                  bool success,
                                                  qint32 askedFor)
{
    const QScopedValueRollback answering(m_catalogueAnswerAskedFor, askedFor);
    postResult(
        result,
        success,
        kNotificationDidFinishLoadingTagsForCategory,
        kNotificationDidFailLoadingTagsForCategory,
        unchanged<QStringList>,
        [this, askedFor](const QStringList &list) { emit tagsLoaded(list, askedFor); },
        [this, askedFor](const ErrorResponsePtr &error) { emit tagsFailed(error, askedFor); });
}

void DataManager::didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                              bool success)
{
    postResult(
        result,
        success,
        kNotificationDidFinishLoadingProjectList,
        kNotificationDidFailLoadingProjectList,
        &DataManager::projectsSortedByName,
        [this](const QList<ProjectPtr> &list) { emit projectListLoaded(list); },
        [this](const ErrorResponsePtr &error) { emit projectListFailed(error); });
}

void DataManager::didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                                    bool success,
                                                    qint32 askedFor)
{
    const QScopedValueRollback answering(m_catalogueAnswerAskedFor, askedFor);
    postResult(
        result,
        success,
        kNotificationDidFinishLoadingFoldersForProject,
        kNotificationDidFailLoadingFoldersForProject,
        &DataManager::foldersInTreeOrder,
        [this, askedFor](const QList<FolderPtr> &list) { emit foldersLoaded(list, askedFor); },
        [this, askedFor](const ErrorResponsePtr &error) { emit foldersFailed(error, askedFor); });
}

QList<ProjectPtr> DataManager::projectsSortedByName(const QList<ProjectPtr> &projects)
{
    return Catalogue::projectsSortedByName(projects);
}

qint32 DataManager::indexOfParentFolder(qint32 parentID, const QList<FolderPtr> &folders)
{
    return Catalogue::indexOfParentFolder(parentID, folders);
}

QList<FolderPtr> DataManager::foldersInTreeOrder(const QList<FolderPtr> &folders)
{
    return Catalogue::foldersInTreeOrder(folders);
}

// -------------------------------------------------------------------------------------------
// Storage, updates, probes

void DataManager::getQuota()
{
    m_serverManager->loadQuotaInfo();
}

void DataManager::checkForNorvUpdates()
{
    // A packaged installation is updated by its package manager: a notice of its own would
    // point past it.
    if (!Installation::checksForUpdates()) {
        PAVLEX_LOG("The installation's package manager brings updates: no update check");
        return;
    }
    m_serverManager->getUpdateVersionInfo();
}

void DataManager::didFinishLoadingQuotaInfo(const QJsonObject &result, bool success)
{
    m_quotaError.clear();
    if (!success) {
        emit quotaRequestFinished(false);
        return;
    }
    qCDebug(lcSession).noquote() << u"Quota values: %1 / %2"_s
                                        .arg(result.value(u"used"_s).toVariant().toString(),
                                             result.value(u"total"_s).toVariant().toString());
    // The server gives the total in gibibytes and what is used in kibibytes.
    m_storageQuota = ValidObjects::doubleForKey(result, u"total"_s) * 1073741824.0;
    m_storageUsed = ValidObjects::doubleForKey(result, u"used"_s) * 1024.0;
    qCDebug(lcSession).noquote() << QString::asprintf("Byte values: %f / %f",
                                                      m_storageUsed,
                                                      m_storageQuota);
    emit quotaRequestFinished(true);
}

void DataManager::didFailLoadingQuotaInfo(const ErrorResponsePtr &error)
{
    // The figures held stay as they were.
    m_quotaError = error ? error->message() : QString();
    PAVLEX_LOG("The quota request failed: {}", m_quotaError);
    emit quotaRequestFinished(false);
}

void DataManager::didCheckTaggingOption(bool isManaged)
{
    // The server client has just posted kNotificationIsManagedTagging when it is managed.
    if (isManaged)
        emit managedTaggingAnnounced();
    emit taggingOptionChecked(isManaged);
}

void DataManager::didCheckForUpdates(bool newerAvailable)
{
    // The server client has just posted kNotificationNewVersionAvailable.
    if (newerAvailable)
        emit newVersionAvailable();
}

void DataManager::addVideoDetailsToFileIfNeeded(const FilePtr &file)
{
    // A probe started while none waits begins a new batch, which reports its own tool
    // failure.
    if (m_probesWaiting == 0 && !isRunInProgress())
        m_toolFailure.clear();
    ++m_probesWaiting;
    m_encoder->loadVideoDetailsForFileInBackground(file);
}

void DataManager::didFinishLoadingDetailsForFile(const FilePtr &file)
{
    m_probesWaiting = std::max(0, m_probesWaiting - 1);
    post(kNotificationDidFinishLoadingDetailsForFile, QVariant::fromValue(file));
    emit detailsLoaded(file);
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
    emit toolFailed(reason);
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
    m_memory.lastPrefsPane = pane;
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
// Runs

RunContext DataManager::runContext()
{
    RunContext context;
    context.server = m_serverManager.get();
    context.encoder = m_encoder.get();
    context.workFolder = m_workFolder;
    context.lastUIByteUpdate = &m_lastUIByteUpdate;
    context.nextBatchId = [this] { return ++m_lastBatchId; };
    context.postUploadProgress = [this](quint64 written, quint64 total, float percent) {
        postUploadProgress(written, total, percent);
    };
    context.runEnded = [this] { m_restoreSession.clear(); };
    context.encodedCopyMade = [this](const FilePtr &file) { encodedCopyMade(file); };
    context.encodedCopyDone = [this](const FilePtr &file) { encodedCopyDone(file); };
    context.uploadStepLogged = [this](const QString &line) { emit uploadStepLogged(line); };
    context.model = m_runModel;
    return context;
}

void DataManager::startNewRun(std::unique_ptr<PipelineRun> run)
{
    // Encodes ahead of another list of files are of no use to this run.
    dropEncodesAhead();
    // A run still under way gives way at once; whatever its batch still reports carries an
    // identity the new run does not know, and is dropped.
    if (m_run) {
        m_run->abandon();
        for (const QMetaObject::Connection &connection : std::as_const(m_runConnections))
            disconnect(connection);
        m_runConnections.clear();
        // Deleted later: the new run may be started from a handler of the old one's end.
        PipelineRun *old = m_run.release();
        old->setParent(this);
        old->deleteLater();
    }
    deleteEncodedCopiesExcept(run->files());
    // The new run takes the place of the last one, whose journal goes with it; a resumed
    // run keeps the identity of the journal it resumes.
    if (m_journalKeeper) {
        m_journalKeeper->discard();
        m_journalKeeper.reset();
    }
    const std::unique_ptr<RunJournal> resuming = std::move(m_resuming);
    RunJournal journal;
    journal.id = resuming ? resuming->id : RunJournal::newId();
    journal.workFolder = m_workFolder;
    journal.profileName = selectedProfile();
    journal.profileDigest = RunJournal::digestOf(getSelectedProfile().value_or(QJsonObject()));
    if (const auto *upload = qobject_cast<const UploadRun *>(run.get())) {
        journal.toMediaLibrary = upload->isUploadingToMediaLibrary();
        journal.parameters = upload->uploadParameters();
        if (resuming)
            journal.destinationName = resuming->destinationName;
        else if (journal.toMediaLibrary)
            journal.destinationName = m_memory.previousCategory.isEmpty()
                                          ? QCoreApplication::translate("DataManager",
                                                                        "Media Library")
                                          : m_memory.previousCategory;
        else
            journal.destinationName = m_memory.previousProject + u" / "_s + m_memory.previousFolder;
    } else if (const auto *local = qobject_cast<const LocalEncodeRun *>(run.get())) {
        journal.outputFolder = local->localEncodeOutputDirUrl().toLocalFile();
        journal.destinationName = QDir::toNativeSeparators(journal.outputFolder);
    }
    m_runDestinationName = journal.destinationName;
    if (m_keepsRunJournals) {
        m_journalKeeper = std::make_unique<RunJournalKeeper>(journal, run.get(), m_runModel);
        m_journalKeeper->start();
    }
    // The resumed run's copies have moved into this session's folder: the old one goes.
    if (resuming && resuming->workFolder != m_workFolder && !resuming->workFolder.isEmpty()
        && !RunFolder::isInUse(resuming->workFolder)
        && QFileInfo(resuming->workFolder).fileName().startsWith(u"run-"_s))
        QDir(resuming->workFolder).removeRecursively();
    ++m_runNumber;
    m_restoreSession.clear();
    // Each run says once what a tool did wrong in it (encodes it takes over may have said
    // so already).
    if (!run->takesOverEncodes())
        m_toolFailure.clear();
    m_run = std::move(run);
    m_pausedForSleep = false;
    m_pausedToQuit = false;
    connect(m_run.get(), &PipelineRun::pausedChanged, this, &DataManager::runPausedChanged);
    connect(m_run.get(), &PipelineRun::uploadSettled, this, &DataManager::uploadSettled);
    // The run's typed signals are the session's own, for as long as it is the current run.
    PipelineRun *current = m_run.get();
    const auto forward = [this, current](auto runSignal, auto sessionSignal) {
        m_runConnections.append(connect(current, runSignal, this, sessionSignal));
    };
    forward(&PipelineRun::processingStarted, &DataManager::processingStarted);
    forward(&PipelineRun::mediaLibraryUploadStarted, &DataManager::mediaLibraryUploadStarted);
    forward(&PipelineRun::localEncodeStarted, &DataManager::localEncodeStarted);
    forward(&PipelineRun::encodedPercentChanged, &DataManager::encodedPercentChanged);
    forward(&PipelineRun::encodingProblemOccurred, &DataManager::encodingProblemOccurred);
    forward(&PipelineRun::outOfDiskSpace, &DataManager::outOfDiskSpace);
    forward(&PipelineRun::uploadedPercentChanged, &DataManager::uploadedPercentChanged);
    forward(&PipelineRun::uploadFinished, &DataManager::uploadFinished);
    forward(&PipelineRun::uploadFailed, &DataManager::uploadFailed);
    connect(m_run.get(), &Job::finished, this, [this, run = m_run.get()](const JobResult &result) {
        PAVLEX_LOG("The run ended: {}",
                   result.isSuccess()
                       ? u"success"_s
                       : (result.wasStopped() ? u"stopped: "_s : u"failed: "_s) + result.message());
        // The user stopped the run: its encoded copies are not kept for a retry, which would
        // be a new decision (and encodes afresh).
        if (run->wasCancelRequested())
            dropEncodedCopiesOf(run->files());
    });
    m_run->start();
}

void DataManager::encodeFilesAhead(const QList<FilePtr> &files)
{
    if (isRunInProgress())
        return;
    if (m_ahead)
        dropEncodesAhead();
    QList<FilePtr> encodeList;
    for (const FilePtr &file : files)
        if (RunFiles::needsUploadEncode(file))
            encodeList.append(file);
    if (encodeList.isEmpty())
        return;
    PAVLEX_LOG("Encoding {} file(s) ahead of their run", encodeList.size());
    m_ahead = Ahead{files, EncodesAhead{encodeList, {}, false}};
    // The run these encodes belong to says once what a tool did wrong in it.
    m_toolFailure.clear();
    QDir().mkpath(m_workFolder);
    m_encoder->encodeFiles(encodeList);
}

void DataManager::dropEncodesAhead()
{
    if (!m_ahead)
        return;
    const Ahead ahead = *std::exchange(m_ahead, std::nullopt);
    m_encoder->stopEncoding();
    // The copies of the encodes that ended, and the partial output of the one stopped.
    dropEncodedCopiesOf(ahead.encodes.encodeList);
    for (const FilePtr &file : ahead.encodes.encodeList) {
        const QString path = RunFiles::encodedPath(file);
        if (!path.isEmpty() && QFileInfo::exists(path) && !samePath(path, file->url().toLocalFile()))
            QFile::remove(path);
    }
}

void DataManager::startUploadProcessForFiles(const QList<FilePtr> &files,
                                             const QVariantMap &parameters,
                                             bool uploadToMediaLibrary)
{
    m_isUploadingToMediaLibrary = uploadToMediaLibrary;
    m_uploadParameters = parameters;
    auto run = std::make_unique<UploadRun>(runContext(), files, parameters, uploadToMediaLibrary);
    if (m_ahead && m_ahead->files == files)
        run->takeOverEncodes(std::exchange(m_ahead, std::nullopt)->encodes);
    startNewRun(std::move(run));
}

void DataManager::startLocalEncodeForFiles(const QList<FilePtr> &files, const QUrl &outputDirectory)
{
    auto run = std::make_unique<LocalEncodeRun>(runContext(), files, outputDirectory);
    m_localEncodeOutputDirUrl = run->localEncodeOutputDirUrl();
    startNewRun(std::move(run));
}

void DataManager::retryUploadForFailedFiles()
{
    const QList<FilePtr> failed = failedFiles();
    if (isLocalEncode())
        startLocalEncodeForFiles(failed, m_localEncodeOutputDirUrl);
    else
        startUploadProcessForFiles(failed, m_uploadParameters, m_isUploadingToMediaLibrary);
}

void DataManager::startResumedRun(const RunJournal &journal, const QList<FilePtr> &files)
{
    m_resuming = std::make_unique<RunJournal>(journal);
    // The copies handed over are this session's to remove once sent.
    for (const FilePtr &file : files) {
        if (const auto detail = file->videoDetail(); detail && detail->encodeSuccess())
            encodedCopyMade(file);
    }
    if (journal.isLocalEncode) {
        startLocalEncodeForFiles(files, QUrl::fromLocalFile(journal.outputFolder));
    } else {
        // The "previous view" marks stay as they are: they say the account screen stands
        // above a form, which would then take the top screen off the stack when shown again.
        startUploadProcessForFiles(files, journal.parameters, journal.toMediaLibrary);
    }
}

QList<RunJournal> DataManager::unfinishedRuns(QStringList *setAside)
{
    RunJournal::Listing listing = RunJournal::all();
    if (setAside)
        *setAside = listing.setAside;
    for (const QString &path : std::as_const(listing.setAside))
        PAVLEX_LOG("A run journal could not be read and was set aside: {}", path);
    listing.journals.removeIf([](const RunJournal &journal) { return journal.isRunning(); });
    return listing.journals;
}

void DataManager::discardUnfinishedRun(const RunJournal &journal)
{
    journal.remove();
    // The encoded copies kept for it go too, unless its program still runs.
    if (!journal.workFolder.isEmpty() && !RunFolder::isInUse(journal.workFolder)
        && QFileInfo(journal.workFolder).fileName().startsWith(u"run-"_s))
        QDir(journal.workFolder).removeRecursively();
}

void DataManager::leaveRunForResume()
{
    if (m_journalKeeper && m_run && m_run->isRunning())
        m_journalKeeper->leaveForResume();
}

QList<FilePtr> DataManager::failedFiles() const
{
    return encodeFailedFiles() + uploadFailedFiles();
}

QList<FilePtr> DataManager::files() const
{
    return m_run ? m_run->files() : kNoFiles;
}

QList<FilePtr> DataManager::filesQueue() const
{
    return m_run ? m_run->filesQueue() : kNoFiles;
}

QList<FilePtr> DataManager::uploadQueue() const
{
    return m_run ? m_run->uploadQueue() : kNoFiles;
}

QList<FilePtr> DataManager::encodeFailedFiles() const
{
    return m_run ? m_run->encodeFailedFiles() : kNoFiles;
}

QList<FilePtr> DataManager::uploadFailedFiles() const
{
    return m_run ? m_run->uploadFailedFiles() : kNoFiles;
}

QList<FilePtr> DataManager::uploadedFiles() const
{
    return m_run ? m_run->uploadedFiles() : kNoFiles;
}

bool DataManager::isLocalEncode() const
{
    return m_run && m_run->isLocalEncode();
}

bool DataManager::isEncoding() const
{
    return m_run && m_run->isEncoding();
}

bool DataManager::isUploading() const
{
    return m_run && m_run->isUploading();
}

double DataManager::totalDuration() const
{
    return m_run ? m_run->progress().totalDuration() : 0.0;
}

double DataManager::encodedVideosDuration() const
{
    return m_run ? m_run->progress().encodedVideosDuration() : 0.0;
}

quint64 DataManager::totalBytesToWrite() const
{
    return m_run ? m_run->progress().totalBytesToWrite() : 0;
}

quint64 DataManager::bytesWritten() const
{
    return m_run ? m_run->progress().bytesWritten() : 0;
}

float DataManager::currentUploadPercent() const
{
    return m_run ? m_run->progress().currentUploadPercent() : 0.0f;
}

float DataManager::uploadMultiplier() const
{
    return m_run ? m_run->progress().uploadMultiplier() : 1.0f;
}

bool DataManager::isRunInProgress() const
{
    return m_run && m_run->isRunning();
}

PowerAssertion::AssertionID DataManager::idleSleepAssertionID() const
{
    if (m_run && m_run->holdsIdleSleepAssertion())
        return m_run->idleSleepAssertionID();
    return m_idleSleep ? m_idleSleep->assertionID() : 0;
}

bool DataManager::holdsIdleSleepAssertion() const
{
    return (m_run && m_run->holdsIdleSleepAssertion()) || m_idleSleep != nullptr;
}

void DataManager::disableEnableIdleSleep()
{
    // The running run holds the assertion for as long as it runs; the toggle moves that
    // one. Outside a run it takes or releases one of the session's own.
    if (m_run && m_run->isRunning()) {
        m_run->toggleIdleSleep();
        return;
    }
    if (m_idleSleep)
        m_idleSleep.reset();
    else
        m_idleSleep = std::make_unique<IdleSleepGuard>();
}

void DataManager::uploadFilesFromQueue()
{
    if (m_run && m_run->isRunning())
        m_run->uploadFilesFromQueue();
}

QString DataManager::datedFileName(const QString &fileName, const QDateTime &when)
{
    return LocalEncodeRun::datedFileName(fileName, when);
}

// -------------------------------------------------------------------------------------------
// Encoder callbacks: to the run, which takes only its own files

void DataManager::didChangeEncodedState(double milliseconds)
{
    // Ahead of the run there are no rows to show the position on.
    if (m_ahead)
        return;
    if (m_run)
        m_run->encodedState(milliseconds);
}

void DataManager::didFinishEncodingVideo(const FilePtr &file, bool isLastVideo)
{
    if (m_ahead) {
        // Kept for the run, which counts it as its own once it starts.
        if (RunFiles::contains(m_ahead->encodes.encodeList, file)) {
            m_ahead->encodes.ended.append({file, true, isLastVideo});
            encodedCopyMade(file);
        }
        return;
    }
    if (m_run)
        m_run->encodeFinished(file, isLastVideo);
}

void DataManager::didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo)
{
    if (m_ahead) {
        if (RunFiles::contains(m_ahead->encodes.encodeList, file))
            m_ahead->encodes.ended.append({file, false, isLastVideo});
        return;
    }
    if (m_run)
        m_run->encodeFailed(file, isLastVideo);
}

void DataManager::didRanOutOfSpaceOnDisk()
{
    if (m_ahead) {
        m_ahead->encodes.diskFull = true;
        return;
    }
    if (m_run)
        m_run->ranOutOfSpaceOnDisk();
}

// -------------------------------------------------------------------------------------------
// Server client callbacks: to the run, which takes only its own batch

quint64 DataManager::currentUploadBatchId() const
{
    return m_run ? m_run->currentBatchId() : 0;
}

void DataManager::willRetryUploadingFileInBatch(quint64 batchId,
                                                const FilePtr &file,
                                                const UploadRetryNotice &notice)
{
    // A late report of a batch that is no longer the run's is not news for the screens.
    if (batchId != 0 && batchId != currentUploadBatchId())
        return;
    emit uploadRetryScheduled(file, notice);
}

void DataManager::didChangeNetworkWaitInBatch(quint64 batchId, bool waiting)
{
    if (batchId != 0 && batchId != currentUploadBatchId())
        return;
    emit networkWaitChanged(waiting);
}

void DataManager::didWriteBytesInBatch(quint64 batchId, quint64 bytes)
{
    if (m_run)
        m_run->bytesWritten(batchId, bytes);
}

void DataManager::didRefuseUploadingFile(const FilePtr &file, const QString &message)
{
    if (m_run)
        m_run->fileRefused(file, message);
}

void DataManager::didFinishUploadingFileInBatch(quint64 batchId, const FilePtr &file, bool success)
{
    if (m_run)
        m_run->fileAnswered(batchId, file, success);
}

void DataManager::didFinishUploadingBatch(quint64 batchId,
                                          const ErrorResponsePtr &result,
                                          bool success)
{
    if (m_run)
        m_run->batchEnded(batchId, result, success);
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
                if (m_runNumber != run || !isRunInProgress())
                    return;
                m_uploadedFileSize = uploaded;
                m_totalFileSize = totalText;
                m_uploadFsString = both;
                post(kNotificationDidChangeUploadedBytes, QVariant::fromValue(both));
                emit uploadedBytesChanged(both);
                post(kNotificationDidChangeUploadedPercent, QVariant::fromValue(double(percent)));
                emit uploadedPercentChanged(double(percent));
            },
            Qt::QueuedConnection);
    });
}

// -------------------------------------------------------------------------------------------
// Stopping and cleaning up

void DataManager::markRunCancelled()
{
    if (m_run && m_run->isRunning())
        m_run->cancelRequested();
}

void DataManager::stopEncoding()
{
    qCDebug(lcSession) << "stopEncoding";
    m_encoder->stopEncoding();
    dropEncodesAhead();
}

void DataManager::stopUploading()
{
    qCDebug(lcSession) << "stopUploading";
    m_serverManager->stopUploading();
}

bool DataManager::pauseRun()
{
    if (!m_run || !m_run->isRunning() || m_run->isLocalEncode())
        return false;
    m_pausedForSleep = false;
    m_pausedToQuit = false;
    m_run->pause();
    return m_run->isPaused();
}

void DataManager::stopUploadForQuit(bool keepCopies)
{
    if (!m_run || !m_run->isRunning() || m_run->isLocalEncode())
        return;
    const bool wasPaused = m_run->isPaused();
    m_pausedForSleep = false;
    m_run->pause();
    // A run the user had paused keeps its copies whatever the quit.
    m_pausedToQuit = !keepCopies && !wasPaused;
}

void DataManager::resumeRun()
{
    m_pausedForSleep = false;
    m_pausedToQuit = false;
    if (m_run)
        m_run->resume();
}

bool DataManager::isRunPaused() const
{
    return m_run && m_run->isRunning() && m_run->isPaused();
}

bool DataManager::runSendsPartAgain() const
{
    return isRunPaused() && m_run->sendsPartAgain();
}

void DataManager::prepareForSleep()
{
    if (m_run && m_run->isRunning() && !m_run->isPaused() && !m_run->isLocalEncode()) {
        m_run->pause();
        m_pausedForSleep = m_run->isPaused();
        return;
    }
    // No upload run to pause: whatever the client is sending stops, as before.
    if (!isRunPaused())
        m_serverManager->stopUploading();
}

void DataManager::wokeUp()
{
    if (!std::exchange(m_pausedForSleep, false))
        return;
    PAVLEX_LOG("Awake again: the run that sleep stopped goes on");
    if (m_run)
        m_run->resume();
}

void DataManager::clearQueues()
{
    if (m_run)
        m_run->clearQueues();
}

void DataManager::encodedCopyMade(const FilePtr &file)
{
    const QString path = RunFiles::encodedPath(file);
    if (path.isEmpty() || samePath(path, file->url().toLocalFile()))
        return;
    for (const EncodedCopy &copy : std::as_const(m_encodedCopies)) {
        if (copy.file == file && copy.path == path)
            return;
    }
    m_encodedCopies.append({file, path});
}

void DataManager::encodedCopyDone(const FilePtr &file)
{
    // Uploaded (or moved away): the copy in the work folder has served its purpose.
    m_encodedCopies.removeIf([&](const EncodedCopy &copy) {
        if (copy.file != file)
            return false;
        if (QFileInfo::exists(copy.path) && !samePath(copy.path, file->url().toLocalFile()))
            QFile::remove(copy.path);
        return true;
    });
}

void DataManager::deleteEncodedCopiesExcept(const QList<FilePtr> &keep)
{
    // A new run that does not take a file again will not retry it: its copy goes.
    m_encodedCopies.removeIf([&](const EncodedCopy &copy) {
        if (RunFiles::contains(keep, copy.file))
            return false;
        if (QFileInfo::exists(copy.path) && !samePath(copy.path, copy.file->url().toLocalFile()))
            QFile::remove(copy.path);
        return true;
    });
}

void DataManager::dropEncodedCopiesOf(const QList<FilePtr> &files)
{
    m_encodedCopies.removeIf([&](const EncodedCopy &copy) {
        if (!RunFiles::contains(files, copy.file))
            return false;
        if (QFileInfo::exists(copy.path) && !samePath(copy.path, copy.file->url().toLocalFile()))
            QFile::remove(copy.path);
        // Without its copy the file counts as not encoded, so that a later run encodes it.
        if (const auto detail = copy.file->videoDetail())
            detail->setEncodeSuccess(false);
        return true;
    });
}

void DataManager::deleteEncodedFilesIfNecessary()
{
    // The program ends under a run: its journal stays for a resume. A run paused for it
    // keeps its encoded copies too, for the resume to send without encoding them again.
    leaveRunForResume();
    if (isRunPaused() && !m_pausedToQuit) {
        m_encodedCopies.clear();
        return;
    }
    for (const FilePtr &file : filesQueue()) {
        if (!file->isVideo())
            continue;
        const QString path = RunFiles::encodedPath(file);
        if (!path.isEmpty() && QFileInfo::exists(path) && !samePath(path, file->url().toLocalFile()))
            QFile::remove(path);
    }
    // And every other copy a run of this session made, audio encodes and the copies of
    // failed or refused files included: at exit nothing will retry them.
    deleteEncodedCopiesExcept({});
}
