#include "ServerSettings.h"

#include <QSettings>

namespace ServerSettings {

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Orrindale"), QStringLiteral("Pavlex"));
}

QString defaultWebsiteAddress()
{
    return QStringLiteral("https://www.orrindale.com");
}

} // namespace

QString trustedCAFile()
{
    return settings().value(QLatin1String(kTrustedCAFileKey)).toString();
}

void setTrustedCAFile(const QString &path)
{
    QSettings s = settings();
    if (path.isEmpty())
        s.remove(QLatin1String(kTrustedCAFileKey));
    else
        s.setValue(QLatin1String(kTrustedCAFileKey), path);
    s.sync();
}

int requestTimeoutSeconds()
{
    bool ok = false;
    const int seconds = settings().value(QLatin1String(kRequestTimeoutKey)).toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultRequestTimeoutSeconds;
}

void setRequestTimeoutSeconds(int seconds)
{
    QSettings s = settings();
    s.setValue(QLatin1String(kRequestTimeoutKey), seconds);
    s.sync();
}

QString websiteAddress()
{
    const QString address = settings().value(QLatin1String(kWebsiteAddressKey)).toString();
    return address.isEmpty() ? defaultWebsiteAddress() : address;
}

void setWebsiteAddress(const QString &address)
{
    QSettings s = settings();
    s.setValue(QLatin1String(kWebsiteAddressKey), address);
    s.sync();
}

QString versionDocumentUrl()
{
    QString address = websiteAddress();
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + QLatin1String("/downloads/norv/version.json");
}

} // namespace ServerSettings
