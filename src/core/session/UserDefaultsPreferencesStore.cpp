/*
 * Forwards every preference read and write to one UserDefaultsManager and keeps no copy, so each
 * getter answers with what the manager gives at that moment. The constructor fixes which manager
 * that is; the getters and setters need no particular order between them.
 */
#include "session/UserDefaultsPreferencesStore.h"

#include "settings/UserDefaultsManager.h"

UserDefaultsPreferencesStore::UserDefaultsPreferencesStore()
    : m_defaults(UserDefaultsManager::sharedInstance())
{}

// The manager is borrowed, not owned, so it has to outlive this store.
UserDefaultsPreferencesStore::UserDefaultsPreferencesStore(UserDefaultsManager &defaults)
    : m_defaults(defaults)
{}

QString UserDefaultsPreferencesStore::lastPrefsPane() const
{
    return m_defaults.lastPrefsPane();
}

bool UserDefaultsPreferencesStore::shouldUseV2() const
{
    return m_defaults.shouldUseV2();
}

bool UserDefaultsPreferencesStore::audioMP3() const
{
    return m_defaults.audioMP3();
}

QString UserDefaultsPreferencesStore::selectedProfile() const
{
    return m_defaults.selectedProfile();
}

bool UserDefaultsPreferencesStore::alwaysPreserveOriginal() const
{
    return m_defaults.alwaysPreserveOriginal();
}

void UserDefaultsPreferencesStore::setLastPrefsPane(const QString &pane)
{
    m_defaults.setLastPrefsPane(pane);
}

void UserDefaultsPreferencesStore::setShouldUseV2(bool value)
{
    m_defaults.setShouldUseV2(value);
}

void UserDefaultsPreferencesStore::setAudioMP3(bool value)
{
    m_defaults.setAudioMP3(value);
}

// The name goes on as given: nothing here checks that such a profile exists, so a reader of
// selectedProfile() has to cope with an unknown one.
void UserDefaultsPreferencesStore::setSelectedProfile(const QString &name)
{
    m_defaults.setSelectedProfile(name);
}

void UserDefaultsPreferencesStore::setAlwaysPreserveOriginal(bool value)
{
    m_defaults.setAlwaysPreserveOriginal(value);
}

bool UserDefaultsPreferencesStore::showsRunDetails() const
{
    return m_defaults.showsRunDetails();
}

void UserDefaultsPreferencesStore::setShowsRunDetails(bool value)
{
    m_defaults.setShowsRunDetails(value);
}
