#include "PopUpButton.h"

#include "Color.h"
#include "Fonts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// Indents each item of the menu by its level.
class IndentingDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int level = index.data(PopUpButton::kIndentationRole).toInt();
        option->rect.adjust(level * PopUpButton::kIndentationStep, 0, 0, 0);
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
    setItemDelegate(new IndentingDelegate(this));
    view()->setFont(Fonts::helveticaNeue(12));
}

void PopUpButton::addItemWithIndentation(const QString &title, int indentationLevel)
{
    addItem(title);
    setItemData(count() - 1, indentationLevel, kIndentationRole);
}

int PopUpButton::indentationLevelOfItem(int index) const
{
    return itemData(index, kIndentationRole).toInt();
}

void PopUpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect textRect = rect().adjusted(8, 0, -kArrowWidth - 2, 0);
    p.setFont(font());
    p.setPen(isEnabled() ? Color::colorWithHexString(QStringLiteral("#444444"))
                         : Color::colorWithHexString(QStringLiteral("#999999")));
    p.drawText(textRect,
               Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));
    if (hasFocus()) {
        QColor ring = Color::colorWithHexString(QStringLiteral("#00a9e8"));
        ring.setAlpha(170);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void PopUpButton::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
