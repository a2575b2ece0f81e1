#include "SessionParts.h"

#include "server/ServerInterface.h"
#include "session/AccountStore.h"
#include "session/PreferencesStore.h"

// The server client and the two stores land separately from the front end; until they are
// in the tree the front end builds with stand-ins that keep its local commands working.
#if __has_include("server/ServerManagerHTTP.h")
#include "server/ServerManagerHTTP.h"
#define PAVLEX_CLI_HAS_SERVER 1
#else
#define PAVLEX_CLI_HAS_SERVER 0
#endif
#if __has_include("session/KeychainAccountStore.h")
#include "session/KeychainAccountStore.h"
#define PAVLEX_CLI_HAS_KEYCHAIN 1
#else
#include "settings/KeychainManager.h"
#define PAVLEX_CLI_HAS_KEYCHAIN 0
#endif
#if __has_include("session/UserDefaultsPreferencesStore.h")
#include "session/UserDefaultsPreferencesStore.h"
#define PAVLEX_CLI_HAS_PREFERENCES 1
#else
#include "settings/UserDefaultsManager.h"
#define PAVLEX_CLI_HAS_PREFERENCES 0
#endif

namespace SessionParts {

namespace {

#if !PAVLEX_CLI_HAS_KEYCHAIN
// The application's keychain item, through the session's account-store interface.
class KeychainAccount final : public AccountStore
{
public:
    UserPtr rememberedUser() override { return KeychainManager::sharedInstance().rememberedUser(); }
    void saveUserInfoForUser(const UserPtr &user) override
    {
        KeychainManager::sharedInstance().saveUserInfoForUser(user);
    }
    void deleteDataSavedInKeychain() override
    {
        KeychainManager::sharedInstance().deleteDataSavedInKeychain();
    }
};
#endif

#if !PAVLEX_CLI_HAS_PREFERENCES
// The application's stored preferences, through the session's preferences interface.
class StoredPreferences final : public PreferencesStore
{
public:
    QString lastPrefsPane() const override { return store().lastPrefsPane(); }
    bool shouldUseV2() const override { return store().shouldUseV2(); }
    bool audioMP3() const override { return store().audioMP3(); }
    QString selectedProfile() const override { return store().selectedProfile(); }
    bool alwaysPreserveOriginal() const override { return store().alwaysPreserveOriginal(); }
    void setLastPrefsPane(const QString &pane) override { store().setLastPrefsPane(pane); }
    void setShouldUseV2(bool value) override { store().setShouldUseV2(value); }
    void setAudioMP3(bool value) override { store().setAudioMP3(value); }
    void setSelectedProfile(const QString &name) override { store().setSelectedProfile(name); }
    void setAlwaysPreserveOriginal(bool value) override
    {
        store().setAlwaysPreserveOriginal(value);
    }

private:
    static UserDefaultsManager &store() { return UserDefaultsManager::sharedInstance(); }
};
#endif

#if !PAVLEX_CLI_HAS_SERVER
// Answers nothing: only reached by commands that need no server.
class NoServer final : public ServerInterface
{
public:
    void setDelegate(ServerDelegate *delegate) override { m_delegate = delegate; }
    ServerDelegate *delegate() const override { return m_delegate; }
    void setKBaseUrl(const QString &host) override { m_host = host; }
    QString kBaseUrl() const override { return m_host; }
    QString authToken() const override { return m_token; }
    void setAuthToken(const QString &token) override { m_token = token; }
    void loginWithUsername(const QString &, const QString &) override {}
    void loadPermissionsWithUserId(qint32) override {}
    void loadMediaLibraryCategories() override {}
    void loadCreditsForCategory(const MediaLibraryCategoryPtr &) override {}
    void loadTagsForCategory(const MediaLibraryCategoryPtr &) override {}
    void loadProjectList() override {}
    void loadFoldersForProject(const ProjectPtr &) override {}
    void uploadFilesToProjects(const QList<FilePtr> &, const QVariantMap &) override {}
    void uploadFilesToMediaLibrary(const QList<FilePtr> &, const QVariantMap &) override {}
    void stopUploading() override {}
    void getTaggingOption() override {}
    void getUpdateVersionInfo() override {}
    void loadQuotaInfo() override {}

private:
    ServerDelegate *m_delegate = nullptr;
    QString m_host;
    QString m_token;
};
#endif

} // namespace

std::unique_ptr<ServerInterface> serverClient()
{
#if PAVLEX_CLI_HAS_SERVER
    return std::make_unique<ServerManagerHTTP>();
#else
    return std::make_unique<NoServer>();
#endif
}

bool hasServerClient()
{
    return PAVLEX_CLI_HAS_SERVER;
}

std::shared_ptr<AccountStore> rememberedAccount()
{
#if PAVLEX_CLI_HAS_KEYCHAIN
    return std::make_shared<KeychainAccountStore>();
#else
    return std::make_shared<KeychainAccount>();
#endif
}

std::shared_ptr<PreferencesStore> storedPreferences()
{
#if PAVLEX_CLI_HAS_PREFERENCES
    return std::make_shared<UserDefaultsPreferencesStore>();
#else
    return std::make_shared<StoredPreferences>();
#endif
}

} // namespace SessionParts
