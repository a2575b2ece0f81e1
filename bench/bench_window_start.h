// What the two window-start programs share: the moment a chosen widget has been painted for
// the first time, printed as CLOCK_MONOTONIC nanoseconds (the same clock in every process,
// so the script that started the program takes its own start time off), then the program
// ends.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>

class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(std::function<bool(QWidget *)> isTarget)
        : m_isTarget(std::move(isTarget))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && m_isTarget(static_cast<QWidget *>(watched))) {
            m_seen = true;
            // Once this paint and the window's flush to the screen are through.
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("drawn %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_isTarget;
    bool m_seen = false;
};
