#include <QApplication>

#include "AppDelegate.h"
#include "diagnostics/CrashHandler.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"

#include <cstdio>
#include <cstring>

namespace {

QString usageText()
{
    return QCoreApplication::translate(
        "main",
        "Usage: pavlex [OPTION]... [FILE]...\n"
        "Desktop client for the Pavlex media asset server: sign in, then encode video and\n"
        "audio files and upload them to the server's Media Library or a project folder, or\n"
        "encode them into a local folder.\n"
        "\n"
        "Files and folders named on the command line (paths or file:// URLs) are meant for\n"
        "the upload form that shows once you are signed in.\n"
        "\n"
        "  -h, --help     display this help and exit\n"
        "  -v, --version  output version information and exit\n"
        "\n"
        "Settings, the log and crash logs live in the XDG folders of the user\n"
        "(~/.config/Orrindale, ~/.local/state/Orrindale/Pavlex).\n");
}

// --help and --version are answered before the window system is touched, so that they work
// without a display (packaging checks, help2man).
bool answerInformationRequest(int argc, char *argv[], int *status)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            return false;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Only a core application: the help needs its translation, not a display.
            QCoreApplication core(argc, argv);
            Translations::install();
            std::fputs(qPrintable(usageText()), stdout);
            *status = 0;
            return true;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0) {
            std::printf("pavlex %s (build %s)\n",
                        qPrintable(BuildInfo::shortVersion()),
                        qPrintable(BuildInfo::buildNumber()));
            *status = 0;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    int informationStatus = 0;
    if (answerInformationRequest(argc, argv, &informationStatus))
        return informationStatus;

    // First of all, so that a crash anywhere later still leaves a crash log.
    CrashHandler::install();

    QApplication app(argc, argv);
    Translations::install();
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setApplicationName(QStringLiteral("Pavlex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pavlex"));
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    // Ties the windows to the desktop entry and its icon (the Wayland app id).
    QGuiApplication::setDesktopFileName(BuildInfo::applicationId());
    // Before anything else, so that a termination request is never fatal: it ends the
    // program through its normal exit, where the delegate cleans up.
    TerminationSignals::install();

    int status = 0;
    {
        // The delegate starts the log, the session, the crash-report check and the window,
        // in that order, unless a copy of the program runs already: then it hands that copy
        // its files and the program ends here.
        AppDelegate delegate;
        delegate.start(QCoreApplication::arguments());
        status = app.exec();
    }
    Logging::shutdown();
    return status;
}
