#pragma once

// File records as a run is given them after intake, for the tests that drive runs through
// the fakes: nothing is read from disk, so the paths point nowhere.

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace RunFiles {

inline FilePtr makeDocument(const QString &name, double size = 1000)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(u"/nonexistent/"_s + name));
    file->setSize(size);
    return file;
}

// A probed video of the given source size and duration, to be encoded at the width.
inline FilePtr makeVideo(const QString &name,
                         double size = 1000,
                         double durationMs = 10'000,
                         int widthToEncode = 1280)
{
    FilePtr file = makeDocument(name, size);
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(durationMs);
    detail->setWidthToEncode(widthToEncode);
    file->setVideoDetail(detail);
    return file;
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
