#pragma once

#include <QColor>
#include <QFont>

// The visual language in one place: the colours the screens use, their two typefaces, and
// the names of the control styles. The style names carry the numbers the layouts and screens
// have always used, so a type given as a number still means the same picture.
namespace Theme {

// Colours.
QColor accent();     // "#00a9e8": primary actions, selection, links
QColor focusRing();  // "#006f9a": the keyboard focus ring, a deeper accent
QColor heading();    // "#444444": headlines, check box titles
QColor text();       // "#666666": body text, grey button titles
QColor muted();      // "#999999": secondary text, title-bar button titles
QColor border();     // "#d3d8dc": separators and grid lines
QColor danger();     // "#e5534b": failures
QColor background(); // white

// Fonts: the regular and the bold typeface at a size in layout points.
QFont font(int points);
QFont boldFont(int points);

constexpr qreal kFocusRingWidth = 2;
constexpr qreal kFocusRingRadius = 6;

// RoundedView's backgrounds.
enum class ViewType : int {
    TextFieldSmall = 0,
    TextField = 1,
    TextFieldBig = 2, // nine-part
    TextFieldGreyCap = 3,
    BlueBig = 4,
    BlueBigPressed = 5,
    BlueSmall = 6,
    BlueSmallPressed = 7,
    Yellow = 8,
    YellowPressed = 9,
    GreySmall = 10,
    GreySmallPressed = 11,
    GreyBig = 12,
    GreyBigPressed = 13,
    ComboBox = 14,
    ComboBoxSmall = 15,
    ProgressTrack = 16,
    ProgressUploaded = 17,
    ProgressConverted = 18,
};

// RoundedButton's styles.
enum class ButtonType : int {
    SmallBlue = 0,
    BigBlue = 1,
    Yellow = 2,
    SmallGrey = 3,
    BigGrey = 4,
};

} // namespace Theme
