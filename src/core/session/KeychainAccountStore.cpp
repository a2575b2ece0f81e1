/*
 * Forwards account reads and writes to the KeychainManager and keeps the account that was read
 * last. Only the answer to loadRememberedUser() sets m_lastRead; saving or deleting does not
 * change what rememberedUser() returns.
 */
#include "session/KeychainAccountStore.h"

#include "settings/KeychainManager.h"

#include <QPointer>

KeychainAccountStore::KeychainAccountStore()
    : KeychainAccountStore(KeychainManager::sharedInstance())
{}

KeychainAccountStore::KeychainAccountStore(KeychainManager &keychain)
    : m_keychain(keychain)
    , m_guard(std::make_unique<QObject>())
{}

KeychainAccountStore::~KeychainAccountStore() = default;

void KeychainAccountStore::saveUserInfoForUser(const UserPtr &user)
{
    m_keychain.saveUserInfoForUser(user);
}

void KeychainAccountStore::deleteDataSavedInKeychain()
{
    m_keychain.deleteDataSavedInKeychain();
}

void KeychainAccountStore::loadRememberedUser(UserHandler done)
{
    m_keychain.rememberedUser(m_guard.get(), [this, done](const UserPtr &user) {
        // Set before done runs, so a handler that calls rememberedUser() already gets the new
        // account.
        m_lastRead = user;
        done(user);
    });
}

void KeychainAccountStore::storeUserInfoForUser(const UserPtr &user, StoreHandler done)
{
    // The callback captures no this: the QPointer turns null when m_guard dies with the store, and
    // done is then skipped.
    const QPointer<QObject> guard(m_guard.get());
    m_keychain.saveUserInfoForUser(user, [guard, done](bool stored) {
        if (guard)
            done(stored);
    });
}

void KeychainAccountStore::forgetRememberedUser(StoreHandler done)
{
    const QPointer<QObject> guard(m_guard.get());
    m_keychain.deleteDataSavedInKeychain([guard, done](bool stored) {
        if (guard)
            done(stored);
    });
}

QString KeychainAccountStore::lastStoreFailure() const
{
    return m_keychain.lastStoreFailure();
}
