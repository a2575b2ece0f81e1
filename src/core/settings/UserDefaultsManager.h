#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QVariantMap>

#include <memory>

class QSettings;

// The user's five preferences, kept in the per-user settings (organisation "Orrindale",
// application "Pavlex"). The fields mirror the stored values: getters never read the
// settings again, and each setter writes through and flushes to disk at once. A value that
// cannot be written keeps its in-memory value for the rest of the run.
class UserDefaultsManager final
{
public:
    static constexpr QLatin1StringView kLastPrefsPaneKey{"lastPrefsPane"};
    static constexpr QLatin1StringView kShouldUseV2Key{"shouldUseV2"};
    static constexpr QLatin1StringView kAudioMP3Key{"audioMP3"};
    static constexpr QLatin1StringView kSelectedProfileKey{"selectedProfile"};
    static constexpr QLatin1StringView kAlwaysPreserveOriginalKey{"alwaysPreserveOriginal"};

    // The one store over the per-user settings, created (and loaded) on first use.
    static UserDefaultsManager &sharedInstance();

    // A store over other settings, for tests; takes ownership and loads at once.
    explicit UserDefaultsManager(std::unique_ptr<QSettings> settings);
    ~UserDefaultsManager();
    Q_DISABLE_COPY_MOVE(UserDefaultsManager)

    // The values that apply to a key that was never written.
    static QVariantMap registeredDefaults();

    // Reads the current values (or their defaults) into the fields.
    void loadDefaults();

    QString lastPrefsPane() const { return m_lastPrefsPane; }
    bool shouldUseV2() const { return m_shouldUseV2; }
    bool audioMP3() const { return m_audioMP3; }
    QString selectedProfile() const { return m_selectedProfile; }
    bool alwaysPreserveOriginal() const { return m_alwaysPreserveOriginal; }

    void setLastPrefsPane(const QString &lastPrefsPane);
    void setShouldUseV2(bool shouldUseV2);
    void setAudioMP3(bool audioMP3);
    void setAlwaysPreserveOriginal(bool alwaysPreserveOriginal);
    void setSelectedProfile(const QString &selectedProfile);

private:
    void store(QLatin1StringView key, const QVariant &value);

    std::unique_ptr<QSettings> m_settings;
    QString m_lastPrefsPane;
    bool m_shouldUseV2 = false;
    bool m_audioMP3 = false;
    QString m_selectedProfile;
    bool m_alwaysPreserveOriginal = false;
};
