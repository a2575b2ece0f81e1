#pragma once

#include <QString>
#include <QStringList>

// What a dropped folder contributes to a form's list: the files found inside it, and what
// was left out because it could not be read. The forms reach the folder walk only through
// here, so that they follow the same walk as the command-line front end.
namespace DroppedFolder {

struct Contents
{
    QStringList files;      // absolute paths, depth first, in name order within a folder
    QStringList unreadable; // "<path> (<reason>)" for each entry that was left out
};

Contents walk(const QString &folderPath);

// The one alert that names what could not be read (the first three, then "and more");
// empty when everything could be read.
QString unreadableMessage(const QStringList &unreadable);

} // namespace DroppedFolder
