#pragma once

#include <QtGlobal>

// Which file on disk a path led to when it was found: the device and inode of what was taken,
// and whether the path itself was that file rather than a symbolic link to it. Whatever later
// reads the path checks that it still leads there, so that an entry of a dropped folder
// swapped meanwhile for a link to a file outside it is never read in its place.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool plainFile = false; // the path was the file itself, not a link to it
    bool isKnown() const { return inode != 0; }
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
