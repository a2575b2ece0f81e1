/*
 * Reads the launcher's focus token from the environment and puts one back there for Qt. Both
 * directions pass the same check, and a rejected token counts as none.
 */
#include "ActivationToken.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

namespace ActivationToken {

namespace {

// Real tokens are a few dozen characters (a UUID, or "name-pid-host_TIMEtimestamp").
constexpr qsizetype kMaximumLength = 512;

} // namespace

QString fromEnvironment()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return checked(!wayland.isEmpty() ? wayland : qEnvironmentVariable("DESKTOP_STARTUP_ID"));
}

QString checked(const QString &token)
{
    if (token.isEmpty() || token.size() > kMaximumLength)
        return {};
    // Codes 0x21 to 0x7E pass; one other character rejects the whole token. The later toLatin1()
    // thus loses nothing.
    for (const QChar c : token) {
        if (c.unicode() <= u' ' || c.unicode() > u'~')
            return {};
    }
    return token;
}

void useForNextActivation(const QString &token, const QString &platformName)
{
    const QString valid = checked(token);
    if (valid.isEmpty() || !platformName.startsWith("wayland"_L1))
        return;
    qputenv("XDG_ACTIVATION_TOKEN", valid.toLatin1());
}

} // namespace ActivationToken
