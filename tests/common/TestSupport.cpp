#include "TestSupport.h"

#include <QRegularExpression>
#include <QTest>

namespace TestSupport {

QString dataPath(const QString &name)
{
    return QStringLiteral(PAVLEX_TEST_DATA_DIR) + QLatin1Char('/') + name;
}

void failOnFaultWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
}

} // namespace TestSupport
