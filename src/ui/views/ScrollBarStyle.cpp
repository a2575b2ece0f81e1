/*
 * Builds one style sheet for vertical scroll bars from the theme's handle colours and sets it on a
 * scroll area's vertical bar; the horizontal bar is left alone.
 */
#include "ScrollBarStyle.h"

#include "Theme.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace ScrollBarStyle {

QString styleSheet()
{
    // %1 is the handle's resting colour and %2 the one under the mouse or while pressed, both as
    // #rrggbb text.
    return u"QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; "
           "}"
           "QScrollBar::handle:vertical { background: %1; border-radius: 4px;"
           " min-height: 32px; }"
           "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed {"
           " background: %2; }"
           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s
               .arg(Theme::css(Theme::scrollHandle()), Theme::css(Theme::scrollHandleHover()));
}

void apply(QAbstractScrollArea *area)
{
    if (!area)
        return;
    area->verticalScrollBar()->setStyleSheet(styleSheet());
}

} // namespace ScrollBarStyle
