#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which files each destination takes, and how a dropped folder turns into files. The file
// forms and the command-line front end share these rules, so a file refused in one is refused
// in the other with the same words.
namespace FileAcceptance {

enum class Destination { MediaLibrary, Projects, Local };

// Extensions taken unchanged, without asking the probe first.
const QStringList &supportedFileTypes();

// Extensions the Media Library takes besides videos.
const QStringList &supportedFileTypesForMediaLib();

// The lower-cased extension of a path or file name ("" when it has none).
QString lowerExtension(const QString &path);

// True when the file is taken without probing (its extension is in supportedFileTypes()).
bool isFileSupported(const QString &path);

// The destination's own rule for a file that needs no probe, or for a probed file that is
// not a video.
bool canAddFile(Destination destination, const QString &path, bool isVideo, bool isAudio);

// The whole decision for one file. probed tells whether the probe has answered for it; a file
// that is not probed reads as neither video nor audio.
bool isAccepted(
    Destination destination, const QString &path, bool probed, bool isVideo, bool isAudio);

// The message that lists refused files: the first three lower-cased names, then "and more"
// when there were more than three. Empty for an empty list.
QString notSupportedMessage(const QStringList &refusedNames);

// The relative path a file found inside a dropped folder carries: the path from the dropped
// folder's own name down to the file (Trip/day1/clip.mov for Trip/day1/clip.mov inside a
// dropped Trip). Empty when the folder's parent path does not occur in the file's path.
QString relativePathForFile(const QString &filePath, const QString &droppedFolderPath);

struct FolderEntry
{
    QString path;         // absolute path of the file
    QString relativePath; // see relativePathForFile()
};

// Every file inside a dropped folder, walking it recursively with no depth limit, in name
// order, depth first. Hidden files and folders are skipped. The walk goes on past what it
// cannot take (an unreadable folder, a link to a folder, a link leading outside the folder,
// anything not a regular readable file, a name that is not UTF-8); FolderWalk reports those
// with their reasons, which this list leaves out.
QList<FolderEntry> filesInDroppedFolder(const QString &folderPath);

} // namespace FileAcceptance
