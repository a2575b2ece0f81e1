#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include "CliApp.h"
#include "CommandLine.h"
#include "ExitStatus.h"
#include "Terminal.h"
#include "encoding/Encoder.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "platform/RunFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "settings/BCCKeychain.h"

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

Terminal *g_terminal = nullptr;
// The termination signal that stopped the run (0: none). Set on the main thread.
int g_stopSignal = 0;

// --verbose: every log line also on standard error, between redraws of the bars.
void echoLogLine(std::string_view line)
{
    if (g_terminal)
        g_terminal->message(line);
}

} // namespace

int main(int argc, char *argv[])
{
    // A closed pipe on standard output is a failed write (reported, exit 1), not a silent
    // death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Created before anything can print, and never destroyed: a log line from a worker may
    // arrive while main() returns.
    static Terminal *terminal = new Terminal;
    g_terminal = terminal;

    // The arguments as the file system's bytes: a path whose name is not UTF-8 is reported
    // by its real name instead of a mangled one that does not exist.
    QList<QByteArray> rawArguments;
    for (int k = 1; k < argc; ++k)
        rawArguments << QByteArray(argv[k]);

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Orrindale"_s);
    QCoreApplication::setApplicationName(u"Pavlex"_s);
    QCoreApplication::setApplicationVersion(BuildInfo::shortVersion());
    // Messages and help in the user's language. A script that asks for --json gets the same
    // document and messages whatever the locale of the machine it runs on.
    if (!QCoreApplication::arguments().contains(u"--json"_s))
        Translations::install();
    else
        Translations::install(QLocale::c());

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QString optionsFileError;
    arguments = expandOptionsFiles(arguments, &optionsFileError);
    ParseResult parsed = parseCommandLine(arguments);
    if (!optionsFileError.isEmpty()) {
        parsed.kind = ParseResult::Kind::UsageError;
        parsed.message = optionsFileError;
    }

    int status = ExitStatus::Done;
    switch (parsed.kind) {
    case ParseResult::Kind::Help:
        terminal->writeResult(commandHelp(parsed.invocation.command).toUtf8());
        break;
    case ParseResult::Kind::Version:
        terminal->writeResult(
            u"pavlex-cli %1 (build %2)\n"_s.arg(BuildInfo::shortVersion(), BuildInfo::buildNumber())
                .toUtf8());
        break;
    case ParseResult::Kind::UsageError:
        terminal->message(u"pavlex-cli: "_s + parsed.message);
        terminal->message(
            QCoreApplication::translate("main", "Try 'pavlex-cli --help' for more information."));
        // A script that asked for JSON still gets one document to read.
        if (arguments.contains(u"--json"_s))
            terminal->writeResult(QJsonDocument(QJsonObject{{u"schema"_s, CliApp::kJsonSchema},
                                                            {u"error"_s, parsed.message}})
                                      .toJson());
        status = ExitStatus::Usage;
        break;
    case ParseResult::Kind::Run: {
        // The session's log lines, warnings included, go to the application's rolling log;
        // with --verbose also to standard error.
        Logging::Options logOptions;
        logOptions.warningsOnStandardError = false;
        Logging::start(logOptions);
        if (parsed.invocation.verbose)
            Logging::setEcho(echoLogLine);
        CliApp cli(parsed.invocation, *terminal);
        cli.setRawArguments(rawArguments);
        // The same signal path as the application's. Ctrl-C is the user cancelling: the run
        // stops as the progress screen's Cancel stops it. SIGTERM and SIGHUP come from the
        // system (a shutdown, a service manager, a closed terminal): the run is left for a
        // resume. A second signal ends the program at once.
        QPointer<CliApp> target(&cli);
        TerminationSignals::Options onSignal;
        onSignal.handler = [target](int signal) {
            g_stopSignal = signal;
            if (!target)
                return;
            if (signal == SIGINT)
                target->cancel();
            else
                target->stopForResume();
        };
        onSignal.secondSignalEndsAtOnce = true;
        TerminationSignals::install(std::move(onSignal));
        QTimer::singleShot(0, &cli, &CliApp::start);
        status = QCoreApplication::exec();
        Logging::setEcho(nullptr);
        break;
    }
    }
    // The session is gone: no probe thread outlives the application object, and what the
    // encoder and the keychain kept for the whole run goes now.
    Encoder::shutdown();
    BCCKeychain::shutdown();
    // The command has ended, and so have its runs: a run folder they left empty goes now,
    // also when the program then ends by a signal, before the application object would
    // have removed it. (A process that is killed leaves it for the next claim to find.)
    RunFolder::releaseThisProcessIfEmpty();
    // Whatever the command did, a result that did not reach its reader is a failure.
    if (terminal->resultFailed()) {
        terminal->message(
            QCoreApplication::translate("main", "pavlex-cli: the result could not be written: %1")
                .arg(terminal->resultError()));
        if (status == ExitStatus::Done)
            status = ExitStatus::SomeFailed;
    }
    // Like git and curl: after the run was stopped and cleaned up, the program ends by the
    // signal itself, so that the shell sees 130 for Ctrl+C (143 for SIGTERM) and a loop over
    // files stops instead of moving on to the next one.
    if (g_stopSignal != 0) {
        Logging::shutdown();
        std::fflush(stdout);
        std::fflush(stderr);
        std::signal(g_stopSignal, SIG_DFL);
        std::raise(g_stopSignal);
    }
    return status;
}
