// scripts/with-keyring, which every keychain test runs under: a private bus with a working
// Secret Service inside, the exit status passed on, and nothing left behind.
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

class TestWithKeyringScript : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void providesSecretServiceAndCleansUp();
    void passesExitStatusOn();
};

namespace {

QString script()
{
    return QStringLiteral(PAVLEX_SOURCE_DIR) + u"/scripts/with-keyring"_s;
}

} // namespace

void TestWithKeyringScript::init()
{
    TestSupport::failOnFaultWarnings();
}

void TestWithKeyringScript::providesSecretServiceAndCleansUp()
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"PAVLEX_IN_KEYRING_SESSION"_s);
    run.setProcessEnvironment(environment);
    // Prints the daemon's pid, the throwaway home, the bus and whether the Secret Service
    // name has an owner on it.
    run.start(script(),
              {u"bash"_s,
               u"-c"_s,
               uR"(echo "$PAVLEX_KEYRING_DAEMON_PID"; echo "$HOME"; echo "$DBUS_SESSION_BUS_ADDRESS"
dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -c 'boolean true')"_s});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).trimmed().split(u'\n');
    QCOMPARE(lines.size(), 4);

    bool ok = false;
    const int pid = lines.at(0).toInt(&ok);
    QVERIFY(ok && pid > 0);
    const QString &home = lines.at(1);
    QVERIFY(home != QDir::homePath());
    QVERIFY(lines.at(2) != qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    QCOMPARE(lines.at(3), u"1"_s);

    // Afterwards the daemon has been stopped and reaped, and its home is gone.
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
    QVERIFY(!QFileInfo::exists(home));
}

void TestWithKeyringScript::passesExitStatusOn()
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"PAVLEX_IN_KEYRING_SESSION"_s);
    run.setProcessEnvironment(environment);
    run.start(script(), {u"bash"_s, u"-c"_s, u"exit 7"_s});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 7);
}

QTEST_GUILESS_MAIN(TestWithKeyringScript)
#include "tst_withkeyringscript.moc"
