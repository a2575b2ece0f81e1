#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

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
        return QDir::homePath() + u"/.qttest/state"_s;
    const QString fromEnvironment = qEnvironmentVariable("XDG_STATE_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    return QDir::homePath() + u"/.local/state"_s;
}

QString cacheHome()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return location.isEmpty() ? QDir::homePath() + u"/.cache"_s : location;
}

} // namespace

namespace Paths {

QString organizationName()
{
    return u"Orrindale"_s;
}

QString applicationName()
{
    return u"Pavlex"_s;
}

QString homeFolder()
{
    return QDir::homePath();
}

QString workFolder()
{
    return cacheHome() + u'/' + appSubfolder() + u"/work"_s;
}

QString logsFolder()
{
    return stateHome() + u'/' + appSubfolder() + u"/logs"_s;
}

QString crashLogsFolder()
{
    return stateHome() + u'/' + appSubfolder() + u"/DiagnosticReports"_s;
}

QString stateFolder()
{
    return stateHome() + u'/' + appSubfolder();
}

QString watchLedgersFolder()
{
    return stateFolder() + u"/watch"_s;
}

QString runJournalsFolder()
{
    return stateFolder() + u"/runs"_s;
}

QString defaultLocalOutputFolder()
{
    return homeFolder() + u"/Pavlex NORV Output"_s;
}

bool ensureFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

} // namespace Paths
