#pragma once

#include <QString>

class QAbstractScrollArea;

namespace ScrollBarStyle {

// The one scroll-bar style of the controls: a thin, rounded grey handle on a clear track, no
// arrow buttons. A style sheet of its own, for a window's sheet.
QString styleSheet();

// Gives the scroll area's vertical scroll bar that style.
void apply(QAbstractScrollArea *area);

} // namespace ScrollBarStyle
