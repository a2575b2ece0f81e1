#pragma once

#include "encoding/EncodingOption.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class File;
class VideoDetail;
using FilePtr = std::shared_ptr<File>;

// How a row of the file list reads and writes its file: its kind, the name it shows, the
// size menu of a video and the preserve-original default. The row (FileCell) applies these
// each time it is filled, and the list model applies them to every file as it enters the
// list, so that a video that is never scrolled into view still goes out with a size and bit
// rates chosen.
namespace FileRowRules {

enum class Kind { Video, Audio, Image, Document, Folder };

// What the rows follow of the user's choices: the selected encoding profile (none: the
// process-wide one) and whether originals are always preserved. The form hands its rows a
// source of these, asked each time a row is filled, so a choice made in the preferences
// reaches the next row filled; without a source, the process-wide profile and no preference.
struct Choices
{
    std::optional<QJsonObject> profile;
    bool alwaysPreserveOriginal = false;
};
using ChoicesSource = std::function<Choices()>;

Kind kindOf(const File &file);
// The picture of the image set for a kind ("icon_kind_video.png").
QString kindIconName(Kind kind);
// What each kind is called, for screen readers ("Video").
QString kindName(Kind kind);

// The name the row shows: the last path component, or "Folder: <name>" for a folder entry.
QString displayName(const File &file);
// The file's own path, for tool tips.
QString fullPath(const File &file);

// Writes a byte count as the window writes sizes elsewhere (the screen that shows the rows
// hands it over: the views do not know the session's formatter).
using SizeFormatter = std::function<QString(quint64 bytes)>;
// A duration in milliseconds as a clock reads: "0:07", "12:30", "1:02:03" (whole seconds,
// rounded).
QString durationText(double milliseconds);
// What a row says of its file besides the name: the size and, for a video or audio file the
// probe measured, its duration ("12.5 MB · 1:23"). Empty for a folder entry.
QString detailsText(const File &file, const SizeFormatter &formatSize);

// The size menu of a video: the selected profile's options for its frame size, with
// "Do Not Encode" last when hasDoNotEncode. Empty for a file that is not a video.
QList<EncodingOption> sizeOptions(const Choices &choices, const File &file, bool hasDoNotEncode);
// The text of an option in the size menu: its size, or "Do Not Encode" in the user's language
// (the option's own description stays the same everywhere, for pavlex-cli's --json).
QString sizeTitle(const EncodingOption &option);

// The option a filled menu selects: the last option whose width is the video's widthToEncode
// (when that is not 0, or when the video is marked not to be encoded), else the first.
int selectedSizeIndex(const QList<EncodingOption> &options, const VideoDetail &detail);

// What filling the menu writes: the selected option's width and bit rates.
void applySelectedOption(VideoDetail &detail, const EncodingOption &option);
// What choosing an entry writes: the same, and "do not encode" exactly for width 0.
void applyChosenOption(VideoDetail &detail, const EncodingOption &option);

// Whether a row offers the preserve-original check box for the file.
bool offersPreserveOriginal(const File &file, bool hasPreserveOriginal);

// Everything filling a row writes into the file: the size menu's selection of a video, and
// preserve-original ticked when the user always preserves originals.
void fill(const Choices &choices,
          const FilePtr &file,
          bool hasDoNotEncode,
          bool hasPreserveOriginal);

} // namespace FileRowRules
