/*
 * Draws a widget's background from picture parts chosen by a type number. paintEvent() turns the
 * type into a list of file names, loads them through the Images cache at the painter's pixel
 * ratio, and draws three parts in a row or nine in a grid. The length of the list alone decides
 * between the two, and the drawing functions find the parts by position, so the order of the names
 * matters.
 */
#include "RoundedView.h"

#include "Images.h"

#include <QPainter>

namespace {

// The suffix comes after the part's name: "background_button_blue" with "_small" gives
// "background_button_blue_left_small.png". drawThreePart() relies on the order left, centre,
// right.
QStringList threeParts(const QString &stem, const QString &suffix = QString())
{
    return {stem + QStringLiteral("_left") + suffix + QStringLiteral(".png"),
            stem + QStringLiteral("_center") + suffix + QStringLiteral(".png"),
            stem + QStringLiteral("_right") + suffix + QStringLiteral(".png")};
}

QStringList fieldParts(const QString &stem)
{
    return {stem + QStringLiteral("_left.png"),
            stem + QStringLiteral("_center.png"),
            stem + QStringLiteral("_right.png")};
}

// Gives three names, nine names or, for an unknown type, an empty list. paintEvent() reads three
// entries from a list that is neither empty nor nine long, so a new type must keep to these
// lengths.
QStringList buildParts(int type)
{
    const QString blue = QStringLiteral("background_button_blue");
    const QString yellow = QStringLiteral("background_button_yellow");
    const QString gray = QStringLiteral("background_button_gray");
    const QString bar = QStringLiteral("background_progressbar_");
    switch (type) {
    case 0:
        return fieldParts(QStringLiteral("background_textfield_white_small"));
    case 1:
        return fieldParts(QStringLiteral("background_textfield_white"));
    case 2: {
        // Row by row from the top left, as drawNinePart() looks up a part at row * 3 + column.
        QStringList parts;
        for (const char *part : {"topleft",
                                 "topedge",
                                 "topright",
                                 "leftedge",
                                 "center",
                                 "rightedge",
                                 "bottomleft",
                                 "bottomedge",
                                 "bottomright"}) {
            parts << QStringLiteral("background_textfield_white_big_") + QLatin1String(part)
                         + QStringLiteral(".png");
        }
        return parts;
    }
    case 3: // a grey left cap on the white field
        return {QStringLiteral("background_textfield_grey_left.png"),
                QStringLiteral("background_textfield_white_center.png"),
                QStringLiteral("background_textfield_white_right.png")};
    case 4:
        return threeParts(blue, QStringLiteral("_big"));
    case 5:
        return threeParts(blue, QStringLiteral("_big_highlighted"));
    case 6:
        return threeParts(blue, QStringLiteral("_small"));
    case 7:
        return threeParts(blue, QStringLiteral("_small_highlighted"));
    case 8:
        return threeParts(yellow);
    case 9:
        return threeParts(yellow, QStringLiteral("_highlighted"));
    case 10:
        return threeParts(gray, QStringLiteral("_small"));
    case 11:
        return threeParts(gray, QStringLiteral("_small_highlighted"));
    case 12:
        return threeParts(gray, QStringLiteral("_big"));
    case 13:
        return threeParts(gray, QStringLiteral("_big_highlighted"));
    case 14:
        return fieldParts(QStringLiteral("background_combobox_gray"));
    case 15:
        return fieldParts(QStringLiteral("background_combobox_gray_small"));
    case 16:
        return fieldParts(bar + QStringLiteral("total"));
    case 17:
        return fieldParts(bar + QStringLiteral("uploaded"));
    case 18:
        return fieldParts(bar + QStringLiteral("converted"));
    default:
        return {};
    }
}

// The size in layout units: a pixmap 24 pixels wide with a ratio of 2 counts as 12, so caps keep
// their width on high-density screens.
QSizeF logicalSize(const QPixmap &pixmap)
{
    return pixmap.deviceIndependentSize();
}

// Draws the caps at their own width and the full height, the centre stretched between them.
// A view narrower than both caps shares its width between them.
void drawThreePart(QPainter &p, const QRectF &r, const QPixmap parts[3])
{
    qreal left = logicalSize(parts[0]).width();
    qreal right = logicalSize(parts[2]).width();
    // Caps of 10 and 10 in a width of 12 are scaled by 0.6 to 6 and 6, leaving no room for the
    // centre.
    if (left + right > r.width() && left + right > 0) {
        const qreal scale = r.width() / (left + right);
        left *= scale;
        right *= scale;
    }
    const QRectF middle(r.left() + left, r.top(), r.width() - left - right, r.height());
    // The source rectangle is in the pixmap's own pixels, hence rect() and not the logical size.
    if (middle.width() > 0)
        p.drawPixmap(middle, parts[1], QRectF(parts[1].rect()));
    p.drawPixmap(QRectF(r.left(), r.top(), left, r.height()), parts[0], QRectF(parts[0].rect()));
    // For a QRectF, right() is left + width, not one less as for a QRect, so the cap ends exactly
    // on the edge.
    p.drawPixmap(QRectF(r.right() - right, r.top(), right, r.height()),
                 parts[2],
                 QRectF(parts[2].rect()));
}

// Corners at their own size, edges stretched along their length, the centre both ways.
void drawNinePart(QPainter &p, const QRectF &r, const QPixmap parts[9])
{
    // The top left and bottom right corners set the margins for the whole grid; the other two
    // corners are fitted to them.
    const QSizeF tl = logicalSize(parts[0]);
    const QSizeF br = logicalSize(parts[8]);
    qreal left = tl.width();
    qreal top = tl.height();
    qreal right = br.width();
    qreal bottom = br.height();
    if (left + right > r.width() && left + right > 0) {
        const qreal scale = r.width() / (left + right);
        left *= scale;
        right *= scale;
    }
    // Height is scaled apart from width, so a wide but very low view squeezes only the heights of
    // its corners.
    if (top + bottom > r.height() && top + bottom > 0) {
        const qreal scale = r.height() / (top + bottom);
        top *= scale;
        bottom *= scale;
    }
    // Grid lines between the parts: with margins of 8, a width of 100 gives 0, 8, 92 and 100.
    const qreal xs[4] = {r.left(), r.left() + left, r.right() - right, r.right()};
    const qreal ys[4] = {r.top(), r.top() + top, r.bottom() - bottom, r.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            // The middle row or column vanishes when the corners take up the whole length.
            if (target.width() <= 0 || target.height() <= 0)
                continue;
            const QPixmap &part = parts[row * 3 + column];
            p.drawPixmap(target, part, QRectF(part.rect()));
        }
    }
}

} // namespace

RoundedView::RoundedView(QWidget *parent)
    : RoundedView(0, parent)
{}

RoundedView::RoundedView(int type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{}

void RoundedView::setType(int type)
{
    m_type = type;
    update();
}

QStringList RoundedView::partsForType(int type)
{
    return buildParts(type);
}

void RoundedView::paintEvent(QPaintEvent *)
{
    const QStringList names = partsForType(m_type);
    // A type without pictures leaves the widget unpainted.
    if (names.isEmpty())
        return;
    QPainter p(this);
    // Caps and corners are drawn one to one; only the stretched parts are resampled, and
    // those are uniform along the stretch.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = Images::drawingRatio(p);
    const QRectF bounds = rect();
    if (names.size() == 9) {
        QPixmap parts[9];
        for (int i = 0; i < 9; ++i)
            parts[i] = Images::pixmap(names.at(i), ratio);
        drawNinePart(p, bounds, parts);
    } else {
        QPixmap parts[3];
        for (int i = 0; i < 3; ++i)
            parts[i] = Images::pixmap(names.at(i), ratio);
        drawThreePart(p, bounds, parts);
    }
}
