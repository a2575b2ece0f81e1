#pragma once

#include "model/FileIdentity.h"

#include <QList>
#include <QString>
#include <QStringList>

// What dropped paths contribute to a form's list: what each dropped path is, the files found
// inside a dropped folder, and what was left out because it could not be read. The forms
// reach the folder walk only through here, so that they follow the same walk (and the same
// rules for links, unreadable entries and odd names) as the command-line front end.
namespace DroppedFolder {

struct Given
{
    enum class Kind {
        Missing, // nothing there: skipped without a word
        Folder,  // a folder entry, then walk()
        File,    // added as it is
        Problem  // left out; reason says why (reported with the unreadable entries)
    };
    Kind kind = Kind::Missing;
    QString reason;
};

// What a path dropped (or handed over from outside) is.
Given examine(const QString &path);

struct Contents
{
    QStringList files;              // absolute paths, depth first, in name order within a folder
    QList<FileIdentity> identities; // of each of the files, as the walk saw it
    QStringList unreadable;         // "<path> (<reason>)" for each entry that was left out
};

Contents walk(const QString &folderPath);

// Everything a drop contributes, looked at in one go so that it can run on a worker: each
// dropped path in order (cleaned of a trailing slash), a folder as its entry followed by its
// files, each file with its size; and what was left out.
struct Drop
{
    struct Item
    {
        bool isFolderEntry = false;
        QString path;
        QString folderPath; // the dropped folder a file was found in; empty for a dropped file
        double size = 0;
        FileIdentity identity = {}; // a file of a dropped folder: the one the walk found
    };
    QList<Item> items;
    QStringList unreadable;
};

Drop examineDrop(const QStringList &paths);

// The files an open panel gave, as they are, each with its size (0 for one that cannot be
// read), so that their sizes too are read on a worker.
Drop chosenFiles(const QStringList &paths);

// The one alert that names what could not be read (the first three, then "and more");
// empty when everything could be read.
QString unreadableMessage(const QStringList &unreadable);

} // namespace DroppedFolder
