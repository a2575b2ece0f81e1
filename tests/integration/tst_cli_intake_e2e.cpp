#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "DevServer.h"
#include "FileAccess.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

namespace {

struct RunOptions
{
    bool json = true;
    bool signIn = true;
    // Run the program without root's override of permission bits, so that a mode of 000
    // denies it as it would deny any user.
    bool asOrdinaryUser = false;
    QString standardOutputFile;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A last argument given as raw bytes (a name that is not UTF-8), through the shell.
    QByteArray rawLastArgument;
};

void writeFile(const QString &path, const QByteArray &data = QByteArray(3000, 'j'))
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QStringList toStrings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out << v.toString();
    return out;
}

} // namespace

// pavlex-cli against pavlex-devserver with what a dropped folder may hold besides media: a
// folder that cannot be read, links leading out of it, names that are not UTF-8, pipes; and
// the command line's own faults (reasons beside failed files, escaped names, a result that
// cannot be written, the address scheme, a remembered account that was not stored).
class TestCliIntakeEndToEnd final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_media;
    QTemporaryDir m_outside;
    DevServer m_server;

    QString media(const QString &name) const { return m_media.filePath(name); }

    CliRun run(const QStringList &arguments, const RunOptions &options = RunOptions())
    {
        QStringList args;
        if (options.signIn)
            args << u"--server"_s << m_server.host() << u"--user"_s << u"demo"_s
                 << u"--password-stdin"_s << u"--ca-file"_s << m_server.caPath();
        if (options.json)
            args << u"--json"_s;
        args << arguments;
        QProcess cli;
        cli.setProcessEnvironment(options.environment);
        if (!options.standardOutputFile.isEmpty())
            cli.setStandardOutputFile(options.standardOutputFile);
        if (options.asOrdinaryUser) {
            cli.setChildProcessModifier([] {
                if (!FileAccess::dropAccessOverrideForExec())
                    ::_exit(125);
            });
        }
        if (options.rawLastArgument.isEmpty()) {
            cli.start(QStringLiteral(PAVLEX_CLI), args);
        } else {
            // QProcess passes text; the shell makes the bytes from octal escapes.
            QString octal;
            for (const char c : options.rawLastArgument)
                octal += u"\\%1"_s.arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
            QProcessEnvironment env = options.environment;
            env.insert(u"RAW_ARGUMENT"_s, octal);
            cli.setProcessEnvironment(env);
            cli.start(u"/bin/sh"_s,
                      QStringList{u"-c"_s,
                                  u"exec \"$@\" \"$(printf \"$RAW_ARGUMENT\")\""_s,
                                  u"sh"_s,
                                  QStringLiteral(PAVLEX_CLI)}
                          + args);
        }
        if (!cli.waitForStarted(30000))
            return {};
        cli.write("demo\n");
        cli.closeWriteChannel();
        return CliRun::collect(cli);
    }

    QStringList upload(const QStringList &paths, const RunOptions &options, CliRun *out)
    {
        *out = run(QStringList{u"upload"_s,
                               u"--project"_s,
                               u"Spring Campaign"_s,
                               u"--folder"_s,
                               u"Shoot"_s}
                       + paths,
                   options);
        QStringList relative;
        for (const QJsonValue &entry : m_server.requests()) {
            const QJsonObject request = entry.toObject();
            if (request.value(u"endpoint"_s).toString() == u"pavlex/put_project_file/"_s)
                relative << request.value(u"fields"_s).toObject().value(u"rel_path"_s).toString();
        }
        return relative;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid() && m_outside.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        writeFile(m_outside.filePath(u"id_rsa"_s), "-----BEGIN PRIVATE KEY-----");
        writeFile(m_outside.filePath(u"etc/passwd.jpg"_s));
    }

    void init()
    {
        TestSupport::failOnFaultWarnings();
        QVERIFY(m_server.reset());
    }

    // d/{a.jpg, b/ (unreadable), c.jpg, zz/z.jpg}: everything readable goes, b is named under
    // "refused" with the reason, and the exit status says not everything was done.
    void unreadableSubfolderDoesNotDropTheRest()
    {
        const QString d = media(u"d"_s);
        writeFile(d + u"/a.jpg"_s);
        writeFile(d + u"/b/inside.jpg"_s);
        writeFile(d + u"/c.jpg"_s);
        writeFile(d + u"/zz/z.jpg"_s);
        QVERIFY(QFile::setPermissions(d + u"/b"_s, QFileDevice::Permissions()));
        RunOptions options;
        options.asOrdinaryUser = true;
        CliRun r;
        QStringList sent = upload({d}, options, &r);
        QFile::setPermissions(d + u"/b"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        if (r.exitCode == 125)
            QSKIP("cannot take root's override of permission bits here (no CAP_SETPCAP), so no "
                  "folder can be made unreadable");
        QCOMPARE(r.exitCode, 1);
        sent.sort();
        QCOMPARE(sent, (QStringList{u"d/a.jpg"_s, u"d/c.jpg"_s, u"d/zz/z.jpg"_s}));
        QCOMPARE(toStrings(r.json().value(u"refused"_s)), QStringList{d + u"/b"_s});
        QCOMPARE(r.reason(d + u"/b"_s), u"folder cannot be read: Permission denied"_s);
        QVERIFY2(r.err.contains("/b: folder cannot be read: Permission denied"), r.err.constData());
    }

    // The run sends the files in the order of the arguments, whatever order the probes
    // answer in: here a stand-in ffprobe (first on PATH) answers the first file last.
    void runKeepsTheArgumentOrder()
    {
        QTemporaryDir tools;
        QVERIFY(QFile::link(QStringLiteral(PAVLEX_FAKEFFMPEG), tools.filePath(u"ffprobe"_s)));
        const QStringList names{u"c.bin"_s, u"a.bin"_s, u"b.bin"_s};
        QStringList paths;
        for (const QString &name : names) {
            paths << media(u"order/"_s + name);
            writeFile(paths.last());
        }
        RunOptions options;
        options.environment.insert(u"PATH"_s,
                                   tools.path() + u":"_s + options.environment.value(u"PATH"_s));
        // Neither video nor audio: taken as they are, never encoded.
        options.environment.insert(u"FAKEFFPROBE_REPORT"_s, u"{\"streams\": [], \"format\": {}}"_s);
        options.environment.insert(u"FAKEFFPROBE_SLOW_MATCH"_s, u"c.bin"_s);
        options.environment.insert(u"FAKEFFPROBE_DELAY_MS"_s, u"800"_s);
        const qsizetype before = m_server.storedUploads().size();
        CliRun r;
        upload(paths, options, &r);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(toStrings(r.json().value(u"uploaded"_s)), paths);
        QStringList sent;
        for (const QJsonObject &upload : m_server.storedUploads().mid(before)) {
            for (const QJsonValue &file : upload.value(u"files"_s).toArray())
                sent << file.toObject().value(u"filename"_s).toString();
        }
        QCOMPARE(sent, names);
    }

    // Links never lead out of a dropped folder; a link to a file inside it is taken. What is
    // left out is named with its reason; a loop of links ends.
    void linksStayInsideTheDroppedFolder()
    {
        const QString card = media(u"card"_s);
        writeFile(card + u"/A001/clip.jpg"_s);
        QVERIFY(QFile::link(m_outside.path(), card + u"/A001/keys"_s));
        QVERIFY(QFile::link(m_outside.filePath(u"id_rsa"_s), card + u"/A001/id.jpg"_s));
        QVERIFY(QFile::link(card + u"/A001/clip.jpg"_s, card + u"/again.jpg"_s));
        QVERIFY(QFile::link(card, card + u"/A001/loop"_s));
        CliRun r;
        QStringList sent = upload({card}, {}, &r);
        QCOMPARE(r.exitCode, 1);
        sent.sort();
        QCOMPARE(sent, (QStringList{u"card/A001/clip.jpg"_s, u"card/again.jpg"_s}));
        QStringList refused = toStrings(r.json().value(u"refused"_s));
        refused.sort();
        QCOMPARE(refused,
                 (QStringList{card + u"/A001/id.jpg"_s,
                              card + u"/A001/keys"_s,
                              card + u"/A001/loop"_s}));
        QCOMPARE(r.reason(card + u"/A001/keys"_s), u"symbolic link to a folder, not followed"_s);
        QCOMPARE(r.reason(card + u"/A001/id.jpg"_s),
                 u"symbolic link to a file outside the dropped folder, not followed"_s);
        for (const QJsonObject &upload : m_server.storedUploads())
            for (const QJsonValue &file : upload.value(u"files"_s).toArray())
                QVERIFY(file.toObject().value(u"filename"_s).toString() != u"id_rsa"_s);
    }

    void namesThatAreNotUtf8_data()
    {
        QTest::addColumn<bool>("given");
        QTest::newRow("inside a dropped folder") << false;
        QTest::newRow("given on the command line") << true;
    }

    // A name that is not UTF-8 cannot be sent under its own name: it is reported by its bytes
    // (\xNN), with the reason, and the rest goes.
    void namesThatAreNotUtf8()
    {
        QFETCH(bool, given);
        const QString folder = media(given ? u"raw-given"_s : u"raw-folder"_s);
        writeFile(folder + u"/fine.jpg"_s);
        const QByteArray bad = QFile::encodeName(folder) + "/caf\xe9.jpg";
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "jpg", 3), ssize_t(3));
        ::close(fd);
        RunOptions options;
        QStringList paths{folder};
        if (given) {
            paths = QStringList{folder + u"/fine.jpg"_s};
            options.rawLastArgument = bad;
        }
        CliRun r;
        const QStringList sent = upload(paths, options, &r);
        ::unlink(bad.constData());
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(sent.size(), 1);
        const QString shown = folder + u"/caf\\xe9.jpg"_s;
        QCOMPARE(toStrings(r.json().value(u"refused"_s)), QStringList{shown});
        QCOMPARE(r.reason(shown), u"the name is not valid UTF-8"_s);
    }

    // A pipe or a device is never sent, whether given or found in a folder; no request is
    // made for it.
    void onlyRegularFilesAreSent()
    {
        const QString folder = media(u"special"_s);
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/pipe.jpg"_s).constData(), 0600), 0);
        CliRun r;
        const QStringList sent = upload({folder, folder + u"/pipe.jpg"_s, u"/dev/zero"_s}, {}, &r);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(sent, QStringList());
        QCOMPARE(r.reason(folder + u"/pipe.jpg"_s), u"not a regular file (named pipe)"_s);
        QCOMPARE(r.reason(u"/dev/zero"_s), u"not a regular file (device)"_s);
        QCOMPARE(r.json().value(u"error"_s).toString(), u"Please Select a File"_s);
    }

    // The server's own words go beside the file it refused, in JSON and in text; names are
    // escaped in text so that they cannot forge lines or send the terminal commands.
    void reasonsAndEscapedNames()
    {
        const QString evil = media(u"evil\nuploaded\t/etc/shadow\033[2J.jpg"_s);
        writeFile(evil);
        writeFile(media(u"second.jpg"_s));
        QVERIFY(m_server.setSwitches({{u"refuseUploadAt"_s, 2}}));
        RunOptions options;
        options.json = false;
        CliRun r;
        upload({evil, media(u"second.jpg"_s)}, options, &r);
        QCOMPARE(r.exitCode, 1);
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0),
                 "uploaded\t" + QFile::encodeName(m_media.path())
                     + "/evil\\nuploaded\\t/etc/shadow\\e[2J.jpg");
        QCOMPARE(lines.at(1),
                 "failed\t" + QFile::encodeName(media(u"second.jpg"_s))
                     + "\tThe file could not be stored.");
        QVERIFY(!r.err.contains('\033'));

        QVERIFY(m_server.reset());
        QVERIFY(m_server.setSwitches({{u"refuseUploadAt"_s, 1}}));
        upload({media(u"second.jpg"_s)}, {}, &r);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.reason(media(u"second.jpg"_s)), u"The file could not be stored."_s);
        QFile::remove(evil);
    }

    void resultThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("json") << true;
        QTest::newRow("text") << false;
    }

    void resultThatCannotBeWritten()
    {
        QFETCH(bool, json);
        writeFile(media(u"pic.jpg"_s));
        RunOptions options;
        options.json = json;
        options.signIn = false;
        options.standardOutputFile = u"/dev/full"_s;
        const CliRun r = run({u"probe"_s, media(u"pic.jpg"_s)}, options);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("the result could not be written: No space left on device"),
                 r.err.constData());
    }

    void serverAddress_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("https:// is the same host") << u"https://"_s << 0;
        QTest::newRow("HTTPS:// and a trailing slash") << u"HTTPS://"_s << 0;
        QTest::newRow("http:// is refused") << u"http://"_s << 2;
    }

    void serverAddress()
    {
        QFETCH(QString, prefix);
        QFETCH(int, exitCode);
        RunOptions options;
        options.signIn = false;
        QString host = prefix + m_server.host();
        if (prefix == u"HTTPS://"_s)
            host += u'/';
        const CliRun r = run({u"--server"_s,
                              host,
                              u"--user"_s,
                              u"demo"_s,
                              u"--password-stdin"_s,
                              u"--ca-file"_s,
                              m_server.caPath(),
                              u"projects"_s},
                             options);
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 2)
            QVERIFY2(r.json().value(u"error"_s).toString().contains(u"HTTPS only"_s),
                     r.out.constData());
        else
            QVERIFY(QJsonDocument::fromJson(r.out).array().size() > 1);
    }

    // A quota request that fails ends the upload at once with a message, instead of waiting
    // out a time-out; nothing is sent.
    void quotaThatCannotLoad()
    {
        writeFile(media(u"pic.jpg"_s));
        QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_quota"_s}}));
        CliRun r;
        const QStringList sent = upload({media(u"pic.jpg"_s)}, {}, &r);
        QCOMPARE(r.exitCode, 4);
        QCOMPARE(sent, QStringList());
        QCOMPARE(r.json().value(u"error"_s).toString(),
                 u"The storage quota could not be loaded from the server."_s);
    }

    // Without a secret service the account cannot be remembered: say so, and fail, so that
    // a script does not go on to commands that will find nobody signed in.
    void rememberWithoutKeyring()
    {
        RunOptions options;
        options.environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                                   u"unix:path="_s + m_media.filePath(u"no-bus"_s));
        const CliRun r = run({u"login"_s, u"--remember"_s}, options);
        QCOMPARE(r.exitCode, 3);
        const QJsonObject result = r.json();
        QCOMPARE(result.value(u"remembered"_s).toBool(), false);
        QVERIFY(result.value(u"error"_s).toString().contains(u"not remembered"_s));
        QVERIFY2(r.err.contains("--password-stdin") && r.err.contains("keyring"), r.err.constData());
        // The keychain's log lines are log lines: on standard error with --verbose only.
        QVERIFY2(!r.err.contains("pavlex.keychain"), r.err.constData());
        const CliRun verbose = run({u"--verbose"_s, u"login"_s, u"--remember"_s}, options);
        QCOMPARE(verbose.exitCode, 3);
        QVERIFY2(verbose.err.contains("pavlex.keychain"), verbose.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliIntakeEndToEnd)
#include "tst_cli_intake_e2e.moc"
