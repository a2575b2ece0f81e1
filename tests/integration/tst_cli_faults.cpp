// pavlex-cli against tools and servers that let it down: a probe tool that fails on every
// file, and what a run says about every file it did not do.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "CliRun.h"
#include "DevServer.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

class TestCliFaults final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DevServer m_server;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A folder for PATH with the real tools, except those given as shell scripts.
    QString toolFolder(const QString &name, const QHash<QString, QByteArray> &scripts)
    {
        const QString folder = path(u"tools-"_s + name);
        QDir().mkpath(folder);
        for (const QString &tool : {u"ffmpeg"_s, u"ffprobe"_s}) {
            const QString target = folder + u'/' + tool;
            QFile::remove(target);
            if (!scripts.contains(tool)) {
                QFile::link(QStandardPaths::findExecutable(tool), target);
                continue;
            }
            QFile script(target);
            if (!script.open(QIODevice::WriteOnly))
                return {};
            script.write("#!/bin/sh\n" + scripts.value(tool));
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The shell and its tools stay reachable for the scripts.
        return folder + u":/usr/bin:/bin"_s;
    }

    CliRun run(const QStringList &arguments,
               const QString &pathVariable = QString(),
               bool json = true,
               const DevServer *server = nullptr,
               const QString &caFile = QString())
    {
        if (!server)
            server = &m_server;
        QStringList args{u"--server"_s,
                         server->host(),
                         u"--user"_s,
                         u"demo"_s,
                         u"--password-stdin"_s,
                         u"--ca-file"_s,
                         caFile.isEmpty() ? server->caPath() : caFile};
        if (json)
            args << u"--json"_s;
        args << arguments;
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!pathVariable.isEmpty())
            environment.insert(u"PATH"_s, pathVariable);
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(PAVLEX_CLI), args);
        if (!cli.waitForStarted(30000))
            return {};
        cli.write("demo\n");
        cli.closeWriteChannel();
        return CliRun::collect(cli);
    }

    QStringList projectUpload() const
    {
        return {u"upload"_s,
                u"--project"_s,
                u"Spring Campaign"_s,
                u"--folder"_s,
                u"Shoot"_s,
                u"--size"_s,
                u"640"_s};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeClip(path(u"clip.mov"_s), 1, u"640x360"_s));
        QVERIFY(TestSupport::makeClip(path(u"other.mov"_s), 1, u"640x360"_s));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        TestSupport::failOnFaultWarnings();
        QVERIFY(m_server.reset());
    }

    // An ffprobe that exits 1 without a word (a broken library or build) does not make the
    // videos "other" files sent as they are: each is refused with the tool's failure, which
    // is said once, and nothing is sent.
    void failingProbeToolSendsNoOriginal_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("json") << true;
        QTest::newRow("text") << false;
    }

    void failingProbeToolSendsNoOriginal()
    {
        QFETCH(bool, json);
        const QString tools = toolFolder(u"probe-exits-1"_s, {{u"ffprobe"_s, "exit 1\n"}});
        const qsizetype before = m_server.storedUploads().size();
        const CliRun r = run(projectUpload() << path(u"clip.mov"_s) << path(u"other.mov"_s),
                             tools,
                             json);
        QCOMPARE(m_server.storedUploads().size(), before);
        QCOMPARE(r.exitCode, 4);
        const QString errors = QString::fromUtf8(r.err);
        QCOMPARE(errors.count(u"ffprobe failed while reading "_s), 1);
        QVERIFY2(errors.contains(u"(exit status 1)"_s), qPrintable(errors));
        QVERIFY2(!errors.contains(u"not supported"_s, Qt::CaseInsensitive), qPrintable(errors));
        const QString reason = u"ffprobe failed while reading clip.mov (exit status 1)"_s;
        if (json) {
            QCOMPARE(r.json().value(u"uploaded"_s).toArray(), QJsonArray());
            QCOMPARE(r.json().value(u"refused"_s).toArray().size(), 2);
            QCOMPARE(r.reason(path(u"clip.mov"_s)), reason);
        } else {
            // A line for each refused file, with its reason.
            const QString out = QString::fromUtf8(r.out);
            QVERIFY2(out.contains(u"refused\t"_s + path(u"clip.mov"_s) + u'\t' + reason + u'\n'),
                     qPrintable(out));
            QVERIFY2(out.contains(u"refused\t"_s + path(u"other.mov"_s) + u'\t'), qPrintable(out));
        }
    }

    // The same tool is no fault for a file whose name does not say video or audio: such a
    // file is one the tool cannot read, and the project takes it as it is.
    void failingProbeOfAnotherKindIsAnOrdinaryFile()
    {
        const QString tools = toolFolder(u"probe-exits-1"_s, {{u"ffprobe"_s, "exit 1\n"}});
        QFile data(path(u"notes.xyz"_s));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("notes");
        data.close();
        const CliRun r = run(projectUpload() << path(u"notes.xyz"_s), tools);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json().value(u"uploaded"_s).toArray().size(), 1);
    }

    // A quota answer whose root is not an object has no figures: no "0 bytes of 0 bytes".
    void malformedQuotaAnswerIsAFailure_data()
    {
        QTest::addColumn<QString>("root");
        QTest::newRow("a list") << u"list"_s;
        QTest::newRow("null") << u"null"_s;
    }

    void malformedQuotaAnswerIsAFailure()
    {
        QFETCH(QString, root);
        QVERIFY(m_server.setSwitches({{u"rootAs"_s, root}, {u"faultOnly"_s, u"get_quota"_s}}));
        const CliRun r = run({u"quota"_s}, {}, false);
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.out.isEmpty(), r.out.constData());
        QVERIFY2(r.err.contains("The server's answer to the quota request could not be read."),
                 r.err.constData());
    }

    // The first encode starts while the sign-in is on its way: a refused sign-in stops it,
    // and the command ends as it always did, with nothing uploaded and nothing left of the
    // encode in the work folder.
    void signInFailingWhileTheFirstEncodeRuns()
    {
        QVERIFY(TestSupport::makeClip(path(u"long.mov"_s), 10, u"1280x720"_s));
        // The refusal comes late, once the clip has been probed and its encode has begun.
        QVERIFY(m_server.setSwitches({{u"slowMs"_s, 1500}, {u"faultOnly"_s, u"get_token"_s}}));
        QTemporaryDir cache;
        QVERIFY(cache.isValid());
        const qsizetype before = m_server.storedUploads().size();
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_CACHE_HOME"_s, cache.path());
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(PAVLEX_CLI),
                  QStringList{u"--server"_s,
                              m_server.host(),
                              u"--user"_s,
                              u"demo"_s,
                              u"--password-stdin"_s,
                              u"--ca-file"_s,
                              m_server.caPath(),
                              u"--json"_s}
                      << projectUpload() << path(u"long.mov"_s));
        QVERIFY(cli.waitForStarted(30000));
        cli.write("wrong\n");
        cli.closeWriteChannel();
        const CliRun r = CliRun::collect(cli);
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.json().value(u"error"_s).toString().startsWith(u"Sign-in failed: "_s),
                 r.err.constData());
        QCOMPARE(r.json().value(u"uploaded"_s).toArray(), QJsonArray());
        QCOMPARE(r.json().value(u"failed"_s).toArray(), QJsonArray());
        QCOMPARE(r.json().value(u"refused"_s).toArray(), QJsonArray());
        QCOMPARE(m_server.storedUploads().size(), before);
        QStringList left;
        QDirIterator it(cache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (file.contains(u"/work/"_s))
                left << file;
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
    }

    // An encoder that cannot be started fails the run's videos and is said once, as the
    // run's failure, also when the encode was begun before the sign-in had answered.
    void uploadWithoutEncoder()
    {
        const QString folder = path(u"tools-without-ffmpeg"_s);
        QDir().mkpath(folder);
        QFile::link(QStandardPaths::findExecutable(u"ffprobe"_s), folder + u"/ffprobe"_s);
        // The sign-in answers late: the encoder has failed to start long before.
        QVERIFY(m_server.setSwitches({{u"slowMs"_s, 500}, {u"faultOnly"_s, u"get_token"_s}}));
        const CliRun r = run(projectUpload() << path(u"clip.mov"_s), folder);
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(QString::fromUtf8(r.err).count(u"ffmpeg could not be started: "_s), 1);
        QCOMPARE(r.json().value(u"failed"_s).toArray(), QJsonArray{path(u"clip.mov"_s)});
        QCOMPARE(r.json().value(u"refused"_s).toArray(), QJsonArray());
    }

    // A token that is not text is no token, and the failure says so.
    void tokenOfTheWrongTypeIsNamed()
    {
        QVERIFY(m_server.setSwitches({{u"numericToken"_s, true}}));
        const CliRun r = run({u"quota"_s}, {}, false);
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.err.contains(
                     "Sign-in failed: The server's sign-in answer holds a token that is not "
                     "text."),
                 r.err.constData());
    }

    // A name holding a backslash and "n" and a name holding a line feed print differently.
    void backslashesInNamesAreEscaped()
    {
        const QString literal = path(u"lit\\nname.jpg"_s);
        const QString newline = path(u"lit\nname.jpg"_s);
        for (const QString &name : {literal, newline}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1000, 'j'));
        }
        const CliRun r = run({u"upload"_s,
                              u"--media-library"_s,
                              u"--category"_s,
                              u"News"_s,
                              literal,
                              newline},
                             {},
                             false);
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.contains(u"uploaded\t"_s + path(u"lit\\\\nname.jpg"_s)),
                 qPrintable(lines.join(u'|')));
        QVERIFY2(lines.contains(u"uploaded\t"_s + path(u"lit\\nname.jpg"_s)),
                 qPrintable(lines.join(u'|')));
    }

    // A run in which every file is refused still prints a line for each in text mode.
    void everyFileRefusedPrintsALineEach()
    {
        QFile data(path(u"notes.txt"_s));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("notes");
        data.close();
        const CliRun r = run({u"upload"_s,
                              u"--media-library"_s,
                              u"--category"_s,
                              u"News"_s,
                              path(u"notes.txt"_s)},
                             {},
                             false);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(QString::fromUtf8(r.out),
                 u"refused\t"_s + path(u"notes.txt"_s)
                     + u"\tfile type not supported by the Media Library\n"_s);
    }

    // A file of a dropped folder swapped, while the run sends the one before it, for a
    // symbolic link to a file outside the folder: it fails with the reason, and not a byte of
    // the outside file reaches the server.
    void fileSwappedForALinkOutsideIsNotSent()
    {
        const QString folder = path(u"swapped"_s);
        QVERIFY(QDir().mkpath(folder));
        const auto write = [](const QString &name, const QByteArray &bytes) {
            QFile file(name);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(folder + u"/a.jpg"_s, QByteArray(400 * 1024, 'a')));
        QVERIFY(write(folder + u"/b.jpg"_s, QByteArray(2000, 'b')));
        const QByteArray secret(3000, 's');
        QVERIFY(write(path(u"outside.jpg"_s), secret));
        // The first file takes seconds to arrive, long enough to swap the second meanwhile.
        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 100 * 1024}}));

        QProcess cli;
        cli.start(QStringLiteral(PAVLEX_CLI),
                  {u"--server"_s,
                   m_server.host(),
                   u"--user"_s,
                   u"demo"_s,
                   u"--password-stdin"_s,
                   u"--ca-file"_s,
                   m_server.caPath(),
                   u"--json"_s,
                   u"upload"_s,
                   u"--media-library"_s,
                   u"--category"_s,
                   u"News"_s,
                   folder});
        QVERIFY(cli.waitForStarted(30000));
        cli.write("demo\n");
        cli.closeWriteChannel();
        const QDir incoming(m_server.pathInData(u"uploads/.incoming"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!incoming.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty(),
                                 60000);
        QVERIFY(QFile::rename(folder + u"/b.jpg"_s, path(u"b-before.jpg"_s)));
        QVERIFY(QFile::link(path(u"outside.jpg"_s), folder + u"/b.jpg"_s));
        const CliRun r = CliRun::collect(cli);

        QCOMPARE(r.json().value(u"uploaded"_s).toArray(), QJsonArray{QString(folder + u"/a.jpg"_s)});
        QCOMPARE(r.json().value(u"failed"_s).toArray(), QJsonArray{QString(folder + u"/b.jpg"_s)});
        QCOMPARE(r.reason(folder + u"/b.jpg"_s), u"b.jpg was replaced since it was added"_s);
        QVERIFY(r.exitCode > 0);
        const QString secretHash = QString::fromLatin1(
            QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex());
        for (const QJsonObject &upload : m_server.storedUploads()) {
            for (const QJsonValue &file : upload.value(u"files"_s).toArray())
                QVERIFY(file[u"sha256"_s].toString() != secretHash);
        }
    }

    // Naming a CA file mends only a certificate whose issuer is unknown; for an expired one or
    // one of another host, signed by a CA the client trusts, the hint would mislead.
    void certificateHintOnlyWhereACaCanHelp_data()
    {
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("trustItsCa");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("hint");
        QTest::newRow("unknown issuer") << u"valid"_s << false << u"issuer"_s << true;
        QTest::newRow("expired") << u"expired"_s << true << u"expired"_s << false;
        QTest::newRow("another host") << u"other-host"_s << true << u"host name"_s << false;
    }

    void certificateHintOnlyWhereACaCanHelp()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, trustItsCa);
        QFETCH(QString, fault);
        QFETCH(bool, hint);
        DevServer other;
        QVERIFY2(other.start({u"--certificate"_s, certificate}), qPrintable(other.errorString()));
        // Trusting this test's other server's CA leaves the issuer unknown.
        const CliRun r = run({u"quota"_s},
                             {},
                             false,
                             &other,
                             trustItsCa ? other.caPath() : m_server.caPath());
        QVERIFY(r.exitCode > 0);
        const QString errors = QString::fromUtf8(r.err);
        QVERIFY2(errors.contains(u"The server's certificate could not be verified ("_s),
                 qPrintable(errors));
        QVERIFY2(errors.contains(fault, Qt::CaseInsensitive), qPrintable(errors));
        // The command line's own ways to trust a CA, not the window's setting.
        QCOMPARE(errors.contains(u"name its certificate file with --ca-file PEM, or trust it "
                                 u"for good with 'pavlex-cli trust PEM'."_s),
                 hint);
        QVERIFY2(!errors.contains(u"trusted CA setting"_s), qPrintable(errors));
    }

    // A --ca-file that cannot be used is a wrong command line, said after the program's name:
    // a missing file is one that cannot be read, a file without a certificate says so.
    void unusableCaFileIsAUsageError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << u"missing.pem"_s << QByteArray()
                                 << u"pavlex-cli: cannot read the CA file %1\n"_s;
        QTest::newRow("no certificate") << u"empty.pem"_s << QByteArray("not a certificate\n")
                                        << u"pavlex-cli: No certificate found in %1\n"_s;
    }
    void unusableCaFileIsAUsageError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, said);
        const QString file = path(name);
        if (!contents.isEmpty()) {
            QFile pem(file);
            QVERIFY(pem.open(QIODevice::WriteOnly));
            pem.write(contents);
        }
        const CliRun r = run({u"quota"_s}, {}, false, nullptr, file);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(QString::fromUtf8(r.err), said.arg(file));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliFaults)
#include "tst_cli_faults.moc"
