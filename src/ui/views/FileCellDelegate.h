#pragma once

#include <memory>

class File;
class FileCell;
using FilePtr = std::shared_ptr<File>;

// What a row of the file list tells its table. Every operation has an empty default body, so
// a delegate implements only what it listens to.
class FileCellDelegate
{
public:
    virtual ~FileCellDelegate() = default;

    // The row's remove button was pressed: the table takes the file out of its list.
    virtual void fileCell(FileCell *cell, const FilePtr &didRemoveFile)
    {
        static_cast<void>(cell);
        static_cast<void>(didRemoveFile);
    }
    // The row wrote a choice (size, preserve original) into its file's record.
    virtual void fileCellDidChangeFile(FileCell *cell, const FilePtr &file)
    {
        static_cast<void>(cell);
        static_cast<void>(file);
    }
};
