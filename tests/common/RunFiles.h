#pragma once

// File records as a run is given them after intake, for the tests that drive runs through
// the fakes: nothing is read from disk, so the paths of the make* ones point nowhere.

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace RunFiles {

// A file at path of the given size; the tests that show its name or open its folder give
// a real path.
inline FilePtr documentAt(const QString &path, double size = 1000)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setSize(size);
    return file;
}

inline FilePtr makeDocument(const QString &name, double size = 1000)
{
    return documentAt(u"/nonexistent/"_s + name, size);
}

// A probed video at path of the given source size and duration, to be encoded at the width.
inline FilePtr videoAt(const QString &path,
                       double size = 1000,
                       double durationMs = 10'000,
                       int widthToEncode = 1280)
{
    FilePtr file = documentAt(path, size);
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(durationMs);
    detail->setWidthToEncode(widthToEncode);
    file->setVideoDetail(detail);
    return file;
}

inline FilePtr makeVideo(const QString &name,
                         double size = 1000,
                         double durationMs = 10'000,
                         int widthToEncode = 1280)
{
    return videoAt(u"/nonexistent/"_s + name, size, durationMs, widthToEncode);
}

inline FilePtr makeAudio(const QString &name, double size, double durationMs = 5'000)
{
    FilePtr file = makeDocument(name, size);
    file->setIsAudio(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(durationMs);
    file->setVideoDetail(detail);
    return file;
}

// What the encoder does when a job succeeds: the output's size and the flag.
inline void markEncoded(const FilePtr &file, double encodedSize)
{
    file->videoDetail()->setEncodedSize(encodedSize);
    file->videoDetail()->setEncodeSuccess(true);
}

inline ErrorResponsePtr makeError(const QString &message)
{
    return std::make_shared<ErrorResponse>(message);
}

} // namespace RunFiles
