// Without a system bus the power assertions fail soft and fast: ids still pair up, nothing
// is held, nobody waits.
#include <QElapsedTimer>
#include <QTest>

#include "platform/PowerAssertion.h"
#include "platform/SleepNotice.h"

using namespace Qt::StringLiterals;

class TestPowerAssertionWithoutBus final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pavlex-test-system-bus");
    }

    void createAndReleaseStillPairUp()
    {
        QElapsedTimer timer;
        timer.start();
        const auto id = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep, u"Upload"_s);
        QVERIFY(id != 0);
        QVERIFY(PowerAssertion::isHeld(id));
        QVERIFY(!PowerAssertion::isEffective(id));
        QCOMPARE(PowerAssertion::heldCount(), 1);
        PowerAssertion::release(id);
        QCOMPARE(PowerAssertion::heldCount(), 0);
        // Fast: no time-out was waited for (a generous bound, not a benchmark).
        QVERIFY2(timer.elapsed() < 30000, "the missing bus was waited for");
    }

    void sleepNoticeNeverFires()
    {
        SleepNotice notice;
        QVERIFY(!notice.isWatching());
        QVERIFY(!notice.holdsDelayLock());
    }
};

QTEST_GUILESS_MAIN(TestPowerAssertionWithoutBus)
#include "tst_powerassertionwithoutbus.moc"
