#include <QCoreApplication>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "Terminal.h"
#include "platform/BuildInfo.h"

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
        status = ExitStatus::Usage;
        break;
    case ParseResult::Kind::Run:
        terminal->message(QStringLiteral("pavlex-cli: %1 is not available in this build yet")
                              .arg(parsed.invocation.command));
        status = ExitStatus::RunFailed;
        break;
    }
    terminal->release();
    return status;
}
