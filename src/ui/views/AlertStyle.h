#pragma once

class QMessageBox;

namespace AlertStyle {

// Dresses an alert in the controls' visual language: the screens' typeface, buttons drawn
// as the screens' buttons are (the default one in the accent colour, a focus ring for the
// keyboard) and no desktop icons on them. The alert keeps its own icon and roles.
void apply(QMessageBox *alert);

} // namespace AlertStyle
