#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString appSubfolder()
{
    return Paths::organizationName() + u'/' + Paths::applicationName();
}

// XDG_STATE_HOME, which QStandardPaths of this Qt version does not know. A relative value
// is invalid by the XDG rules and is ignored. In Qt's test mode the state folder moves
// under ~/.qttest like Qt's own locations, so tests never touch the user's files.
QString stateHome()
{
    if (QStandardPaths::isTestModeEnabled())
        return QDir::homePath() + QStringLiteral("/.qttest/state");
    const QString fromEnvironment = qEnvironmentVariable("XDG_STATE_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString cacheHome()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return location.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : location;
}

} // namespace

namespace Paths {

QString organizationName()
{
    return QStringLiteral("Orrindale");
}

QString applicationName()
{
    return QStringLiteral("Pavlex");
}

QString homeFolder()
{
    return QDir::homePath();
}

QString workFolder()
{
    return cacheHome() + u'/' + appSubfolder() + QStringLiteral("/work");
}

QString logsFolder()
{
    return stateHome() + u'/' + appSubfolder() + QStringLiteral("/logs");
}

QString crashLogsFolder()
{
    return stateHome() + u'/' + appSubfolder() + QStringLiteral("/DiagnosticReports");
}

QString stateFolder()
{
    return stateHome() + u'/' + appSubfolder();
}

QString watchLedgersFolder()
{
    return stateFolder() + QStringLiteral("/watch");
}

QString runJournalsFolder()
{
    return stateFolder() + QStringLiteral("/runs");
}

QString defaultLocalOutputFolder()
{
    return homeFolder() + QStringLiteral("/Pavlex NORV Output");
}

bool ensureFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

} // namespace Paths
