#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into an orderly QCoreApplication::quit(), so that a
// session logout, a service manager or Ctrl+C ends the program through its normal exit
// path (the log is written out, work files are cleaned up) instead of killing it.
//
// Call once, on the main thread, after the application object exists.
namespace TerminationSignals {

bool install();

} // namespace TerminationSignals
