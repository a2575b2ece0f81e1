#include "Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace Installation {

QString configFile()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../share/pavlex/installation.conf"));
}

bool checksForUpdates()
{
    return checksForUpdates(configFile());
}

bool checksForUpdates(const QString &configFile)
{
    if (!QFileInfo(configFile).isFile())
        return true;
    const QSettings settings(configFile, QSettings::IniFormat);
    const QVariant check = settings.value(QStringLiteral("Updates/Check"));
    // Only a plain "false" turns it off: a file mangled into something else must not silence
    // the check for good.
    return check.toString().trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

} // namespace Installation
