/*
 * Keeps an in-memory log of encoder callbacks, so that a test can compare their order, arguments
 * and count afterwards. Callbacks about a job's progress and end go through one private function,
 * which notes the thread, appends to the log and then runs an optional hook. Failed tool runs go
 * to a list of their own, and two filters read the log back by kind.
 */
#pragma once

#include "encoding/EncoderDelegate.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QThread>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

// Records every encoder callback in order, and on which thread it arrived.
class RecordingDelegate final : public EncoderDelegate
{
public:
    // Members that a kind does not carry keep a neutral value: a "state" event has a null file,
    // and a "details" event has 0 milliseconds.
    struct Event
    {
        QString kind; // "details", "state", "finished", "problem", "nospace"
        FilePtr file;
        bool isLast = false;
        double milliseconds = 0;
    };

    void didFinishLoadingDetailsForFile(const FilePtr &file) override
    {
        record({u"details"_s, file, false, 0});
    }
    void didChangeEncodedState(double milliseconds) override
    {
        record({u"state"_s, nullptr, false, milliseconds});
    }
    void didFinishEncodingVideo(const FilePtr &file, bool isLastVideo) override
    {
        record({u"finished"_s, file, isLastVideo, 0});
    }
    void didOccureProblemWhileEncodingFile(const FilePtr &file, bool isLastVideo) override
    {
        record({u"problem"_s, file, isLastVideo, 0});
    }
    void didRanOutOfSpaceOnDisk() override { record({u"nospace"_s, nullptr, false, 0}); }
    void didFailToRunTool(const FilePtr &file, const QString &reason) override
    {
        // Kept apart from the events, whose order and count the job tests look at.
        offMainThread = offMainThread || QThread::currentThread() != qApp->thread();
        toolFailures.append({file, reason});
    }
    bool shouldEncodeAudioFilesAsMP3() const override { return audioAsMP3; }

    QList<Event> ofKind(const QString &kind) const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.kind == kind)
                found.append(event);
        }
        return found;
    }
    // Job ends only: "finished" and "problem".
    QList<Event> ends() const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.kind == "finished"_L1 || event.kind == "problem"_L1)
                found.append(event);
        }
        return found;
    }

    QList<Event> events;
    QList<std::pair<FilePtr, QString>> toolFailures;
    bool audioAsMP3 = false;
    // Sticky: one callback off the application's thread sets it for good, so a single check at the
    // end covers the whole run.
    bool offMainThread = false;
    std::function<void(const Event &)> onEvent;

private:
    void record(const Event &event)
    {
        offMainThread = offMainThread || QThread::currentThread() != qApp->thread();
        // Appended before the hook runs, so a hook that reads the list already finds the current
        // event in it.
        events.append(event);
        if (onEvent)
            onEvent(event);
    }
};
