/*
 * Turns a frame size and a JSON encoding profile into the list of sizes and bit rates offered for
 * a file. resolutionsBySize() is the outermost step: it takes candidates from
 * encodingOptionsForSize(), which picks either a fixed preset ladder or sizes scaled from the
 * source, then filters them and adds the source size where needed. Bit rates for sizes that are
 * not presets come from the profile's threshold list. Overloads without a profile argument read
 * the selected one from the shared ProfileStore on every call and pass it on.
 */
#include "encoding/FFmpegUtilities.h"

#include "encoding/EncodingLog.h"
#include "encoding/ProfileStore.h"
#include "model/ValidObjects.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// ValidObjects reads numbers by key, so the bare value is wrapped in a one-entry object to go
// through the same conversion.
double profileDouble(const QJsonValue &value)
{
    return ValidObjects::doubleForKey(QJsonObject{{u"v"_s, value}}, u"v"_s);
}

// Drops the fraction, so 751.5 gives 751. Converting a double outside int's range is undefined
// behaviour in C++, hence the limits checked first; NaN and infinity become 0.
int truncatedInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

QJsonObject selectedProfileForOptions()
{
    const ProfileStore &store = ProfileStore::sharedInstance();
    if (const auto profile = store.getSelectedProfile())
        return *profile;
    // A selection that names no loaded profile (for instance one kept from an older release)
    // would leave every menu without a size; the first profile stands in for it.
    const QList<QJsonObject> profiles = store.encodeProfiles();
    // With no profiles loaded the empty object makes later lookups yield empty bit rates and no
    // presets rather than fail.
    return profiles.isEmpty() ? QJsonObject() : profiles.first();
}

QString sizeText(int width, int height)
{
    return QString::number(width) + u'x' + QString::number(height);
}

QJsonArray presets(const QJsonObject &profile, const QString &ratio)
{
    // A missing key at either level yields an empty array, so a profile without this ratio simply
    // offers no presets.
    return profile.value("encodePresets"_L1).toObject().value(ratio).toArray();
}

QList<EncodingOption> optionsFromPresets(const QJsonArray &presetList, bool upright)
{
    QList<EncodingOption> options;
    options.reserve(presetList.size());
    for (const QJsonValue &entry : presetList) {
        const QJsonObject preset = entry.toObject();
        const int presetWidth = FFmpegUtilities::profileInt(preset.value("width"_L1));
        const int presetHeight = FFmpegUtilities::profileInt(preset.value("height"_L1));
        EncodingOption option;
        // Presets are stored in landscape form. For an upright source the sides are swapped, so a
        // 1280x720 preset is offered as 720x1280 with the same bit rates.
        option.width = upright ? presetHeight : presetWidth;
        option.height = upright ? presetWidth : presetHeight;
        option.minBitrate = preset.value("minBitrate"_L1).toString();
        option.maxBitrate = preset.value("maxBitrate"_L1).toString();
        option.sizeDescription = sizeText(option.width, option.height);
        options.append(option);
    }
    return options;
}

} // namespace

Q_LOGGING_CATEGORY(lcEncoding, "pavlex.encoding")

int FFmpegUtilities::profileInt(const QJsonValue &value)
{
    return ValidObjects::intForKey(QJsonObject{{u"v"_s, value}}, u"v"_s);
}

BitratePair FFmpegUtilities::bitratesForSize(const QJsonObject &profile, QSizeF size)
{
    const QJsonArray thresholds = profile.value("dynamicBitrates"_L1).toArray();
    for (const QJsonValue &entry : thresholds) {
        const QJsonObject threshold = entry.toObject();
        const double minSize = profileDouble(threshold.value("minSize"_L1));
        // The first matching entry wins, so the list has to run from the largest minSize to the
        // smallest. One side reaching the threshold is enough, which gives 1920x1080 and 1080x1920
        // the same rates: a minSize of 1280 matches both through the 1920 side.
        if (minSize <= size.width() || minSize <= size.height()) {
            return {threshold.value("minBitrate"_L1).toString(),
                    threshold.value("maxBitrate"_L1).toString()};
        }
    }
    // The shipped profiles end with minSize 0, so only a damaged profile gets here; its
    // smallest entry is the closest answer it has.
    if (!thresholds.isEmpty()) {
        const QJsonObject last = thresholds.last().toObject();
        return {last.value("minBitrate"_L1).toString(), last.value("maxBitrate"_L1).toString()};
    }
    return {};
}

BitratePair FFmpegUtilities::bitratesForSize(QSizeF size)
{
    return bitratesForSize(selectedProfileForOptions(), size);
}

BitratePair FFmpegUtilities::bitratesForSize(const QJsonObject &profile,
                                             QSizeF size,
                                             double multiplier)
{
    // The lookup uses the scaled size before truncation: 1920x1080 at 0.5 is looked up as 960x540.
    return bitratesForSize(profile, QSizeF(size.width() * multiplier, size.height() * multiplier));
}

BitratePair FFmpegUtilities::bitratesForSize(QSizeF size, double multiplier)
{
    return bitratesForSize(selectedProfileForOptions(), size, multiplier);
}

QList<EncodingOption> FFmpegUtilities::getDynamicResolutionsForNonstandardSize(
    const QJsonObject &profile, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();

    EncodingOption original;
    original.width = truncatedInt(w);
    original.height = truncatedInt(h);
    original.sizeDescription = sizeText(original.width, original.height);
    const BitratePair originalRates = bitratesForSize(profile, size);
    original.minBitrate = originalRates.min;
    original.maxBitrate = originalRates.max;

    EncodingOption threeQuarters;
    threeQuarters.width = truncatedInt(w * 0.75);
    threeQuarters.height = truncatedInt(h * 0.75);
    threeQuarters.sizeDescription = sizeText(threeQuarters.width, threeQuarters.height);
    const BitratePair threeQuarterRates = bitratesForSize(profile, size, 0.75);
    threeQuarters.minBitrate = threeQuarterRates.min;
    threeQuarters.maxBitrate = threeQuarterRates.max;

    EncodingOption half;
    half.width = truncatedInt(w * 0.5);
    half.height = truncatedInt(h * 0.5);
    half.sizeDescription = sizeText(half.width, half.height);
    const BitratePair halfRates = bitratesForSize(profile, size, 0.5);
    half.minBitrate = halfRates.min;
    half.maxBitrate = halfRates.max;

    qCDebug(lcEncoding).noquote().nospace()
        << "Dynamic bitrates for " << original.sizeDescription << " input file: original - "
        << original.minBitrate << ", 75% (" << threeQuarters.sizeDescription << ") - "
        << threeQuarters.minBitrate << ", 50% (" << half.sizeDescription << ") - "
        << half.minBitrate;

    QList<EncodingOption> options;
    // An odd width is only logged here; the source size stays in the list, so the result always
    // has at least one entry and begins with the source.
    if (original.width % 2 != 0)
        qCDebug(lcEncoding) << "original width is not divisible by 2";
    options.append(original);
    // Scaled sizes are kept only when their truncated width is even. A 1000 wide source yields 750
    // and 500, both kept; a 1002 wide one yields 751 and 501, both dropped, leaving just the
    // original.
    if (threeQuarters.width % 2 == 0)
        options.append(threeQuarters);
    else
        qCDebug(lcEncoding) << "75 width is not divisible by 2";
    if (half.width % 2 == 0)
        options.append(half);
    else
        qCDebug(lcEncoding) << "50 width is not divisible by 2";
    return options;
}

QList<EncodingOption> FFmpegUtilities::getDynamicResolutionsForNonstandardSize(QSizeF size)
{
    return getDynamicResolutionsForNonstandardSize(selectedProfileForOptions(), size);
}

QList<EncodingOption> FFmpegUtilities::encodingOptionsForSize(const QJsonObject &profile,
                                                              QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double ratio = w / h;
    // Exact comparisons on purpose: only true 16:9 and 4:3 frames use the fixed ladders,
    // everything else gets sizes derived from its own shape.
    if (w > h) {
        // Division rounds both quotients the same way, so 1920/1080 equals 16.0/9.0 exactly, while
        // 1366/768 (about 1.7786) does not and gets scaled sizes.
        if (ratio == 16.0 / 9.0)
            return optionsFromPresets(presets(profile, u"16_9"_s), false);
        if (ratio == 4.0 / 3.0)
            return optionsFromPresets(presets(profile, u"4_3"_s), false);
    } else if (w < h) {
        if (ratio == 9.0 / 16.0)
            return optionsFromPresets(presets(profile, u"16_9"_s), true);
        if (ratio == 3.0 / 4.0)
            return optionsFromPresets(presets(profile, u"4_3"_s), true);
    }
    // Square frames also end up here, since neither branch above takes them.
    return getDynamicResolutionsForNonstandardSize(profile, size);
}

QList<EncodingOption> FFmpegUtilities::encodingOptionsForSize(QSizeF size)
{
    return encodingOptionsForSize(selectedProfileForOptions(), size);
}

QList<EncodingOption> FFmpegUtilities::resolutionsBySize(const QJsonObject &profile,
                                                         QSizeF size,
                                                         bool hasDoNotEncode)
{
    const double w = size.width();
    const double h = size.height();
    QList<EncodingOption> result;
    // Written as a negation so that a NaN width is rejected too. The list is then empty even when
    // the caller asked for the "Do Not Encode" entry.
    if (!(w > 0))
        return result;

    const QList<EncodingOption> options = encodingOptionsForSize(profile, size);
    for (const EncodingOption &option : options) {
        // Only the width is compared, which keeps the menu from offering an enlargement of the
        // source. For upright sources this is the already swapped width.
        if (option.width <= w)
            result.append(option);
    }

    const bool firstIsSource = !result.isEmpty() && float(result.first().width) == float(w)
                               && float(result.first().height) == float(h);
    // A 1600x900 source matches the 16:9 ladder, and unless the first preset left is 1600x900
    // itself, its own size is put in front. Above 4096 wide the source is added only when no
    // option remained, so a 5120x2880 file is normally offered just the presets that fit. A wide
    // frame of another shape still lists its own size, because the scaled list already begins with
    // it.
    if (!firstIsSource && (w <= 4096 || result.isEmpty())) {
        EncodingOption source;
        source.width = truncatedInt(w);
        source.height = truncatedInt(h);
        source.sizeDescription = sizeText(source.width, source.height);
        const BitratePair rates = bitratesForSize(profile, size);
        source.minBitrate = rates.min;
        source.maxBitrate = rates.max;
        result.prepend(source);
    }

    if (hasDoNotEncode) {
        // Width and height keep their default 0, which is what isDoNotEncode() tests. Appended
        // last, after the source check, so it never counts as a remaining size there.
        EncodingOption doNotEncode;
        doNotEncode.sizeDescription = u"Do Not Encode"_s;
        result.append(doNotEncode);
    }
    return result;
}

QList<EncodingOption> FFmpegUtilities::resolutionsBySize(QSizeF size, bool hasDoNotEncode)
{
    return resolutionsBySize(selectedProfileForOptions(), size, hasDoNotEncode);
}
