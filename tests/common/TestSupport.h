#pragma once

#include <QString>

namespace TestSupport {

// Path of a file of the tests' own data folder (tests/data).
QString dataPath(const QString &name);

// Fails the current test on warnings that point at a real fault, such as a QProcess
// destroyed while its child was still running. Call it from init().
void failOnFaultWarnings();

} // namespace TestSupport
