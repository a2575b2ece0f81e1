#pragma once

#include "session/AccountStore.h"

class KeychainManager;

// The application's account store: the remembered account in the keychain item.
class KeychainAccountStore final : public AccountStore
{
public:
    // The process-wide keychain store by default.
    KeychainAccountStore();
    explicit KeychainAccountStore(KeychainManager &keychain);

    UserPtr rememberedUser() override;
    void saveUserInfoForUser(const UserPtr &user) override;
    void deleteDataSavedInKeychain() override;

private:
    KeychainManager &m_keychain;
};
