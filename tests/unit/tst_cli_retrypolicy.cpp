#include <QTest>

#include "RetryPolicy.h"

class TestCliRetryPolicy final : public QObject
{
    Q_OBJECT

private slots:
    void delaysDouble()
    {
        QCOMPARE(retryDelayMs(1), 2000);
        QCOMPARE(retryDelayMs(2), 4000);
        QCOMPARE(retryDelayMs(3), 8000);
        // A very long --retry neither overflows nor waits less than before.
        QVERIFY(retryDelayMs(1000) >= retryDelayMs(20));
        QVERIFY(retryDelayMs(1000) > 0);
    }
};

QTEST_GUILESS_MAIN(TestCliRetryPolicy)
#include "tst_cli_retrypolicy.moc"
