#pragma once

class QAbstractScrollArea;

namespace ScrollBarStyle {

// Gives the scroll area's vertical scroll bar the thin, rounded look of the controls: a
// grey handle on a clear track, no arrow buttons.
void apply(QAbstractScrollArea *area);

} // namespace ScrollBarStyle
