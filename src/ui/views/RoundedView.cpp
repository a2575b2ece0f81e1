/*
 * Draws a background from three or nine pictures chosen by a type number. paintEvent() turns the
 * type into a list of file names, loads them for the painter's pixel ratio and hands them to
 * drawThreePart() or drawNinePart(). The length of the list picks the routine, and the order of
 * its names is the order in which the routine indexes its parts, so the two must be changed
 * together.
 */
#include "RoundedView.h"

#include "Images.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The suffix follows the part's name: "background_button_blue" with "_big" gives
// "background_button_blue_left_big.png". The order left, centre, right is what drawThreePart()
// expects.
QStringList threeParts(const QString &stem, const QString &suffix = QString())
{
    return {stem + u"_left"_s + suffix + u".png"_s,
            stem + u"_center"_s + suffix + u".png"_s,
            stem + u"_right"_s + suffix + u".png"_s};
}

QStringList fieldParts(const QString &stem)
{
    return {stem + u"_left.png"_s, stem + u"_center.png"_s, stem + u"_right.png"_s};
}

QStringList buildParts(int type)
{
    const QString blue = u"background_button_blue"_s;
    const QString yellow = u"background_button_yellow"_s;
    const QString gray = u"background_button_gray"_s;
    const QString bar = u"background_progressbar_"_s;
    // In the pairs 4/5, 6/7, 8/9, 10/11 and 12/13 the second type is the highlighted look of the
    // first.
    switch (type) {
    case 0:
        return fieldParts(u"background_textfield_white_small"_s);
    case 1:
        return fieldParts(u"background_textfield_white"_s);
    case 2: {
        // Row by row from the top left, because drawNinePart() looks a part up as row * 3 +
        // column.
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
            parts << u"background_textfield_white_big_"_s + QLatin1StringView(part) + u".png"_s;
        }
        return parts;
    }
    case 3: // a grey left cap on the white field
        return {u"background_textfield_grey_left.png"_s,
                u"background_textfield_white_center.png"_s,
                u"background_textfield_white_right.png"_s};
    case 4:
        return threeParts(blue, u"_big"_s);
    case 5:
        return threeParts(blue, u"_big_highlighted"_s);
    case 6:
        return threeParts(blue, u"_small"_s);
    case 7:
        return threeParts(blue, u"_small_highlighted"_s);
    case 8:
        return threeParts(yellow);
    case 9:
        return threeParts(yellow, u"_highlighted"_s);
    case 10:
        return threeParts(gray, u"_small"_s);
    case 11:
        return threeParts(gray, u"_small_highlighted"_s);
    case 12:
        return threeParts(gray, u"_big"_s);
    case 13:
        return threeParts(gray, u"_big_highlighted"_s);
    case 14:
        return fieldParts(u"background_combobox_gray"_s);
    case 15:
        return fieldParts(u"background_combobox_gray_small"_s);
    case 16:
        return fieldParts(bar + u"total"_s);
    case 17:
        return fieldParts(bar + u"uploaded"_s);
    case 18:
        return fieldParts(bar + u"converted"_s);
    default:
        // An unknown type has no parts, and paintEvent() then draws nothing.
        return {};
    }
}

// Layout is done in logical units: a cap 20 pixels wide with a ratio of 2 takes up 10.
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
    // Two caps of 10 in a view 12 wide are scaled by 0.6 to 6 each, which leaves no middle to
    // draw. The second test keeps the division from meeting a zero sum.
    if (left + right > r.width() && left + right > 0) {
        const qreal scale = r.width() / (left + right);
        left *= scale;
        right *= scale;
    }
    const QRectF middle(r.left() + left, r.top(), r.width() - left - right, r.height());
    // The target is in logical units, but the source rectangle is in the pixmap's own pixels,
    // hence rect() and not logicalSize().
    if (middle.width() > 0)
        p.drawPixmap(middle, parts[1], QRectF(parts[1].rect()));
    p.drawPixmap(QRectF(r.left(), r.top(), left, r.height()), parts[0], QRectF(parts[0].rect()));
    p.drawPixmap(QRectF(r.right() - right, r.top(), right, r.height()),
                 parts[2],
                 QRectF(parts[2].rect()));
}

// Corners at their own size, edges stretched along their length, the centre both ways.
void drawNinePart(QPainter &p, const QRectF &r, const QPixmap parts[9])
{
    // Two opposite corners set all four margins; the other two corners are fitted to the cells
    // that result.
    const QSizeF tl = logicalSize(parts[0]);
    const QSizeF br = logicalSize(parts[8]);
    qreal left = tl.width();
    qreal top = tl.height();
    qreal right = br.width();
    qreal bottom = br.height();
    // Width and height are squeezed separately, so a low but wide view keeps its corners' full
    // width.
    if (left + right > r.width() && left + right > 0) {
        const qreal scale = r.width() / (left + right);
        left *= scale;
        right *= scale;
    }
    if (top + bottom > r.height() && top + bottom > 0) {
        const qreal scale = r.height() / (top + bottom);
        top *= scale;
        bottom *= scale;
    }
    // Grid lines of the nine cells: with corners 10 wide in a view 100 wide, xs is 0, 10, 90, 100.
    // QRectF's right() and bottom() are the true edges, unlike QRect's, so no unit has to be
    // added.
    const qreal xs[4] = {r.left(), r.left() + left, r.right() - right, r.right()};
    const qreal ys[4] = {r.top(), r.top() + top, r.bottom() - bottom, r.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            // Squeezed margins leave the middle row or column empty, and rounding may even turn it
            // slightly negative.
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
    // The pictures are looked up at the next paint, so changing the type only needs a repaint.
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
    if (names.isEmpty())
        return;
    QPainter p(this);
    // Caps and corners are drawn one to one; only the stretched parts are resampled, and
    // those are uniform along the stretch.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Taken from the painter, so a view rendered through a scaled painter also gets the sharper
    // pictures.
    const qreal ratio = Images::drawingRatio(p);
    const QRectF bounds = rect();
    // buildParts() returns nine names for type 2 and three for the other known types, so the else
    // branch can rely on three.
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
