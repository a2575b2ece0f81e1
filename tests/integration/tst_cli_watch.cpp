// pavlex-cli watch against pavlex-devserver: files taken once they are complete, each once,
// again when they change, never twice across restarts, and a stop that leaves the file in
// flight for the next start.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include "CliRun.h"
#include "DevServer.h"
#include "TestSupport.h"
#include "platform/Paths.h"

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path,
               const QByteArray &data,
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(mode));
    file.write(data);
}

// The stored uploads' file names and sizes, and the relative paths sent with them.
struct Sent
{
    QString name;
    qint64 size = 0;
    QString relativePath;
};

QList<Sent> sentFiles(const QList<QJsonObject> &uploads)
{
    QList<Sent> sent;
    for (const QJsonObject &upload : uploads) {
        for (const QJsonValue &file : upload.value(u"files"_s).toArray())
            sent.append({file.toObject().value(u"filename"_s).toString(),
                         file.toObject().value(u"size"_s).toInteger(),
                         upload.value(u"rel_path"_s).toString()});
    }
    return sent;
}

} // namespace

class TestCliWatch final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DevServer m_server;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QStringList signIn() const
    {
        return {u"--server"_s,
                m_server.host(),
                u"--user"_s,
                u"demo"_s,
                u"--password-stdin"_s,
                u"--ca-file"_s,
                m_server.caPath()};
    }

    static QStringList toProject()
    {
        return {u"--project"_s, u"Spring Campaign"_s, u"--folder"_s, u"Shoot"_s};
    }

    void startCli(QProcess &cli, const QStringList &arguments, bool withSignIn = true)
    {
        cli.start(QStringLiteral(PAVLEX_CLI), (withSignIn ? signIn() : QStringList()) + arguments);
        QVERIFY(cli.waitForStarted(30000));
        cli.write("demo\n");
        cli.closeWriteChannel();
    }

    CliRun run(const QStringList &arguments, bool withSignIn = true)
    {
        QProcess cli;
        startCli(cli, arguments, withSignIn);
        return CliRun::collect(cli);
    }

    CliRun once(const QString &folder, const QStringList &destination, bool withSignIn = true)
    {
        return run(QStringList{u"watch"_s, u"--once"_s, u"--settle"_s, u"0.3"_s} + destination
                       + QStringList{folder},
                   withSignIn);
    }

    QList<Sent> sentSince(qsizetype before)
    {
        return sentFiles(m_server.storedUploads().mid(before));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Ledgers of this test's own, never those of an earlier run (status lists them all).
        qputenv("XDG_STATE_HOME", QFile::encodeName(path(u"state"_s)));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path(u"cache"_s)));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestSupport::failOnFaultWarnings();
        QVERIFY(m_server.reset());
    }

    // A second start takes nothing again; a file that changed is taken again; paths inside
    // the folder are kept as a dropped folder keeps them; hidden entries are left alone.
    void restartTakesNothingTwice()
    {
        const QString folder = path(u"Cards"_s);
        writeFile(folder + u"/a.pdf"_s, QByteArray(3000, 'a'));
        writeFile(folder + u"/day1/b.pdf"_s, QByteArray(4000, 'b'));
        writeFile(folder + u"/.partial.pdf"_s, QByteArray(10, 'h'));

        qsizetype before = m_server.storedUploads().size();
        CliRun r = once(folder, toProject());
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QList<Sent> sent = sentSince(before);
        QCOMPARE(sent.size(), 2);
        QStringList relativePaths{sent[0].relativePath, sent[1].relativePath};
        relativePaths.sort();
        QCOMPARE(relativePaths, (QStringList{u"Cards/a.pdf"_s, u"Cards/day1/b.pdf"_s}));

        before = m_server.storedUploads().size();
        r = once(folder, toProject());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(sentSince(before).size(), 0);

        writeFile(folder + u"/a.pdf"_s, QByteArray(500, 'c'), QIODevice::Append);
        before = m_server.storedUploads().size();
        r = once(folder, toProject());
        QCOMPARE(r.exitCode, 0);
        sent = sentSince(before);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].name, u"a.pdf"_s);
        QCOMPARE(sent[0].size, 3500);
    }

    // --once ends with the upload's status; refused and failed files are listed by status.
    void onceExitCodesAndStatus()
    {
        const QString folder = path(u"Library"_s);
        writeFile(folder + u"/pic.jpg"_s, QByteArray(5000, 'p'));
        writeFile(folder + u"/notes.txt"_s, "not for the library");
        CliRun r = once(folder, {u"--media-library"_s});
        QCOMPARE(r.exitCode, 1);
        CliRun status = run({u"--json"_s, u"status"_s}, false);
        QCOMPARE(status.exitCode, 0);
        const QJsonArray listed = QJsonDocument::fromJson(status.out).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].toObject().value(u"result"_s).toString(), u"refused"_s);
        QCOMPARE(listed[0].toObject().value(u"path"_s).toString(), folder + u"/notes.txt"_s);
        QVERIFY(!listed[0].toObject().value(u"reason"_s).toString().isEmpty());
        // The refused file is not offered again while it stays as it is.
        QCOMPARE(once(folder, {u"--media-library"_s}).exitCode, 0);

        // A run the server fails ends as the upload would; the file is listed, and taken
        // again by the next start.
        writeFile(folder + u"/late.jpg"_s, QByteArray(6000, 'l'));
        QVERIFY(m_server.reset());
        QVERIFY(m_server.setSwitches({{u"failUploadAt"_s, 1}}));
        QCOMPARE(once(folder, {u"--media-library"_s, u"--attempts"_s, u"0"_s}).exitCode, 4);
        // The watch's ledger takes the file again; its run leaves no journal beside it that
        // a resume would send a second time.
        QCOMPARE(QDir(Paths::runJournalsFolder()).entryList({u"*.json"_s}, QDir::Files),
                 QStringList());
        status = run({u"status"_s}, false);
        QVERIFY2(status.out.contains(
                     QByteArray("failed\t" + QFile::encodeName(folder) + "/late.jpg")),
                 status.out.constData());
        QVERIFY(m_server.reset());
        const qsizetype before = m_server.storedUploads().size();
        QCOMPARE(once(folder, {u"--media-library"_s}).exitCode, 0);
        QCOMPARE(sentSince(before).size(), 1);

        // Without an account the runs cannot sign in: the watch ends as they do.
        writeFile(folder + u"/other.jpg"_s, QByteArray(6000, 'o'));
        QCOMPARE(once(folder, {u"--media-library"_s}, false).exitCode, 3);
    }

    // --once takes every complete file in its one run, also when the first look through the
    // folder takes a while (here 2000 files in 200 folders): the settling time counts for the
    // files looked at last as much as for the first.
    void onceTakesEveryFileOfALongFirstLook()
    {
        const QString folder = path(u"Many"_s);
        for (int f = 0; f < 200; ++f) {
            for (int i = 0; i < 10; ++i)
                writeFile(folder + u"/f%1/%2.txt"_s.arg(f).arg(i), "x");
        }
        // Not video: each is refused by the local encoding, which needs no server.
        const CliRun r = run({u"watch"_s,
                              u"--once"_s,
                              u"--settle"_s,
                              u"0.3"_s,
                              u"--output"_s,
                              path(u"many-out"_s),
                              folder},
                             false);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Taking 2000 files from "), r.err.left(2000).constData());
        QCOMPARE(r.err.count("refused\t"), 2000);
    }

    // A file that grows for 15 s is taken once, after its writer has finished with it.
    void slowWriterIsTakenOnceComplete()
    {
        const QString folder = path(u"Ingest"_s);
        QVERIFY(QDir().mkpath(folder));
        QProcess watch;
        startCli(watch,
                 QStringList{u"watch"_s, u"--settle"_s, u"1"_s} + toProject() + QStringList{folder});
        const qsizetype before = m_server.storedUploads().size();

        QFile growing(folder + u"/rushes.pdf"_s);
        QVERIFY(growing.open(QIODevice::WriteOnly));
        QElapsedTimer writing;
        writing.start();
        qint64 written = 0;
        int uploadsWhileWriting = 0;
        QTimer tick;
        tick.setInterval(250);
        connect(&tick, &QTimer::timeout, this, [&] {
            growing.write(QByteArray(16 * 1024, 'r'));
            growing.flush();
            written += 16 * 1024;
            uploadsWhileWriting += int(m_server.storedUploads().size() - before);
            watch.readAllStandardError();
            if (writing.elapsed() >= 15000) {
                tick.stop();
                growing.close();
            }
        });
        tick.start();
        QTRY_VERIFY_WITH_TIMEOUT(!growing.isOpen(), 30000);
        QCOMPARE(uploadsWhileWriting, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.storedUploads().size() - before, 1, 30000);
        const QList<Sent> sent = sentSince(before);
        QCOMPARE(sent[0].name, u"rushes.pdf"_s);
        QCOMPARE(sent[0].size, written);

        // Like every command, it ends by the signal itself once it has cleaned up, so the
        // shell (and systemd) see a stop by SIGTERM.
        watch.terminate();
        QVERIFY(watch.waitForFinished(30000));
        QCOMPARE(watch.exitStatus(), QProcess::CrashExit);
        QCOMPARE(watch.exitCode(), SIGTERM);
        QCOMPARE(m_server.storedUploads().size() - before, 1);
    }

    // SIGTERM stops the file in flight; it is not recorded, so the next start sends it.
    void stopLeavesTheFileInFlightForTheNextStart()
    {
        const QString folder = path(u"Slow"_s);
        writeFile(folder + u"/big.pdf"_s, QByteArray(4 * 1024 * 1024, 'b'));
        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 256 * 1024}}));
        const qsizetype storedBefore = m_server.storedUploads().size();
        QProcess watch;
        startCli(watch,
                 QStringList{u"watch"_s, u"--settle"_s, u"0.3"_s} + toProject()
                     + QStringList{folder});
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += watch.readAllStandardError()).contains("uploaded "), 30000);
        watch.terminate();
        QVERIFY(watch.waitForFinished(30000));
        QCOMPARE(watch.exitStatus(), QProcess::CrashExit);
        QCOMPARE(watch.exitCode(), SIGTERM);
        QCOMPARE(m_server.storedUploads().size(), storedBefore);

        QVERIFY(m_server.reset());
        const qsizetype before = m_server.storedUploads().size();
        const CliRun r = once(folder, toProject());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(sentSince(before).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCliWatch)
#include "tst_cli_watch.moc"
