#pragma once

#include <memory>

class File;
using FilePtr = std::shared_ptr<File>;

// What the file list tells its form (its componentDelegate).
class FilesTableViewDelegate
{
public:
    virtual ~FilesTableViewDelegate() = default;

    // A file has been taken out of the list by the user (its remove button or the Delete
    // key). The list redraws after this call, so the form may take out more files (those of
    // a removed folder entry).
    virtual void didRemoveFile(const FilePtr &file) { static_cast<void>(file); }
};
