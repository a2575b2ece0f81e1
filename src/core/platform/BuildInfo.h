#pragma once

#include <QString>

namespace BuildInfo {

// The short version ("1.0.0") and the build number, compiled in by CMake.
QString shortVersion();
QString buildNumber();
// The application's reverse-DNS id ("com.orrindale.Pavlex"): the desktop entry, the
// AppStream component, the icon and the Wayland app id all carry it.
QString applicationId();
// The maker's home page and the year of the copyright, for the About box.
QString homepage();
QString copyrightYear();

} // namespace BuildInfo
