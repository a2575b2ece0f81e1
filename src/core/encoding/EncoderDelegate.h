#pragma once

#include <memory>

class QString;

class File;
using FilePtr = std::shared_ptr<File>;

// Receives what the encoder learns and does. Every callback arrives on the main thread and
// has an empty default body, so a delegate overrides only what it cares about.
class EncoderDelegate
{
public:
    virtual ~EncoderDelegate() = default;

    // A probe has finished and the file's records are filled, whether or not the probe
    // succeeded (a file the tool could not read ends neither video nor audio).
    virtual void didFinishLoadingDetailsForFile(const FilePtr & /*file*/) {}

    // A status line of the running encode carried a progress time: the milliseconds of the
    // current file encoded so far.
    virtual void didChangeEncodedState(double /*milliseconds*/) {}

    // The job for the file ended and its output passed the duration check. isLastVideo is
    // true when no file is left in the queue.
    virtual void didFinishEncodingVideo(const FilePtr & /*file*/, bool /*isLastVideo*/) {}

    // The job for the file ended and its output failed the duration check, or the encoder
    // tool could not be started. isLastVideo as above.
    virtual void didOccureProblemWhileEncodingFile(const FilePtr & /*file*/, bool /*isLastVideo*/)
    {}

    // The tool reported "No space left on device"; the run is stopped right after this call
    // and no further callback of the stopped job follows.
    virtual void didRanOutOfSpaceOnDisk() {}

    // A tool could not do its work for the file: it could not be started, crashed, or hung
    // and was stopped. reason is a sentence for the user ("ffprobe could not be started:
    // …"). Sent right before the probe's or the job's own end is reported, which follows as
    // usual (the file is then neither video nor audio, or the job failed).
    virtual void didFailToRunTool(const FilePtr & /*file*/, const QString & /*reason*/) {}

    // Asked when a job for an audio file starts: convert it to MP3 (true) or M4A (false).
    // The session manager's field getter of the same name answers it.
    virtual bool shouldEncodeAudioFilesAsMP3() const { return false; }
};
