#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "model/FileIdentity.h"

// How paths the user gave (chosen, dropped or named on the command line) turn into the files
// that are taken, and what is left out and why. Paths are handled as the file system's own
// bytes, so that a name that is not valid UTF-8 is found and reported instead of being
// mangled into a name that does not exist.
namespace FolderWalk {

// A path that was left out, with the reason in words for the user.
struct Problem
{
    QString path; // displayPath() of the entry
    QString reason;
    friend bool operator==(const Problem &, const Problem &) = default;
};

struct FoundFile
{
    QString path;               // absolute path
    QString relativePath;       // from the dropped folder's name down (Trip/day1/clip.mov)
    FileIdentity identity = {}; // the file taken (a link's target), as the walk saw it
    friend bool operator==(const FoundFile &, const FoundFile &) = default;
};

struct Result
{
    QList<FoundFile> files;  // depth first, in name order within each folder
    QList<Problem> problems; // in the order they were met
};

// Every file inside a dropped folder, with no depth limit. Hidden entries (names beginning
// with a dot) are skipped without a word. Everything else that is not taken is reported:
// a folder that cannot be read (the walk goes on with the rest), a symbolic link to a
// folder (never followed, so a link cannot lead out of the folder or into a loop), a link to
// a file outside the dropped folder, a link that leads nowhere, a name that is not valid
// UTF-8, anything that is not a regular file (pipe, socket, device) and a file that cannot
// be read. A link to a regular file inside the dropped folder is taken under the link's own
// name.
Result walkDroppedFolder(const QByteArray &nativeFolderPath);

// What a path given on its own is.
struct GivenPath
{
    enum class Kind {
        Missing, // nothing there (a typo, or removed meanwhile)
        Folder,  // walk it with walkDroppedFolder()
        File,    // a regular file that can be read
        Problem  // something that cannot be taken; reason says why
    };
    Kind kind = Kind::Missing;
    QString path;      // absolute, clean; displayPath() form when the name is not UTF-8
    QByteArray native; // the same as the file system's bytes
    QString reason;
};
// A folder or a link to one is walked; a link to a file is taken (the user chose it).
GivenPath examineGivenPath(const QByteArray &nativePath);

// The path as text; bytes that are not valid UTF-8 are written as \xNN.
QString displayPath(const QByteArray &nativePath);
bool isValidUtf8(const QByteArray &bytes);

// The texts of the reasons, for tests and front ends that match on them.
namespace Reason {
QString missing();
QString notUtf8();
QString linkToFolder();
QString linkOutside();
QString brokenLink();
QString notRegular(const char *what); // "not a regular file (named pipe)"
QString cannotRead(int error);        // "cannot be read: Permission denied"
QString cannotReadFolder(int error);  // "folder cannot be read: Permission denied"
} // namespace Reason

} // namespace FolderWalk
