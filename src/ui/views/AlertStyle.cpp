/*
 * Gives a message box the screens' typeface and button colours. Colours are written into the style
 * sheet as they are at the call, and icons are cleared only from buttons already added, so call it
 * after the last button and again if the theme changes.
 */
#include "AlertStyle.h"

#include "Theme.h"

#include <QAbstractButton>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace AlertStyle {

void apply(QMessageBox *alert)
{
    if (!alert)
        return;
    alert->setFont(Theme::font(13));
    const QString accent = Theme::accent().name();
    const QString ring = Theme::focusRing().name();
    // A focused button trades padding for its thicker border (2 + 3 = 1 + 4 down, 2 + 17 = 1 + 18
    // across), so it keeps its size.
    alert->setStyleSheet(u"QPushButton { background: %6; color: %1; border: 1px solid %2;"
                         " border-radius: 5px; padding: 4px 18px; min-width: 56px; }"
                         "QPushButton:pressed { background: %5; }"
                         "QPushButton:default { background: %3; color: %7; border-color: %3; }"
                         "QPushButton:default:pressed { background: %4; border-color: %4; }"
                         "QPushButton:focus { border: 2px solid %4; padding: 3px 17px; }"_s
                             .arg(Theme::text().name(),
                                  Theme::border().name(),
                                  accent,
                                  ring,
                                  Theme::css(Theme::selectionInactive()),
                                  Theme::css(Theme::background()),
                                  Theme::css(Theme::onAccent())));
    // Buttons are made with the desktop's icons where its theme asks for them.
    for (QAbstractButton *button : alert->buttons())
        button->setIcon({});
}

} // namespace AlertStyle
