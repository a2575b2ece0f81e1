/*
 * Keeps a mouse-transparent overlay over `frame`, shown or hidden by the field's focus events and
 * resized by the frame's resize events.
 */
#include "FocusBorder.h"

#include "Theme.h"

#include <QEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

FocusBorder *FocusBorder::attach(QWidget *field, QWidget *frame)
{
    if (!field || !frame)
        return nullptr;
    return new FocusBorder(field, frame);
}

FocusBorder::FocusBorder(QWidget *field, QWidget *frame)
    : QWidget(frame)
    , m_field(field)
{
    setObjectName(u"focusBorder"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame->rect());
    setVisible(field->hasFocus());
    raise();
    field->installEventFilter(this);
    frame->installEventFilter(this);
}

bool FocusBorder::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Visibility comes from hasFocus(), so both event types share one path. Raising again puts
        // the border back above siblings stacked over it since it was created.
        if (watched == m_field) {
            setVisible(m_field->hasFocus());
            raise();
        }
        break;
    case QEvent::Resize:
        if (watched == parentWidget())
            setGeometry(parentWidget()->rect());
        break;
    default:
        break;
    }
    // The base filter returns false, so watched events still reach the field and the frame.
    return QWidget::eventFilter(watched, event);
}

void FocusBorder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Theme::paintFocusRing(p, QRectF(rect()));
}
