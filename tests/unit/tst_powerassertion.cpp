// The power assertions and the sleep notice against a stand-in for logind on a private bus:
// what is asked for, that holding the descriptor is the lock and that letting go ends it.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "PrivateBus.h"
#include "platform/PowerAssertion.h"
#include "platform/SleepNotice.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What logind was asked, and the far end of every lock it handed out: the lock is held
// while that end sees no end of file.
class FakeLogind final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    struct Request
    {
        QString what, who, why, mode;
        int lockEnd = -1;
    };

    ~FakeLogind() override
    {
        for (const Request &r : std::as_const(m_requests))
            ::close(r.lockEnd);
    }

    QList<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what,
                                    const QString &who,
                                    const QString &why,
                                    const QString &mode)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        QDBusUnixFileDescriptor handed(fds[1]); // a duplicate travels to the caller
        ::close(fds[1]);
        QMutexLocker lock(&m_mutex);
        m_requests.append({what, who, why, mode, fds[0]});
        return handed;
    }

private:
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};

// True when every copy of the lock handed out for that request has been closed. D-Bus lets
// go of its own copies on its thread, a moment after the caller, hence the waits below.
bool lockEnded(int lockEnd)
{
    pollfd p{lockEnd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c;
    return ::read(lockEnd, &c, 1) == 0;
}

} // namespace

class TestPowerAssertion final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        QVERIFY(!m_bus.address().isEmpty());
        // The program's system bus is this private one from here on.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address().toUtf8());

        m_logindThread.start();
        m_logind = new FakeLogind;
        m_logind->moveToThread(&m_logindThread);
        QDBusConnection service = QDBusConnection::connectToBus(m_bus.address(), u"logind"_s);
        QVERIFY(service.isConnected());
        QVERIFY(service.registerObject(u"/org/freedesktop/login1"_s,
                                       m_logind,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(u"org.freedesktop.login1"_s));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(u"logind"_s);
        if (m_logind) {
            QMetaObject::invokeMethod(m_logind, &QObject::deleteLater);
            m_logindThread.quit();
            m_logindThread.wait();
        }
        m_bus.stop();
    }

    void assertionHoldsAnIdleSleepLockUntilReleased()
    {
        const auto before = m_logind->requests().size();
        const auto id = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep, u"Upload"_s);
        QVERIFY(id != 0);
        QVERIFY(PowerAssertion::isHeld(id));
        QVERIFY(PowerAssertion::isEffective(id));
        QCOMPARE(PowerAssertion::heldCount(), 1);

        const auto requests = m_logind->requests();
        QCOMPARE(requests.size(), before + 1);
        const auto &request = requests.constLast();
        QCOMPARE(request.what, u"idle:sleep"_s);
        QCOMPARE(request.who, u"Pavlex"_s);
        QCOMPARE(request.why, u"Upload"_s);
        QCOMPARE(request.mode, u"block"_s);
        QVERIFY(!lockEnded(request.lockEnd));

        PowerAssertion::release(id);
        QVERIFY(!PowerAssertion::isHeld(id));
        QCOMPARE(PowerAssertion::heldCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(lockEnded(request.lockEnd), 10000);

        // Releasing again, or an id never handed out, changes nothing.
        PowerAssertion::release(id);
        PowerAssertion::release(0);
        QCOMPARE(PowerAssertion::heldCount(), 0);
    }

    void twoAssertionsAreIndependent()
    {
        const auto a = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep, u"Upload"_s);
        const auto b = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep,
                                              u"Describe Activity Type"_s);
        QVERIFY(a != b);
        const auto requests = m_logind->requests();
        const int lockA = requests.at(requests.size() - 2).lockEnd;
        const int lockB = requests.constLast().lockEnd;
        PowerAssertion::release(a);
        QTRY_VERIFY_WITH_TIMEOUT(lockEnded(lockA), 10000);
        QVERIFY(!lockEnded(lockB));
        QVERIFY(PowerAssertion::isHeld(b));
        PowerAssertion::release(b);
        QTRY_VERIFY_WITH_TIMEOUT(lockEnded(lockB), 10000);
    }

    void sleepNoticeDelaysSleepUntilHandled()
    {
        SleepNotice notice;
        QVERIFY(notice.isWatching());
        QVERIFY(notice.holdsDelayLock());
        auto requests = m_logind->requests();
        const auto delay = requests.constLast();
        QCOMPARE(delay.what, u"sleep"_s);
        QCOMPARE(delay.mode, u"delay"_s);

        // While the handler runs the delay lock is still held; afterwards it is let go.
        bool heldDuringHandler = false;
        connect(&notice, &SleepNotice::aboutToSleep, this, [&] {
            heldDuringHandler = !lockEnded(delay.lockEnd);
        });
        QSignalSpy sleeping(&notice, &SleepNotice::aboutToSleep);
        QSignalSpy resumed(&notice, &SleepNotice::resumed);
        emitPrepareForSleep(true);
        QVERIFY(sleeping.wait(10000));
        QVERIFY(heldDuringHandler);
        QVERIFY(!notice.holdsDelayLock());
        QTRY_VERIFY_WITH_TIMEOUT(lockEnded(delay.lockEnd), 10000);

        // On wake-up the next sleep is delayed again.
        emitPrepareForSleep(false);
        QVERIFY(resumed.wait(10000));
        QVERIFY(notice.holdsDelayLock());
        requests = m_logind->requests();
        QCOMPARE(requests.constLast().mode, u"delay"_s);
        QVERIFY(!lockEnded(requests.constLast().lockEnd));
    }

private:
    void emitPrepareForSleep(bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                                         u"org.freedesktop.login1.Manager"_s,
                                                         u"PrepareForSleep"_s);
        signal << start;
        QVERIFY(QDBusConnection(u"logind"_s).send(signal));
    }

    PrivateBus m_bus;
    QThread m_logindThread;
    FakeLogind *m_logind = nullptr;
};

QTEST_GUILESS_MAIN(TestPowerAssertion)
#include "tst_powerassertion.moc"
