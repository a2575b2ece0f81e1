/*
 * Measures single lines of text, works out where a centred title goes, and makes and colours the
 * labels that show such titles.
 */
#include "TextFieldGeometry.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace TextFieldGeometry {

QRect titleRectForBounds(const QRect &bounds, int textHeight)
{
    // For a height of 28 and a text of 16 this is floor(6 - 3.5) = 2. A height of 20 gives
    // floor(-1.5) = -2, where a bare cast would give -1. Only the heights count; bounds.y() plays
    // no part.
    const int y = int(std::floor((bounds.height() - textHeight) * 0.5 - 3.5));
    return QRect(bounds.x(), y, bounds.width(), bounds.height());
}

QRect titleRectForBounds(const QLabel *label, const QRect &bounds)
{
    return titleRectForBounds(bounds, drawnSize(label->text(), label->font()).height());
}

QSize drawnSize(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    // The height is the font's line height, so an empty text has width 0 but a full height.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text))), int(std::ceil(metrics.height())));
}

QLabel *makeTitleLabel(QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setAlignment(alignment);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFrameShape(QFrame::NoFrame);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // By default a QLabel guesses the format, and a title that looks like HTML would be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // A label inside a button draws in the button's foreground role, ButtonText.
    palette.setColor(QPalette::ButtonText, color);
    label->setPalette(palette);
}

} // namespace TextFieldGeometry
