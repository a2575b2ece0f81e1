#include "StyledButton.h"

#include "Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

// Drawn over the button's own pictures and labels, which are child widgets: a frame the
// parent painted itself would disappear under them.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget *parent)
        : QWidget(parent)
    {
        // The ring lies over the button, so without this it would take the presses meant for the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QRectF r;
        qreal radius = 0;
        Theme::paintFocusRing(p, QRectF(rect()), &r, &radius);
        const qreal width = Theme::kFocusRingWidth;
        // A light line inside keeps the ring visible on the accent-coloured buttons too.
        const QRectF inner = r.adjusted(width / 2 + 0.5,
                                        width / 2 + 0.5,
                                        -width / 2 - 0.5,
                                        -width / 2 - 0.5);
        p.setPen(QPen(Theme::focusRingInner(), 1));
        p.drawRoundedRect(inner, qMax<qreal>(0, radius - width), qMax<qreal>(0, radius - width));
    }
};

StyledButton::StyledButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_focusRing(new FocusRing(this))
{
    // Both Tab and a click give focus, which is why focusInEvent() has to look at the reason.
    setFocusPolicy(Qt::StrongFocus);
}

StyledButton::~StyledButton() = default;

bool StyledButton::isFocusRingVisible() const
{
    return m_focusRing->isVisible();
}

void StyledButton::setAccessibleTitle(const QString &title)
{
    QString text = title;
    text.replace(u'&', "&&"_L1);
    setText(text);
}

void StyledButton::paintEvent(QPaintEvent *)
{
    // The controls draw with child views, or override this.
}

void StyledButton::mousePressEvent(QMouseEvent *event)
{
    // An ignored event goes on to the parent widget, so a right click on the button can still be
    // handled there.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressBegan();
}

void StyledButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressEnded(true);
}

void StyledButton::mouseMoveEvent(QMouseEvent *event)
{
    // Moving while pressed changes nothing: the release decides, wherever it happens.
    QWidget::mouseMoveEvent(event);
}

void StyledButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        // A held key sends repeated press events; only the first one begins a press.
        if (!event->isAutoRepeat() && !m_spaceDown) {
            m_spaceDown = true;
            pressBegan();
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return has no held state: the press begins and ends within this one event, and holding
        // the key does not repeat it.
        if (!event->isAutoRepeat()) {
            pressBegan();
            pressEnded(true);
        }
        event->accept();
        return;
    default:
        // Escape, Tab and the rest go on to the screen.
        QWidget::keyPressEvent(event);
    }
}

void StyledButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // If the focus loss has already ended the press, or Space went down in another widget,
        // m_spaceDown is false and the release is swallowed without a second pressEnded().
        if (!event->isAutoRepeat() && m_spaceDown) {
            m_spaceDown = false;
            pressEnded(true);
        }
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void StyledButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // A plain setFocus() gives OtherFocusReason, so focus moved by code shows the ring as well.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason) {
        m_focusRing->setGeometry(focusRingRect());
        // The ring is made in the base constructor, before a control adds its own children, so it
        // would otherwise lie beneath them.
        m_focusRing->raise();
        m_focusRing->show();
    }
}

void StyledButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_focusRing->hide();
    if (m_spaceDown) {
        // The key went up elsewhere: end the press without counting it as a click.
        m_spaceDown = false;
        pressEnded(false);
    }
}

void StyledButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    updateFocusRing();
}

void StyledButton::updateFocusRing()
{
    m_focusRing->setGeometry(focusRingRect());
}

bool StyledButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
