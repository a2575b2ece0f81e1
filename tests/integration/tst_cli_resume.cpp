// A pavlex-cli run that is killed goes on with `resume`: what the server confirmed is not
// sent again, finished encodes are used again, and the journal that makes it possible never
// holds the password or the token. `status` lists the unfinished run, `discard` forgets it,
// and a journal that cannot be read is set aside with a word, never a crash.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "CliRun.h"
#include "DevServer.h"
#include "TestSupport.h"
#include "platform/Paths.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Kx9-journal-secret"_s;

// The server's data with one account whose password is not its name, so that a password
// in the journal would show.
QJsonObject serverData()
{
    return QJsonDocument::fromJson(R"json({
  "accounts": [ { "id": 7, "username": "editor", "name": "Editor",
                  "password": "Kx9-journal-secret",
                  "permissions": [ { "table": "projects", "access": true },
                                   { "table": "media", "access": true } ],
                  "quota": { "total": 25, "used": 0 } } ],
  "tagging_option": { "status": "success", "managed_tags": "false" },
  "tables": {
    "media_type": [ { "id": 1, "name": "News", "status": "active" } ],
    "media_attribute_type": [], "media_tags": [],
    "project": [ { "id": 14, "project_name": "Spring Campaign" } ],
    "project_category": [
      { "id": 221, "project_id": 14, "name": "Shoot", "parent": null, "sort_order": 1 } ]
  }
})json")
        .object();
}

} // namespace

class TestCliResume final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DevServer m_server;
    QStringList m_clips;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // PATH with ffprobe and an ffmpeg that writes a line for every encode it starts.
    QString countingTools()
    {
        const QString folder = path(u"tools"_s);
        QDir().mkpath(folder);
        QFile::link(QStandardPaths::findExecutable(u"ffprobe"_s), folder + u"/ffprobe"_s);
        QFile script(folder + u"/ffmpeg"_s);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        script.write("#!/bin/sh\ncase \" $* \" in *\" -i \"*) echo run >> '"
                     + QFile::encodeName(encodeLog()) + "';; esac\nexec '"
                     + QFile::encodeName(QStandardPaths::findExecutable(u"ffmpeg"_s))
                     + "' \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder + u":/usr/bin:/bin"_s;
    }
    QString encodeLog() const { return path(u"encodes.log"_s); }
    int encodesRun() const
    {
        QFile log(encodeLog());
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

    // The clips' project upload over a link slow enough that a signal sent once a file is
    // confirmed comes while a later one is on its way.
    QProcess *startSlowUpload()
    {
        if (!m_server.setSwitches({{u"rateLimit"_s, 10000}}))
            return nullptr;
        return startCli(QStringList{u"upload"_s,
                                    u"--project"_s,
                                    u"Spring Campaign"_s,
                                    u"--folder"_s,
                                    u"Shoot"_s,
                                    u"--size"_s,
                                    u"640"_s}
                        + m_clips);
    }

    QProcess *startCli(const QStringList &arguments, bool signIn = true)
    {
        QStringList args;
        if (signIn)
            args << u"--server"_s << m_server.host() << u"--user"_s << u"editor"_s
                 << u"--password-stdin"_s << u"--ca-file"_s << m_server.caPath();
        args << u"--json"_s << arguments;
        auto *cli = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, countingTools());
        cli->setProcessEnvironment(environment);
        cli->start(QStringLiteral(PAVLEX_CLI), args);
        cli->waitForStarted(30000);
        if (signIn)
            cli->write(kPassword.toUtf8() + '\n');
        cli->closeWriteChannel();
        return cli;
    }
    CliRun run(const QStringList &arguments, bool signIn = true)
    {
        QProcess *cli = startCli(arguments, signIn);
        const CliRun result = CliRun::collect(*cli);
        cli->deleteLater();
        return result;
    }

    static QStringList journals()
    {
        return QDir(Paths::runJournalsFolder()).entryList({u"*.json"_s}, QDir::Files);
    }
    static QJsonObject journal(const QString &name)
    {
        QFile file(QDir(Paths::runJournalsFolder()).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    static int filesIn(const QJsonObject &journal, const QString &state)
    {
        int count = 0;
        for (const QJsonValue &file : journal.value(u"files"_s).toArray())
            count += file[u"state"_s].toString() == state ? 1 : 0;
        return count;
    }

    // How often the server holds each clip (by its name without the extension).
    QHash<QString, int> storedClips() const
    {
        QHash<QString, int> count;
        for (const QJsonObject &record : m_server.storedUploads()) {
            for (const QJsonValue &file : record.value(u"files"_s).toArray())
                ++count[QFileInfo(file[u"filename"_s].toString()).completeBaseName()];
        }
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (int i = 1; i <= 5; ++i) {
            const QString clip = path(u"clips/take%1.mov"_s.arg(i));
            QVERIFY(TestSupport::makeClip(clip, 1, u"640x360"_s));
            m_clips << clip;
        }
        QVERIFY(m_server.setDataFile(serverData()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestSupport::failOnFaultWarnings();
        QVERIFY(m_server.reset());
        QDir(Paths::runJournalsFolder()).removeRecursively();
        QFile::remove(encodeLog());
    }

    // Killed after two of five files are confirmed, then resumed: each file reaches the
    // server once (the one in flight at most twice), and the copies encoded before the kill
    // are sent without another encode.
    void killedRunResumes()
    {
        // Slow enough that the kill comes while the third file is on its way.
        QProcess *cli = startSlowUpload();
        QVERIFY(cli);
        QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, 60000);
        const QString name = journals().first();
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(journal(name), u"uploaded"_s) >= 2, 120000);
        ::kill(pid_t(cli->processId()), SIGKILL);
        cli->waitForFinished(30000);
        cli->deleteLater();

        // What the journal holds: the run, its files and choices, never a secret.
        QFile file(QDir(Paths::runJournalsFolder()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(file.permissions()
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(!bytes.contains(kPassword.toUtf8()));
        QVERIFY2(!QString::fromUtf8(bytes).contains(QRegularExpression(u"[0-9a-f]{40,}"_s)),
                 bytes.constData());
        QVERIFY(!bytes.contains("token"));
        const QJsonObject before = journal(name);
        QCOMPARE(before.value(u"files"_s).toArray().size(), 5);
        const int confirmed = filesIn(before, u"uploaded"_s);
        int toEncode = 0;
        for (const QJsonValue &entry : before.value(u"files"_s).toArray()) {
            if (entry[u"state"_s].toString() != u"uploaded"_s && !entry[u"encoded"_s].isObject())
                ++toEncode;
        }
        QVERIFY2(toEncode < 5 - confirmed, "no finished encode was left to use again");

        // status names the run.
        const CliRun status = run({u"status"_s}, false);
        QCOMPARE(status.exitCode, 0);
        const QJsonArray listed = QJsonDocument::fromJson(status.out).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0][u"result"_s].toString(), u"unfinished"_s);
        QCOMPARE(listed[0][u"run"_s].toString(), before.value(u"id"_s).toString());
        QCOMPARE(listed[0][u"reason"_s].toString(),
                 u"An upload of 5 files to Spring Campaign / Shoot did not finish."_s);

        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 0}}));
        const int encodesBefore = encodesRun();
        const CliRun resumed = run({u"resume"_s});
        QVERIFY2(resumed.exitCode == 0, resumed.err.constData());
        QCOMPARE(encodesRun() - encodesBefore, toEncode);

        const QHash<QString, int> stored = storedClips();
        int twice = 0;
        for (int i = 1; i <= 5; ++i) {
            const int count = stored.value(u"take%1"_s.arg(i));
            QVERIFY2(count == 1 || count == 2, qPrintable(u"take%1: %2"_s.arg(i).arg(count)));
            twice += count - 1;
        }
        QVERIFY(twice <= 1);
        // Done: nothing is left to resume.
        QCOMPARE(journals(), QStringList());
        QCOMPARE(run({u"resume"_s}, false).exitCode, 0);
    }

    // SIGTERM (a shutdown, a service manager's stop) is not the user cancelling: the run ends
    // its transfer cleanly and is left for a resume, journal and finished encodes kept. The
    // resume sends each file once: the one cut off had not reached the server whole.
    void terminatedRunIsLeftForResume()
    {
        const qsizetype storedBefore = m_server.storedUploads().size();
        QProcess *cli = startSlowUpload();
        QVERIFY(cli);
        QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, 60000);
        const QString name = journals().first();
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(journal(name), u"uploaded"_s) >= 1, 120000);
        ::kill(pid_t(cli->processId()), SIGTERM);
        QVERIFY(cli->waitForFinished(60000));
        const QByteArray out = cli->readAllStandardOutput();
        const QByteArray err = cli->readAllStandardError();
        QCOMPARE(cli->exitStatus(), QProcess::CrashExit);
        QCOMPARE(cli->exitCode(), SIGTERM);
        cli->deleteLater();
        const QString id = journal(name).value(u"id"_s).toString();
        const QByteArray said = "Stopped. The run is kept: 'pavlex-cli resume --run " + id.toUtf8()
                                + "' continues it.";
        QVERIFY2(err.contains(said), err.constData());
        QVERIFY2(!err.contains("Cancelled."), err.constData());
        // The files kept for the resume are not failures: each is uploaded, stopped (cut
        // off) or not attempted.
        const QJsonObject result = QJsonDocument::fromJson(out).object();
        QVERIFY2(result.value(u"failed"_s).toArray().isEmpty(), out.constData());
        QCOMPARE(result.value(u"uploaded"_s).toArray().size()
                     + result.value(u"stopped"_s).toArray().size()
                     + result.value(u"notAttempted"_s).toArray().size(),
                 qsizetype(5));
        QVERIFY2(err.contains(" stopped"), err.constData());
        QVERIFY2(!err.contains(" failed"), err.constData());

        const CliRun status = run({u"status"_s}, false);
        QCOMPARE(status.exitCode, 0);
        const QJsonArray listed = QJsonDocument::fromJson(status.out).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0][u"run"_s].toString(), id);
        const int confirmed = filesIn(journal(name), u"uploaded"_s);
        QVERIFY(confirmed >= 1);
        // The finished encodes were kept for the resume.
        int keptEncodes = 0;
        for (const QJsonValue &entry : journal(name).value(u"files"_s).toArray()) {
            if (entry[u"state"_s].toString() != u"uploaded"_s && entry[u"encoded"_s].isObject()
                && QFileInfo::exists(entry[u"encoded"_s][u"path"_s].toString()))
                ++keptEncodes;
        }

        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 0}}));
        const int encodesBefore = encodesRun();
        const CliRun resumed = run({u"resume"_s});
        QVERIFY2(resumed.exitCode == 0, resumed.err.constData());
        QVERIFY(keptEncodes >= 1);
        QCOMPARE(encodesRun() - encodesBefore, 5 - confirmed - keptEncodes);
        QCOMPARE(m_server.storedUploads().size() - storedBefore, qsizetype(5));
        const QHash<QString, int> stored = storedClips();
        for (int i = 1; i <= 5; ++i)
            QVERIFY2(stored.value(u"take%1"_s.arg(i)) >= 1, qPrintable(u"take%1"_s.arg(i)));
        QCOMPARE(journals(), QStringList());
    }

    // A journal cut short (a disk that filled up) or garbled is set aside with a word, and
    // status and resume go on without it.
    void unreadableJournalIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("truncated") << QByteArray("{\"version\": 1, \"id\": \"2027");
        QTest::newRow("not a journal") << QByteArray("{\"version\": 1}");
        QTest::newRow("binary") << QByteArray("\x00\x01\x02", 3);
    }

    void unreadableJournalIsSetAside()
    {
        QFETCH(QByteArray, contents);
        QVERIFY(QDir().mkpath(Paths::runJournalsFolder()));
        QFile file(QDir(Paths::runJournalsFolder()).filePath(u"20270101-000000-abcd.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        const CliRun status = run({u"status"_s}, false);
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(status.out).array(), QJsonArray());
        QVERIFY2(status.err.contains("could not be read and was set aside"), status.err.constData());
        QCOMPARE(journals(), QStringList());
        const QStringList aside = QDir(Paths::runJournalsFolder())
                                      .entryList({u"*.corrupt-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(run({u"resume"_s}, false).exitCode, 0);
    }

    // Ctrl+C after a file's whole body went out waits for the server's answer: the file the
    // server stored is reported as uploaded, not as cut off, and there is nothing to resume.
    void interruptAfterTheWholeFileWaitsForTheAnswer()
    {
        const QString still = path(u"stills/one.jpg"_s);
        QDir().mkpath(QFileInfo(still).path());
        QFile file(still);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(50000, 'p'));
        file.close();
        // The server stores the file, then holds its answer.
        QVERIFY(m_server.setSwitches({{u"slowMs"_s, 2000}, {u"faultOnly"_s, u"put_"_s}}));
        const qsizetype before = m_server.storedUploads().size();
        QProcess *cli = startCli(
            {u"upload"_s, u"--project"_s, u"Spring Campaign"_s, u"--folder"_s, u"Shoot"_s, still});
        QTRY_COMPARE_WITH_TIMEOUT(m_server.storedUploads().size(), before + 1, 60000);
        ::kill(pid_t(cli->processId()), SIGINT);
        QVERIFY(cli->waitForFinished(60000));
        const QByteArray out = cli->readAllStandardOutput();
        const QByteArray err = cli->readAllStandardError();
        QCOMPARE(cli->exitStatus(), QProcess::CrashExit);
        QCOMPARE(cli->exitCode(), SIGINT);
        cli->deleteLater();
        const QJsonObject result = QJsonDocument::fromJson(out).object();
        QVERIFY2(result.value(u"uploaded"_s).toArray() == QJsonArray{still}, out.constData());
        QCOMPARE(result.value(u"failed"_s).toArray(), QJsonArray());
        QVERIFY2(err.contains("1 file uploaded"), err.constData());
        QCOMPARE(journals(), QStringList());
    }

    // discard forgets the run and the encoded copies kept for it.
    void discardForgetsTheRun()
    {
        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 20000}}));
        QProcess *cli = startCli(
            QStringList{u"upload"_s, u"--project"_s, u"Spring Campaign"_s, u"--folder"_s, u"Shoot"_s}
            + m_clips.mid(0, 2));
        QTRY_COMPARE_WITH_TIMEOUT(journals().size(), 1, 60000);
        const QString name = journals().first();
        QTRY_VERIFY_WITH_TIMEOUT(filesIn(journal(name), u"uploading"_s) >= 1, 60000);
        ::kill(pid_t(cli->processId()), SIGKILL);
        cli->waitForFinished(30000);
        cli->deleteLater();
        const QJsonObject before = journal(name);
        const QString workFolder = before.value(u"workFolder"_s).toString();
        QVERIFY(QFileInfo(workFolder).isDir());

        // Another command's start leaves the folder alone: the journal still needs it.
        QCOMPARE(run({u"status"_s}, false).exitCode, 0);
        QVERIFY(run({u"encode"_s, u"--output"_s, path(u"out"_s), m_clips.at(4)}, false).exitCode
                == 0);
        QVERIFY(QFileInfo(workFolder).isDir());

        QCOMPARE(run({u"discard"_s}, false).exitCode, 2);
        QCOMPARE(run({u"discard"_s, u"--run"_s, u"no-such-run"_s}, false).exitCode, 2);
        const CliRun discarded = run({u"discard"_s, u"--run"_s, before.value(u"id"_s).toString()},
                                     false);
        QVERIFY2(discarded.exitCode == 0, discarded.err.constData());
        QCOMPARE(journals(), QStringList());
        QVERIFY(!QFileInfo::exists(workFolder));
    }
};

QTEST_GUILESS_MAIN(TestCliResume)
#include "tst_cli_resume.moc"
