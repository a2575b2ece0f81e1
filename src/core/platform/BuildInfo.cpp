/*
 * Returns three build-time macros as QStrings; QStringLiteral needs each to expand to a string
 * literal.
 */
#include "BuildInfo.h"

#include "platform/Version.h"

namespace BuildInfo {

QString shortVersion()
{
    return QStringLiteral(PAVLEX_VERSION_STRING);
}

QString buildNumber()
{
    return QStringLiteral(PAVLEX_BUILD_NUMBER);
}

QString applicationId()
{
    return QStringLiteral(PAVLEX_APPLICATION_ID);
}

} // namespace BuildInfo
