#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A small spinning indicator for work of unknown length (a sign-in, the permissions
// loading): twelve spokes in the screens' grey, fading round a circle. It is hidden while
// stopped, and takes no input.
class ActivityIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    explicit ActivityIndicator(QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
    QColor m_color;
};
