#pragma once

#include <memory>

class User;
using UserPtr = std::shared_ptr<User>;

// Where a session keeps the account that is remembered between runs. The application's
// store is the keychain item (KeychainAccountStore); a session that must leave the
// remembered account alone (a scripted sign-in for one command, tests) uses one of its own.
class AccountStore
{
public:
    virtual ~AccountStore() = default;

    // The remembered account, or null when none is remembered.
    virtual UserPtr rememberedUser() = 0;
    virtual void saveUserInfoForUser(const UserPtr &user) = 0;
    // Forgets the remembered account.
    virtual void deleteDataSavedInKeychain() = 0;
};
