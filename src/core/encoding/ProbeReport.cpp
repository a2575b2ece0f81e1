#include "encoding/ProbeReport.h"

#include "encoding/EncodingLog.h"
#include "encoding/FFmpegUtilities.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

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

double number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        static const QRegularExpression numeric(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        const QString trimmed = value.toString().trimmed();
        if (numeric.match(trimmed).hasMatch())
            return trimmed.toDouble();
    }
    return 0;
}

int integer(const QJsonValue &value)
{
    return FFmpegUtilities::profileInt(value);
}

QString text(const QJsonValue &value)
{
    const QString string = value.toString();
    return string.isEmpty() ? QString() : string;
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
    const QJsonArray streams = root.value(QLatin1String("streams")).toArray();
    for (const QJsonValue &entry : streams) {
        const QJsonObject stream = entry.toObject();
        const QString codecType = stream.value(QLatin1String("codec_type")).toString();
        if (codecType == QLatin1String("video")) {
            // With several video streams the last one wins.
            videoDetail = std::make_shared<VideoDetail>();
            videoDetail->setDuration(
                millisecondsFromSeconds(number(stream.value(QLatin1String("duration")))));
            videoDetail->setWidth(integer(stream.value(QLatin1String("width"))));
            videoDetail->setHeight(integer(stream.value(QLatin1String("height"))));
            videoDetail->setOriginalBitrate(integer(stream.value(QLatin1String("bit_rate"))));
            videoDetail->setColorRange(text(stream.value(QLatin1String("color_range"))));
            videoDetail->setColorSpace(text(stream.value(QLatin1String("color_space"))));
            videoDetail->setColorTransfer(text(stream.value(QLatin1String("color_transfer"))));
            videoDetail->setColorPrimaries(text(stream.value(QLatin1String("color_primaries"))));
            file.setVideoDetail(videoDetail);
        } else if (codecType == QLatin1String("audio")) {
            ++audioStreamCount;
            audioStreams += QLatin1String("[0:")
                            + QString::number(integer(stream.value(QLatin1String("index"))))
                            + QLatin1Char(']');
        }
    }
    file.setAudioStreamCount(audioStreamCount);
    file.setAudioStreams(audioStreams);

    const double duration = millisecondsFromSeconds(
        number(root.value(QLatin1String("format")).toObject().value(QLatin1String("duration"))));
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
    return millisecondsFromSeconds(number(
        document.object().value(QLatin1String("format")).toObject().value(QLatin1String("duration"))));
}

} // namespace ProbeReport
