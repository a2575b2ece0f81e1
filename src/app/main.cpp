#include <QApplication>
#include <QMainWindow>

#include "platform/BuildInfo.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setApplicationName(QStringLiteral("Pavlex"));
    QApplication::setApplicationVersion(BuildInfo::shortVersion());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pavlex"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
