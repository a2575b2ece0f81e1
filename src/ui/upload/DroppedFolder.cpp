#include "upload/DroppedFolder.h"

#include "intake/FolderWalk.h"

#include <QFile>

namespace DroppedFolder {

Given examine(const QString &path)
{
    const FolderWalk::GivenPath given = FolderWalk::examineGivenPath(QFile::encodeName(path));
    switch (given.kind) {
    case FolderWalk::GivenPath::Kind::Missing:
        return {Given::Kind::Missing, given.reason};
    case FolderWalk::GivenPath::Kind::Folder:
        return {Given::Kind::Folder, {}};
    case FolderWalk::GivenPath::Kind::File:
        return {Given::Kind::File, {}};
    case FolderWalk::GivenPath::Kind::Problem:
        break;
    }
    return {Given::Kind::Problem, given.reason};
}

Contents walk(const QString &folderPath)
{
    const FolderWalk::Result result = FolderWalk::walkDroppedFolder(QFile::encodeName(folderPath));
    Contents contents;
    contents.files.reserve(result.files.size());
    for (const FolderWalk::FoundFile &file : result.files)
        contents.files.append(file.path);
    for (const FolderWalk::Problem &problem : result.problems)
        contents.unreadable.append(problem.path + QStringLiteral(" (") + problem.reason
                                   + QLatin1Char(')'));
    return contents;
}

QString unreadableMessage(const QStringList &unreadable)
{
    if (unreadable.isEmpty())
        return {};
    const QStringList shown = unreadable.mid(0, 3);
    QString message = QStringLiteral("Some items could not be read and were left out: ")
                      + shown.join(QStringLiteral(", "));
    if (unreadable.size() > 3)
        message += QStringLiteral(", and more");
    return message;
}

} // namespace DroppedFolder
