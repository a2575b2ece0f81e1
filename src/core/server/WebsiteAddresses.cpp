#include "WebsiteAddresses.h"

#include "server/ServerSettings.h"

#include <QSettings>

namespace WebsiteAddresses {

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Orrindale"), QStringLiteral("Pavlex"));
}

// The stored address, or the path on the website when none is stored.
QUrl addressOrDefault(const char *key, QLatin1StringView defaultPath)
{
    const QString stored = settings().value(QLatin1String(key)).toString().trimmed();
    if (!stored.isEmpty())
        return QUrl::fromUserInput(stored);
    QString website = ServerSettings::websiteAddress();
    while (website.endsWith(u'/'))
        website.chop(1);
    return QUrl(website + defaultPath);
}

void store(const char *key, const QString &address)
{
    QSettings s = settings();
    if (address.isEmpty())
        s.remove(QLatin1String(key));
    else
        s.setValue(QLatin1String(key), address);
    s.sync();
}

} // namespace

QUrl helpArticleUrl()
{
    return addressOrDefault(kHelpArticleAddressKey, QLatin1StringView("/support/norv/help"));
}

void setHelpArticleAddress(const QString &address)
{
    store(kHelpArticleAddressKey, address);
}

QUrl downloadPageUrl()
{
#if defined(Q_OS_MACOS)
    return addressOrDefault(kDownloadPageAddressKey, QLatin1StringView("/download/norv/mac"));
#else
    return addressOrDefault(kDownloadPageAddressKey, QLatin1StringView("/download/norv/linux"));
#endif
}

QString platformVersionKey()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("version_mac");
#else
    return QStringLiteral("version_linux");
#endif
}

void setDownloadPageAddress(const QString &address)
{
    store(kDownloadPageAddressKey, address);
}

} // namespace WebsiteAddresses
