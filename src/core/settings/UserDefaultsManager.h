#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QVariantMap>

#include <memory>

class QSettings;

// The user's preferences, kept in the per-user settings (organisation "Orrindale",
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
    static constexpr QLatin1StringView kShowsRunDetailsKey{"showsRunDetails"};
    static constexpr QLatin1StringView kRetryAttemptsKey{"retryAttempts"};
    static constexpr QLatin1StringView kNetworkWaitLimitKey{"networkWaitLimit"};

    // How often a file whose upload failed on the way (a lost connection, a time-out, a
    // server that is briefly away) is sent again before it counts as failed; 0: never. The
    // server client reads the same keys afresh for each batch (ServerSettings).
    static constexpr int kDefaultRetryAttempts = 3;
    static constexpr int kMaximumRetryAttempts = 100;
    // How long a run waits for the network to come back before its waiting files fail.
    static constexpr int kDefaultNetworkWaitLimitSeconds = 600;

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
    bool showsRunDetails() const { return m_showsRunDetails; }
    int retryAttempts() const { return m_retryAttempts; }
    int networkWaitLimit() const { return m_networkWaitLimit; }

    void setLastPrefsPane(const QString &lastPrefsPane);
    void setShouldUseV2(bool shouldUseV2);
    void setAudioMP3(bool audioMP3);
    void setAlwaysPreserveOriginal(bool alwaysPreserveOriginal);
    void setShowsRunDetails(bool showsRunDetails);
    void setSelectedProfile(const QString &selectedProfile);
    // Clamped to 0 ... kMaximumRetryAttempts.
    void setRetryAttempts(int attempts);
    // Seconds, at least 0.
    void setNetworkWaitLimit(int seconds);

private:
    void store(QLatin1StringView key, const QVariant &value);

    std::unique_ptr<QSettings> m_settings;
    QString m_lastPrefsPane;
    bool m_shouldUseV2 = false;
    bool m_audioMP3 = false;
    QString m_selectedProfile;
    bool m_alwaysPreserveOriginal = false;
    bool m_showsRunDetails = false;
    int m_retryAttempts = kDefaultRetryAttempts;
    int m_networkWaitLimit = kDefaultNetworkWaitLimitSeconds;
};
