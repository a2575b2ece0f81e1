/*
 * Gives typed access to the crash-report values in one QSettings store, either the caller's or one
 * created here. Getters read the store on each call and supply the default for a missing value, so
 * nothing is cached. Setters write and then sync at once, so a change does not wait for the event
 * loop to be stored.
 */
#include "diagnostics/CrashReportSettings.h"

#include "server/ServerSettings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

CrashReportSettings::CrashReportSettings(QSettings *settings)
    : m_settings(settings)
{
    // m_settings is used in both cases; m_own only keeps the fallback alive. A store passed in
    // must outlive this object.
    if (!m_settings) {
        m_own = std::make_unique<QSettings>(u"Orrindale"_s, u"Pavlex"_s);
        m_settings = m_own.get();
    }
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
CrashReportSettings::~CrashReportSettings() = default;

QSettings &CrashReportSettings::settings() const
{
    return *m_settings;
}

QUrl CrashReportSettings::submissionUrl() const
{
    // A missing key and an empty text differ: the first gives the default address, the second, or
    // one of blanks only, gives an empty URL.
    const QVariant value = settings().value(QLatin1StringView(kSubmissionUrlKey));
    if (!value.isValid())
        return defaultSubmissionUrl();
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

void CrashReportSettings::setSubmissionUrl(const QString &url)
{
    settings().setValue(QLatin1StringView(kSubmissionUrlKey), url);
    settings().sync();
}

QUrl CrashReportSettings::defaultSubmissionUrl()
{
    QString address = ServerSettings::websiteAddress();
    while (address.endsWith(u'/'))
        address.chop(1);
    return QUrl(address + "/crashreport/submit"_L1, QUrl::StrictMode);
}

QDateTime CrashReportSettings::referenceDate() const
{
    // A missing key reads as an empty text, which parses to an invalid date.
    return QDateTime::fromString(settings().value(QLatin1StringView(kReferenceDateKey)).toString(),
                                 Qt::ISODateWithMs);
}

void CrashReportSettings::setReferenceDate(const QDateTime &date)
{
    // Stored in UTC, so the text means the same moment after a change of time zone.
    settings().setValue(QLatin1StringView(kReferenceDateKey),
                        date.toUTC().toString(Qt::ISODateWithMs));
    settings().sync();
}

bool CrashReportSettings::includeSystemInformation() const
{
    return settings().value(QLatin1StringView(kIncludeSystemInformationKey), false).toBool();
}

void CrashReportSettings::setIncludeSystemInformation(bool include)
{
    settings().setValue(QLatin1StringView(kIncludeSystemInformationKey), include);
    settings().sync();
}

QLocale CrashReportSettings::reportingLocale() const
{
    const QString name = settings().value(QLatin1StringView(kLocaleKey)).toString();
    return QLocale(name.isEmpty() ? u"en_US"_s : name);
}

void CrashReportSettings::setReportingLocale(const QString &name)
{
    settings().setValue(QLatin1StringView(kLocaleKey), name);
    settings().sync();
}

QStringList CrashReportSettings::sentLogs() const
{
    return settings().value(QLatin1StringView(kSentKey)).toStringList();
}

void CrashReportSettings::setSentLogs(const QStringList &keys)
{
    // A removed key reads back as an empty list, so sentLogs() returns the same either way.
    if (keys.isEmpty())
        settings().remove(QLatin1StringView(kSentKey));
    else
        settings().setValue(QLatin1StringView(kSentKey), keys);
    settings().sync();
}
