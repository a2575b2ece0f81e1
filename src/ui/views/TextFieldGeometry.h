#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// Geometry shared by the controls that put a text label over a background.
namespace TextFieldGeometry {

// The title positions of the controls were worked out for text fields that draw their text a
// few points below the top of their frame. A QLabel draws it flush with the top, so labels
// placed by those rules are moved down by this much to keep the text on the same line.
constexpr int kLabelOffset = 3;

// The rectangle a centred title takes inside bounds, for a text whose drawn height is
// textHeight: x, floor((h - t) * 0.5 - 3.5), w, h.
QRect titleRectForBounds(const QRect &bounds, int textHeight);

// The same for a label's own font and text.
QRect titleRectForBounds(const QLabel *label, const QRect &bounds);

// The size a single line of text takes when drawn, rounded up to whole points.
QSize drawnSize(const QString &text, const QFont &font);

// A label that only shows text over another control: not editable, not selectable, no border,
// a transparent background, and no mouse handling, so presses reach the control beneath.
QLabel *makeTitleLabel(QWidget *parent, Qt::Alignment alignment);

// Sets the text colour of such a label.
void setTextColor(QLabel *label, const QColor &color);

} // namespace TextFieldGeometry
