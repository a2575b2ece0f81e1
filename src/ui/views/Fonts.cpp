/*
 * Turns the typeface names used by the screens into QFont objects; both named helpers go through
 * font(), and the substitution table is global to the application, so filling it once serves every
 * later font.
 */
#include "Fonts.h"

#include <QStringList>

namespace Fonts {

void installSubstitutions()
{
    // Qt tries the families in this order.
    const QStringList families{QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")};
    QFont::insertSubstitutions(QStringLiteral("HelveticaNeue"), families);
    QFont::insertSubstitutions(QStringLiteral("HelveticaNeue-Bold"), families);
}

QFont font(const QString &name, int points)
{
    QFont result(name);
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(points);
    // The substitutes are families, not faces: the weight has to be asked for.
    if (name.endsWith(QLatin1String("-Bold")))
        result.setWeight(QFont::Bold);
    return result;
}

QFont helveticaNeue(int points)
{
    return font(QStringLiteral("HelveticaNeue"), points);
}

QFont helveticaNeueBold(int points)
{
    return font(QStringLiteral("HelveticaNeue-Bold"), points);
}

} // namespace Fonts
