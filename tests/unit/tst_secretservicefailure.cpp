// The remembered account when the Secret Service cannot be used: no session bus, a bus
// without the service, and a service that never answers. Each case runs the keychain in a
// child process of this program, since the bus address is read once per process.
#include "model/User.h"
#include "settings/BCCKeychain.h"
#include "settings/KeychainManager.h"

#include "KeychainWait.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"tok-never-in-the-log-5d1e"_s;

// Takes every call and never replies, like a service that hangs.
class SilentObject final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        held << message; // keep the calls pending
        return true;
    }
    QList<QDBusMessage> held;
};

// The child's part: what a start-up and a sign-in would do with the keychain.
int runChild()
{
    BCCKeychain::setTimeout(std::chrono::milliseconds(1500));
    KeychainManager &keychain = KeychainManager::sharedInstance();
    QStringList results;
    results << (KeychainWait::rememberedUser(keychain) ? u"user"_s : u"none"_s);
    auto user = std::make_shared<User>();
    user->setUsername(u"ada"_s);
    user->setApiToken(kToken);
    KeychainWait::saveUserInfoForUser(keychain, user);
    results << (KeychainWait::rememberedUser(keychain) ? u"user"_s : u"none"_s);
    KeychainWait::deleteDataSavedInKeychain(keychain);
    // What the end of the program frees: the jobs a hung service never answered.
    const int held = BCCKeychain::heldJobCount();
    BCCKeychain::shutdown();
    std::fputs(qPrintable(results.join(u' ') + u'\n'), stdout);
    std::fputs(qPrintable(u"jobs %1 %2\n"_s.arg(held).arg(BCCKeychain::heldJobCount())), stdout);
    return 0;
}

} // namespace

class TestSecretServiceFailure : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noSessionBus();
    void busWithoutService();
    void serviceThatNeverAnswers();

private:
    QString startPrivateBus();
    void runChildAndCheck(const QString &busAddress, const QString &warningMustMention);

    QTemporaryDir m_dir;
    QProcess m_bus;
    // The jobs the child's keychain held when it shut down.
    int m_heldJobs = -1;
};

void TestSecretServiceFailure::init()
{
    TestSupport::failOnFaultWarnings();
}

void TestSecretServiceFailure::cleanup()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(10000)) {
            m_bus.kill();
            m_bus.waitForFinished();
        }
    }
}

// A bus of its own with no activatable services, so nothing can start a keyring on it.
QString TestSecretServiceFailure::startPrivateBus()
{
    const QString config = m_dir.filePath(u"bus.conf"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    file.close();
    m_bus.start(u"dbus-daemon"_s,
                {u"--config-file"_s + u'=' + config, u"--nofork"_s, u"--print-address=1"_s});
    if (!m_bus.waitForStarted(10000))
        return {};
    QSignalSpy output(&m_bus, &QProcess::readyReadStandardOutput);
    while (!m_bus.canReadLine()) {
        if (!output.wait(10000))
            return {};
    }
    return QString::fromUtf8(m_bus.readLine()).trimmed();
}

void TestSecretServiceFailure::runChildAndCheck(const QString &busAddress,
                                                const QString &warningMustMention)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, busAddress);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"PAVLEX_IN_KEYRING_SESSION"_s);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s});
    QSignalSpy finished(&child, &QProcess::finished);
    // The child's own timeouts end it; this limit only catches a child that froze.
    if (!finished.wait(60000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the keychain froze the child process");
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u'\n');
    const QString output = lines.value(0).trimmed();
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // No account is remembered, the failed save changes nothing, nothing crashes.
    QCOMPARE(output, u"none none"_s);
    // The failure is logged, the secret is not.
    QVERIFY2(errors.contains(warningMustMention, Qt::CaseInsensitive), qPrintable(errors));
    QVERIFY2(!errors.contains(kToken), qPrintable(errors));
    // Every job the keychain still held is gone after the shutdown.
    const QStringList jobs = lines.value(1).split(u' ');
    QCOMPARE(jobs.size(), 3);
    QCOMPARE(jobs.value(0), u"jobs"_s);
    QCOMPARE(jobs.value(2), u"0"_s);
    m_heldJobs = jobs.value(1).toInt();
}

void TestSecretServiceFailure::noSessionBus()
{
    runChildAndCheck(u"unix:path="_s + m_dir.filePath(u"no-such-bus"_s), u"keychain"_s);
}

void TestSecretServiceFailure::busWithoutService()
{
    const QString address = startPrivateBus();
    QVERIFY(!address.isEmpty());
    runChildAndCheck(address, u"keychain"_s);
}

void TestSecretServiceFailure::serviceThatNeverAnswers()
{
    const QString address = startPrivateBus();
    QVERIFY(!address.isEmpty());
    SilentObject silent;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, u"hung-service"_s);
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerVirtualObject(u"/"_s, &silent, QDBusConnection::SubPath));
        QVERIFY(bus.registerService(u"org.freedesktop.secrets"_s));
        runChildAndCheck(address, u"did not answer"_s);
        // The unanswered calls were held until the end and freed there.
        QVERIFY(m_heldJobs > 0);
        bus.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(u"hung-service"_s);
    // The child really asked the hung service.
    QVERIFY(!silent.held.isEmpty());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--child") == 0)
        return runChild();
    TestSecretServiceFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secretservicefailure.moc"
