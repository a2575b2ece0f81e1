/*
 * Draws a spinner by repainting a ring of spokes while a timer advances m_step, which paintEvent
 * turns into each spoke's opacity. Starting resets the step and shows the widget; stopping halts
 * the timer and hides it.
 */
#include "ActivityIndicator.h"

#include "Theme.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int kSpokes = 12;
// Twelve steps of 80 ms make one turn in 960 ms.
constexpr int kStepMs = 80;
} // namespace

ActivityIndicator::ActivityIndicator(QWidget *parent)
    : QWidget(parent)
    , m_color(Theme::muted())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    hide();
}

void ActivityIndicator::startAnimation()
{
    m_step = 0;
    m_timer.start();
    show();
}

void ActivityIndicator::stopAnimation()
{
    m_timer.stop();
    hide();
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    QPen pen;
    pen.setWidthF(qMax(1.5, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is darkest; the others fade behind it.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = m_color;
        // Age 0 is drawn at full opacity and age 11 at 0.25, so the oldest spoke stays visible.
        c.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
        pen.setColor(c);
        p.setPen(pen);
        const qreal angle = 2 * M_PI * i / kSpokes;
        // Spoke 0 points up and the rest follow clockwise, as y grows downwards.
        const qreal dx = std::sin(angle);
        const qreal dy = -std::cos(angle);
        // Half the pen's width is kept free for the round cap. At 20 x 20 the line ends at 9 and
        // its cap reaches 10, the edge.
        p.drawLine(QPointF(dx * inner, dy * inner),
                   QPointF(dx * (outer - pen.widthF() / 2), dy * (outer - pen.widthF() / 2)));
    }
}
