#include <QApplication>

#include "MainWindow.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "platform/TerminationSignals.h"
#include "views/Fonts.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setApplicationName(QStringLiteral("Pavlex"));
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    // The log file comes first, so that everything after it is recorded. Without a usable
    // log folder the program runs without a log file.
    Logging::start();
    // Before anything is announced, so that a termination request is never fatal.
    TerminationSignals::install();
    PAVLEX_LOG("Pavlex started");
    Fonts::installSubstitutions();
    MainWindow::useLightAppearance();

    MainWindow window;
    window.show();
    const int status = app.exec();
    Logging::shutdown();
    return status;
}
