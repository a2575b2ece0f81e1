#include "upload/DroppedFolder.h"

#include "session/FileAcceptance.h"

namespace DroppedFolder {

Contents walk(const QString &folderPath)
{
    Contents contents;
    const QList<FileAcceptance::FolderEntry> entries = FileAcceptance::filesInDroppedFolder(
        folderPath);
    contents.files.reserve(entries.size());
    for (const FileAcceptance::FolderEntry &entry : entries)
        contents.files.append(entry.path);
    return contents;
}

QString unreadableMessage(const QStringList &unreadable)
{
    if (unreadable.isEmpty())
        return {};
    QStringList shown = unreadable.mid(0, 3);
    QString message = QStringLiteral("Some items could not be read and were left out: ")
                      + shown.join(QStringLiteral(", "));
    if (unreadable.size() > 3)
        message += QStringLiteral(", and more");
    return message;
}

} // namespace DroppedFolder
