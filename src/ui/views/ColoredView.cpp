/*
 * Paints the widget's bounds in one colour; setting the colour schedules a repaint, and an invalid
 * colour paints nothing.
 */
#include "ColoredView.h"

#include <QPainter>

ColoredView::ColoredView(QWidget *parent)
    : QWidget(parent)
{}

void ColoredView::setBackgroundColor(const QColor &backgroundColor)
{
    m_backgroundColor = backgroundColor;
    update();
}

void ColoredView::paintEvent(QPaintEvent *)
{
    if (!m_backgroundColor.isValid())
        return;
    QPainter p(this);
    p.fillRect(rect(), m_backgroundColor);
}
