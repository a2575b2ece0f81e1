#pragma once

#include <QString>

// Writes a crash log when the program dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT), so that the next start can send it (CrashReportCheck). The log is
// "Pavlex_<yyyy-MM-dd-HHmmss>_<host>.crash" (UTC) in the crash log folder and holds the
// signal, the version and a backtrace. The program then dies as it would have without us:
// the signal is raised again with its default action, so a core dump is still made.
//
// Everything the handler needs (paths, texts) is prepared by install(); the handler itself
// only uses async-signal-safe calls and runs on an alternate stack, so that a stack
// overflow is recorded too.
namespace CrashHandler {

// Call as early as possible in main, before any other thread starts. An empty folder means
// Paths::crashLogsFolder(). Returns false when the handler could not be installed (the
// program then runs without crash logs).
bool install(const QString &folder = QString());

// True once install() has succeeded.
bool isInstalled();

// The crash log file name for a time given as seconds since the epoch (UTC) and a host
// name: what the handler writes, computed the same way. For tests and the finder's sake.
QString crashLogFileName(qint64 secondsSinceEpoch, const QString &host);

} // namespace CrashHandler
