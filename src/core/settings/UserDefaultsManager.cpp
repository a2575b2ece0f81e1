#include "settings/UserDefaultsManager.h"

#include "platform/Paths.h"

#include <QLoggingCategory>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcPreferences, "pavlex.preferences")

UserDefaultsManager &UserDefaultsManager::sharedInstance()
{
    static UserDefaultsManager instance(std::make_unique<QSettings>(QSettings::NativeFormat,
                                                                    QSettings::UserScope,
                                                                    Paths::organizationName(),
                                                                    Paths::applicationName()));
    return instance;
}

// `settings` must not be null, as loading uses it at once.
UserDefaultsManager::UserDefaultsManager(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
    loadDefaults();
}

UserDefaultsManager::~UserDefaultsManager() = default;

QVariantMap UserDefaultsManager::registeredDefaults()
{
    return {{kLastPrefsPaneKey, u"prefsVideoTab"_s},
            {kShouldUseV2Key, false},
            {kAudioMP3Key, false},
            {kSelectedProfileKey, u"Pavlex Recommended"_s},
            {kAlwaysPreserveOriginalKey, false},
            {kShowsRunDetailsKey, false},
            {kRetryAttemptsKey, kDefaultRetryAttempts},
            {kNetworkWaitLimitKey, kDefaultNetworkWaitLimitSeconds}};
}

void UserDefaultsManager::loadDefaults()
{
    const QVariantMap defaults = registeredDefaults();
    const auto value = [this, &defaults](QLatin1StringView key) {
        return m_settings->value(key, defaults.value(key));
    };
    m_lastPrefsPane = value(kLastPrefsPaneKey).toString();
    m_shouldUseV2 = value(kShouldUseV2Key).toBool();
    m_audioMP3 = value(kAudioMP3Key).toBool();
    m_alwaysPreserveOriginal = value(kAlwaysPreserveOriginalKey).toBool();
    m_showsRunDetails = value(kShowsRunDetailsKey).toBool();
    m_selectedProfile = value(kSelectedProfileKey).toString();
    // A value that is not a number (edited by hand) falls back to the default.
    bool ok = false;
    const int attempts = value(kRetryAttemptsKey).toInt(&ok);
    m_retryAttempts = ok ? std::clamp(attempts, 0, kMaximumRetryAttempts) : kDefaultRetryAttempts;
    const int limit = value(kNetworkWaitLimitKey).toInt(&ok);
    m_networkWaitLimit = ok ? std::max(limit, 0) : kDefaultNetworkWaitLimitSeconds;
}

// The name is not checked against any list of panes.
void UserDefaultsManager::setLastPrefsPane(const QString &lastPrefsPane)
{
    m_lastPrefsPane = lastPrefsPane;
    store(kLastPrefsPaneKey, lastPrefsPane);
}

void UserDefaultsManager::setShouldUseV2(bool shouldUseV2)
{
    m_shouldUseV2 = shouldUseV2;
    store(kShouldUseV2Key, shouldUseV2);
}

void UserDefaultsManager::setAudioMP3(bool audioMP3)
{
    m_audioMP3 = audioMP3;
    store(kAudioMP3Key, audioMP3);
}

void UserDefaultsManager::setAlwaysPreserveOriginal(bool alwaysPreserveOriginal)
{
    m_alwaysPreserveOriginal = alwaysPreserveOriginal;
    store(kAlwaysPreserveOriginalKey, alwaysPreserveOriginal);
}

void UserDefaultsManager::setShowsRunDetails(bool showsRunDetails)
{
    m_showsRunDetails = showsRunDetails;
    store(kShowsRunDetailsKey, showsRunDetails);
}

void UserDefaultsManager::setSelectedProfile(const QString &selectedProfile)
{
    m_selectedProfile = selectedProfile;
    store(kSelectedProfileKey, selectedProfile);
}

void UserDefaultsManager::setRetryAttempts(int attempts)
{
    // Stores the clamped number, so field and settings agree: 250 is kept and written as 100.
    m_retryAttempts = std::clamp(attempts, 0, kMaximumRetryAttempts);
    store(kRetryAttemptsKey, m_retryAttempts);
}

void UserDefaultsManager::setNetworkWaitLimit(int seconds)
{
    m_networkWaitLimit = std::max(seconds, 0);
    store(kNetworkWaitLimitKey, m_networkWaitLimit);
}

void UserDefaultsManager::store(QLatin1StringView key, const QVariant &value)
{
    // The start sets some preferences to what they already are; writing the file (with its
    // lock file and the waits for the disk) would only delay the window. What the file holds
    // now counts (another program of ours may have changed it; the look costs a stat when it
    // did not), compared as text, which is what the file holds.
    m_settings->sync();
    if (m_settings->contains(key) && m_settings->value(key).toString() == value.toString())
        return;
    m_settings->setValue(key, value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcPreferences) << "Could not save the preference" << key << "to"
                                 << m_settings->fileName();
    }
}
