#pragma once

#include "encoding/EncodingOption.h"

#include <QJsonObject>
#include <QList>
#include <QSizeF>

// Encoding options and bit rates for a frame size, from an encoding profile.
//
// The members without a profile argument read the selected profile of
// ProfileStore::sharedInstance() when they are called, so a change of profile affects every
// menu built afterwards. The members with a profile argument do the same work on the given
// profile and touch no shared state. Main thread only.
class FFmpegUtilities final
{
public:
    FFmpegUtilities() = delete;

    // The format menu of a file's row: the profile's targets no wider than the source, the
    // source's own size where it adds something, and "Do Not Encode" when asked for.
    static QList<EncodingOption> resolutionsBySize(QSizeF size, bool hasDoNotEncode);
    static QList<EncodingOption> resolutionsBySize(const QJsonObject &profile,
                                                   QSizeF size,
                                                   bool hasDoNotEncode);

    // The options for a frame size before filtering: the 16:9 or 4:3 presets (upright for
    // portrait sources) or, for any other shape, the dynamic options.
    static QList<EncodingOption> encodingOptionsForSize(QSizeF size);
    static QList<EncodingOption> encodingOptionsForSize(const QJsonObject &profile, QSizeF size);

    // The source size, 75 % and 50 % of it (the scaled ones only with an even width).
    static QList<EncodingOption> getDynamicResolutionsForNonstandardSize(QSizeF size);
    static QList<EncodingOption> getDynamicResolutionsForNonstandardSize(const QJsonObject &profile,
                                                                         QSizeF size);

    // The first dynamicBitrates entry whose minSize the width or the height reaches.
    static BitratePair bitratesForSize(QSizeF size);
    static BitratePair bitratesForSize(const QJsonObject &profile, QSizeF size);
    static BitratePair bitratesForSize(QSizeF size, double multiplier);
    static BitratePair bitratesForSize(const QJsonObject &profile, QSizeF size, double multiplier);

    // Reads an integer the way profile files may write it: a number, or a number as text.
    static int profileInt(const QJsonValue &value);
};
