// The program's own start, as main() does it (the same libraries, the same application
// delegate), until the sign-in screen is first painted.
#include "bench_window_start.h"

#include "AppDelegate.h"
#include "platform/BuildInfo.h"
#include "platform/Translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Translations::install();
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setApplicationName(QStringLiteral("Pavlex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pavlex"));
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    QGuiApplication::setDesktopFileName(BuildInfo::applicationId());
    FirstPaint paint([](QWidget *widget) {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("LoginViewController"))
                return true;
        }
        return false;
    });
    AppDelegate delegate;
    delegate.start(QCoreApplication::arguments());
    return QApplication::exec();
}
