/*
 * Reads and writes the crash-report values directly in a QSettings, without caching, so a getter
 * sees what was last stored there. Each setter syncs at once, so a value does not wait for the
 * event loop to reach the disk. Absent values get their defaults in the getters and are not
 * written back.
 */
#include "diagnostics/CrashReportSettings.h"

#include "server/ServerSettings.h"

#include <QSettings>

CrashReportSettings::CrashReportSettings(QSettings *settings)
    : m_settings(settings)
{
    if (!m_settings) {
        // Only an object opened here is owned; one that was passed in must outlive this one.
        m_own = std::make_unique<QSettings>(QStringLiteral("Orrindale"), QStringLiteral("Pavlex"));
        m_settings = m_own.get();
    }
}

// Defined here because deleting m_own needs the complete QSettings type, which the header only
// declares.
CrashReportSettings::~CrashReportSettings() = default;

QSettings &CrashReportSettings::settings() const
{
    return *m_settings;
}

QUrl CrashReportSettings::submissionUrl() const
{
    const QVariant value = settings().value(QLatin1String(kSubmissionUrlKey));
    // An absent key and an empty value differ: the first selects the default address, the second
    // turns reports off. Blanks alone count as empty.
    if (!value.isValid())
        return defaultSubmissionUrl();
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

void CrashReportSettings::setSubmissionUrl(const QString &url)
{
    settings().setValue(QLatin1String(kSubmissionUrlKey), url);
    settings().sync();
}

QUrl CrashReportSettings::defaultSubmissionUrl()
{
    QString address = ServerSettings::websiteAddress();
    // Drops all trailing slashes, so that exactly one separates the address from the path.
    while (address.endsWith(u'/'))
        address.chop(1);
    return QUrl(address + QLatin1String("/crashreport/submit"), QUrl::StrictMode);
}

QDateTime CrashReportSettings::referenceDate() const
{
    // An absent key reads as an empty string, which parses to an invalid date.
    return QDateTime::fromString(settings().value(QLatin1String(kReferenceDateKey)).toString(),
                                 Qt::ISODateWithMs);
}

void CrashReportSettings::setReferenceDate(const QDateTime &date)
{
    // Stored in UTC with milliseconds, so a later change of time zone does not shift it:
    // 12:00:00.250 at UTC+2 is written as 10:00:00.250Z.
    settings().setValue(QLatin1String(kReferenceDateKey), date.toUTC().toString(Qt::ISODateWithMs));
    settings().sync();
}

bool CrashReportSettings::includeSystemInformation() const
{
    return settings().value(QLatin1String(kIncludeSystemInformationKey), false).toBool();
}

void CrashReportSettings::setIncludeSystemInformation(bool include)
{
    settings().setValue(QLatin1String(kIncludeSystemInformationKey), include);
    settings().sync();
}

QLocale CrashReportSettings::reportingLocale() const
{
    const QString name = settings().value(QLatin1String(kLocaleKey)).toString();
    return QLocale(name.isEmpty() ? QStringLiteral("en_US") : name);
}

void CrashReportSettings::setReportingLocale(const QString &name)
{
    settings().setValue(QLatin1String(kLocaleKey), name);
    settings().sync();
}

QStringList CrashReportSettings::sentLogs() const
{
    return settings().value(QLatin1String(kSentKey)).toStringList();
}

void CrashReportSettings::setSentLogs(const QStringList &keys)
{
    // The given list replaces the stored one, so a caller adding a key must pass the earlier keys
    // too.
    if (keys.isEmpty())
        settings().remove(QLatin1String(kSentKey));
    else
        settings().setValue(QLatin1String(kSentKey), keys);
    settings().sync();
}
