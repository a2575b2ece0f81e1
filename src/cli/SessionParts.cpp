/*
 * Builds the server client, account store and preferences store for the command line and hands
 * them out as interfaces. Which store adapters are used is settled at compile time by whether the
 * session's headers exist; the fallback classes hold no data and forward to the application's
 * shared managers. Callers own what they get and need not know which variant was built.
 */
#include "SessionParts.h"

#include "server/ServerManagerHTTP.h"
#include "session/AccountStore.h"
#include "session/PreferencesStore.h"

// The session's own adapters of the two stores are used where the tree has them; otherwise
// these small ones over the same keychain item and settings.
#if __has_include("session/KeychainAccountStore.h")
#include "session/KeychainAccountStore.h"
// Defined as 1 or 0 in both branches, so the later #if tests choose the fallback class and the
// factory's return type together. Changing one place alone would name a class that was not
// compiled.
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
    // Reads and writes go straight to the shared manager, so two adapters made by separate calls
    // work on the same account.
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
    bool showsRunDetails() const override { return store().showsRunDetails(); }
    void setLastPrefsPane(const QString &pane) override { store().setLastPrefsPane(pane); }
    void setShouldUseV2(bool value) override { store().setShouldUseV2(value); }
    void setAudioMP3(bool value) override { store().setAudioMP3(value); }
    void setSelectedProfile(const QString &name) override { store().setSelectedProfile(name); }
    void setShowsRunDetails(bool value) override { store().setShowsRunDetails(value); }
    void setAlwaysPreserveOriginal(bool value) override
    {
        store().setAlwaysPreserveOriginal(value);
    }

private:
    // Looked up on each call instead of being kept as a member, which leaves the adapter without
    // state and delays the first access to the manager until a preference is used.
    static UserDefaultsManager &store() { return UserDefaultsManager::sharedInstance(); }
};
#endif

} // namespace

std::unique_ptr<ServerInterface> serverClient(std::optional<int> retryAttempts)
{
    auto client = std::make_unique<ServerManagerHTTP>();
    // An empty optional is passed on as it is, so the client can tell "not given" from a number.
    // This is done on the concrete type, before the pointer is narrowed to the interface.
    client->setRetryAttempts(retryAttempts);
    return client;
}

std::shared_ptr<AccountStore> rememberedAccount()
{
#if PAVLEX_CLI_HAS_KEYCHAIN
    // Each call makes a new adapter; shared ownership lets several parts of a session hold the
    // same one.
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
