#include <QApplication>
#include <QPointer>

#include "AppDelegate.h"
#include "diagnostics/CrashHandler.h"
#include "encoding/Encoder.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "session/DataManager.h"
#include "settings/BCCKeychain.h"

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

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

// Qt's own options for every GUI program, and whether each takes a value.
bool isToolkitOption(const char *arg, bool *takesValue)
{
    static const char *const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowtitle",
                                            "qwindowicon",
                                            "display",
                                            "geometry",
                                            "style",
                                            "stylesheet",
                                            "session",
                                            "name",
                                            "title",
                                            "qwindowstylesheet"};
    static const char *const flags[] = {"reverse",
                                        "widgetcount",
                                        "nograb",
                                        "dograb",
                                        "sync",
                                        "qwindowsdebug"};
    const char *name = arg + 1;
    if (*name == '-')
        ++name;
    if (std::strncmp(name, "qmljsdebugger=", 14) == 0 || std::strncmp(name, "style=", 6) == 0) {
        *takesValue = false;
        return true;
    }
    for (const char *option : withValue) {
        if (std::strcmp(name, option) == 0) {
            *takesValue = true;
            return true;
        }
    }
    for (const char *option : flags) {
        if (std::strcmp(name, option) == 0) {
            *takesValue = false;
            return true;
        }
    }
    return false;
}

// Prints a translated line to stderr. Only a core application is made for it: the text needs
// its translation, not a display.
void complain(int argc, char *argv[], const char *text, const QString &argument = QString())
{
    QCoreApplication core(argc, argv);
    Translations::install();
    QString line = QCoreApplication::translate("main", text);
    if (!argument.isNull())
        line = line.arg(argument);
    std::fputs(qPrintable(line + u'\n'), stderr);
}

// A mistyped option or a missing display is the user's to mend, not a crash: it is said on
// stderr and the program ends with status 1, before the crash handler is installed and
// before the window system is touched (which would abort without a display).
bool refuseStart(int argc, char *argv[])
{
    bool platformGiven = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        if (arg[0] != '-' || arg[1] == '\0')
            continue;
        bool takesValue = false;
        if (!isToolkitOption(arg, &takesValue)) {
            complain(argc,
                     argv,
                     QT_TRANSLATE_NOOP("main",
                                       "pavlex: unknown option '%1'\n"
                                       "Try 'pavlex --help' for more information."),
                     QString::fromLocal8Bit(arg));
            return true;
        }
        const char *name = arg[1] == '-' ? arg + 2 : arg + 1;
        if (std::strcmp(name, "platform") == 0)
            platformGiven = true;
        if (takesValue) {
            if (i + 1 >= argc) {
                complain(argc,
                         argv,
                         QT_TRANSLATE_NOOP("main",
                                           "pavlex: option '%1' needs a value\n"
                                           "Try 'pavlex --help' for more information."),
                         QString::fromLocal8Bit(arg));
                return true;
            }
            ++i;
        }
    }
    if (!platformGiven && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        complain(argc,
                 argv,
                 QT_TRANSLATE_NOOP("main",
                                   "pavlex: cannot open a window: no display is set (neither "
                                   "WAYLAND_DISPLAY nor DISPLAY). Start Pavlex from a desktop "
                                   "session."));
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    int informationStatus = 0;
    if (answerInformationRequest(argc, argv, &informationStatus))
        return informationStatus;
    if (refuseStart(argc, argv))
        return 1;

    // First of all, so that a crash anywhere later still leaves a crash log.
    CrashHandler::install();

    QApplication app(argc, argv);
    Translations::install();
    QApplication::setOrganizationName(u"Orrindale"_s);
    QApplication::setApplicationName(u"Pavlex"_s);
    QApplication::setApplicationDisplayName(u"Pavlex"_s);
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    // Ties the windows to the desktop entry and its icon (the Wayland app id).
    QGuiApplication::setDesktopFileName(BuildInfo::applicationId());
    // Before anything else, so that a termination request is never fatal: it ends the
    // program through its normal exit, where the delegate cleans up.
    TerminationSignals::install();

    int status = 0;
    QPointer<DataManager> session;
    {
        // The delegate starts the log, the session, the crash-report check and the window,
        // in that order, unless a copy of the program runs already: then it hands that copy
        // its files and the program ends here.
        AppDelegate delegate;
        delegate.start(QCoreApplication::arguments());
        status = app.exec();
        session = delegate.dataManager();
    }
    // The session belongs to the application object, but would only go after that object's
    // own destructor has run: its server client's encrypted connections then close without
    // an application and Qt warns of a null object (fatal under QT_FATAL_WARNINGS). So it
    // ends here, after the screens that use it, and no probe thread outlives the
    // application either; what the encoder and the keychain kept for the whole run goes
    // with it.
    delete session.data();
    Encoder::shutdown();
    BCCKeychain::shutdown();
    Logging::shutdown();
    return status;
}
