#pragma once

#include <QString>
#include <QStringList>

// The files and folders handed to the program on its command line: by a file manager
// ("Open With": local paths for the desktop entry's %F), by other launchers (which may pass
// file:// URLs) or typed by the user.
namespace LaunchArguments {

// The arguments after the program name, turned into absolute local paths: plain paths are
// taken relative to workingDirectory, file:// URLs are decoded, options (words starting with
// '-', up to a "--") and remote URLs are left out. Nothing is checked for existence here;
// the form's intake refuses what it cannot use. The working directory is a parameter
// because a second start hands its files to the running window, whose directory differs.
QStringList filesFromArguments(const QStringList &arguments, const QString &workingDirectory);

} // namespace LaunchArguments
