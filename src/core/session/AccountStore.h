#pragma once

#include <QString>

#include <functional>
#include <memory>

class User;
using UserPtr = std::shared_ptr<User>;

// Where a session keeps the account that is remembered between runs. The application's
// store is the keychain item (KeychainAccountStore); a session that must leave the
// remembered account alone (a scripted sign-in for one command, tests) uses one of its own.
//
// The session uses the asynchronous members: a store over a slow service (the keychain)
// answers them later from the event loop, a store in memory at once. Their default bodies
// use the immediate members.
class AccountStore
{
public:
    using UserHandler = std::function<void(const UserPtr &user)>;
    // Whether the store could keep the change.
    using StoreHandler = std::function<void(bool stored)>;

    virtual ~AccountStore() = default;

    // The remembered account, or null when none is remembered (for a slow store: the one it
    // read last).
    virtual UserPtr rememberedUser() = 0;
    virtual void saveUserInfoForUser(const UserPtr &user) = 0;
    // Forgets the remembered account.
    virtual void deleteDataSavedInKeychain() = 0;

    // Reads the remembered account; `done` runs once.
    virtual void loadRememberedUser(UserHandler done) { done(rememberedUser()); }
    // Saves the account; `done` runs once, when it is stored or could not be.
    virtual void storeUserInfoForUser(const UserPtr &user, StoreHandler done)
    {
        saveUserInfoForUser(user);
        done(true);
    }
    // Why the last store that failed could not be done; empty when the store does not say.
    virtual QString lastStoreFailure() const { return {}; }
    // Forgets the account; `done` runs once.
    virtual void forgetRememberedUser(StoreHandler done)
    {
        deleteDataSavedInKeychain();
        done(true);
    }
};
