#include "platform/LaunchArguments.h"

#include <QDir>
#include <QUrl>

namespace LaunchArguments {

QStringList filesFromArguments(const QStringList &arguments, const QString &workingDirectory)
{
    QStringList files;
    const QDir base(workingDirectory);
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-'))
            continue;
        QString path;
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            // Qt reads file://HOST/path as a network path; only this machine's files count.
            const QUrl url(argument);
            if (!url.isLocalFile()
                || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
                continue;
            path = url.path();
        } else if (QDir::isAbsolutePath(argument) || !argument.contains(QLatin1String("://"))) {
            path = argument;
        } else {
            continue; // a remote address: there is nothing to read from it
        }
        files.append(QDir::cleanPath(base.absoluteFilePath(path)));
    }
    return files;
}

} // namespace LaunchArguments
