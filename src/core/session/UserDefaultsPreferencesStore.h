/*
 * Adapts UserDefaultsManager to the PreferencesStore interface; the manager is only
 * forward-declared, so including this header does not pull in the settings code.
 */
#pragma once

#include "session/PreferencesStore.h"

class UserDefaultsManager;

// The application's preferences: the per-user settings of UserDefaultsManager.
class UserDefaultsPreferencesStore final : public PreferencesStore
{
public:
    // The process-wide settings store by default.
    UserDefaultsPreferencesStore();
    // Explicit, so that a manager passed where a store is expected does not silently become a
    // temporary store.
    explicit UserDefaultsPreferencesStore(UserDefaultsManager &defaults);

    QString lastPrefsPane() const override;
    bool shouldUseV2() const override;
    bool audioMP3() const override;
    QString selectedProfile() const override;
    bool alwaysPreserveOriginal() const override;
    bool showsRunDetails() const override;

    void setLastPrefsPane(const QString &pane) override;
    void setShouldUseV2(bool value) override;
    void setAudioMP3(bool value) override;
    void setSelectedProfile(const QString &name) override;
    void setAlwaysPreserveOriginal(bool value) override;
    void setShowsRunDetails(bool value) override;

private:
    // Bound at construction and not reseatable, which also rules out assigning one store to
    // another.
    UserDefaultsManager &m_defaults;
};
