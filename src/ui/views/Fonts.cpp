#include "Fonts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Fonts {

void installSubstitutions()
{
    const QStringList families{u"Nimbus Sans"_s, u"Liberation Sans"_s};
    QFont::insertSubstitutions(u"HelveticaNeue"_s, families);
    QFont::insertSubstitutions(u"HelveticaNeue-Bold"_s, families);
}

QFont font(const QString &name, int points)
{
    QFont result(name);
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(points);
    // The substitutes are families, not faces: the weight has to be asked for.
    if (name.endsWith("-Bold"_L1))
        result.setWeight(QFont::Bold);
    return result;
}

QFont helveticaNeue(int points)
{
    return font(u"HelveticaNeue"_s, points);
}

QFont helveticaNeueBold(int points)
{
    return font(u"HelveticaNeue-Bold"_s, points);
}

} // namespace Fonts
