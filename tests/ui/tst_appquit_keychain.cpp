// Quitting the real application after a sign-in, as a user does at the end of the day: the
// session ends, and its connections close, while the application object still exists. It
// runs in a private keyring session (the remembered account signs in at start).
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    environment.insert(u"XDG_STATE_HOME"_s, home + u"/.local/state"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return environment;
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
    QVERIFY(QDir().mkpath(m_home.filePath(u"run"_s)));
    QVERIFY(QFile::setPermissions(m_home.filePath(u"run"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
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
    QSignalSpy finished(&app, &QProcess::finished);
    if (app.state() != QProcess::NotRunning && !finished.wait(30000)) {
        app.kill();
        app.waitForFinished();
        QFAIL("the application did not quit on SIGTERM");
    }
    const QString errors = QString::fromUtf8(app.readAllStandardError());
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY2(app.exitCode() == 0, qPrintable(errors));
    QVERIFY2(!errors.contains(u"invalid nullptr parameter"_s), qPrintable(errors));
    const QDir reports(m_home.filePath(u".local/state/Orrindale/Pavlex/DiagnosticReports"_s));
    QVERIFY2(reports.isEmpty(QDir::Files | QDir::NoDotAndDotDot),
             qPrintable(reports.entryList(QDir::Files).join(u", "_s)));
#endif
}

QTEST_GUILESS_MAIN(TestAppQuitKeychain)
#include "tst_appquit_keychain.moc"
