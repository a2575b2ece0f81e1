#pragma once

#include <QColor>
#include <QString>

// Colours written as hexadecimal text, as the screens give them ("#00a9e8").
namespace Color {

struct HexColorError
{
    QString name;   // "Invalid color value"
    QString reason; // names the text that was given
};

// Accepts "#RGB", "#ARGB", "#RRGGBB" and "#AARRGGBB", with or without "#" and in either case.
// The colour is sRGB. Any other length gives an invalid colour and fills in error.
// A component whose digits are not hexadecimal counts as 0.
QColor colorWithHexString(const QString &hexString, HexColorError *error = nullptr);

// The component of length 1 or 2 at start, as a fraction of 255 (a single digit is doubled).
qreal colorComponentFrom(const QString &string, int start, int length);

} // namespace Color
