#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

// Records every session notification, in the order posted, with its object.
class NotificationRecorder final : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QString name;
        QVariant object;
    };

    NotificationRecorder();

    QStringList names() const;
    int count(const QString &name) const;
    // The object of the latest notification of that name (invalid when there was none).
    QVariant last(const QString &name) const;
    QList<Entry> entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    QList<Entry> m_entries;
};
