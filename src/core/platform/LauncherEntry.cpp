/*
 * Broadcasts the progress as a D-Bus signal carrying the application's URI and a property map.
 * setProgress() clamps the value, compares it with the last one accepted and sends only when the
 * visible step changes.
 */
#include "platform/LauncherEntry.h"

#include <QDBusMessage>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

LauncherEntry::LauncherEntry(QDBusConnection bus, const QString &desktopId)
    : m_bus(std::move(bus))
    , m_uri(applicationUri(desktopId))
{}

QString LauncherEntry::applicationUri(const QString &desktopId)
{
    return u"application://%1.desktop"_s.arg(desktopId);
}

QVariantMap LauncherEntry::properties(std::optional<double> progress)
{
    QVariantMap map;
    map.insert(u"progress-visible"_s, progress.has_value());
    if (progress)
        map.insert(u"progress"_s, std::clamp(*progress, 0.0, 1.0));
    return map;
}

void LauncherEntry::setProgress(std::optional<double> progress)
{
    if (progress)
        progress = std::clamp(*progress, 0.0, 1.0);
    // A dock redraws for every signal: whole per mille steps are all the icon can show.
    const auto step = [](std::optional<double> value) {
        // 0.1234 and 0.12341 both give step 123, so the second is dropped; -1 stands for no
        // progress and can't collide with 0 to 1000.
        return value ? std::lround(*value * 1000) : -1L;
    };
    // Without m_sent a first call with no progress would look like a repeat, as m_last also starts
    // empty.
    if (m_sent && step(progress) == step(m_last))
        return;
    m_sent = true;
    m_last = progress;
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString(kPath),
                                                     QString(kInterface),
                                                     u"Update"_s);
    signal << m_uri << properties(progress);
    m_bus.send(signal);
}
