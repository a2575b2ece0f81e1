// pavlex-demo-settings get KEY | set KEY VALUE | remove KEY
//
// Works on the application's own preferences (organisation "Orrindale", application
// "Pavlex"), through QSettings, so that the format and location are exactly the
// application's. `get` prints the value and exits 0, or exits 1 when the key is not set.

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    const bool valid = (command == QLatin1String("get") && arguments.size() == 2)
                       || (command == QLatin1String("set") && arguments.size() == 3)
                       || (command == QLatin1String("remove") && arguments.size() == 2);
    if (!valid) {
        std::fprintf(stderr, "Usage: pavlex-demo-settings get KEY | set KEY VALUE | remove KEY\n");
        return 2;
    }
    QSettings settings(QStringLiteral("Orrindale"), QStringLiteral("Pavlex"));
    const QString &key = arguments.at(1);
    if (command == QLatin1String("get")) {
        if (!settings.contains(key))
            return 1;
        std::printf("%s\n", qPrintable(settings.value(key).toString()));
        return 0;
    }
    if (command == QLatin1String("set"))
        settings.setValue(key, arguments.at(2));
    else
        settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError ? 0 : 1;
}
