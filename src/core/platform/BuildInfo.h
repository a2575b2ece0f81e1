#pragma once

#include <QString>

namespace BuildInfo {

// The short version ("1.0.0") and the build number, compiled in by CMake.
QString shortVersion();
QString buildNumber();

} // namespace BuildInfo
