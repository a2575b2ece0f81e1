#pragma once

#include <QString>

// What the installation itself says about the program. A distribution package updates the
// program through the package manager, so the build that makes the package (CMake's
// PAVLEX_UPDATE_CHECK=OFF) installs "share/pavlex/installation.conf" beside the
// translations, saying that the program should not look for new versions of its own:
//
//     [Updates]
//     Check=false
//
// A build without that file (run from the build tree, or installed by hand) checks.
namespace Installation {

// The file, relative to the program: <prefix>/bin/pavlex -> <prefix>/share/pavlex/...
QString configFile();

// False when the installation's file turns the update check off; true without the file or
// with any other value.
bool checksForUpdates();
bool checksForUpdates(const QString &configFile);

} // namespace Installation
