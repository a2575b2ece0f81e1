/*
 * Records the notifications of the default centre from construction on, in the order they arrive.
 * The query methods walk this one list and leave it unchanged.
 */
#include "NotificationRecorder.h"

#include "notifications/NotificationCenter.h"

#include <algorithm>

NotificationRecorder::NotificationRecorder()
{
    NotificationCenter::defaultCenter().addObserver(this,
                                                    [this](const QString &name,
                                                           const QVariant &object) {
                                                        m_entries.append({name, object});
                                                    });
}

QStringList NotificationRecorder::names() const
{
    QStringList result;
    for (const Entry &e : m_entries)
        result.append(e.name);
    return result;
}

// Repeats count separately: a name recorded three times gives 3.
int NotificationRecorder::count(const QString &name) const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) {
        return e.name == name;
    }));
}

// Walks back from the newest entry. A name that was not recorded gives an invalid QVariant, as
// does an entry that carried one.
QVariant NotificationRecorder::last(const QString &name) const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->name == name)
            return it->object;
    }
    return {};
}
