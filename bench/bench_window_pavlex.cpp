// The program's own start, as main() does it (the same libraries, the same application
// delegate), until the sign-in screen is first painted.
#include "bench_window_start.h"

#include "AppDelegate.h"
#include "platform/BuildInfo.h"
#include "platform/Translations.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Translations::install();
    QApplication::setOrganizationName(u"Orrindale"_s);
    QApplication::setApplicationName(u"Pavlex"_s);
    QApplication::setApplicationDisplayName(u"Pavlex"_s);
    QApplication::setApplicationVersion(BuildInfo::shortVersion());
    QGuiApplication::setDesktopFileName(BuildInfo::applicationId());
    FirstPaint paint([](QWidget *widget) {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w->objectName() == "LoginViewController"_L1)
                return true;
        }
        return false;
    });
    AppDelegate delegate;
    delegate.start(QCoreApplication::arguments());
    return QApplication::exec();
}
