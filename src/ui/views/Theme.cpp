#include "Theme.h"

#include "Fonts.h"

namespace Theme {

QColor accent()
{
    return QColor(0x00, 0xa9, 0xe8);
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

QColor border()
{
    return QColor(0xd3, 0xd8, 0xdc);
}

QColor danger()
{
    return QColor(0xe5, 0x53, 0x4b);
}

QColor background()
{
    return Qt::white;
}

QFont font(int points)
{
    return Fonts::helveticaNeue(points);
}

QFont boldFont(int points)
{
    return Fonts::helveticaNeueBold(points);
}

} // namespace Theme
