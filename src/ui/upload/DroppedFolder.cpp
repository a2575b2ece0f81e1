#include "upload/DroppedFolder.h"

#if __has_include("intake/FolderWalk.h")
#include "intake/FolderWalk.h"
#define PAVLEX_SHARED_FOLDER_WALK 1
#else
#include "session/FileAcceptance.h"
#endif

#include <QFile>
#include <QFileInfo>

namespace DroppedFolder {

#ifdef PAVLEX_SHARED_FOLDER_WALK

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

#else

Given examine(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {Given::Kind::Missing, {}};
    return {info.isDir() ? Given::Kind::Folder : Given::Kind::File, {}};
}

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

#endif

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
