#pragma once

// File records as the galleries show them: plain files, videos and audio files as a probe
// would have filled them in, and folder entries.

#include "model/File.h"
#include "model/VideoDetail.h"

#include <QSize>
#include <QUrl>

#include <memory>

namespace GalleryFiles {

inline FilePtr makeFile(const QString &path, const QString &relativePath = {})
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setSize(1000);
    file->setRelativePath(relativePath);
    return file;
}

inline FilePtr makeVideo(const QString &path, QSize size, const QString &relativePath = {})
{
    FilePtr file = makeFile(path, relativePath);
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setWidth(size.width());
    detail->setHeight(size.height());
    detail->setDuration(12000);
    file->setVideoDetail(detail);
    return file;
}

inline FilePtr makeAudio(const QString &path, const QString &relativePath = {})
{
    FilePtr file = makeFile(path, relativePath);
    file->setIsAudio(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(64000);
    file->setVideoDetail(detail);
    return file;
}

inline FilePtr makeFolderEntry(const QString &path)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setIsFolderEntry(true);
    return file;
}

} // namespace GalleryFiles
