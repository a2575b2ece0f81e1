#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The application's notification centre: a small synchronous registry. post() hands the
// notification to every matching observer, in the order they registered, before it
// returns. Every observer is tied to a QObject and is dropped automatically when that
// object is destroyed, so a screen that goes away stops observing without doing anything.
//
// Delivery happens on the main thread only. A post from another thread is handed over to
// the main thread and delivered there (it then returns before delivery).
class NotificationCenter final : public QObject
{
    Q_OBJECT

public:
    // Receives the notification's object (invalid when it has none).
    using Handler = std::function<void(const QVariant &object)>;
    // Receives every notification, with its name.
    using AnyHandler = std::function<void(const QString &name, const QVariant &object)>;

    static NotificationCenter &defaultCenter();

    NotificationCenter();
    ~NotificationCenter() override;
    Q_DISABLE_COPY_MOVE(NotificationCenter)

    // Calls handler for every notification of that name until observer is destroyed or
    // removed. The same observer may register for several names, and more than once.
    void addObserver(QObject *observer, const QString &name, Handler handler);
    // Calls handler for every notification, whatever its name.
    void addObserver(QObject *observer, AnyHandler handler);
    void removeObserver(QObject *observer);
    void removeObserver(QObject *observer, const QString &name);

    void post(const QString &name, const QVariant &object = QVariant());
    // The object is carried as a QObject pointer in the variant.
    void post(const QString &name, QObject *object);

    // Number of registrations of the observer (all names when name is null).
    int observationCount(const QObject *observer, const QString &name = QString()) const;

private:
    struct Observation;
    using ObservationPtr = std::shared_ptr<Observation>;

    void add(QObject *observer, const ObservationPtr &observation);
    void dropObserver(const QObject *observer);

    QList<ObservationPtr> m_observations;
};
