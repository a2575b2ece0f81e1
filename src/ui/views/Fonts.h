#pragma once

namespace Fonts {

// Maps the typeface names the screens ask for ("HelveticaNeue", "HelveticaNeue-Bold") to
// fonts a Linux desktop has. Call once, after the application object exists.
void installSubstitutions();

} // namespace Fonts
