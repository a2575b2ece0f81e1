#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>

// Tells the application that the computer is about to sleep, early enough to stop uploads.
//
// It watches logind's PrepareForSleep signal and holds a "delay" inhibitor lock on sleep:
// logind then waits (up to its InhibitDelayMaxSec) until the lock is let go. The lock is let
// go right after the aboutToSleep() handlers have returned, and taken again on wake-up.
// Without a system bus or logind it simply never fires.
class SleepNotice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SleepNotice)

public:
    // Where the notice comes from: logind on the system bus, or nowhere but deliver() (a
    // test's stand-in for logind).
    enum class Source { Logind, Manual };

    explicit SleepNotice(QObject *parent = nullptr);
    explicit SleepNotice(Source source, QObject *parent = nullptr);
    ~SleepNotice() override;

    // Whether the system's sleep signal is being followed.
    bool isWatching() const { return m_watching; }
    // Whether sleep currently waits for us.
    bool holdsDelayLock() const { return m_delayLock.isValid(); }

    // What logind's PrepareForSleep says: true before sleep, false after waking up.
    void deliver(bool start) { onPrepareForSleep(start); }

signals:
    // The computer is about to sleep; connected handlers run before sleep may proceed.
    void aboutToSleep();
    // The computer woke up again.
    void resumed();

private slots:
    void onPrepareForSleep(bool start);

private:
    void takeDelayLock();

    QDBusUnixFileDescriptor m_delayLock;
    bool m_watching = false;
};
