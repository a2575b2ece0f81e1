#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include "CliApp.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "Terminal.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace

int main(int argc, char *argv[])
{
    // Created before anything can print, and never destroyed: its reader thread may outlive
    // main() by a moment when a child process still holds the pipe.
    static Terminal *terminal = new Terminal;
    terminal->captureStandardOutput();

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QCoreApplication::setApplicationName(QStringLiteral("Pavlex"));
    QCoreApplication::setApplicationVersion(BuildInfo::shortVersion());

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const ParseResult parsed = parseCommandLine(arguments);

    int status = ExitStatus::Done;
    switch (parsed.kind) {
    case ParseResult::Kind::Help:
        terminal->writeResult(usageText().toUtf8());
        break;
    case ParseResult::Kind::Version:
        terminal->writeResult(QStringLiteral("pavlex-cli %1 (build %2)\n")
                                  .arg(BuildInfo::shortVersion(), BuildInfo::buildNumber())
                                  .toUtf8());
        break;
    case ParseResult::Kind::UsageError:
        terminal->message(QStringLiteral("pavlex-cli: ") + parsed.message);
        terminal->message(QStringLiteral("Try 'pavlex-cli --help' for more information."));
        // A script that asked for JSON still gets one document to read.
        if (arguments.contains(QStringLiteral("--json")))
            terminal->writeResult(
                QJsonDocument(QJsonObject{{QStringLiteral("error"), parsed.message}}).toJson());
        status = ExitStatus::Usage;
        break;
    case ParseResult::Kind::Run: {
        // The session's debug messages go to the application's rolling log, not to the
        // terminal.
        Logging::start();
        CliApp cli(parsed.invocation, *terminal);
        // Signals arrive through a socket pair, so that the stop happens on the main thread.
        std::unique_ptr<QSocketNotifier> signalNotifier;
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
            signalNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0],
                                                               QSocketNotifier::Read);
            QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &cli, [&cli] {
                char byte;
                [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
                cli.cancel();
            });
            std::signal(SIGINT, onSignal);
            std::signal(SIGTERM, onSignal);
        }
        QTimer::singleShot(0, &cli, &CliApp::start);
        status = QCoreApplication::exec();
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        break;
    }
    }
    terminal->release();
    return status;
}
