/*
 * Sends notifications over D-Bus and turns the server's signals back into a callback and
 * clicked(). notify() stores the callback and sends the call without waiting; the reply brings the
 * id, kept in m_shownId. That id ties the parts together: the next call passes it on to replace
 * the notification, and incoming signals are matched against it.
 */
#include "platform/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopNotifier, "pavlex.notifications")

DesktopNotifier::DesktopNotifier(QDBusConnection bus, const QString &desktopId, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_desktopId(desktopId)
{
    if (!m_bus.isConnected())
        return;
    // The string-based SLOT() form finds the slots by signature, so their parameter types must
    // match the signal's uint and string arguments.
    m_bus.connect(QString(kService),
                  QString(kPath),
                  QString(kInterface),
                  u"ActionInvoked"_s,
                  this,
                  SLOT(actionInvoked(uint, QString)));
    m_bus.connect(QString(kService),
                  QString(kPath),
                  QString(kInterface),
                  u"NotificationClosed"_s,
                  this,
                  SLOT(notificationClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() = default;

QDBusMessage DesktopNotifier::notifyMessage(const QString &summary, const QString &body) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString(kService),
                                                       QString(kPath),
                                                       QString(kInterface),
                                                       u"Notify"_s);
    QVariantMap hints;
    hints.insert(u"desktop-entry"_s, m_desktopId);
    // Only the body is clickable where a server shows no buttons: the default action.
    const QStringList actions{QString(kDefaultAction), u"Show"_s};
    // Order and types are fixed by the Notify method: name, id to replace (0 for a new
    // notification), icon, summary, body, actions, hints, timeout. The -1 leaves the timeout to
    // the server.
    call << u"Pavlex"_s << m_shownId << m_desktopId << summary << body << actions << hints
         << qint32(-1);
    return call;
}

void DesktopNotifier::notify(const QString &summary,
                             const QString &body,
                             std::function<void()> onClicked)
{
    m_onClicked = std::move(onClicked);
    if (!m_bus.isConnected())
        return;
    m_pending = true;
    // Asynchronous: a desktop without a notification server must not hold the window up.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notifyMessage(summary, body)), this);
    // The watcher is a child of this object, which is also the connection's context, so the lambda
    // can't run after destruction.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        m_pending = false;
        if (reply.isError()) {
            qCDebug(lcDesktopNotifier).noquote()
                << "No desktop notification:" << reply.error().message();
            return;
        }
        m_shownId = reply.value();
    });
}

void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    // Servers may broadcast these signals for other programs' notifications, so the id has to
    // match; 0 means that none is known.
    if (id == 0 || id != m_shownId || action != kDefaultAction)
        return;
    if (m_onClicked)
        m_onClicked();
    emit clicked();
}

void DesktopNotifier::notificationClosed(uint id, uint /*reason*/)
{
    // While a call is in flight the id is left alone, since a successful reply overwrites it.
    if (id != 0 && id == m_shownId && !m_pending)
        m_shownId = 0;
}
