#pragma once

#include <memory>

class File;
using FilePtr = std::shared_ptr<File>;

// Where the intake sends files to be probed: the session, which owns the encoder and counts
// the probes of a batch. The intake waits for kNotificationDidFinishLoadingDetailsForFile.
class DetailsLoader
{
public:
    virtual ~DetailsLoader() = default;
    virtual void addVideoDetailsToFileIfNeeded(const FilePtr &file) = 0;
};
