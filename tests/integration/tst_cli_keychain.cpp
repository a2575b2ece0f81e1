#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include "DevServer.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

// A scripted sign-in for one command must leave the remembered account and the stored
// preferences as they were. Runs inside a private keyring (the file name says "keychain").
class TestCliKeychain final : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    static Result cli(const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        process.start(QStringLiteral(PAVLEX_CLI), arguments);
        if (!process.waitForStarted(30000))
            return {};
        process.write(input);
        process.closeWriteChannel();
        Result result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    static QVariant storedPreference(const char *key)
    {
        QSettings settings(u"Orrindale"_s, u"Pavlex"_s);
        return settings.value(QLatin1StringView(key));
    }

private slots:
    void init() { TestSupport::failOnFaultWarnings(); }

    void perCommandSignInLeavesRememberedAccountAlone()
    {
        // The remembered account signs in through the second-version address only.
        DevServer remembered;
        QVERIFY2(remembered.start({u"--v2-only"_s}), qPrintable(remembered.errorString()));
        DevServer other;
        QVERIFY2(other.start(), qPrintable(other.errorString()));

        Result r = cli({u"--server"_s,
                        remembered.host(),
                        u"--user"_s,
                        u"demo"_s,
                        u"--password-stdin"_s,
                        u"--ca-file"_s,
                        remembered.caPath(),
                        u"--json"_s,
                        u"login"_s,
                        u"--remember"_s},
                       "demo\n");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.out.contains("api_token")); // the token is never printed
        QCOMPARE(QJsonDocument::fromJson(r.out).object().value(u"isUsingV2"_s).toBool(), true);
        QCOMPARE(QJsonDocument::fromJson(r.out).object().value(u"remembered"_s).toBool(), true);
        QCOMPARE(storedPreference("shouldUseV2").toBool(), true);

        // A sign-in for this command only, elsewhere, on the plain address.
        r = cli({u"--server"_s,
                 other.host(),
                 u"--user"_s,
                 u"demo"_s,
                 u"--password-stdin"_s,
                 u"--ca-file"_s,
                 other.caPath(),
                 u"--json"_s,
                 u"quota"_s},
                "demo\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(storedPreference("shouldUseV2").toBool(), true);

        // The remembered account still works, on its own server and address.
        r = cli({u"--ca-file"_s, remembered.caPath(), u"--json"_s, u"permissions"_s});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(QJsonDocument::fromJson(r.out).object().value(u"hasProjectsAccess"_s).toBool(),
                 true);

        // logout forgets it, as the application's sign-out does.
        r = cli({u"logout"_s});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(storedPreference("shouldUseV2").toBool(), false);
        r = cli({u"--ca-file"_s, remembered.caPath(), u"permissions"_s});
        QCOMPARE(r.exitCode, 3);
    }

    void trustStoresTheApplicationsPreference()
    {
        DevServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Result r = cli({u"trust"_s, server.caPath()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(storedPreference("trustedCAFile").toString(), server.caPath());
        // Trusted from the preference alone now, without --ca-file.
        r = cli({u"--server"_s,
                 server.host(),
                 u"--user"_s,
                 u"demo"_s,
                 u"--password-stdin"_s,
                 u"projects"_s},
                "demo\n");
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY(r.out.contains("Spring Campaign"));

        // A CA given for one command is trusted beside the stored one, not in its place.
        DevServer other;
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        r = cli({u"--server"_s,
                 other.host(),
                 u"--user"_s,
                 u"demo"_s,
                 u"--password-stdin"_s,
                 u"--ca-file"_s,
                 other.caPath(),
                 u"projects"_s},
                "demo\n");
        QVERIFY2(r.exitCode == 0, r.err.constData());

        r = cli({u"trust"_s, TestSupport::dataPath(u"no-such.pem"_s)});
        QCOMPARE(r.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliKeychain)
#include "tst_cli_keychain.moc"
