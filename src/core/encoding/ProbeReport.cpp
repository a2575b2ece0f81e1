#include "encoding/ProbeReport.h"

#include "encoding/EncodingLog.h"
#include "model/File.h"
#include "model/ValidObjects.h"
#include "model/VideoDetail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

double formatSeconds(const QJsonObject &report)
{
    const QJsonObject format = ValidObjects::dictionaryForKey(report, QStringLiteral("format"))
                                   .value_or(QJsonObject());
    return ValidObjects::doubleForKey(format, QStringLiteral("duration"));
}

} // namespace

namespace ProbeReport {

QStringList arguments(const QString &path)
{
    return {QStringLiteral("-v"),
            QStringLiteral("quiet"),
            QStringLiteral("-print_format"),
            QStringLiteral("json"),
            QStringLiteral("-show_entries"),
            QStringLiteral("format=duration"),
            QStringLiteral("-show_streams"),
            path};
}

double millisecondsFromSeconds(double seconds)
{
    return std::round(seconds * 100) / 100 * 1000;
}

bool applyToFile(File &file, const QByteArray &report)
{
    const QJsonDocument document = QJsonDocument::fromJson(report);
    if (!document.isObject()) {
        file.setIsVideo(false);
        return false;
    }
    const QJsonObject root = document.object();

    VideoDetailPtr videoDetail;
    int audioStreamCount = file.audioStreamCount();
    QString audioStreams = file.audioStreams();
    const QJsonArray streams = ValidObjects::arrayForKey(root, QStringLiteral("streams"))
                                   .value_or(QJsonArray());
    for (const QJsonValue &entry : streams) {
        const QJsonObject stream = entry.toObject();
        const QString codecType = ValidObjects::stringForKey(stream, QStringLiteral("codec_type"));
        if (codecType == QLatin1String("video")) {
            // With several video streams the last one wins.
            videoDetail = std::make_shared<VideoDetail>();
            videoDetail->setDuration(millisecondsFromSeconds(
                ValidObjects::doubleForKey(stream, QStringLiteral("duration"))));
            videoDetail->setWidth(ValidObjects::intForKey(stream, QStringLiteral("width")));
            videoDetail->setHeight(ValidObjects::intForKey(stream, QStringLiteral("height")));
            videoDetail->setOriginalBitrate(
                ValidObjects::intForKey(stream, QStringLiteral("bit_rate")));
            videoDetail->setColorRange(
                ValidObjects::stringForKey(stream, QStringLiteral("color_range")));
            videoDetail->setColorSpace(
                ValidObjects::stringForKey(stream, QStringLiteral("color_space")));
            videoDetail->setColorTransfer(
                ValidObjects::stringForKey(stream, QStringLiteral("color_transfer")));
            videoDetail->setColorPrimaries(
                ValidObjects::stringForKey(stream, QStringLiteral("color_primaries")));
            file.setVideoDetail(videoDetail);
        } else if (codecType == QLatin1String("audio")) {
            ++audioStreamCount;
            audioStreams += QLatin1String("[0:")
                            + QString::number(
                                ValidObjects::intForKey(stream, QStringLiteral("index")))
                            + QLatin1Char(']');
        }
    }
    file.setAudioStreamCount(audioStreamCount);
    file.setAudioStreams(audioStreams);

    const double duration = millisecondsFromSeconds(formatSeconds(root));
    if (videoDetail) {
        videoDetail->setDuration(duration);
        // A cover picture in an audio file is a "video" stream too; a still that short is
        // not taken for a video.
        file.setIsVideo(duration > 500);
        file.setIsAudio(false);
    } else {
        file.setIsVideo(false);
        file.setIsAudio(audioStreamCount > 0);
    }
    if (file.isAudio()) {
        auto audioDetail = std::make_shared<VideoDetail>();
        audioDetail->setDuration(duration);
        file.setVideoDetail(audioDetail);
    }
    return true;
}

std::optional<double> formatDuration(const QByteArray &report)
{
    const QJsonDocument document = QJsonDocument::fromJson(report);
    if (!document.isObject())
        return std::nullopt;
    return millisecondsFromSeconds(formatSeconds(document.object()));
}

} // namespace ProbeReport
