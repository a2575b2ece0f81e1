#pragma once

#include <QList>

#include <memory>

class EncoderDelegate;
class File;
using FilePtr = std::shared_ptr<File>;

// The encoding engine as the session manager sees it: probing files and running encode
// jobs one after the other. Tests put a fake in place of the real Encoder.
//
// All members are called on the main thread; none of them blocks.
class EncoderInterface
{
public:
    virtual ~EncoderInterface() = default;

    // Receives every callback; not owned, may be null.
    virtual void setDelegate(EncoderDelegate *delegate) = 0;
    virtual EncoderDelegate *delegate() const = 0;

    // Probes the file on a bounded worker pool and returns at once, so that adding a folder
    // of many clips never starts one process per clip at the same time. The worker only
    // produces the parsed report; the records are filled on the main thread right before
    // didFinishLoadingDetailsForFile.
    virtual void loadVideoDetailsForFileInBackground(const FilePtr &file) = 0;

    // Replaces the queue with a copy of the list and starts the job for its first file;
    // returns at once. Jobs follow one another until the queue is empty.
    virtual void encodeFiles(const QList<FilePtr> &files) = 0;

    // Builds the command line for the file and starts the encoder tool; returns at once.
    virtual void encodeFile(const FilePtr &file) = 0;

    // Stops a running encoder tool. No callback of the stopped job follows and the queue
    // stays as it is. Does nothing when no tool runs.
    virtual void stopEncoding() = 0;
};
