#pragma once

#include <QFont>
#include <QString>

namespace Fonts {

// Maps the typeface names the screens ask for ("HelveticaNeue", "HelveticaNeue-Bold") to
// fonts a Linux desktop has. Call once, after the application object exists.
void installSubstitutions();

// A font by the name the screens use, at a size in points of the layout. A layout point is
// one device-independent pixel, so the size is set in pixels: this keeps text the same size
// against the pictures whatever the screen's DPI setting. A name ending in "-Bold" is bold.
QFont font(const QString &name, int points);

// "HelveticaNeue" and "HelveticaNeue-Bold".
QFont helveticaNeue(int points);
QFont helveticaNeueBold(int points);

} // namespace Fonts
