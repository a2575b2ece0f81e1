#pragma once

#include <QString>

// The user's preferences as a session reads and writes them. The application's store is
// UserDefaultsPreferencesStore (the per-user settings); a session that must not change the
// stored preferences uses MemoryPreferencesStore.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual QString lastPrefsPane() const = 0;
    virtual bool shouldUseV2() const = 0;
    virtual bool audioMP3() const = 0;
    virtual QString selectedProfile() const = 0;
    virtual bool alwaysPreserveOriginal() const = 0;
    // The progress screen's per-file table is open.
    virtual bool showsRunDetails() const = 0;

    virtual void setLastPrefsPane(const QString &pane) = 0;
    virtual void setShouldUseV2(bool value) = 0;
    virtual void setAudioMP3(bool value) = 0;
    virtual void setSelectedProfile(const QString &name) = 0;
    virtual void setAlwaysPreserveOriginal(bool value) = 0;
    virtual void setShowsRunDetails(bool value) = 0;
};
