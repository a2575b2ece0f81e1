/*
 * Routes termination signals into the Qt event loop through a pipe. onSignal() writes the signal's
 * number to one end; a QSocketNotifier on the other end wakes the main thread, which drains the
 * pipe and then calls the handler or quits. install() creates the pipe, the notifier and the reset
 * flag before it registers onSignal(), so a signal finds all three ready.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "pavlex.signals")

namespace {

// The self-pipe: the handler only writes the signal number, which is async-signal-safe;
// the main thread reads it through the event loop.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t resetAfterFirst = 0;

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    if (resetAfterFirst) {
        // signal() is async-signal-safe; the next signal takes the default action.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
}

} // namespace

namespace TerminationSignals {

bool install()
{
    return install(Options());
}

bool install(Options options)
{
    QCoreApplication *app = QCoreApplication::instance();
    // The read end doubles as the mark of an earlier install: a second call returns false and
    // leaves the first handler in place.
    if (!app || signalPipe[0] >= 0)
        return false;
    // Non-blocking at both ends: the drain loop below ends when the pipe is empty instead of
    // hanging the main thread, and a full pipe cannot block the signal handler.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;

    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier,
                     &QSocketNotifier::activated,
                     app,
                     [handler = std::move(options.handler)]() {
                         unsigned char byte = 0;
                         int last = 0;
                         while (::read(signalPipe[0], &byte, 1) == 1) {
                             qCDebug(lcSignals) << "Received signal" << int(byte);
                             // Signals that pile up are merged: SIGINT followed by SIGTERM before
                             // the loop runs gives one call, handler(15).
                             last = byte;
                         }
                         if (last == 0)
                             return;
                         if (handler)
                             handler(last);
                         else
                             QCoreApplication::quit();
                     });
    resetAfterFirst = options.secondSignalEndsAtOnce ? 1 : 0;

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return true;
}

} // namespace TerminationSignals
