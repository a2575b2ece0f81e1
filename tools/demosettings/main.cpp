// pavlex-demo-settings get KEY | set KEY VALUE | remove KEY
//
// Works on the application's own preferences (organisation "Orrindale", application
// "Pavlex"), through QSettings, so that the format and location are exactly the
// application's. `get` prints the value and exits 0, or exits 1 when the key is not set.

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    const bool valid = (command == "get"_L1 && arguments.size() == 2)
                       || (command == "set"_L1 && arguments.size() == 3)
                       || (command == "remove"_L1 && arguments.size() == 2);
    if (!valid) {
        std::fprintf(stderr, "Usage: pavlex-demo-settings get KEY | set KEY VALUE | remove KEY\n");
        return 2;
    }
    QSettings settings(u"Orrindale"_s, u"Pavlex"_s);
    const QString &key = arguments.at(1);
    if (command == "get"_L1) {
        if (!settings.contains(key))
            return 1;
        std::printf("%s\n", qPrintable(settings.value(key).toString()));
        return 0;
    }
    if (command == "set"_L1)
        settings.setValue(key, arguments.at(2));
    else
        settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : 1;
}
