/*
 * Turns hexadecimal text into a QColor: the number of characters left after stripping "#" picks
 * the layout, and colorComponentFrom() reads each component as a fraction of 255. Text of an
 * unsupported length is reported through the optional error and an invalid QColor.
 */
#include "Color.h"

using namespace Qt::StringLiterals;

namespace Color {

qreal colorComponentFrom(const QString &string, int start, int length)
{
    const QString digits = string.mid(start, length);
    // A single digit stands for a pair: "8" becomes "88", which is 136 or about 0.533, and "f"
    // becomes "ff", exactly 1.0.
    const QString full = length == 2 ? digits : digits + digits;
    bool ok = false;
    const int value = full.toInt(&ok, 16);
    return ok ? value / 255.0 : 0.0;
}

QColor colorWithHexString(const QString &hexString, HexColorError *error)
{
    // "#" is dropped wherever it stands, so the length tested below leaves it out.
    const QString hex = QString(hexString).remove(u'#').toUpper();
    // The layouts without alpha digits keep this value and come out opaque.
    qreal alpha = 1.0;
    qreal red = 0;
    qreal green = 0;
    qreal blue = 0;
    switch (hex.size()) {
    case 3: // RGB
        red = colorComponentFrom(hex, 0, 1);
        green = colorComponentFrom(hex, 1, 1);
        blue = colorComponentFrom(hex, 2, 1);
        break;
    case 4: // ARGB
        alpha = colorComponentFrom(hex, 0, 1);
        red = colorComponentFrom(hex, 1, 1);
        green = colorComponentFrom(hex, 2, 1);
        blue = colorComponentFrom(hex, 3, 1);
        break;
    case 6: // RRGGBB
        red = colorComponentFrom(hex, 0, 2);
        green = colorComponentFrom(hex, 2, 2);
        blue = colorComponentFrom(hex, 4, 2);
        break;
    case 8: // AARRGGBB
        alpha = colorComponentFrom(hex, 0, 2);
        red = colorComponentFrom(hex, 2, 2);
        green = colorComponentFrom(hex, 4, 2);
        blue = colorComponentFrom(hex, 6, 2);
        break;
    default:
        if (error) {
            error->name = u"Invalid color value"_s;
            error->reason = u"Color value %1 is invalid.  It should be a hex value "
                            "of the form #RBG, #ARGB, #RRGGBB, or #AARRGGBB"_s.arg(hexString);
        }
        return QColor();
    }
    // QColor's RGB colours are sRGB.
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

} // namespace Color
