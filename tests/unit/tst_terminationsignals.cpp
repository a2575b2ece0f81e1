#include <QCoreApplication>
#include <QTest>

#include <csignal>

#include "platform/TerminationSignals.h"

// The one signal path of the application and the command line: a termination signal
// reaches the handler on the main thread, through the event loop.
class TestTerminationSignals final : public QObject
{
    Q_OBJECT

private slots:
    void handlerGetsEachSignal()
    {
        QList<int> received;
        TerminationSignals::Options options;
        options.handler = [&received](int number) { received << number; };
        QVERIFY(TerminationSignals::install(std::move(options)));
        // Installed once per process.
        QVERIFY(!TerminationSignals::install());

        for (int number : {SIGHUP, SIGINT, SIGTERM}) {
            QCOMPARE(::raise(number), 0);
            // Not from inside the handler: only once the event loop runs.
            QVERIFY(!received.contains(number));
            QTRY_VERIFY(received.contains(number));
        }
        QCOMPARE(received, (QList<int>{SIGHUP, SIGINT, SIGTERM}));
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
