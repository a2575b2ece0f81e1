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

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

namespace TerminationSignals {

bool install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || signalPipe[0] >= 0)
        return false;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;

    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, []() {
        unsigned char byte = 0;
        while (::read(signalPipe[0], &byte, 1) == 1)
            qCDebug(lcSignals) << "Received signal" << int(byte) << "- quitting";
        QCoreApplication::quit();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    return true;
}

} // namespace TerminationSignals
