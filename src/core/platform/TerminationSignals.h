#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into an orderly QCoreApplication::quit(), so that a
// session logout, a service manager or Ctrl+C ends the program through its normal exit
// path (the log is written out, work files are cleaned up) instead of killing it.
//
// Call once, on the main thread, after the application object exists. The application and
// pavlex-cli share this one path; the command line hands in its own handler, which stops
// the run under way before it ends.
namespace TerminationSignals {

struct Options
{
    // Called on the main thread with the signal's number; empty: QCoreApplication::quit().
    std::function<void(int)> handler;
    // After the first signal the default action is put back, so that a second Ctrl+C ends a
    // program that does not stop by itself.
    bool secondSignalEndsAtOnce = false;
};

bool install();
bool install(Options options);

} // namespace TerminationSignals
