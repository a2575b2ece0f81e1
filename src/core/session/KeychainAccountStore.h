#pragma once

#include "session/AccountStore.h"

#include <QObject>

#include <memory>

class KeychainManager;

// The application's account store: the remembered account in the keychain item. Its
// asynchronous members answer from the event loop once the keychain has; the immediate
// ones give the account read last and write without waiting.
class KeychainAccountStore final : public AccountStore
{
public:
    // The process-wide keychain store by default.
    KeychainAccountStore();
    explicit KeychainAccountStore(KeychainManager &keychain);
    ~KeychainAccountStore() override;

    UserPtr rememberedUser() override { return m_lastRead; }
    void saveUserInfoForUser(const UserPtr &user) override;
    void deleteDataSavedInKeychain() override;

    void loadRememberedUser(UserHandler done) override;
    void storeUserInfoForUser(const UserPtr &user, StoreHandler done) override;
    void forgetRememberedUser(StoreHandler done) override;
    QString lastStoreFailure() const override;

private:
    KeychainManager &m_keychain;
    UserPtr m_lastRead;
    // Handlers of a store that is gone are dropped.
    std::unique_ptr<QObject> m_guard;
};
