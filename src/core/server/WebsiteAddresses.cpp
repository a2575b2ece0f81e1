/*
 * Works out a page's address on each call: the setting stored under its key wins, otherwise a
 * fixed path is appended to the configured website address, so a setter's change shows in the next
 * call.
 */
#include "WebsiteAddresses.h"

#include "server/ServerSettings.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace WebsiteAddresses {

namespace {

QSettings settings()
{
    return QSettings(u"Orrindale"_s, u"Pavlex"_s);
}

// The stored address, or the path on the website when none is stored.
QUrl addressOrDefault(const char *key, QLatin1StringView defaultPath)
{
    // Trimming makes a value of only spaces count as unset.
    const QString stored = settings().value(QLatin1StringView(key)).toString().trimmed();
    // A stored address may lack its scheme, which fromUserInput fills in.
    if (!stored.isEmpty())
        return QUrl::fromUserInput(stored);
    QString website = ServerSettings::websiteAddress();
    // The default paths begin with a slash, so a website ending in "//" loses both and the join
    // has just one.
    while (website.endsWith(u'/'))
        website.chop(1);
    return QUrl(website + defaultPath);
}

void store(const char *key, const QString &address)
{
    QSettings s = settings();
    // Storing an empty address brings the default page back.
    if (address.isEmpty())
        s.remove(QLatin1StringView(key));
    else
        s.setValue(QLatin1StringView(key), address);
    s.sync();
}

} // namespace

QUrl helpArticleUrl()
{
    return addressOrDefault(kHelpArticleAddressKey, "/support/norv/help"_L1);
}

void setHelpArticleAddress(const QString &address)
{
    store(kHelpArticleAddressKey, address);
}

QUrl downloadPageUrl()
{
#if defined(Q_OS_MACOS)
    return addressOrDefault(kDownloadPageAddressKey, "/download/norv/mac"_L1);
#else
    return addressOrDefault(kDownloadPageAddressKey, "/download/norv/linux"_L1);
#endif
}

// Branches on the platform as downloadPageUrl() does, so keep both in step: anything but macOS
// counts as Linux.
QString platformVersionKey()
{
#if defined(Q_OS_MACOS)
    return u"version_mac"_s;
#else
    return u"version_linux"_s;
#endif
}

void setDownloadPageAddress(const QString &address)
{
    store(kDownloadPageAddressKey, address);
}

} // namespace WebsiteAddresses
