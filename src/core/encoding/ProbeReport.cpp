/*
 * Turns ffprobe's JSON output into a plain value and then into the fields of a File. parse()
 * touches only its own result, while apply() changes the file, so the two can run on different
 * threads, with parse() first. The duration comes from the container, not from a stream, in both
 * parse() and formatDuration().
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

using namespace Qt::StringLiterals;

namespace {

// A report without a "format" object is read as if that object were empty.
double formatSeconds(const QJsonObject &report)
{
    const QJsonObject format = ValidObjects::dictionaryForKey(report, u"format"_s)
                                   .value_or(QJsonObject());
    return ValidObjects::doubleForKey(format, u"duration"_s);
}

} // namespace

namespace ProbeReport {

QStringList arguments(const QString &path)
{
    // "quiet" silences the tool's log, and the JSON goes to standard output. The path comes last,
    // as the input.
    return {u"-v"_s,
            u"quiet"_s,
            u"-print_format"_s,
            u"json"_s,
            u"-show_entries"_s,
            u"format=duration"_s,
            u"-show_streams"_s,
            path};
}

double millisecondsFromSeconds(double seconds)
{
    // 12.3456 s becomes 1234.56, rounds to 1235, then gives 12.35 s and 12350 ms; results are thus
    // steps of 10 ms.
    return std::round(seconds * 100) / 100 * 1000;
}

Parsed parse(const QByteArray &report)
{
    Parsed parsed;
    const QJsonDocument document = QJsonDocument::fromJson(report);
    // Text that does not parse gives a null document, which is not an object either, so both cases
    // leave isObject false.
    if (!document.isObject())
        return parsed;
    parsed.isObject = true;
    const QJsonObject root = document.object();

    const QJsonArray streams = ValidObjects::arrayForKey(root, u"streams"_s).value_or(QJsonArray());
    // Streams of other types, such as subtitles, match neither branch and are passed over.
    for (const QJsonValue &entry : streams) {
        const QJsonObject stream = entry.toObject();
        const QString codecType = ValidObjects::stringForKey(stream, u"codec_type"_s);
        if (codecType == "video"_L1) {
            // With several video streams the last one wins. Its own duration is replaced by
            // the container's below, so it is not kept.
            parsed.hasVideo = true;
            // A later video stream overwrites the whole set of values, so size, bit rate and
            // colours come from the same stream.
            parsed.videoWidth = ValidObjects::intForKey(stream, u"width"_s);
            parsed.videoHeight = ValidObjects::intForKey(stream, u"height"_s);
            parsed.videoBitrate = ValidObjects::intForKey(stream, u"bit_rate"_s);
            parsed.colorRange = ValidObjects::stringForKey(stream, u"color_range"_s);
            parsed.colorSpace = ValidObjects::stringForKey(stream, u"color_space"_s);
            parsed.colorTransfer = ValidObjects::stringForKey(stream, u"color_transfer"_s);
            parsed.colorPrimaries = ValidObjects::stringForKey(stream, u"color_primaries"_s);
        } else if (codecType == "audio"_L1) {
            // This is the index among all streams, not among audio streams: with video at 0, the
            // first audio stream is usually 1.
            parsed.audioStreamIndexes.append(ValidObjects::intForKey(stream, u"index"_s));
        }
    }
    // Set whatever streams were found, as apply() needs it for audio files too.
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
    // Stream indexes 1 and 2 are appended as "[0:1][0:2]", where 0 is the first input in ffmpeg's
    // notation.
    QString audioStreams = file.audioStreams();
    for (const int index : parsed.audioStreamIndexes) {
        ++audioStreamCount;
        audioStreams += "[0:"_L1 + QString::number(index) + u']';
    }
    file.setAudioStreamCount(audioStreamCount);
    file.setAudioStreams(audioStreams);

    if (parsed.hasVideo) {
        // A fresh detail replaces the file's previous one, so values stored there earlier are not
        // carried over.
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
        // A video stream rules out audio, even when the file has audio streams or is too short to
        // count as video. The audio block below then leaves the detail just set alone.
        file.setIsAudio(false);
    } else {
        file.setIsVideo(false);
        // Uses the running count, including streams found by an earlier probe.
        file.setIsAudio(audioStreamCount > 0);
    }
    // Audio files use the same detail type, with only the duration filled in.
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
    // Skips the streams, for callers that need just the length; no value means an unreadable
    // report, which differs from a duration of 0.
    const QJsonDocument document = QJsonDocument::fromJson(report);
    if (!document.isObject())
        return std::nullopt;
    return millisecondsFromSeconds(formatSeconds(document.object()));
}

} // namespace ProbeReport
