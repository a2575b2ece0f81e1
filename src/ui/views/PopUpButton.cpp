/*
 * Paints a combo box as bare text plus a focus ring, and its list through an item delegate of its
 * own. Indentation and placeholder travel as item data under two custom roles: the button's
 * methods write them, and the delegate reads them back for each row. Both the button and the rows
 * fall back to the placeholder when the title is empty.
 */
#include "PopUpButton.h"

#include "Fonts.h"
#include "Theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMenuRowHeight = 24;
constexpr int kMenuPadding = 10;

// Draws the menu's items in the controls' colours: a white row, the title indented by its
// level, and the row under the pointer (or the keyboard) in the accent colour across its
// whole width.
class MenuItemDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int level = index.data(PopUpButton::kIndentationRole).toInt();
        const QString title = shownTitle(index);
        // A level 2 row asks for its title's width plus 20 for the padding and 24 for the
        // indentation.
        const int width = option.fontMetrics.horizontalAdvance(title) + 2 * kMenuPadding
                          + level * PopUpButton::kIndentationStep;
        // The row grows with a large font: a text height of 14 gives 24, one of 20 gives 28.
        return {width, qMax(kMenuRowHeight, option.fontMetrics.height() + 8)};
    }

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const bool enabled = option.state & QStyle::State_Enabled;
        // A disabled row is never highlighted, even under the pointer.
        const bool highlighted = enabled
                                 && (option.state
                                     & (QStyle::State_Selected | QStyle::State_MouseOver));
        const int level = index.data(PopUpButton::kIndentationRole).toInt();
        // The view uses one painter for its rows, so the font and pen set here must not leak into
        // the next.
        painter->save();
        painter->fillRect(option.rect, highlighted ? Theme::accent() : Theme::background());
        const QRect text = option.rect.adjusted(kMenuPadding + level * PopUpButton::kIndentationStep,
                                                0,
                                                -kMenuPadding,
                                                0);
        // Tested on the title itself, not on shownTitle(), which would hide that a placeholder
        // stands in for it.
        const bool placeholder = index.data(Qt::DisplayRole).toString().isEmpty();
        painter->setFont(option.font);
        painter->setPen(highlighted
                            ? Theme::background()
                            : (enabled && !placeholder ? Theme::heading() : Theme::muted()));
        painter->drawText(text,
                          Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(shownTitle(index),
                                                        Qt::ElideRight,
                                                        text.width()));
        painter->restore();
    }

private:
    static QString shownTitle(const QModelIndex &index)
    {
        const QString title = index.data(Qt::DisplayRole).toString();
        return title.isEmpty() ? index.data(PopUpButton::kPlaceholderRole).toString() : title;
    }
};

} // namespace

PopUpButton::PopUpButton(QWidget *parent)
    : QComboBox(parent)
{
    setFont(Fonts::helveticaNeue(12));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The button is the delegate's parent and so deletes it.
    setItemDelegate(new MenuItemDelegate(this));
    view()->setFont(Fonts::helveticaNeue(12));
    // The open menu: a white list in a thin border of the controls' grey.
    view()->setStyleSheet(u"QAbstractItemView { background: white; border: 1px "
                          "solid %1; outline: 0; padding: 3px 0; }"_s.arg(Theme::border().name()));
}

void PopUpButton::addItemWithIndentation(const QString &title, int indentationLevel)
{
    addItem(title);
    // addItem() appends, so the new item is the last one.
    setItemData(count() - 1, indentationLevel, kIndentationRole);
}

int PopUpButton::indentationLevelOfItem(int index) const
{
    // An item added without a level has no data for this role, which reads as 0.
    return itemData(index, kIndentationRole).toInt();
}

void PopUpButton::setPlaceholderOfItem(int index, const QString &placeholder)
{
    setItemData(index, placeholder, kPlaceholderRole);
}

QString PopUpButton::shownText() const
{
    // With nothing selected both the title and the data are empty, so the result is an empty
    // string.
    const QString title = currentText();
    return title.isEmpty() ? currentData(kPlaceholderRole).toString() : title;
}

void PopUpButton::paintEvent(QPaintEvent *)
{
    // The base class is not called, so the style draws no frame or arrow over the background
    // beneath.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a button 100 wide the text gets 68: 8 are kept free on the left and 22 + 2 on the right.
    const QRect textRect = rect().adjusted(8, 0, -kArrowWidth - 2, 0);
    const bool placeholder = currentText().isEmpty();
    p.setFont(font());
    p.setPen(isEnabled() && !placeholder ? Theme::heading() : Theme::muted());
    p.drawText(textRect,
               Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(shownText(), Qt::ElideRight, textRect.width()));
    if (hasFocus()) {
        p.setPen(QPen(Theme::focusRing(), Theme::kFocusRingWidth));
        p.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so the path is inset to keep the outer half from being
        // clipped at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void PopUpButton::wheelEvent(QWheelEvent *event)
{
    // Qt passes an ignored wheel event on to the parent widget.
    event->ignore();
}
