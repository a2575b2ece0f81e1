#include "platform/LaunchArguments.h"

#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace LaunchArguments {

QStringList filesFromArguments(const QStringList &arguments, const QString &workingDirectory)
{
    QStringList files;
    const QDir base(workingDirectory);
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (!optionsEnded && argument == "--"_L1) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(u'-'))
            continue;
        QString path;
        if (argument.startsWith("file:"_L1, Qt::CaseInsensitive)) {
            // Qt reads file://HOST/path as a network path; only this machine's files count.
            const QUrl url(argument);
            if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == "localhost"_L1))
                continue;
            path = url.path();
        } else if (QDir::isAbsolutePath(argument) || !argument.contains("://"_L1)) {
            path = argument;
        } else {
            continue; // a remote address: there is nothing to read from it
        }
        files.append(QDir::cleanPath(base.absoluteFilePath(path)));
    }
    return files;
}

} // namespace LaunchArguments
