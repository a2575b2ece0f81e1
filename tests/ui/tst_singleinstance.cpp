// One running copy per user: the first start listens, later starts hand their paths over.

#include "ActivationToken.h"
#include "SingleInstance.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

// SingleInstance is driven through its signals here. Instances built on the same path compete for
// it: becamePrimary marks the one that listens, handedOver marks a later start that delivered its
// paths, and those paths surface at the listener as reopenRequested.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void laterStartHandsItsPathsToTheFirst();
    void laterStartHandsOverItsActivationToken_data();
    void laterStartHandsOverItsActivationToken();
    void tokenIsPresentedOnlyUnderWayland_data();
    void tokenIsPresentedOnlyUnderWayland();
    void socketLeftBehindIsTakenOver();
    void twoStartsAtOnceMakeOneRunningCopy();
    void startsInSeparateProcessesAtOnceMakeOneRunningCopy();

private:
    // Gives the same path all through one test, which is what makes its instances meet; init()
    // changes the folder beneath it between tests.
    QString name() const { return m_dir->filePath(u"instance"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls init() before every test function and again for every data row, so no listener or
// file from an earlier row can answer under the same name. Assigning the new folder destroys the
// old QTemporaryDir, which removes its directory.
void TestSingleInstance::init()
{
    TestSupport::failOnFaultWarnings();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestSingleInstance::laterStartHandsItsPathsToTheFirst()
{
    SingleInstance first(name());
    QSignalSpy primary(&first, &SingleInstance::becamePrimary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    first.start({});
    // The roles are fixed only once this signal has come, so the second instance must not start
    // earlier. wait() counts only emissions that happen while it waits, so start() has to report
    // from the event loop and not from inside the call.
    QVERIFY(primary.wait(5000));
    QVERIFY(first.isPrimary());

    SingleInstance second(name());
    QSignalSpy handedOver(&second, &SingleInstance::handedOver);
    QSignalSpy secondPrimary(&second, &SingleInstance::becamePrimary);
    const QStringList paths{u"/media/a clip.mov"_s, u"/media/folder"_s};
    second.start(paths);
    QVERIFY(handedOver.wait(5000));
    QVERIFY(!second.isPrimary());
    QCOMPARE(secondPrimary.count(), 0);
    // handedOver on the sender does not prove that the first copy has emitted its signal yet, so
    // the count is polled while events keep running.
    QTRY_COMPARE(reopened.count(), 1);
    QCOMPARE(reopened.first().first().toStringList(), paths);

    // A start without paths still brings the first copy forward.
    SingleInstance third(name());
    QSignalSpy thirdHandedOver(&third, &SingleInstance::handedOver);
    third.start({});
    QVERIFY(thirdHandedOver.wait(5000));
    QTRY_COMPARE(reopened.count(), 2);
    QVERIFY(reopened.at(1).first().toStringList().isEmpty());
}

// The launcher's token of a later start goes to the running window, which needs it under
// Wayland to take the focus.
void TestSingleInstance::laterStartHandsOverItsActivationToken_data()
{
    QTest::addColumn<QByteArray>("wayland"); // XDG_ACTIVATION_TOKEN; null: unset
    QTest::addColumn<QByteArray>("x11");     // DESKTOP_STARTUP_ID; null: unset
    QTest::addColumn<QString>("handed");
    QTest::newRow("Wayland") << "9f1c2b7e-kwin-31"_ba << QByteArray() << u"9f1c2b7e-kwin-31"_s;
    QTest::newRow("X11") << QByteArray() << "gnome-shell-1234-host-pavlex-7_TIME5678"_ba
                         << u"gnome-shell-1234-host-pavlex-7_TIME5678"_s;
    QTest::newRow("both: Wayland's") << "wl-token"_ba
                                     << "x11-id_TIME1"_ba << u"wl-token"_s;
    QTest::newRow("none") << QByteArray() << QByteArray() << QString();
    // The blank and the line break disqualify the value: the paths still arrive, but the token
    // comes out empty.
    QTest::newRow("not a token") << "two words\nand a line"_ba << QByteArray() << QString();
}

void TestSingleInstance::laterStartHandsOverItsActivationToken()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);
    QFETCH(QString, handed);
    SingleInstance first(name());
    QSignalSpy primary(&first, &SingleInstance::becamePrimary);
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    first.start({});
    QVERIFY(primary.wait(5000));

    // A null value removes the variable, so a token inherited from the desktop that runs the test
    // cannot slip into a row that expects none.
    auto setOrUnset = [](const char *variable, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    };
    // Set only after the first copy is running, so a token that arrives there was picked up by the
    // second start.
    setOrUnset("XDG_ACTIVATION_TOKEN", wayland);
    setOrUnset("DESKTOP_STARTUP_ID", x11);
    // Runs on an early return from a failed check too, so the variables do not reach the next row.
    auto clear = qScopeGuard([] {
        qunsetenv("XDG_ACTIVATION_TOKEN");
        qunsetenv("DESKTOP_STARTUP_ID");
    });
    SingleInstance second(name());
    QSignalSpy handedOver(&second, &SingleInstance::handedOver);
    second.start({u"/media/clip.mov"_s});
    QVERIFY(handedOver.wait(5000));
    QTRY_COMPARE(reopened.count(), 1);
    QCOMPARE(reopened.first().at(0).toStringList(), QStringList{u"/media/clip.mov"_s});
    QCOMPARE(reopened.first().at(1).toString(), handed);
}

void TestSingleInstance::tokenIsPresentedOnlyUnderWayland_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QByteArray>("presented");
    QTest::newRow("Wayland") << u"wayland"_s << u"wl-token"_s << "wl-token"_ba;
    QTest::newRow("Wayland with EGL") << u"wayland-egl"_s << u"wl-token"_s << "wl-token"_ba;
    QTest::newRow("X11") << u"xcb"_s << u"x11-id_TIME1"_s << QByteArray();
    QTest::newRow("no token") << u"wayland"_s << QString() << QByteArray();
    QTest::newRow("not a token") << u"wayland"_s << u"a;b c"_s << QByteArray();
}

void TestSingleInstance::tokenIsPresentedOnlyUnderWayland()
{
    QFETCH(QString, platform);
    QFETCH(QString, token);
    QFETCH(QByteArray, presented);
    // Starts from an unset variable, so an empty result below means that nothing was presented.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    auto clear = qScopeGuard([] { qunsetenv("XDG_ACTIVATION_TOKEN"); });
    // The platform name is an argument, which lets one machine test the Wayland and X11 cases
    // without either display server.
    ActivationToken::useForNextActivation(token, platform);
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), presented);
}

void TestSingleInstance::socketLeftBehindIsTakenOver()
{
    // What a copy that was killed leaves: a file under the name that nobody answers on.
    {
        // The inner block closes the file before the start under test; QFile's destructor leaves
        // the file itself on disk.
        QFile stale(name());
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance start(name());
    QSignalSpy primary(&start, &SingleInstance::becamePrimary);
    start.start({});
    QVERIFY(primary.wait(5000));
    QVERIFY(start.isPrimary());

    // A further start that can hand over shows that the name taken over really accepts
    // connections, beyond isPrimary() being true.
    SingleInstance later(name());
    QSignalSpy handedOver(&later, &SingleInstance::handedOver);
    later.start({});
    QVERIFY(handedOver.wait(5000));
}

void TestSingleInstance::twoStartsAtOnceMakeOneRunningCopy()
{
    SingleInstance a(name());
    SingleInstance b(name());
    QSignalSpy aPrimary(&a, &SingleInstance::becamePrimary);
    QSignalSpy bPrimary(&b, &SingleInstance::becamePrimary);
    QSignalSpy aHanded(&a, &SingleInstance::handedOver);
    QSignalSpy bHanded(&b, &SingleInstance::handedOver);
    a.start({});
    b.start({});
    // Four counters reach 2 once both starts have reported. That sum would also fit two primaries,
    // so the two comparisons after it demand one of each outcome.
    QTRY_COMPARE_WITH_TIMEOUT(aPrimary.count() + aHanded.count() + bPrimary.count()
                                  + bHanded.count(),
                              2,
                              10000);
    QCOMPARE(aPrimary.count() + bPrimary.count(), 1);
    QCOMPARE(aHanded.count() + bHanded.count(), 1);
}

// Several copies of the program started at the same moment, as a double click on a launcher
// that reacts slowly makes them: each is a process of its own (this test executable in its
// start mode, see main()), so nothing about their timing is arranged by the test.
void TestSingleInstance::startsInSeparateProcessesAtOnceMakeOneRunningCopy()
{
    constexpr int kRounds = 5;
    constexpr int kStarts = 5;
    for (int round = 0; round < kRounds; ++round) {
        // A name of its own per round keeps a start from meeting the listener of the round before.
        const QString instance = m_dir->filePath(u"round%1"_s.arg(round));
        // If a check returns early, destroying the QProcess objects kills the children that still
        // run.
        std::vector<std::unique_ptr<QProcess>> starts;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Goes into the children's environment only; it is what switches main() to start mode.
        environment.insert(u"PAVLEX_TEST_INSTANCE_NAME"_s, instance);
        for (int k = 0; k < kStarts; ++k) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->start(QCoreApplication::applicationFilePath(), {});
            starts.push_back(std::move(process));
        }
        // Every start says what it became; the ones that handed over end by themselves.
        const auto said = [&starts] {
            int count = 0;
            for (const auto &process : starts) {
                // Lets the process deliver output for up to 10 ms. The result is ignored, because
                // a start that has already spoken sends nothing new; peek() then leaves the line
                // buffered for readLine() below.
                process->waitForReadyRead(10);
                count += process->peek(64).contains('\n') ? 1 : 0;
            }
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(said(), kStarts, 20000);
        int primaries = 0;
        for (const auto &process : starts) {
            const QByteArray line = process->readLine().trimmed();
            QVERIFY2(line == "primary" || line == "handed over", line.constData());
            primaries += line == "primary" ? 1 : 0;
        }
        // The running copy ends when its standard input closes.
        for (const auto &process : starts) {
            process->closeWriteChannel();
            // waitForFinished() returns false for a process that has already ended, as those that
            // handed over usually have, so the state is asked first.
            if (process->state() != QProcess::NotRunning)
                QVERIFY(process->waitForFinished(10000));
        }
        // Compared after the loop above, so a wrong count does not leave that round's children
        // running.
        QCOMPARE(primaries, 1);
    }
}

int main(int argc, char **argv)
{
    // Start mode: be one start of the program, say what it became, and (as the running copy)
    // stay until standard input closes.
    const QByteArray instance = qgetenv("PAVLEX_TEST_INSTANCE_NAME");
    // Decided before any test object exists, so a child never runs the tests and starts children
    // of its own.
    if (!instance.isEmpty()) {
        QCoreApplication app(argc, argv);
        SingleInstance single(QString::fromLocal8Bit(instance));
        QObject::connect(&single, &SingleInstance::becamePrimary, &app, [] {
            std::fputs("primary\n", stdout);
            // Standard output is a pipe here and therefore fully buffered. Without the flush the
            // running copy's line would stay in its buffer and the parent would wait until its
            // timeout.
            std::fflush(stdout);
        });
        QObject::connect(&single, &SingleInstance::handedOver, &app, [] {
            std::fputs("handed over\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
            char byte = 0;
            // read() returns 0 at end of input and -1 on an error, and both end the copy; a byte
            // that does arrive is dropped. The notifier is switched off because a closed pipe
            // stays readable and would fire again.
            if (::read(STDIN_FILENO, &byte, 1) <= 0) {
                input.setEnabled(false);
                QCoreApplication::exit(0);
            }
        });
        // Called after the connections, since a signal emitted before them would be lost.
        single.start({});
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
