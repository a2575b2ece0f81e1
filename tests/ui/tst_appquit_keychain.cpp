// Quitting the real application after a sign-in, as a user does at the end of the day: the
// session ends, and its connections close, while the application object still exists. It
// runs in a private keyring session (the remembered account signs in at start).
#include "AppProcess.h"
#include "DevServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAppQuitKeychain : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::failOnFaultWarnings(); }
    void quitAfterSignInIsClean();

private:
    QProcessEnvironment environment() const;
    int requestsTo(const QString &pathPart);

    QTemporaryDir m_home;
    DevServer m_server;
};

// A home of its own (settings, logs, crash logs) on the private session bus of the keyring.
QProcessEnvironment TestAppQuitKeychain::environment() const
{
    return AppProcess::homeEnvironment(m_home.path());
}

int TestAppQuitKeychain::requestsTo(const QString &pathPart)
{
    int count = 0;
    for (const QJsonValue &request : m_server.requests())
        count += request[u"path"_s].toString().contains(pathPart) ? 1 : 0;
    return count;
}

void TestAppQuitKeychain::quitAfterSignInIsClean()
{
#if !defined(PAVLEX_APP) || !defined(PAVLEX_CLI) || !defined(PAVLEX_DEVSERVER)
    QSKIP("the application, the command line or the development server is not built");
#else
    QVERIFY(m_home.isValid());
    QVERIFY(AppProcess::makeRuntimeFolder(m_home.path()));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));

    // The server's CA trusted through the settings, and the account remembered, as a user
    // would set them up with the command line.
    const auto cli = [this](const QStringList &arguments, const QByteArray &input) {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(PAVLEX_CLI), arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            process.kill();
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    };
    const auto [trusted, trustErrors] = cli({u"trust"_s, m_server.caPath()}, {});
    QVERIFY2(trusted == 0, qPrintable(trustErrors));
    const auto [remembered, loginErrors] = cli({u"--server"_s,
                                                m_server.host(),
                                                u"--user"_s,
                                                u"demo"_s,
                                                u"--password-stdin"_s,
                                                u"login"_s,
                                                u"--remember"_s},
                                               "demo\n");
    QVERIFY2(remembered == 0, qPrintable(loginErrors));
    const int permissionsBefore = requestsTo(u"get_permissions"_s);

    // Any warning would end the program with a crash log.
    QProcessEnvironment strict = environment();
    strict.insert(u"QT_FATAL_WARNINGS"_s, u"1"_s);
    QProcess app;
    app.setProcessEnvironment(strict);
    app.start(QStringLiteral(PAVLEX_APP), {});
    QVERIFY2(app.waitForStarted(30000), qPrintable(app.errorString()));
    // Signed in with the remembered account: its permissions are asked for.
    QTRY_VERIFY_WITH_TIMEOUT(requestsTo(u"get_permissions"_s) > permissionsBefore
                                 || app.state() == QProcess::NotRunning,
                             30000);
    QCOMPARE(app.state(), QProcess::Running);

    // A termination request (as at logout) quits through the normal exit.
    app.terminate();
    if (!AppProcess::waitForEnd(app))
        QFAIL("the application did not quit on SIGTERM");
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY2(app.exitCode() == 0, qPrintable(errors));
    QVERIFY2(!errors.contains(u"invalid nullptr parameter"_s), qPrintable(errors));
    const QStringList reports = AppProcess::diagnosticReports(m_home.path());
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u", "_s)));
#endif
}

QTEST_GUILESS_MAIN(TestAppQuitKeychain)
#include "tst_appquit_keychain.moc"
