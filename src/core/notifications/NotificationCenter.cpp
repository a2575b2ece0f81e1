/*
 * Keeps a flat list of registrations and walks it on each post, calling the handlers whose name
 * matches along with the catch-all ones. A registration is shared between the list and any
 * delivery in progress, so removal both sets its removed flag and takes it out of the list. The
 * list has no lock: post() moves itself to the centre's thread, while adding, removing and
 * counting work directly on the calling thread and must be done on the centre's own.
 */
#include "notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

struct NotificationCenter::Observation
{
    QPointer<QObject> observer;
    // Compared but never dereferenced: the QPointer is already null when destroyed() is emitted,
    // so only this still identifies the registration.
    const QObject *observerAddress = nullptr;
    QString name; // null: every notification
    Handler handler;
    AnyHandler anyHandler;
    bool removed = false;
};

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter()
{
    // Posts from worker threads are queued to this object, so it must live on the main
    // thread even when first used elsewhere.
    if (QCoreApplication *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

NotificationCenter::~NotificationCenter()
{
    // A delivery that is still walking its snapshot skips the remaining registrations because of
    // this flag.
    for (const ObservationPtr &observation : std::as_const(m_observations))
        observation->removed = true;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    // An empty name is refused because a null name marks a catch-all registration.
    if (!observer || name.isEmpty() || !handler)
        return;
    auto observation = std::make_shared<Observation>();
    observation->name = name;
    observation->handler = std::move(handler);
    add(observer, observation);
}

void NotificationCenter::addObserver(QObject *observer, AnyHandler handler)
{
    if (!observer || !handler)
        return;
    auto observation = std::make_shared<Observation>();
    observation->anyHandler = std::move(handler);
    add(observer, observation);
}

void NotificationCenter::add(QObject *observer, const ObservationPtr &observation)
{
    observation->observer = observer;
    observation->observerAddress = observer;
    // Counted before the append, so an observer with three registrations still gets a single
    // destroyed() connection.
    const bool firstForObserver = observationCount(observer) == 0;
    m_observations.append(observation);
    if (firstForObserver) {
        // By the time destroyed() arrives the object is no more than a QObject; only its
        // address is used to find its registrations.
        connect(observer, &QObject::destroyed, this, [this, observer]() { dropObserver(observer); });
    }
}

void NotificationCenter::removeObserver(QObject *observer)
{
    if (!observer)
        return;
    dropObserver(observer);
    // add() connects again whenever the count is zero, so a connection left here would be doubled
    // by the next registration.
    disconnect(observer, &QObject::destroyed, this, nullptr);
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name)
{
    if (!observer)
        return;
    for (const ObservationPtr &observation : std::as_const(m_observations)) {
        // A null QString equals an empty one; the isNull() test keeps an empty name from removing
        // catch-all registrations.
        if (observation->observerAddress == observer && !observation->name.isNull()
            && observation->name == name)
            observation->removed = true;
    }
    m_observations.removeIf([](const ObservationPtr &o) { return o->removed; });
    if (observationCount(observer) == 0)
        disconnect(observer, &QObject::destroyed, this, nullptr);
}

void NotificationCenter::dropObserver(const QObject *observer)
{
    for (const ObservationPtr &observation : std::as_const(m_observations)) {
        // Erasing from the list alone would not stop a post() under way, whose snapshot still
        // holds the registration.
        if (observation->observerAddress == observer)
            observation->removed = true;
    }
    m_observations.removeIf([](const ObservationPtr &o) { return o->removed; });
}

int NotificationCenter::observationCount(const QObject *observer, const QString &name) const
{
    int count = 0;
    for (const ObservationPtr &observation : m_observations) {
        if (observation->observerAddress == observer && !observation->removed
            && (name.isNull() || observation->name == name))
            ++count;
    }
    return count;
}

void NotificationCenter::post(const QString &name, const QVariant &object)
{
    if (QThread::currentThread() != thread()) {
        // The name and object are captured by value because the caller's may be gone by delivery.
        // Observers are matched when the queued call runs, so one added in the meantime is called
        // too.
        QMetaObject::invokeMethod(
            this, [this, name, object]() { post(name, object); }, Qt::QueuedConnection);
        return;
    }
    // Handlers may register, remove or destroy observers while a notification is being
    // delivered: deliver to the registrations present now, skipping any that went away.
    const QList<ObservationPtr> snapshot = m_observations;
    for (const ObservationPtr &observation : snapshot) {
        if (observation->removed || !observation->observer)
            continue;
        if (observation->anyHandler) {
            const AnyHandler handler = observation->anyHandler;
            handler(name, object);
        } else if (observation->name == name) {
            const Handler handler = observation->handler;
            handler(object);
        }
    }
}

void NotificationCenter::post(const QString &name, QObject *object)
{
    // A null pointer becomes an invalid variant, which handlers see as a notification without an
    // object.
    post(name, object ? QVariant::fromValue(object) : QVariant());
}
