/*
 * Holds the fixed colours shared by the controls, their conversion to style sheet text, shortcuts
 * to the fonts, and the drawing of the focus ring. Every colour function builds its value afresh,
 * so there is no state to set up and no order of calls.
 */
#include "Theme.h"

#include "Fonts.h"

#include <QPainter>

namespace Theme {

QColor accent()
{
    return QColor(0x00, 0xa9, 0xe8);
}

QColor accentEdge()
{
    return QColor(0x00, 0x96, 0xcf);
}

QColor focusRing()
{
    // A deeper shade of the accent, so that the ring stands out on the accent itself.
    return QColor(0x00, 0x6f, 0x9a);
}

QColor heading()
{
    return QColor(0x44, 0x44, 0x44);
}

QColor text()
{
    return QColor(0x66, 0x66, 0x66);
}

QColor muted()
{
    return QColor(0x99, 0x99, 0x99);
}

QColor faint()
{
    return QColor(0xaa, 0xaa, 0xaa);
}

QColor border()
{
    return QColor(0xd3, 0xd8, 0xdc);
}

QColor popupBorder()
{
    return QColor(0xcc, 0xcc, 0xcc);
}

QColor gridLine()
{
    return QColor(0xeb, 0xed, 0xef);
}

QColor selection()
{
    return QColor(0xd9, 0xf1, 0xfc);
}

QColor selectionInactive()
{
    return QColor(0xee, 0xf3, 0xf6);
}

QColor hover()
{
    return QColor(0xf2, 0xf2, 0xf2);
}

QColor chromeTop()
{
    return QColor(0xed, 0xed, 0xed);
}

QColor chromeBottom()
{
    return QColor(0xdf, 0xdf, 0xdf);
}

QColor scrollHandle()
{
    return QColor(0xc9, 0xce, 0xd2);
}

QColor scrollHandleHover()
{
    return QColor(0xa9, 0xb0, 0xb6);
}

QColor danger()
{
    return QColor(0xe5, 0x53, 0x4b);
}

QColor background()
{
    return Qt::white;
}

QColor onAccent()
{
    return Qt::white;
}

QColor fieldInk()
{
    return Qt::black;
}

QColor focusRingInner()
{
    // The fourth number is the opacity, 200 of 255, so a little of what lies beneath shows
    // through.
    return QColor(255, 255, 255, 200);
}

QString css(const QColor &color)
{
    // HexRgb leaves out the opacity: accent() becomes #00a9e8, and a translucent colour would come
    // out solid.
    return color.name(QColor::HexRgb);
}

QFont font(int points)
{
    return Fonts::helveticaNeue(points);
}

QFont boldFont(int points)
{
    return Fonts::helveticaNeueBold(points);
}

void paintFocusRing(QPainter &p, const QRectF &bounds, QRectF *ring, qreal *radius)
{
    const qreal width = kFocusRingWidth;
    // A pen is centred on its path, so moving in by half its width keeps the whole stroke inside
    // bounds.
    const QRectF r = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // The radius is held to half the height: a ring 20 high gets corners of at most 10.
    const qreal corner = qMin<qreal>(kFocusRingRadius, r.height() / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(focusRing(), width));
    p.drawRoundedRect(r, corner, corner);
    // Either result pointer may be null. FocusRing uses both to fit its inner line, and also
    // relies on the antialiasing and empty brush left set on the painter.
    if (ring)
        *ring = r;
    if (radius)
        *radius = corner;
}

} // namespace Theme
