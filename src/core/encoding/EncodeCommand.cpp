/*
 * Turns a file and its encoding choices into an output name and the argument list for ffmpeg. The
 * Encoder asks for the name first, derives the output path from it, lets applyLowBitrateRule()
 * adjust the chosen rates, and then calls arguments(). The rule must run before arguments(), which
 * copies the rates out of the VideoDetail as they are at that moment. Apart from that rule,
 * nothing here changes the file or its details.
 */
#include "encoding/EncodeCommand.h"

#include "encoding/EncodingLog.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QFileInfo>
#include <QUrl>

namespace EncodeCommand {

QString outputFileName(const File &file, bool audioAsMP3)
{
    // Only the last suffix is dropped: "clip.part1.mov" gives "clip.part1.mp4", or
    // "clip.part1_proxy.mp4" when the original is kept.
    const QString base = QFileInfo(file.url().toLocalFile()).completeBaseName();
    const VideoDetailPtr detail = file.videoDetail();
    // A file without details counts as one whose original is not kept.
    const bool preserve = detail && detail->preserveOriginal();
    const QString stem = preserve ? base + QLatin1String("_proxy") : base;
    if (file.isAudio()) {
        qCDebug(lcEncoding) << (preserve ? "isAudio;preserveOriginal - setting path"
                                         : "isAudio - setting path");
        return stem + (audioAsMP3 ? QLatin1String(".mp3") : QLatin1String(".m4a"));
    }
    const QString name = stem + QLatin1String(".mp4");
    if (preserve)
        qCDebug(lcEncoding).noquote() << "Preserving original, proxyfile" << name;
    return name;
}

bool applyLowBitrateRule(VideoDetail &detail)
{
    const int bitrate = detail.originalBitrate();
    // 0 means the stream did not say; "0k to 5k" would ruin the encode, so the chosen
    // option's range stays.
    if (bitrate <= 0 || bitrate > 1499999)
        return false;
    qCDebug(lcEncoding) << "Bitrate < 1500k, forcing original bitrate";
    // The division drops the remainder: 800000 bit/s gives 781, so the range is 781k to 786k. The
    // highest rate this rule takes, 1499999, gives 1464k to 1469k; from 1500000 on the chosen
    // range stays.
    const int kilobits = bitrate / 1024;
    detail.setMinBitrate(QString::number(kilobits) + QLatin1Char('k'));
    detail.setMaxBitrate(QString::number(kilobits + 5) + QLatin1Char('k'));
    return true;
}

QStringList colorArguments(const VideoDetail &detail)
{
    QStringList args;
    // Two spellings are accepted for each range. Any other value adds no option, which leaves the
    // choice to the encoder.
    const QString range = detail.colorRange();
    if (!range.isEmpty()) {
        qCDebug(lcEncoding) << "Color range data detected in source file";
        if (range == QLatin1String("tv") || range == QLatin1String("mpeg")) {
            args << QStringLiteral("-color_range") << QStringLiteral("1");
            qCDebug(lcEncoding) << "Setting limited color range (TV)";
        } else if (range == QLatin1String("pc") || range == QLatin1String("jpeg")) {
            args << QStringLiteral("-color_range") << QStringLiteral("2");
            qCDebug(lcEncoding) << "Setting full color range (PC)";
        }
    }
    // Unlike the transfer name below, the primaries are passed on under the name the source
    // reports.
    const QString primaries = detail.colorPrimaries();
    if (!primaries.isEmpty()) {
        args << QStringLiteral("-color_primaries") << primaries;
        qCDebug(lcEncoding).noquote() << "Setting color primaries to" << primaries;
    }
    const QString transfer = detail.colorTransfer();
    if (!transfer.isEmpty()) {
        // ffprobe names these two by their systems, the encoder's option by their gamma.
        QString mapped = transfer;
        if (transfer == QLatin1String("bt470bg"))
            mapped = QStringLiteral("gamma28");
        else if (transfer == QLatin1String("bt470m"))
            mapped = QStringLiteral("gamma22");
        // Names other than the two above pass unchanged. The log line shows the source's name, not
        // the mapped one.
        args << QStringLiteral("-color_trc") << mapped;
        qCDebug(lcEncoding).noquote() << "Setting color transfer characteristics to" << transfer;
    }
    return args;
}

// ffmpeg applies options to the next file named on the command line, so the order matters here:
// the input comes first, then everything that describes the output, and the output path last. Each
// argument is a list entry of its own and no shell reads them, so paths with blanks need no
// quoting.
QStringList arguments(const File &file, const QString &outputPath, bool audioAsMP3)
{
    const QString source = file.url().toLocalFile();
    // Missing details are replaced by default ones, so that the code below can use them without a
    // null check. The Encoder sets details on the file before it calls this.
    const VideoDetailPtr detail = file.videoDetail() ? file.videoDetail()
                                                     : std::make_shared<VideoDetail>();
    QStringList args;
    if (file.isAudio()) {
        qCDebug(lcEncoding).noquote()
            << "encoded URL:" << QUrl::fromLocalFile(outputPath).toString();
        if (audioAsMP3) {
            qCDebug(lcEncoding) << "Audio file - converting to MP3";
            args << QStringLiteral("-i") << source << QStringLiteral("-codec:a")
                 << QStringLiteral("libmp3lame") << QStringLiteral("-b:a")
                 << QStringLiteral("192k");
        } else {
            qCDebug(lcEncoding) << "Audio file - converting to M4A (AAC)";
            args << QStringLiteral("-i") << source << QStringLiteral("-codec:a")
                 << QStringLiteral("aac") << QStringLiteral("-movflags")
                 << QStringLiteral("faststart") << QStringLiteral("-q:a") << QStringLiteral("2");
        }
    } else {
        // Scale to the chosen width with an even height from the aspect ratio, then
        // deinterlace. The menu may offer a source's own odd width; libx264 refuses odd frame
        // widths, so such a choice is encoded one pixel narrower instead of failing outright.
        const int width = detail->widthToEncode() - detail->widthToEncode() % 2;
        // In the filter, ow is the output width and a the source's aspect ratio, so ow/a is the
        // exact height; half of it is rounded and doubled. A 1920x1080 source at width 854 gives
        // 480.375, half is 240.19, rounded 240, so the height is 480.
        const QString videoFilter = QStringLiteral(
                                        "[in]scale=%1:trunc(ow/a/2+0.5)*2[middle];[middle]"
                                        "yadif[out]")
                                        .arg(width);
        // Shared by both audio cases below. The lower rate serves as target, minimum and buffer
        // size, the upper one only as maximum, so both must be set by now; the Encoder fills in a
        // menu option when none was chosen.
        const QStringList common{QStringLiteral("-q:v"),      QStringLiteral("1"),
                                 QStringLiteral("-b:v"),      detail->minBitrate(),
                                 QStringLiteral("-minrate"),  detail->minBitrate(),
                                 QStringLiteral("-maxrate"),  detail->maxBitrate(),
                                 QStringLiteral("-bufsize"),  detail->minBitrate(),
                                 QStringLiteral("-vcodec"),   QStringLiteral("libx264"),
                                 QStringLiteral("-pix_fmt"),  QStringLiteral("yuv410p"),
                                 QStringLiteral("-vf"),       videoFilter,
                                 QStringLiteral("-movflags"), QStringLiteral("faststart"),
                                 QStringLiteral("-c:a"),      QStringLiteral("aac"),
                                 QStringLiteral("-b:a"),      QStringLiteral("128k")};
        args << QStringLiteral("-i") << source;
        if (file.audioStreamCount() >= 2) {
            qCDebug(lcEncoding) << "Multiple audio streams detected - merging";
            // amerge joins the listed streams into one with the channels of all. The count given
            // to it must match the number of stream labels in audioStreams(), or ffmpeg rejects
            // the filter.
            args << QStringLiteral("-filter_complex")
                 << file.audioStreams() + QLatin1String(" amerge=inputs=")
                        + QString::number(file.audioStreamCount());
            args << common;
        } else {
            args << common << QStringLiteral("-max_muxing_queue_size") << QStringLiteral("9999");
        }
    }
    args << colorArguments(*detail);
    // With "-y" an existing output is overwritten without a question. The Encoder relies on this:
    // it gives the tool no standard input to answer from, and a file encoded again writes over its
    // own earlier output.
    args << QStringLiteral("-y") << outputPath;
    return args;
}

} // namespace EncodeCommand
