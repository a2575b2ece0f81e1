#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDBusMessage;

// Tells the desktop something through its notification server (org.freedesktop.Notifications
// on the session bus): one notification with the application's icon and desktop entry, and
// an action for a click on it. Where no server listens nothing is shown and nothing waits.
class DesktopNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    static constexpr QLatin1StringView kService{"org.freedesktop.Notifications"};
    static constexpr QLatin1StringView kPath{"/org/freedesktop/Notifications"};
    static constexpr QLatin1StringView kInterface{"org.freedesktop.Notifications"};
    // The action a click on the notification's body invokes.
    static constexpr QLatin1StringView kDefaultAction{"default"};

    // desktopId without ".desktop"; it is also the icon's name.
    DesktopNotifier(QDBusConnection bus, const QString &desktopId, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // The Notify call for a notification (for those who look at what is sent).
    QDBusMessage notifyMessage(const QString &summary, const QString &body) const;

    // Shows the notification; onClicked runs when the user clicks it. A later notification
    // takes the place of an earlier one that is still shown.
    void notify(const QString &summary, const QString &body, std::function<void()> onClicked);

signals:
    void clicked();

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QString m_desktopId;
    uint m_shownId = 0;
    // A notification sent whose id has not come back yet.
    bool m_pending = false;
    std::function<void()> m_onClicked;
};
