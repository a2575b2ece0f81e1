/*
 * Keeps each preference in a plain member that its getter returns and its setter overwrites. A
 * store starts from the initial values of the members or from another store's current values;
 * after that nothing links the two, so a change in one does not show in the other.
 */
#pragma once

#include "session/PreferencesStore.h"

using namespace Qt::StringLiterals;

// Preferences held in memory only: they start as the application's defaults, or as a copy of
// another store's values, and every change stays within the process.
class MemoryPreferencesStore final : public PreferencesStore
{
public:
    MemoryPreferencesStore() = default;
    // Reads through the interface's getters, so the source can be another kind of store. A
    // preference added to this class needs a line here too, or the copy starts with its default.
    explicit MemoryPreferencesStore(const PreferencesStore &copyFrom)
        : m_lastPrefsPane(copyFrom.lastPrefsPane())
        , m_shouldUseV2(copyFrom.shouldUseV2())
        , m_audioMP3(copyFrom.audioMP3())
        , m_selectedProfile(copyFrom.selectedProfile())
        , m_alwaysPreserveOriginal(copyFrom.alwaysPreserveOriginal())
        , m_showsRunDetails(copyFrom.showsRunDetails())
    {}

    QString lastPrefsPane() const override { return m_lastPrefsPane; }
    bool shouldUseV2() const override { return m_shouldUseV2; }
    bool audioMP3() const override { return m_audioMP3; }
    QString selectedProfile() const override { return m_selectedProfile; }
    bool alwaysPreserveOriginal() const override { return m_alwaysPreserveOriginal; }
    bool showsRunDetails() const override { return m_showsRunDetails; }

    void setLastPrefsPane(const QString &pane) override { m_lastPrefsPane = pane; }
    void setShouldUseV2(bool value) override { m_shouldUseV2 = value; }
    void setAudioMP3(bool value) override { m_audioMP3 = value; }
    void setSelectedProfile(const QString &name) override { m_selectedProfile = name; }
    void setAlwaysPreserveOriginal(bool value) override { m_alwaysPreserveOriginal = value; }
    void setShowsRunDetails(bool value) override { m_showsRunDetails = value; }

private:
    // These values hold only for the default constructor; the copying one replaces them all.
    QString m_lastPrefsPane = u"prefsVideoTab"_s;
    bool m_shouldUseV2 = false;
    bool m_audioMP3 = false;
    QString m_selectedProfile = u"Pavlex Recommended"_s;
    bool m_alwaysPreserveOriginal = false;
    bool m_showsRunDetails = false;
};
