/*
 * Turns ffprobe's JSON report into a plain value and then into the fields of a File record. The
 * work is split in two: parse() builds a Parsed from the bytes and touches no record, so it can
 * run on a worker, while apply() writes that value into the File. applyToFile() chains both for
 * callers that need no such split, and formatDuration() takes a shortcut to the container duration
 * alone. Durations on every path go through millisecondsFromSeconds(), so they are rounded alike.
 */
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

// A report without a "format" object is read as an empty one, so a missing section and a missing
// duration end the same way.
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
    // For example 12.3456 s becomes 1234.56, rounds to 1235, and comes back as 12.35 s or 12350
    // ms. Results are therefore steps of 10 ms.
    return std::round(seconds * 100) / 100 * 1000;
}

Parsed parse(const QByteArray &report)
{
    Parsed parsed;
    const QJsonDocument document = QJsonDocument::fromJson(report);
    // Bytes that do not parse give a null document, so this one test covers broken JSON as well as
    // a valid top-level array.
    if (!document.isObject())
        return parsed;
    parsed.isObject = true;
    const QJsonObject root = document.object();

    const QJsonArray streams = ValidObjects::arrayForKey(root, QStringLiteral("streams"))
                                   .value_or(QJsonArray());
    for (const QJsonValue &entry : streams) {
        const QJsonObject stream = entry.toObject();
        const QString codecType = ValidObjects::stringForKey(stream, QStringLiteral("codec_type"));
        if (codecType == QLatin1String("video")) {
            // With several video streams the last one wins. Its own duration is replaced by
            // the container's below, so it is not kept.
            parsed.hasVideo = true;
            parsed.videoWidth = ValidObjects::intForKey(stream, QStringLiteral("width"));
            parsed.videoHeight = ValidObjects::intForKey(stream, QStringLiteral("height"));
            parsed.videoBitrate = ValidObjects::intForKey(stream, QStringLiteral("bit_rate"));
            parsed.colorRange = ValidObjects::stringForKey(stream, QStringLiteral("color_range"));
            parsed.colorSpace = ValidObjects::stringForKey(stream, QStringLiteral("color_space"));
            parsed.colorTransfer = ValidObjects::stringForKey(stream,
                                                              QStringLiteral("color_transfer"));
            parsed.colorPrimaries = ValidObjects::stringForKey(stream,
                                                               QStringLiteral("color_primaries"));
        } else if (codecType == QLatin1String("audio")) {
            // The index counts streams of every type: in a file with video at 0, the first audio
            // stream is usually 1.
            parsed.audioStreamIndexes.append(
                ValidObjects::intForKey(stream, QStringLiteral("index")));
        }
    }
    // Read after the loop because it belongs to the container, and it is set even when the report
    // lists no streams.
    parsed.duration = millisecondsFromSeconds(formatSeconds(root));
    return parsed;
}

bool apply(File &file, const Parsed &parsed)
{
    if (!parsed.isObject) {
        file.setIsVideo(false);
        return false;
    }

    // A second probe of the same record adds to what the first found, as the count and the
    // selectors have always been kept.
    int audioStreamCount = file.audioStreamCount();
    // The selectors are joined without a separator: audio streams 1 and 2 give "[0:1][0:2]".
    QString audioStreams = file.audioStreams();
    for (const int index : parsed.audioStreamIndexes) {
        ++audioStreamCount;
        audioStreams += QLatin1String("[0:") + QString::number(index) + QLatin1Char(']');
    }
    file.setAudioStreamCount(audioStreamCount);
    file.setAudioStreams(audioStreams);

    if (parsed.hasVideo) {
        // A new detail object is filled and then put in place, so values of an earlier probe do
        // not linger in it.
        auto videoDetail = std::make_shared<VideoDetail>();
        videoDetail->setDuration(parsed.duration);
        videoDetail->setWidth(parsed.videoWidth);
        videoDetail->setHeight(parsed.videoHeight);
        videoDetail->setOriginalBitrate(parsed.videoBitrate);
        videoDetail->setColorRange(parsed.colorRange);
        videoDetail->setColorSpace(parsed.colorSpace);
        videoDetail->setColorTransfer(parsed.colorTransfer);
        videoDetail->setColorPrimaries(parsed.colorPrimaries);
        file.setVideoDetail(videoDetail);
        // A cover picture in an audio file is a "video" stream too; a still that short is
        // not taken for a video.
        file.setIsVideo(parsed.duration > 500);
        // A file with a video stream is not marked as audio even when its duration is 500 ms or
        // less; it then counts as neither.
        file.setIsAudio(false);
    } else {
        file.setIsVideo(false);
        // The count includes streams found by an earlier probe of the record, not just those of
        // this report.
        file.setIsAudio(audioStreamCount > 0);
    }
    // An audio file also keeps its duration in a VideoDetail; its size, bitrate and colour fields
    // are left as constructed.
    if (file.isAudio()) {
        auto audioDetail = std::make_shared<VideoDetail>();
        audioDetail->setDuration(parsed.duration);
        file.setVideoDetail(audioDetail);
    }
    return true;
}

bool applyToFile(File &file, const QByteArray &report)
{
    return apply(file, parse(report));
}

std::optional<double> formatDuration(const QByteArray &report)
{
    // Parses the report directly instead of calling parse(), since the streams are not needed
    // here.
    const QJsonDocument document = QJsonDocument::fromJson(report);
    if (!document.isObject())
        return std::nullopt;
    return millisecondsFromSeconds(formatSeconds(document.object()));
}

} // namespace ProbeReport
