#pragma once

#include "model/FileIdentity.h"
#include "model/VideoDetail.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <memory>

// One file the user added to a form. Forms, the pipelines and the encoder hold the same
// record, so lists of files compare by identity, never by field values.
class File final
{
public:
    File() = default;
    Q_DISABLE_COPY_MOVE(File)

    QUrl url() const { return m_url; }
    // Also takes the file's current size from the file system (0 when it cannot be read).
    void setUrl(const QUrl &url);
    // The same with the size already known (looked up on a worker), without a stat here.
    void setUrl(const QUrl &url, double size);

    // Path relative to the parent of the folder the user added ("Clips/day1/x.mov"); null
    // for a file added on its own.
    QString relativePath() const { return m_relativePath; }
    void setRelativePath(const QString &relativePath) { m_relativePath = relativePath; }

    // The row stands for an added folder, not for a media file.
    bool isFolderEntry() const { return m_isFolderEntry; }
    void setIsFolderEntry(bool isFolderEntry) { m_isFolderEntry = isFolderEntry; }

    // Bytes of the source file.
    double size() const { return m_size; }
    void setSize(double size) { m_size = size; }

    // Why the probe could not tell what the file is, when the tool itself failed on it (it
    // could not be started, crashed, hung, or failed on a file named as video or audio);
    // empty when the probe answered. Such a file is refused, never sent as another kind.
    QString probeFailure() const { return m_probeFailure; }
    void setProbeFailure(const QString &reason) { m_probeFailure = reason; }

    // Why the last encode of the file failed, when the encoder knows more than that it
    // failed ("the encoder stopped responding"); empty otherwise.
    QString encodeFailure() const { return m_encodeFailure; }
    void setEncodeFailure(const QString &reason) { m_encodeFailure = reason; }

    // The file the path led to when it was added; unknown (isKnown() false) unless the one
    // who added it looked (a folder walk does).
    FileIdentity identity() const { return m_identity; }
    void setIdentity(const FileIdentity &identity) { m_identity = identity; }

    bool isVideo() const { return m_isVideo; }
    void setIsVideo(bool isVideo) { m_isVideo = isVideo; }

    bool isAudio() const { return m_isAudio; }
    void setIsAudio(bool isAudio) { m_isAudio = isAudio; }

    VideoDetailPtr videoDetail() const { return m_videoDetail; }
    void setVideoDetail(const VideoDetailPtr &videoDetail) { m_videoDetail = videoDetail; }

    int audioStreamCount() const { return m_audioStreamCount; }
    void setAudioStreamCount(int audioStreamCount) { m_audioStreamCount = audioStreamCount; }

    // One "[0:<index>]" selector per audio stream, without separators.
    QString audioStreams() const { return m_audioStreams; }
    void setAudioStreams(const QString &audioStreams) { m_audioStreams = audioStreams; }

private:
    QUrl m_url;
    QString m_relativePath;
    bool m_isFolderEntry = false;
    double m_size = 0;
    QString m_probeFailure;
    QString m_encodeFailure;
    FileIdentity m_identity;
    bool m_isVideo = false;
    bool m_isAudio = false;
    VideoDetailPtr m_videoDetail;
    int m_audioStreamCount = 0;
    QString m_audioStreams;
};

using FilePtr = std::shared_ptr<File>;
Q_DECLARE_METATYPE(FilePtr)
