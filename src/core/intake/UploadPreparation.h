#pragma once

#include "encoding/EncodingOption.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class Credit;
class File;
class Folder;
class MediaLibraryCategory;
class Project;
using CreditPtr = std::shared_ptr<Credit>;
using FilePtr = std::shared_ptr<File>;
using FolderPtr = std::shared_ptr<Folder>;
using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;
using ProjectPtr = std::shared_ptr<Project>;

// The steps between an accepted file list and the start of a run, shared by the file forms
// and the command-line front end: each video's size and bit rates, preserve-original, the
// storage check, the managed-tag check and the parameters the upload reads.
namespace UploadPreparation {

// ---- sizes and bit rates ------------------------------------------------------------------

// A video row's size menu (the selected profile's options for the probed frame size, plus
// "Do Not Encode" last when the form offers it). Empty for a file that is not a video.
QList<EncodingOption> sizeOptions(const FilePtr &file, bool hasDoNotEncode);

// The option for a wanted width: the menu's first option for 0, "Do Not Encode" (the last)
// when doNotEncode and it is offered, else the option of exactly that width. exact is false
// when the wanted width was not on the menu and the first option was taken instead.
struct SizeChoice
{
    EncodingOption option;
    bool exact = true;
};
std::optional<SizeChoice> chooseSize(const QList<EncodingOption> &options,
                                     int wantedWidth,
                                     bool doNotEncode);

// Writes the choice into the file's record: width to encode, bit rates, and "do not encode"
// for the option of width 0. What a row's size menu does when the user picks an entry.
void applySize(const FilePtr &file, const EncodingOption &option);

// Sets preserve-original on a video or audio file (other files have nothing to preserve).
void applyPreserveOriginal(const FilePtr &file, bool preserve);

// ---- storage ------------------------------------------------------------------------------

inline constexpr char kStorageLimitMessage[]
    = "Storage limit exceeded. Please contact System Administrator.";

// The sum of the files' sizes; folder entries count 0.
double totalSelectedBytes(const QList<FilePtr> &files);
// True when the files fit into the free space quota - used (equal values pass). Writes the
// log line "Quota check: totalSelectedBytes = %f, freeSpace = %f".
bool fitsInQuota(const QList<FilePtr> &files, double storageQuota, double storageUsed);

// ---- tags ---------------------------------------------------------------------------------

// With managed tagging a tag can only be one of the category's own: the first wanted tag
// that is not offered, or nothing when every one is.
std::optional<QString> firstTagNotOffered(const QStringList &wanted, const QStringList &offered);

// ---- upload parameters --------------------------------------------------------------------

// The media library form's map: "category" (the ID, when a category is chosen), "tags" (a
// copy, when there is at least one), "credits" (those with non-empty text, in the given
// order, when there is at least one), "username" (always).
QVariantMap mediaLibraryParameters(const MediaLibraryCategoryPtr &category,
                                   const QStringList &tags,
                                   const QList<CreditPtr> &credits,
                                   const QString &username);

// The project form's map: "project" and "folder" (the IDs, always), "tags" (when there is at
// least one), "description" (as typed, not trimmed, when not empty), "username" (always).
QVariantMap projectParameters(const ProjectPtr &project,
                              const FolderPtr &folder,
                              const QStringList &tags,
                              const QString &description,
                              const QString &username);

} // namespace UploadPreparation
