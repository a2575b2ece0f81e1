// The real application and command-line executables, started as a user would.
#include "platform/BuildInfo.h"

#include "AppProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void windowOpensAndClosesCleanly();
    void secondStartActivatesTheFirst();
    void cliPrintsVersion();
    void refusedStartIsNoCrash_data();
    void refusedStartIsNoCrash();

private:
    QProcessEnvironment isolatedEnvironment() const;
    QString logText() const;

    QTemporaryDir m_home;
};

void TestAppStartup::init()
{
    TestSupport::failOnFaultWarnings();
}

// A home of its own, an offscreen display and no session bus, so nothing of the machine's
// own account is read or changed.
QProcessEnvironment TestAppStartup::isolatedEnvironment() const
{
    QProcessEnvironment environment = AppProcess::homeEnvironment(m_home.path());
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                       u"unix:path="_s + m_home.path() + u"/no-bus"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    return environment;
}

QString TestAppStartup::logText() const
{
    const QDir logs(m_home.filePath(u".local/state/Orrindale/Pavlex/logs"_s));
    QString text;
    for (const QString &name : logs.entryList({u"log-*.txt"_s}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

void TestAppStartup::windowOpensAndClosesCleanly()
{
#ifndef PAVLEX_APP
    QSKIP("the application is not built");
#else
    QVERIFY(AppProcess::makeRuntimeFolder(m_home.path()));
    QProcess app;
    app.setProcessEnvironment(isolatedEnvironment());
    app.start(QStringLiteral(PAVLEX_APP), {});
    QVERIFY2(app.waitForStarted(30000), qPrintable(app.errorString()));

    // The log file is the first thing set up; its first line says the program started.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(u"  Pavlex started"_s), 30000);
    QCOMPARE(app.state(), QProcess::Running);

    // A termination request (as at logout) ends the program through its normal exit.
    app.terminate();
    if (!AppProcess::waitForEnd(app))
        QFAIL("the application did not quit on SIGTERM");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    // Without a session bus there is no Secret Service to read a remembered account from:
    // the session says so (and starts without one). Nothing else may be reported.
    QStringList errors = QString::fromUtf8(app.readAllStandardError()).split(u'\n');
    errors.removeIf([](const QString &line) {
        return line.trimmed().isEmpty() || line.startsWith(u"pavlex.keychain: "_s);
    });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
#endif
}

void TestAppStartup::secondStartActivatesTheFirst()
{
#ifndef PAVLEX_APP
    QSKIP("the application is not built");
#else
    QVERIFY(AppProcess::makeRuntimeFolder(m_home.path()));
    const auto starts = [this] { return logText().count(u"  Pavlex started"_s); };
    const qsizetype startsBefore = starts();
    QProcess first;
    first.setProcessEnvironment(isolatedEnvironment());
    first.start(QStringLiteral(PAVLEX_APP), {});
    QVERIFY2(first.waitForStarted(30000), qPrintable(first.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(starts(), startsBefore + 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home.filePath(u"run/com.orrindale.Pavlex.instance"_s)),
                             30000);

    // A second start, as a file manager's "Open with" makes it: it hands its file over to
    // the running copy and ends at once, without a window or a log of its own.
    const QString clip = m_home.filePath(u"clip.mov"_s);
    QProcess second;
    second.setProcessEnvironment(isolatedEnvironment());
    second.start(QStringLiteral(PAVLEX_APP), {clip});
    QVERIFY(second.waitForStarted(30000));
    QSignalSpy secondFinished(&second, &QProcess::finished);
    QVERIFY(second.state() == QProcess::NotRunning || secondFinished.wait(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(u"  applicationShouldHandleReopen"_s), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(u"Received 1 paths to add"_s), 30000);
    QCOMPARE(starts(), startsBefore + 1);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    if (!AppProcess::waitForEnd(first))
        QFAIL("the application did not quit on SIGTERM");
    QCOMPARE(first.exitCode(), 0);
    // Every way out runs the clean-up, a termination request included.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(u"  applicationWillTerminate"_s), 30000);
#endif
}

void TestAppStartup::cliPrintsVersion()
{
#ifndef PAVLEX_CLI
    QSKIP("the command-line front end is not built");
#else
    QProcess cli;
    cli.setProcessEnvironment(isolatedEnvironment());
    cli.start(QStringLiteral(PAVLEX_CLI), {u"--version"_s});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 0);
    const QString output = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY2(output.contains(BuildInfo::shortVersion()), qPrintable(output));
#endif
}

void TestAppStartup::refusedStartIsNoCrash_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option")
        << QStringList{u"--bogus-option"_s} << true << u"unknown option '--bogus-option'"_s;
    QTest::newRow("no display") << QStringList() << false << u"no display is set"_s;
}

// A start the user has to mend (a mistyped option, no display to open a window on) says what
// is wrong and ends with an error status: no abort, and no crash log for the next start to
// offer to send.
void TestAppStartup::refusedStartIsNoCrash()
{
#ifndef PAVLEX_APP
    QSKIP("the application is not built");
#else
    QFETCH(QStringList, arguments);
    QFETCH(bool, withDisplay);
    QFETCH(QString, message);
    QProcessEnvironment environment = isolatedEnvironment();
    if (!withDisplay)
        environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.insert(u"QT_FATAL_WARNINGS"_s, u"1"_s);
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(PAVLEX_APP), arguments);
    QVERIFY2(app.waitForStarted(30000), qPrintable(app.errorString()));
    if (!AppProcess::waitForEnd(app))
        QFAIL("the application did not end");
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY(app.exitCode() != 0);
    QVERIFY(app.exitCode() != 134);
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    const QStringList reports = AppProcess::diagnosticReports(m_home.path());
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u", "_s)));
#endif
}

QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_appstartup.moc"
