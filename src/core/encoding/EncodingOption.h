#pragma once

#include <QString>

// One entry of a file's format menu: a target frame size and the video bit-rate range that
// goes with it. The "Do Not Encode" entry has width and height 0 and no bit rates.
struct EncodingOption
{
    int width = 0;
    int height = 0;
    QString minBitrate;
    QString maxBitrate;
    QString sizeDescription;

    bool isDoNotEncode() const { return width == 0 && height == 0; }
    friend bool operator==(const EncodingOption &, const EncodingOption &) = default;
};

// The result of a bit-rate lookup, in the encoder's text form (for example 1500k).
struct BitratePair
{
    QString min;
    QString max;

    friend bool operator==(const BitratePair &, const BitratePair &) = default;
};
