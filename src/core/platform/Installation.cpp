#include "Installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace Installation {

QString configFile()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + u"/../share/pavlex/installation.conf"_s);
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
    const QVariant check = settings.value(u"Updates/Check"_s);
    // Only a plain "false" turns it off: a file mangled into something else must not silence
    // the check for good.
    return check.toString().trimmed().compare("false"_L1, Qt::CaseInsensitive) != 0;
}

} // namespace Installation
