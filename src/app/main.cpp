#include <QApplication>

#include "MainWindow.h"
#include "platform/BuildInfo.h"
#include "views/Fonts.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setApplicationName(QStringLiteral("Pavlex"));
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    Fonts::installSubstitutions();
    MainWindow::useLightAppearance();

    MainWindow window;
    window.show();
    return app.exec();
}
