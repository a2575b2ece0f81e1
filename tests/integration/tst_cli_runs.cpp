// pavlex-cli processes side by side and tools that let them down: two encodes at once never
// share a work file, a full output folder ends a local run, and a missing or crashing tool
// is said once, with exit status 4.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <signal.h>

#include "CliRun.h"
#include "DevServer.h"
#include "TestSupport.h"
#include "encoding/Encoder.h"
#include "encoding/ProbeReport.h"
#include "platform/Paths.h"

using namespace Qt::StringLiterals;

class TestCliRuns final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A folder for PATH holding only the named tools: real ones, or fakeffmpeg in their place.
    QString toolFolder(const QString &name, const QStringList &real, const QStringList &fake)
    {
        const QString folder = path(u"tools-"_s + name);
        QDir().mkpath(folder);
        for (const QString &tool : real)
            QFile::link(QStandardPaths::findExecutable(tool), folder + u'/' + tool);
        for (const QString &tool : fake)
            QFile::link(QStringLiteral(PAVLEX_FAKEFFMPEG), folder + u'/' + tool);
        return folder;
    }

    QProcess *startCli(const QStringList &arguments, const QProcessEnvironment &environment)
    {
        auto *cli = new QProcess(this);
        cli->setProcessEnvironment(environment);
        cli->start(QStringLiteral(PAVLEX_CLI), arguments);
        cli->closeWriteChannel();
        return cli;
    }

    static CliRun finish(QProcess *cli)
    {
        const CliRun result = CliRun::collect(*cli);
        cli->deleteLater();
        return result;
    }

    CliRun run(const QStringList &arguments,
               const QString &pathVariable,
               const QByteArrayList &extra = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, pathVariable);
        for (const QByteArray &assignment : extra) {
            const qsizetype equals = assignment.indexOf('=');
            environment.insert(QString::fromUtf8(assignment.left(equals)),
                               QString::fromUtf8(assignment.mid(equals + 1)));
        }
        return finish(startCli(arguments, environment));
    }

    static double durationOf(const QString &file)
    {
        const auto report = Encoder::runToEnd(Encoder::findTool(u"ffprobe"_s),
                                              ProbeReport::arguments(file),
                                              60000);
        return report ? ProbeReport::formatDuration(*report).value_or(-1) : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(
            TestSupport::makeClip(path(u"a/clip.mov"_s), 1, u"320x240"_s, TestSupport::Sound::None));
        QVERIFY(
            TestSupport::makeClip(path(u"b/clip.mov"_s), 3, u"640x360"_s, TestSupport::Sound::None));
    }

    void init() { TestSupport::failOnFaultWarnings(); }

    // Ctrl+C or SIGTERM stops the run, and then the program ends by that signal, as git and
    // curl do: the shell sees 130 or 143, and a loop over files stops. Ctrl+C cancels the
    // run; SIGTERM and SIGHUP leave it for a resume.
    void stopSignalEndsTheProgramByItself_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("SIGINT") << int(SIGINT) << QByteArray("Cancelled.");
        QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("continues it.");
        QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray("continues it.");
    }
    void stopSignalEndsTheProgramByItself()
    {
        QFETCH(int, signal);
        QFETCH(QByteArray, said);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, toolFolder(u"hang"_s, {u"ffprobe"_s}, {u"ffmpeg"_s}));
        environment.insert(u"FAKEFFMPEG_MODE"_s, u"hang"_s);
        const QString started = path(u"encode-started-%1"_s.arg(signal));
        environment.insert(u"FAKEFFMPEG_ARGS_FILE"_s, started);
        const QStringList clips{path(u"a/clip.mov"_s), path(u"b/clip.mov"_s)};
        QProcess *cli = startCli(QStringList{u"--json"_s,
                                             u"encode"_s,
                                             u"--output"_s,
                                             path(u"out-signal-%1"_s.arg(signal))}
                                     + clips,
                                 environment);
        // The encode is under way once the (fake) encoder has written down its arguments.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 60000);
        ::kill(pid_t(cli->processId()), signal);
        QVERIFY(cli->waitForFinished(60000));
        const QByteArray out = cli->readAllStandardOutput();
        const QByteArray err = cli->readAllStandardError();
        QCOMPARE(cli->exitStatus(), QProcess::CrashExit);
        QCOMPARE(cli->exitCode(), signal);
        QVERIFY2(err.contains(said), err.constData());
        cli->deleteLater();

        // A stop is no failure: the file cut off is "stopped", the one whose turn had not
        // come is "notAttempted", each with the stop's words, and the summary says so.
        const QJsonObject result = QJsonDocument::fromJson(out).object();
        QVERIFY2(result.value(u"failed"_s).toArray().isEmpty(), out.constData());
        const QJsonArray stopped = result.value(u"stopped"_s).toArray();
        const QJsonArray notAttempted = result.value(u"notAttempted"_s).toArray();
        QVERIFY2(!stopped.isEmpty(), out.constData());
        QStringList left;
        for (const QJsonArray &array : {stopped, notAttempted}) {
            for (const QJsonValue &value : array)
                left << value.toString();
        }
        left.sort();
        QCOMPARE(left, clips);
        const QString stoppedState = signal == SIGINT ? u"cancelled"_s : u"stopped"_s;
        const QJsonObject states = result.value(u"states"_s).toObject();
        const QJsonObject reasons = result.value(u"reasons"_s).toObject();
        for (const QJsonValue &value : stopped) {
            QCOMPARE(states.value(value.toString()).toString(), stoppedState);
            QVERIFY(reasons.value(value.toString()).toString().contains(QString::fromUtf8(said)));
        }
        for (const QJsonValue &value : notAttempted)
            QCOMPARE(states.value(value.toString()).toString(), u"notAttempted"_s);
        QVERIFY2(err.contains("0 files encoded into"), err.constData());
        QVERIFY2(err.contains(QByteArray(", 2 " + stoppedState.toUtf8())), err.constData());
        QVERIFY2(!err.contains("failed"), err.constData());
    }

    // Ctrl+C during a real ffmpeg encode (slowed to the clip's own pace, so that it is caught
    // half way): the run ends cleanly, and nothing of it is left in the work folder, neither
    // the partial encoded file nor the run's folder with its lock. A run that finishes leaves
    // none either.
    void endedRunLeavesNothingInTheWorkFolder_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("interrupt");
        QTest::newRow("encode, Ctrl+C") << false << true;
        QTest::newRow("upload, Ctrl+C") << true << true;
        QTest::newRow("encode, finished") << false << false;
        QTest::newRow("upload, finished") << true << false;
    }

    void endedRunLeavesNothingInTheWorkFolder()
    {
        QFETCH(bool, upload);
        QFETCH(bool, interrupt);
        const QString tools = path(u"tools-paced"_s);
        if (!QFile::exists(tools + u"/ffmpeg"_s)) {
            QVERIFY(QDir().mkpath(tools));
            QFile script(tools + u"/ffmpeg"_s);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexec '"
                         + QFile::encodeName(QStandardPaths::findExecutable(u"ffmpeg"_s))
                         + "' -re \"$@\"\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(
                QFile::link(QStandardPaths::findExecutable(u"ffprobe"_s), tools + u"/ffprobe"_s));
        }
        const QString clip = path(interrupt ? u"long/clip.mov"_s : u"a/clip.mov"_s);
        if (!QFile::exists(clip))
            QVERIFY(TestSupport::makeClip(clip, 30, u"320x240"_s, TestSupport::Sound::None));

        DevServer server;
        QStringList arguments;
        if (upload) {
            QVERIFY2(server.start(), qPrintable(server.errorString()));
            arguments = QStringList{u"--server"_s,
                                    server.host(),
                                    u"--user"_s,
                                    u"demo"_s,
                                    u"--password-stdin"_s,
                                    u"--ca-file"_s,
                                    server.caPath(),
                                    u"upload"_s,
                                    u"--media-library"_s,
                                    u"--category"_s,
                                    u"News"_s,
                                    u"--size"_s,
                                    u"320"_s,
                                    clip};
        } else {
            arguments = QStringList{u"encode"_s, u"--output"_s, path(u"out-ended"_s), clip};
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, tools + u":/usr/bin:/bin"_s);
        auto *cli = new QProcess(this);
        cli->setProcessEnvironment(environment);
        cli->start(QStringLiteral(PAVLEX_CLI), arguments);
        QVERIFY(cli->waitForStarted(30000));
        cli->write("demo\n");
        cli->closeWriteChannel();
        const QString runPrefix = u"run-%1-"_s.arg(cli->processId());
        const QDir work(Paths::workFolder());
        const auto runFolders = [&] {
            return work.entryList({runPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        if (interrupt) {
            // Half way: the encoder has written some of its output.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const QString &run : runFolders()) {
                        for (const QFileInfo &file :
                             QDir(work.filePath(run)).entryInfoList({u"*.mp4"_s}, QDir::Files)) {
                            if (file.size() > 0)
                                return true;
                        }
                    }
                    return false;
                }(),
                60000);
            ::kill(pid_t(cli->processId()), SIGINT);
        }
        QVERIFY(cli->waitForFinished(60000));
        const QByteArray err = cli->readAllStandardError();
        if (interrupt) {
            QCOMPARE(cli->exitStatus(), QProcess::CrashExit);
            QCOMPARE(cli->exitCode(), SIGINT);
        } else {
            QVERIFY2(cli->exitStatus() == QProcess::NormalExit && cli->exitCode() == 0,
                     err.constData());
        }
        cli->deleteLater();
        QCOMPARE(runFolders(), QStringList());
    }

    // Two encodes of sources with one name, at the same time, in one work folder: each
    // output is its own source's, whole.
    void twoEncodesAtOnceNeverShareAnOutput()
    {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        QProcess *first = startCli({u"--json"_s,
                                    u"encode"_s,
                                    u"--output"_s,
                                    path(u"out-a"_s),
                                    path(u"a/clip.mov"_s)},
                                   environment);
        QProcess *second = startCli({u"--json"_s,
                                     u"encode"_s,
                                     u"--output"_s,
                                     path(u"out-b"_s),
                                     path(u"b/clip.mov"_s)},
                                    environment);
        const CliRun a = finish(first);
        const CliRun b = finish(second);
        QVERIFY2(a.exitCode == 0, a.err.constData());
        QVERIFY2(b.exitCode == 0, b.err.constData());
        QCOMPARE(durationOf(path(u"out-a/clip.mp4"_s)), 1000.0);
        QCOMPARE(durationOf(path(u"out-b/clip.mp4"_s)), 3000.0);

        // Each wrote into a run folder of its own under the one work folder; neither left
        // an encoded copy behind there.
        const QDir work(Paths::workFolder());
        for (const QString &run : work.entryList({u"run-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY(QDir(work.filePath(run)).entryList({u"*.mp4"_s}, QDir::Files).isEmpty());
    }

    // On a terminal the bars are redrawn in place; a terminal that calls itself "dumb" (or
    // names no type) gets the lines a pipe gets, with no cursor movement. util-linux's
    // script(1) gives the program a terminal of its own.
    void progressOnATerminal_data()
    {
        QTest::addColumn<QString>("term"); // empty: TERM unset
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("xterm") << u"xterm-256color"_s << true;
        QTest::newRow("dumb") << u"dumb"_s << false;
        QTest::newRow("no TERM") << QString() << false;
    }

    void progressOnATerminal()
    {
        QFETCH(QString, term);
        QFETCH(bool, inPlace);
        const QString script = QStandardPaths::findExecutable(u"script"_s);
        if (script.isEmpty())
            QSKIP("script(1) is not installed");
        const QString output = path(u"out-term-"_s + (term.isEmpty() ? u"none"_s : term));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"TERM"_s);
        if (!term.isEmpty())
            environment.insert(u"TERM"_s, term);
        QStringList command{QStringLiteral(PAVLEX_CLI),
                            u"encode"_s,
                            u"--output"_s,
                            output,
                            path(u"b/clip.mov"_s)};
        for (QString &word : command)
            word = u"'"_s + word + u"'"_s;
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(script, {u"-q"_s, u"-e"_s, u"-c"_s, command.join(u' '), u"/dev/null"_s});
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(120000));
        const QByteArray seen = process.readAllStandardOutput();
        QVERIFY2(process.exitCode() == 0, seen.constData());
        QVERIFY2(seen.contains("encoded "), seen.constData());
        QCOMPARE(seen.contains("\033["), inPlace);
    }

    // A local run into a folder that fills up ends as a full disk does: exit 4, the message
    // said, no partial file in the output folder and no encoded copy left in the work
    // folder. The tiny folder is a tmpfs mounted in a user and mount namespace of the test's
    // own, so that no privilege is needed.
    void fullOutputFolderEndsTheRun()
    {
        const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
        if (unshare.isEmpty())
            QSKIP("unshare is not installed");
        const QString output = path(u"out-full"_s);
        QVERIFY(QDir().mkpath(output));
        // $1: the folder to mount over, $2: where to list what it holds once the command
        // has ended (the mount goes with the namespace); the rest: the command.
        const QString script = u"mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 97; "
                               "dir=$1; listing=$2; shift 2; \"$@\"; status=$?; "
                               "ls -A \"$dir\" > \"$listing\"; exit $status"_s;
        const QString listing = path(u"out-full.txt"_s);
        QProcess probe;
        probe.start(unshare,
                    {u"-rm"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, output, listing, u"true"_s});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit
            || probe.exitCode() != 0)
            QSKIP("no user and mount namespace here to make a tiny folder in");

        QProcess *cli = new QProcess(this);
        cli->start(unshare,
                   {u"-rm"_s,
                    u"sh"_s,
                    u"-c"_s,
                    script,
                    u"sh"_s,
                    output,
                    listing,
                    QStringLiteral(PAVLEX_CLI),
                    u"--json"_s,
                    u"encode"_s,
                    u"--output"_s,
                    output,
                    path(u"b/clip.mov"_s)});
        cli->closeWriteChannel();
        const CliRun r = finish(cli);
        QVERIFY2(r.exitCode == 4, r.err.constData());
        QVERIFY2(r.err.contains("No space left on device"), r.err.constData());
        const QJsonObject result = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(result.value(u"uploaded"_s).toArray().size(), 0);
        QCOMPARE(result.value(u"failed"_s).toArray().size(), 1);

        // The full folder held nothing at the end: the partial copy was removed.
        QFile list(listing);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), QByteArray());
        const QDir work(Paths::workFolder());
        for (const QString &run : work.entryList({u"run-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY(QDir(work.filePath(run)).entryList({u"*.mp4"_s}, QDir::Files).isEmpty());
    }

    void toolFailuresAreSaidOnce_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("realTools");
        QTest::addColumn<QStringList>("fakeTools");
        QTest::addColumn<QByteArray>("probeMode");
        QTest::addColumn<QString>("message");
        const QStringList probe{u"probe"_s, u"a/clip.mov"_s, u"b/clip.mov"_s};
        const QStringList encode{u"encode"_s,
                                 u"--output"_s,
                                 u"out-failed"_s,
                                 u"a/clip.mov"_s,
                                 u"b/clip.mov"_s};
        QTest::newRow("probe without ffprobe")
            << probe << QStringList() << QStringList() << QByteArray()
            << u"ffprobe could not be started: "_s;
        QTest::newRow("probe with a crashing ffprobe")
            << probe << QStringList() << QStringList{u"ffprobe"_s} << QByteArray("crash")
            << u"ffprobe crashed while reading "_s;
        QTest::newRow("encode without ffprobe")
            << encode << QStringList{u"ffmpeg"_s} << QStringList() << QByteArray()
            << u"ffprobe could not be started: "_s;
        QTest::newRow("encode without ffmpeg")
            << encode << QStringList{u"ffprobe"_s} << QStringList() << QByteArray()
            << u"ffmpeg could not be started: "_s;
    }

    void toolFailuresAreSaidOnce()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, realTools);
        QFETCH(QStringList, fakeTools);
        QFETCH(QByteArray, probeMode);
        QFETCH(QString, message);
        for (QString &argument : command) {
            if (argument.contains(u'/') || argument.startsWith(u"out-"_s))
                argument = path(argument);
        }
        const QString tools = toolFolder(QString::fromLatin1(QTest::currentDataTag())
                                             .replace(u' ', u'-'),
                                         realTools,
                                         fakeTools);
        const CliRun r = run(command, tools, {"FAKEFFPROBE_MODE=" + probeMode});
        const QString errors = QString::fromUtf8(r.err);
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(errors.count(message), 1);
        // The files are not blamed for what the tool did.
        QVERIFY2(!errors.contains(u"not supported"_s, Qt::CaseInsensitive), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestCliRuns)
#include "tst_cli_runs.moc"
