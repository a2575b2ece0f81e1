#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRectF;

// The visual language in one place: the colours the screens use, their two typefaces, and
// the names of the control styles. The style names carry the numbers the layouts and screens
// have always used, so a type given as a number still means the same picture.
namespace Theme {

// Colours, by what they are used for. Every screen and control takes its colours from here;
// docs/architecture.md lists the roles.
QColor accent();            // "#00a9e8": primary actions, selection, links
QColor accentEdge();        // "#0096cf": the border of an accent-filled control
QColor focusRing();         // "#006f9a": the keyboard focus ring, a deeper accent
QColor heading();           // "#444444": headlines, labels, check box titles, field text
QColor text();              // "#666666": body text, grey button titles
QColor muted();             // "#999999": secondary text, hints, placeholders
QColor faint();             // "#aaaaaa": the placeholders of the sign-in fields
QColor border();            // "#d3d8dc": separators and grid lines
QColor popupBorder();       // "#cccccc": the frame of a pop-up list
QColor gridLine();          // "#ebedef": the lines between file rows
QColor selection();         // "#d9f1fc": a selected row of a focused table
QColor selectionInactive(); // "#eef3f6": a selected row otherwise; a pressed dialog button
QColor hover();             // "#f2f2f2": a hovered tool button
QColor chromeTop();         // "#ededed": the title and tool bars' gradient
QColor chromeBottom();      // "#dfdfdf": the line below the title and tool bars
QColor scrollHandle();      // "#c9ced2": the scroll bars' handle
QColor scrollHandleHover(); // "#a9b0b6": the handle hovered or dragged
QColor danger();            // "#e5534b": failures
QColor background();        // white
QColor onAccent();          // white: titles and glyphs on accent-filled controls
QColor fieldInk();          // black: the text typed into a field
QColor focusRingInner();    // white at 200 of 255: the light line inside the focus ring

// A colour as style sheets write it ("#rrggbb").
QString css(const QColor &color);

// Fonts: the regular and the bold typeface at a size in layout points.
QFont font(int points);
QFont boldFont(int points);

constexpr qreal kFocusRingWidth = 2;
constexpr qreal kFocusRingRadius = 6;

// Draws the keyboard focus ring just inside bounds; gives the ring's path rectangle and
// radius, for a control that draws more beside it.
void paintFocusRing(QPainter &p,
                    const QRectF &bounds,
                    QRectF *ring = nullptr,
                    qreal *radius = nullptr);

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
