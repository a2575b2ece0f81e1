#pragma once

#include <QString>

// The launcher's permission for a window to take the focus. A desktop that starts Pavlex
// while it already runs gives the new process a token (XDG_ACTIVATION_TOKEN under Wayland,
// DESKTOP_STARTUP_ID under X11); that process hands it over with its paths, and the running
// window presents it when it raises itself. Without it, a Wayland compositor refuses the
// running window the focus and at most flags it as wanting attention.
namespace ActivationToken {

// This process's token from its environment: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID.
QString fromEnvironment();

// The token if it looks like one (printable ASCII without spaces, not too long); otherwise
// empty. It comes from another process, and ends up in the environment.
QString checked(const QString &token);

// Makes the token the one the window system uses for the next window activation. Under
// Wayland, Qt presents XDG_ACTIVATION_TOKEN on the next QWindow::requestActivate() and then
// clears it; other platforms have no use for it here.
void useForNextActivation(const QString &token, const QString &platformName);

} // namespace ActivationToken
