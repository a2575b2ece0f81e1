#pragma once

#include <QString>

// Comparison of dotted version texts such as "2.4.1". Components compare as numbers, so
// 1.10 is newer than 1.9; a missing component counts as 0 and text after a component's
// digits is ignored (2.0b equals 2.0).
namespace VersionComparison {

// -1 when receiver is older than version, 0 when they are the same, +1 when it is newer.
int compareToVersion(const QString &receiver, const QString &version);

bool isOlderThanVersion(const QString &receiver, const QString &version);
bool isNewerThanVersion(const QString &receiver, const QString &version);
bool isEqualToVersion(const QString &receiver, const QString &version);
bool isEqualOrOlderThanVersion(const QString &receiver, const QString &version);
bool isEqualOrNewerThanVersion(const QString &receiver, const QString &version);

} // namespace VersionComparison
