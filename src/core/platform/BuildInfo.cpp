/*
 * Wraps compile-time macros in functions returning QString, so callers need neither macro nor
 * Version.h; QStringLiteral requires each to be a string literal.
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

QString homepage()
{
    return QStringLiteral(PAVLEX_HOMEPAGE);
}

QString copyrightYear()
{
    return QStringLiteral(PAVLEX_COPYRIGHT_YEAR);
}

} // namespace BuildInfo
