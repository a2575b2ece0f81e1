#pragma once

// A D-Bus bus of the test's own (dbus-daemon with the session configuration), for what the
// program says to the desktop or the system, without reaching the machine's own buses.

#include <QProcess>
#include <QString>
#include <QTest>

using namespace Qt::StringLiterals;

class PrivateBus
{
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus() { stop(); }

    // False when there is no dbus-daemon to start.
    bool start()
    {
        m_process.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        return m_process.waitForStarted(10000);
    }

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Where to connect, as the bus prints it once it listens; empty when it printed nothing
    // within ten seconds.
    QString address()
    {
        if (m_address.isEmpty() && isRunning()
            && QTest::qWaitFor([this] { return m_process.canReadLine(); }, 10000))
            m_address = QString::fromUtf8(m_process.readLine().trimmed());
        return m_address;
    }

    void stop()
    {
        if (!isRunning())
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QString m_address;
};
