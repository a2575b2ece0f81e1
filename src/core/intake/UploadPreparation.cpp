/*
 * Applies the user's choices to file records and builds the maps an upload is started with. For a
 * video, sizeOptions makes the menu, chooseSize picks an entry from it and applySize writes that
 * entry into the record. The quota and tag checks only read their input and leave the reaction to
 * the caller. The functions keep no state between calls; what lasts is what the two apply
 * functions write into the shared video detail.
 */
#include "intake/UploadPreparation.h"

#include "encoding/FFmpegUtilities.h"
#include "model/Credit.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/VideoDetail.h"
#include "platform/Logging.h"

#include <QSizeF>

using namespace Qt::StringLiterals;

namespace UploadPreparation {

QList<EncodingOption> sizeOptions(const FilePtr &file, bool hasDoNotEncode)
{
    // The empty list returned here makes chooseSize answer nullopt, so there is nothing to apply.
    if (!file || !file->isVideo() || !file->videoDetail())
        return {};
    const auto detail = file->videoDetail();
    return FFmpegUtilities::resolutionsBySize(QSizeF(detail->width(), detail->height()),
                                              hasDoNotEncode);
}

std::optional<SizeChoice> chooseSize(const QList<EncodingOption> &options,
                                     int wantedWidth,
                                     bool doNotEncode)
{
    if (options.isEmpty())
        return std::nullopt;
    // Tested before the width, so doNotEncode wins over a wanted width. Only the last entry is
    // examined, which relies on the menu's order.
    if (doNotEncode && options.last().isDoNotEncode())
        return SizeChoice{options.last(), true};
    // With no width wanted the first option is an exact answer, unless doNotEncode was asked for
    // and not offered.
    if (wantedWidth <= 0)
        return SizeChoice{options.first(), !doNotEncode};
    // On a menu of 1920, 1280 and 0, wanting 1280 gives that entry with exact true; wanting 1000
    // falls through to 1920 with exact false.
    for (const EncodingOption &option : options)
        if (option.width == wantedWidth && !option.isDoNotEncode())
            return SizeChoice{option, true};
    return SizeChoice{options.first(), false};
}

void applySize(const FilePtr &file, const EncodingOption &option)
{
    if (!file || !file->videoDetail())
        return;
    const auto detail = file->videoDetail();
    detail->setWidthToEncode(option.width);
    detail->setMinBitrate(option.minBitrate);
    detail->setMaxBitrate(option.maxBitrate);
    // Written both ways, so picking a real width later clears an earlier choice not to encode.
    detail->setDoNotEncode(option.width == 0);
}

void applyPreserveOriginal(const FilePtr &file, bool preserve)
{
    if (!file || !file->videoDetail() || !(file->isVideo() || file->isAudio()))
        return;
    file->videoDetail()->setPreserveOriginal(preserve);
}

double totalSelectedBytes(const QList<FilePtr> &files)
{
    double total = 0;
    for (const FilePtr &file : files)
        if (file && !file->isFolderEntry())
            total += file->size();
    return total;
}

bool fitsInQuota(const QList<FilePtr> &files, double storageQuota, double storageUsed)
{
    const double total = totalSelectedBytes(files);
    const double freeSpace = storageQuota - storageUsed;
    PAVLEX_LOG("Quota check: totalSelectedBytes = {:f}, freeSpace = {:f}", total, freeSpace);
    // With quota 100 and 60 used, files of 40 pass. When usage already exceeds the quota the free
    // space is negative, and even a total of 0 fails.
    return !(freeSpace < total);
}

// Follows the order of wanted and compares exactly, case included. An empty wanted list passes; an
// empty offered list fails on the first tag.
std::optional<QString> firstTagNotOffered(const QStringList &wanted, const QStringList &offered)
{
    for (const QString &tag : wanted)
        if (!offered.contains(tag))
            return tag;
    return std::nullopt;
}

QVariantMap mediaLibraryParameters(const MediaLibraryCategoryPtr &category,
                                   const QStringList &tags,
                                   const QList<CreditPtr> &credits,
                                   const QString &username)
{
    QVariantMap parameters;
    if (category)
        parameters.insert(u"category"_s, qint32(category->ID()));
    if (!tags.isEmpty())
        parameters.insert(u"tags"_s, QStringList(tags));
    // Null credits are dropped too. The list holds the same shared objects, not copies, and a
    // reader must take it out of the QVariant as QList<CreditPtr>.
    QList<CreditPtr> filled;
    for (const CreditPtr &credit : credits)
        if (credit && !credit->stringValue().isEmpty())
            filled << credit;
    if (!filled.isEmpty())
        parameters.insert(u"credits"_s, QVariant::fromValue(filled));
    parameters.insert(u"username"_s, username);
    return parameters;
}

QVariantMap projectParameters(const ProjectPtr &project,
                              const FolderPtr &folder,
                              const QStringList &tags,
                              const QString &description,
                              const QString &username)
{
    QVariantMap parameters;
    // Unlike the category above, a null project or folder is still entered, with ID 0, so both
    // keys can be relied on.
    parameters.insert(u"project"_s, qint32(project ? project->ID() : 0));
    parameters.insert(u"folder"_s, qint32(folder ? folder->ID() : 0));
    if (!tags.isEmpty())
        parameters.insert(u"tags"_s, QStringList(tags));
    if (!description.isEmpty())
        parameters.insert(u"description"_s, description);
    parameters.insert(u"username"_s, username);
    return parameters;
}

} // namespace UploadPreparation
