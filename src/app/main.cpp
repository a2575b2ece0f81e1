#include <QApplication>

#include "AppDelegate.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "platform/TerminationSignals.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setApplicationName(QStringLiteral("Pavlex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pavlex"));
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    // The desktop entry's name: the window is matched to its entry and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orrindale.Pavlex"));
    // Before anything else, so that a termination request is never fatal: it ends the
    // program through its normal exit, where the delegate cleans up.
    TerminationSignals::install();

    int status = 0;
    {
        AppDelegate delegate;
        delegate.start(QCoreApplication::arguments());
        status = app.exec();
    }
    Logging::shutdown();
    return status;
}
