#include "CentredLayout.h"

#include <QWidget>

CentredLayout::CentredLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

CentredLayout::~CentredLayout() = default;

void CentredLayout::addItem(QLayoutItem *item)
{
    // One item: a second one takes the place of the first.
    m_item.reset(item);
    invalidate();
}

QLayoutItem *CentredLayout::itemAt(int index) const
{
    return index == 0 ? m_item.get() : nullptr;
}

QLayoutItem *CentredLayout::takeAt(int index)
{
    if (index != 0)
        return nullptr;
    QLayoutItem *item = m_item.release();
    invalidate();
    return item;
}

int CentredLayout::count() const
{
    return m_item ? 1 : 0;
}

void CentredLayout::setCentresShownChildren(bool centres)
{
    m_centresShownChildren = centres;
    invalidate();
}

QSize CentredLayout::sizeHint() const
{
    return m_item ? m_item->sizeHint() : QSize(0, 0);
}

QSize CentredLayout::minimumSize() const
{
    // The item may stand out of a smaller room; it sets no lower bound on the window.
    return {0, 0};
}

Qt::Orientations CentredLayout::expandingDirections() const
{
    return {};
}

void CentredLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    const QSize size = m_item->sizeHint();
    QWidget *widget = m_item->widget();
    // What is centred, in the item's own coordinates: all of it, or what shows of it.
    QRect centred(QPoint(0, 0), size);
    if (m_centresShownChildren && widget) {
        // childrenRect() leaves hidden children out.
        if (const QRect shown = widget->childrenRect(); !shown.isEmpty())
            centred = shown;
    }
    const QRect place(rect.x() + (rect.width() - centred.width()) / 2 - centred.x(),
                      rect.y() + (rect.height() - centred.height()) / 2 - centred.y(),
                      size.width(),
                      size.height());
    // A widget goes straight to its place: the item's own placing keeps it inside the rect,
    // which would squeeze or shift an item larger than the room.
    if (widget)
        widget->setGeometry(place);
    else
        m_item->setGeometry(place);
}
