/*
 * Turns paths into the flat list of items a form shows, together with the texts for whatever could
 * not be read. A drop is handled path by path: each is classified first, and a folder is then
 * walked and its files added after its own entry. Files from an open panel skip both steps and are
 * only measured. Nothing is kept between calls; every result is returned by value.
 */
#include "upload/DroppedFolder.h"

#include "intake/FolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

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
        // Leaves the switch for the return below, which passes the reason on.
        break;
    }
    return {Given::Kind::Problem, given.reason};
}

Contents walk(const QString &folderPath)
{
    const FolderWalk::Result result = FolderWalk::walkDroppedFolder(QFile::encodeName(folderPath));
    Contents contents;
    contents.files.reserve(result.files.size());
    // Filled in step with the files, so the same index in both lists means the same file.
    contents.identities.reserve(result.files.size());
    for (const FolderWalk::FoundFile &file : result.files) {
        contents.files.append(file.path);
        contents.identities.append(file.identity);
    }
    for (const FolderWalk::Problem &problem : result.problems)
        contents.unreadable.append(problem.path + u" ("_s + problem.reason + u')');
    return contents;
}

namespace {

double sizeOf(const QString &path)
{
    // QFileInfo reports 0 for a file it cannot stat, which is the size wanted then.
    const QFileInfo info(path);
    return info.exists() ? double(info.size()) : 0.0;
}

} // namespace

// Paths are neither cleaned nor classified here, so each one gives exactly one item, with no
// folder path and a default identity.
Drop chosenFiles(const QStringList &paths)
{
    Drop drop;
    drop.items.reserve(paths.size());
    for (const QString &path : paths)
        drop.items.append({false, path, {}, sizeOf(path)});
    return drop;
}

// Duplicates stay in: a path dropped twice is listed twice.
Drop examineDrop(const QStringList &paths)
{
    Drop drop;
    for (const QString &dropped : paths) {
        // A folder given as "Trip/" would stand in the list as a folder whose files do not
        // lie under it (their paths come clean from the walk), so that removing its entry
        // would leave them behind.
        const QString path = QDir::cleanPath(dropped);
        const Given given = examine(path);
        switch (given.kind) {
        case Given::Kind::Missing:
            break; // gone, or a typo: skipped without a word
        case Given::Kind::Folder: {
            // Added before the walk, so a folder in which no files are found still has its entry.
            drop.items.append({true, path, {}, 0});
            const Contents contents = walk(path);
            for (qsizetype i = 0; i < contents.files.size(); ++i) {
                const QString &file = contents.files.at(i);
                // The folder path is the cleaned one, equal to the path of the folder's entry,
                // even for a file several levels down. value() gives a default identity if the
                // index has none.
                drop.items.append({false, file, path, sizeOf(file), contents.identities.value(i)});
            }
            drop.unreadable += contents.unreadable;
            break;
        }
        case Given::Kind::File:
            drop.items.append({false, path, {}, sizeOf(path)});
            break;
        case Given::Kind::Problem:
            drop.unreadable.append(path + u" ("_s + given.reason + u')');
            break;
        }
    }
    return drop;
}

QString unreadableMessage(const QStringList &unreadable)
{
    if (unreadable.isEmpty())
        return {};
    // mid() returns the whole list when it holds fewer than three entries.
    const QStringList shown = unreadable.mid(0, 3);
    QString message = QCoreApplication::translate(
                          "DroppedFolder", "Some items could not be read and were left out: %1")
                          .arg(shown.join(u", "_s));
    // Three entries are all named and get no ending; a fourth is only hinted at.
    if (unreadable.size() > 3)
        message += QCoreApplication::translate("DroppedFolder", ", and more");
    return message;
}

} // namespace DroppedFolder
