#include "session/KeychainAccountStore.h"

#include "settings/KeychainManager.h"

KeychainAccountStore::KeychainAccountStore()
    : m_keychain(KeychainManager::sharedInstance())
{}

KeychainAccountStore::KeychainAccountStore(KeychainManager &keychain)
    : m_keychain(keychain)
{}

UserPtr KeychainAccountStore::rememberedUser()
{
    return m_keychain.rememberedUser();
}

void KeychainAccountStore::saveUserInfoForUser(const UserPtr &user)
{
    m_keychain.saveUserInfoForUser(user);
}

void KeychainAccountStore::deleteDataSavedInKeychain()
{
    m_keychain.deleteDataSavedInKeychain();
}
