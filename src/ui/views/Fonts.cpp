#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace Fonts {

void installSubstitutions()
{
    const QStringList families{QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")};
    QFont::insertSubstitutions(QStringLiteral("HelveticaNeue"), families);
    QFont::insertSubstitutions(QStringLiteral("HelveticaNeue-Bold"), families);
}

} // namespace Fonts
