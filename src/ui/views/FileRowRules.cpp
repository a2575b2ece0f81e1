/*
 * Turns one File record into what a row of the list shows, and writes the row's defaults and
 * choices back into the record's video detail. Nothing is cached: each function works from the
 * record it is given. The name and the extension test share one path helper, so they agree on the
 * last component. On the writing side, fill builds the size options, picks an index among them and
 * copies that option's width and bit rates into the detail, while applyChosenOption does the same
 * for an explicit choice and also settles the do-not-encode and encode-success flags.
 */
#include "views/FileRowRules.h"

#include "encoding/FFmpegUtilities.h"
#include "model/File.h"
#include "model/VideoDetail.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace FileRowRules {

namespace {

// QFileInfo gives an empty file name for a path that ends with a slash, so "/a/b/" is retried as
// "/a/b" and yields "b". The bare root "/" still yields an empty string.
QString lastPathComponent(const File &file)
{
    const QString path = file.url().isLocalFile() ? file.url().toLocalFile() : file.url().path();
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) // a folder URL that ends with "/"
        name = QFileInfo(path.chopped(path.endsWith(u'/') ? 1 : 0)).fileName();
    return name;
}

} // namespace

// The order decides: a folder entry is a folder whatever its name, and the record's own video and
// audio answers win over the extension, which is only the fallback.
Kind kindOf(const File &file)
{
    if (file.isFolderEntry())
        return Kind::Folder;
    if (file.isVideo())
        return Kind::Video;
    if (file.isAudio())
        return Kind::Audio;
    static const QStringList pictures{u"jpg"_s,
                                      u"jpeg"_s,
                                      u"png"_s,
                                      u"gif"_s,
                                      u"tif"_s,
                                      u"tiff"_s,
                                      u"bmp"_s,
                                      u"webp"_s,
                                      u"heic"_s};
    static const QStringList sounds{u"mp3"_s, u"m4a"_s, u"wav"_s, u"aac"_s, u"flac"_s};
    // Only the part after the last dot counts, in lower case: "scan.v2.JPG" gives "jpg" and is a
    // picture. Entries added to either list must therefore be lower case and without a dot.
    const QString extension = QFileInfo(lastPathComponent(file)).suffix().toLower();
    if (pictures.contains(extension))
        return Kind::Image;
    // Sound files taken without a probe (mp3, m4a) are audio all the same.
    if (sounds.contains(extension))
        return Kind::Audio;
    return Kind::Document;
}

QString kindIconName(Kind kind)
{
    switch (kind) {
    case Kind::Video:
        return u"icon_kind_video.png"_s;
    case Kind::Audio:
        return u"icon_kind_audio.png"_s;
    case Kind::Image:
        return u"icon_kind_image.png"_s;
    case Kind::Document:
        return u"icon_kind_document.png"_s;
    case Kind::Folder:
        return u"icon_kind_folder.png"_s;
    }
    return {};
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Video:
        return QCoreApplication::translate("FileRowRules", "Video");
    case Kind::Audio:
        return QCoreApplication::translate("FileRowRules", "Audio");
    case Kind::Image:
        return QCoreApplication::translate("FileRowRules", "Picture");
    case Kind::Document:
        return QCoreApplication::translate("FileRowRules", "Document");
    case Kind::Folder:
        return QCoreApplication::translate("FileRowRules", "Folder");
    }
    return {};
}

QString displayName(const File &file)
{
    const QString name = lastPathComponent(file);
    if (file.isFolderEntry())
        return QCoreApplication::translate("FileRowRules", "Folder: %1").arg(name);
    return name;
}

QString fullPath(const File &file)
{
    return file.url().isLocalFile() ? file.url().toLocalFile() : file.url().toString();
}

QString durationText(double milliseconds)
{
    // Rounds before splitting into units, so a carry reaches the minutes: 59600 ms becomes 60 s
    // and reads "1:00", not "0:60". Negative input reads "0:00".
    const qint64 total = qMax<qint64>(0, qRound64(milliseconds / 1000.0));
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    const QLatin1Char zero('0');
    if (hours > 0)
        return u"%1:%2:%3"_s.arg(hours).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
    return u"%1:%2"_s.arg(minutes).arg(seconds, 2, 10, zero);
}

QString detailsText(const File &file, const SizeFormatter &formatSize)
{
    if (file.isFolderEntry())
        return {};
    // A negative size counts as 0, since the cast to unsigned would make it a huge number.
    const quint64 bytes = file.size() > 0 ? quint64(file.size()) : 0;
    QString text = formatSize
                       ? formatSize(bytes)
                       : QLocale().formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
    const VideoDetailPtr detail = file.videoDetail();
    if ((file.isVideo() || file.isAudio()) && detail && detail->duration() > 0)
        text += u" · "_s + durationText(detail->duration());
    return text;
}

QList<EncodingOption> sizeOptions(const Choices &choices, const File &file, bool hasDoNotEncode)
{
    // A video without a detail has no frame size to build options from, so it gets an empty list,
    // as other files do.
    const VideoDetailPtr detail = file.videoDetail();
    if (!file.isVideo() || !detail)
        return {};
    const QSizeF size(detail->width(), detail->height());
    if (choices.profile)
        return FFmpegUtilities::resolutionsBySize(*choices.profile, size, hasDoNotEncode);
    return FFmpegUtilities::resolutionsBySize(size, hasDoNotEncode);
}

// With widths 1920, 1280, 0 and a widthToEncode of 1280 the result is 1. A widthToEncode of 0
// matches the last entry, but 0 also means that nothing was chosen yet, so index 2 is returned
// only when doNotEncode is set, else 0. The result is 0 for an empty list too, so callers must
// check for that before indexing.
int selectedSizeIndex(const QList<EncodingOption> &options, const VideoDetail &detail)
{
    int noted = 0;
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).width == detail.widthToEncode())
            noted = i;
    }
    if (detail.widthToEncode() != 0 || detail.doNotEncode())
        return noted;
    return 0;
}

void applySelectedOption(VideoDetail &detail, const EncodingOption &option)
{
    detail.setWidthToEncode(option.width);
    detail.setMinBitrate(option.minBitrate);
    detail.setMaxBitrate(option.maxBitrate);
}

// The comparison must come before the writes below, which overwrite the old width and flag it
// reads. Choosing the same option again leaves the encode-success flag as it was.
void applyChosenOption(VideoDetail &detail, const EncodingOption &option)
{
    // A copy encoded for another size (a file given back after a cancelled run) no longer
    // serves: the next run encodes it again.
    if (detail.widthToEncode() != option.width || detail.doNotEncode() != (option.width == 0))
        detail.setEncodeSuccess(false);
    applySelectedOption(detail, option);
    detail.setDoNotEncode(option.width == 0);
}

bool offersPreserveOriginal(const File &file, bool hasPreserveOriginal)
{
    return hasPreserveOriginal && !file.isFolderEntry() && (file.isVideo() || file.isAudio());
}

// Runs again on each refill: a width that is still on offer is kept, but preserve-original is
// ticked again while the preference is on, undoing a manual untick. It never sets or clears the
// do-not-encode flag.
void fill(const Choices &choices, const FilePtr &file, bool hasDoNotEncode, bool hasPreserveOriginal)
{
    if (!file)
        return;
    const VideoDetailPtr detail = file->videoDetail();
    if (!detail)
        return;
    if (offersPreserveOriginal(*file, hasPreserveOriginal) && choices.alwaysPreserveOriginal)
        detail->setPreserveOriginal(true);
    const QList<EncodingOption> options = sizeOptions(choices, *file, hasDoNotEncode);
    if (!options.isEmpty())
        applySelectedOption(*detail, options.at(selectedSizeIndex(options, *detail)));
}

QString sizeTitle(const EncodingOption &option)
{
    return option.isDoNotEncode() ? QCoreApplication::translate("FileRowRules", "Do Not Encode")
                                  : option.sizeDescription;
}

} // namespace FileRowRules
