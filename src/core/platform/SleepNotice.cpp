/*
 * Turns logind's PrepareForSleep signal into aboutToSleep() and resumed(), holding a delay lock
 * between sleeps. The constructor asks for the lock only once the signal is connected; going to
 * sleep drops it and waking up requests a new one.
 */
#include "platform/SleepNotice.h"

#include "platform/LogindInhibitor.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;

SleepNotice::SleepNotice(QObject *parent)
    : SleepNotice(Source::Logind, parent)
{}

SleepNotice::SleepNotice(Source source, QObject *parent)
    : QObject(parent)
{
    if (source == Source::Manual)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    m_watching = bus.connect(LogindInhibitor::kService,
                             LogindInhibitor::kPath,
                             LogindInhibitor::kManagerInterface,
                             u"PrepareForSleep"_s,
                             this,
                             SLOT(onPrepareForSleep(bool)));
    if (m_watching)
        takeDelayLock();
}

SleepNotice::~SleepNotice() = default;

void SleepNotice::takeDelayLock()
{
    if (!m_delayLock.isValid())
        m_delayLock = LogindInhibitor::inhibit(u"sleep"_s,
                                               u"Stopping uploads before sleep"_s,
                                               u"delay"_s);
}

void SleepNotice::onPrepareForSleep(bool start)
{
    // Handlers need a direct connection: a queued one would run only after the lock is gone.
    if (start) {
        emit aboutToSleep();
        // Closing our copy of the descriptor lets logind go on with the sleep.
        m_delayLock = QDBusUnixFileDescriptor();
    } else {
        // With Source::Manual, deliver(false) skips this and so never calls logind.
        if (m_watching)
            takeDelayLock();
        emit resumed();
    }
}
