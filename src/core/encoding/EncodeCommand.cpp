/*
 * Derives an encode's output name, its argument list and its expected size from a File and its
 * VideoDetail. The low-bit-rate rule rewrites the rate range inside the VideoDetail, and
 * arguments() only reads that range, so the rule has to be applied before the arguments are built.
 * The size estimate works the rule out for itself and changes nothing, so it can be asked for
 * before the rule has been applied.
 */
#include "encoding/EncodeCommand.h"

#include "encoding/EncodingLog.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The audio rate of a video's encode (its "-b:a").
const QString kVideoAudioRate = u"128k"_s;

} // namespace

namespace EncodeCommand {

// Strips one suffix and scales the number before it: "2500k" gives 2500 * 1000 = 2,500,000. A
// suffix alone, a lowercase "m", zero and negative rates all give nothing.
std::optional<double> bitsPerSecond(const QString &rate)
{
    const QString text = rate.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    double scale = 1;
    // A view into text, so chopping the suffix copies nothing; text must stay alive and unchanged
    // while it is used.
    QStringView digits = text;
    if (text.endsWith(u'k') || text.endsWith(u'K')) {
        scale = 1e3;
        digits.chop(1);
    } else if (text.endsWith(u'M')) {
        scale = 1e6;
        digits.chop(1);
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value * scale;
}

QString outputFileName(const File &file, bool audioAsMP3)
{
    // Only the last extension is dropped: "talk.v2.mov" gives "talk.v2".
    const QString base = QFileInfo(file.url().toLocalFile()).completeBaseName();
    const VideoDetailPtr detail = file.videoDetail();
    const bool preserve = detail && detail->preserveOriginal();
    // Without the suffix, a preserved "clip.mp4" would get an output of the same name; with it the
    // output is "clip_proxy.mp4".
    const QString stem = preserve ? base + "_proxy"_L1 : base;
    if (file.isAudio()) {
        qCDebug(lcEncoding) << (preserve ? "isAudio;preserveOriginal - setting path"
                                         : "isAudio - setting path");
        return stem + (audioAsMP3 ? ".mp3"_L1 : ".m4a"_L1);
    }
    const QString name = stem + ".mp4"_L1;
    if (preserve)
        qCDebug(lcEncoding).noquote() << "Preserving original, proxyfile" << name;
    return name;
}

namespace {

// The kilobits a low-rate source is encoded at, or nothing when its option's range holds.
std::optional<int> lowBitrateKilobits(const VideoDetail &detail)
{
    const int bitrate = detail.originalBitrate();
    // 0 means the stream did not say; "0k to 5k" would ruin the encode, so the chosen
    // option's range stays.
    if (bitrate <= 0 || bitrate > 1499999)
        return std::nullopt;
    // Whole-number division rounds down: 1,200,000 gives 1171. Since bitsPerSecond() counts a "k"
    // as 1000, the resulting rate lies slightly below the source's.
    return bitrate / 1024;
}

} // namespace

// Changes the caller's detail in place. The new range comes from the original bit rate, not from
// the range it replaces: a source of 1,200,000 gets "1171k" to "1176k".
bool applyLowBitrateRule(VideoDetail &detail)
{
    const std::optional<int> low = lowBitrateKilobits(detail);
    if (!low)
        return false;
    qCDebug(lcEncoding) << "Bitrate < 1500k, forcing original bitrate";
    const int kilobits = *low;
    detail.setMinBitrate(QString::number(kilobits) + u'k');
    detail.setMaxBitrate(QString::number(kilobits + 5) + u'k');
    return true;
}

// Each property is handled on its own, and an empty one adds no option, so a source without a
// colour description yields an empty list. A range name other than the four known here is also
// left out.
QStringList colorArguments(const VideoDetail &detail)
{
    QStringList args;
    const QString range = detail.colorRange();
    if (!range.isEmpty()) {
        qCDebug(lcEncoding) << "Color range data detected in source file";
        if (range == "tv"_L1 || range == "mpeg"_L1) {
            args << u"-color_range"_s << u"1"_s;
            qCDebug(lcEncoding) << "Setting limited color range (TV)";
        } else if (range == "pc"_L1 || range == "jpeg"_L1) {
            args << u"-color_range"_s << u"2"_s;
            qCDebug(lcEncoding) << "Setting full color range (PC)";
        }
    }
    const QString primaries = detail.colorPrimaries();
    if (!primaries.isEmpty()) {
        args << u"-color_primaries"_s << primaries;
        qCDebug(lcEncoding).noquote() << "Setting color primaries to" << primaries;
    }
    const QString transfer = detail.colorTransfer();
    if (!transfer.isEmpty()) {
        // ffprobe names these two by their systems, the encoder's option by their gamma.
        QString mapped = transfer;
        if (transfer == "bt470bg"_L1)
            mapped = u"gamma28"_s;
        else if (transfer == "bt470m"_L1)
            mapped = u"gamma22"_s;
        args << u"-color_trc"_s << mapped;
        qCDebug(lcEncoding).noquote() << "Setting color transfer characteristics to" << transfer;
    }
    return args;
}

QStringList arguments(const File &file, const QString &outputPath, bool audioAsMP3)
{
    const QString source = file.url().toLocalFile();
    // A file without details gets a default-constructed VideoDetail, so the code below can
    // dereference it without checking.
    const VideoDetailPtr detail = file.videoDetail() ? file.videoDetail()
                                                     : std::make_shared<VideoDetail>();
    QStringList args;
    if (file.isAudio()) {
        qCDebug(lcEncoding).noquote()
            << "encoded URL:" << QUrl::fromLocalFile(outputPath).toString();
        if (audioAsMP3) {
            qCDebug(lcEncoding) << "Audio file - converting to MP3";
            args << u"-i"_s << source << u"-codec:a"_s << u"libmp3lame"_s << u"-b:a"_s << u"192k"_s;
        } else {
            qCDebug(lcEncoding) << "Audio file - converting to M4A (AAC)";
            args << u"-i"_s << source << u"-codec:a"_s << u"aac"_s << u"-movflags"_s
                 << u"faststart"_s << u"-q:a"_s << u"2"_s;
        }
    } else {
        // Scale to the chosen width with an even height from the aspect ratio, then
        // deinterlace. The menu may offer a source's own odd width; libx264 refuses odd frame
        // widths, so such a choice is encoded one pixel narrower instead of failing outright.
        const int width = detail->widthToEncode() - detail->widthToEncode() % 2;
        // The height is rounded to the nearest even number. For a 16:9 source at width 1278, ow/a
        // is 718.875; half of it plus 0.5 is 359.9375, cut to 359 and doubled to 718.
        const QString videoFilter = u"[in]scale=%1:trunc(ow/a/2+0.5)*2[middle];[middle]"
                                    "yadif[out]"_s.arg(width);
        // The minimum rate serves as target, floor and buffer size, the maximum only as ceiling.
        // After the low-bit-rate rule, the encode is therefore held within 5 kilobits above its
        // target.
        const QStringList common{u"-q:v"_s,      u"1"_s,
                                 u"-b:v"_s,      detail->minBitrate(),
                                 u"-minrate"_s,  detail->minBitrate(),
                                 u"-maxrate"_s,  detail->maxBitrate(),
                                 u"-bufsize"_s,  detail->minBitrate(),
                                 u"-vcodec"_s,   u"libx264"_s,
                                 u"-pix_fmt"_s,  u"yuv410p"_s,
                                 u"-vf"_s,       videoFilter,
                                 u"-movflags"_s, u"faststart"_s,
                                 u"-c:a"_s,      u"aac"_s,
                                 u"-b:a"_s,      kVideoAudioRate};
        args << u"-i"_s << source;
        // The audioStreams() text goes straight in front of the amerge filter, so it must already
        // be written as filter input labels, as many as audioStreamCount() says.
        if (file.audioStreamCount() >= 2) {
            qCDebug(lcEncoding) << "Multiple audio streams detected - merging";
            args << u"-filter_complex"_s
                 << file.audioStreams() + " amerge=inputs="_L1
                        + QString::number(file.audioStreamCount());
            args << common;
        } else {
            // Raises the number of packets the muxer may hold back while it waits for every stream
            // to start; a stream that begins late can otherwise stop the encode.
            args << common << u"-max_muxing_queue_size"_s << u"9999"_s;
        }
    }
    args << colorArguments(*detail);
    // The output path has to stay last, because the tool applies options to the file named after
    // them. With "-y" an existing output is overwritten instead of the tool asking.
    args << u"-y"_s << outputPath;
    return args;
}

std::optional<double> expectedBytes(const File &file)
{
    const VideoDetailPtr source = file.videoDetail();
    if (!source || !file.isVideo() || source->duration() <= 0)
        return std::nullopt;
    // The low-bit-rate rule as the encoder applies it when the encode starts.
    const std::optional<int> low = lowBitrateKilobits(*source);
    // Takes the rule's rate without storing it, so an estimate leaves the chosen range as it was.
    const std::optional<double> video = low ? bitsPerSecond(QString::number(*low) + u'k')
                                            : bitsPerSecond(source->minBitrate());
    if (!video)
        return std::nullopt;
    // One audio rate is counted however many streams there are, as arguments() merges them into
    // one.
    const double audio = file.audioStreamCount() > 0 ? bitsPerSecond(kVideoAudioRate).value_or(0)
                                                     : 0;
    // Bits become bytes and milliseconds become seconds: 2500k video with sound for 60,000 ms is
    // 2,628,000 / 8 * 60 = 19,710,000 bytes.
    return (*video + audio) / 8.0 * (source->duration() / 1000.0);
}

} // namespace EncodeCommand
