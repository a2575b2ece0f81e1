/*
 * Runs the command-line program as a child process against a local dev server and checks what it
 * leaves behind: the exit status, the two output streams, and the uploads and requests the server
 * recorded. The clips and small files are made once and the server is started once, then the
 * server is reset before each test row. A typical test sets the server's fault switches, notes how
 * many uploads are stored, runs the program and looks only at the uploads added since. Switches
 * belong inside the test itself, after that reset.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "CliRun.h"
#include "DevServer.h"
#include "TestSupport.h"

using namespace Qt::StringLiterals;

namespace {

// Values of a stored form field, one or several.
QStringList fieldValues(const QJsonObject &upload, const QString &name)
{
    // A missing object or field reads as undefined and ends as an empty list, while a field sent
    // with an empty value gives a list of one empty string. Tests that expect a field not to be
    // sent at all rely on that difference and check isEmpty().
    const QJsonValue value = upload.value(u"fields"_s).toObject().value(name);
    if (value.isArray()) {
        QStringList list;
        for (const QJsonValue &v : value.toArray())
            list << v.toString();
        return list;
    }
    // toString() gives an empty string for a JSON number, so the comparisons in the tests need the
    // server to store form values as strings, such as "12" for a project.
    return value.isUndefined() ? QStringList() : QStringList{value.toString()};
}

// Gives the form field of each file part in stored order. One upload can carry several parts:
// preserveOriginal() expects two for a single clip.
QStringList fileFields(const QJsonObject &upload)
{
    QStringList names;
    for (const QJsonValue &file : upload.value(u"files"_s).toArray())
        names << file.toObject().value(u"field"_s).toString();
    return names;
}

// Flattens the file parts of several uploads into one list in stored order, so an upload with two
// parts adds two names. The retry and parallel job tests compare this order with the order of
// sending, so it must not be sorted here.
QStringList fileNames(const QList<QJsonObject> &uploads)
{
    QStringList names;
    for (const QJsonObject &upload : uploads)
        for (const QJsonValue &file : upload.value(u"files"_s).toArray())
            names << file.toObject().value(u"filename"_s).toString();
    return names;
}

} // namespace

// pavlex-cli end to end: the real program against pavlex-devserver, with real ffmpeg on
// clips made here with lavfi.
class TestCliEndToEnd final : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and removed with the test object. Several tests add files or output
    // folders of their own to it, so a new test needs names that do not clash with theirs, such as
    // out-1 or shrinking.pdf.
    QTemporaryDir m_media;
    // One server serves the tests that run against the demo data. quotaRefusal() starts a second
    // one, because it needs an account of its own.
    DevServer m_server;

    QString media(const QString &name) const { return m_media.filePath(name); }

    // Makes the missing parent folders first, so a path such as Trip/.hidden/secret.jpg works at
    // once. The file is closed when the QFile goes out of scope, so its bytes are written out
    // before a test starts the program.
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // Runs the program once with --json and waits for its result. Without signIn neither a server
    // nor a user is named, which suits encode and probe, usage errors and the signed-out case. The
    // common options go in front of the command in arguments.
    CliRun run(const QStringList &arguments, bool signIn = true)
    {
        QStringList args;
        if (signIn)
            args << u"--server"_s << m_server.host() << u"--user"_s << u"demo"_s
                 << u"--password-stdin"_s << u"--ca-file"_s << m_server.caPath();
        args << u"--json"_s << arguments;
        QProcess cli;
        cli.start(QStringLiteral(PAVLEX_CLI), args);
        if (!cli.waitForStarted(30000))
            return {};
        // The password goes in through standard input, as --password-stdin asks. Closing the
        // channel takes effect once the line is written and gives the program an end of input, so
        // it cannot be left waiting for more.
        cli.write("demo\n");
        cli.closeWriteChannel();
        return CliRun::collect(cli);
    }

    // A run as a person types it: text on standard error, in the language LANGUAGE names.
    CliRun runText(const QStringList &arguments, const QString &language)
    {
        // Unlike run(), this adds no --json, so the program writes its text for people. A caller
        // that wants JSON in a given language passes --json among the arguments, as the usage
        // error test does.
        QStringList args{u"--server"_s,
                         m_server.host(),
                         u"--user"_s,
                         u"demo"_s,
                         u"--password-stdin"_s,
                         u"--ca-file"_s,
                         m_server.caPath()};
        args << arguments;
        QProcess cli;
        // The child gets a copy of the environment with LANGUAGE replaced. The test process keeps
        // its own, so the next run is not affected by the language of this one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"LANGUAGE"_s, language);
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(PAVLEX_CLI), args);
        if (!cli.waitForStarted(30000))
            return {};
        cli.write("demo\n");
        cli.closeWriteChannel();
        return CliRun::collect(cli);
    }

    // Exactly one JSON document on standard output, whatever went to standard error.
    static void verifyJsonOnly(const CliRun &r)
    {
        // The parser reports an error for empty input and also for text after the end of the
        // document. A log line that strays onto standard output, before or after the JSON,
        // therefore fails the check.
        QJsonParseError error{};
        QJsonDocument::fromJson(r.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError,
                 qPrintable(u"stdout is not one JSON document: "_s + QString::fromUtf8(r.out)));
    }

private slots:
    // When a check fails here, Qt Test does not run the test functions. A machine without a
    // working ffmpeg thus fails once, with the clip, and not in every test that needs it.
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        // Two seconds, with the default 320x240 pattern and a tone. listings() checks the probe
        // against these values (width 320, duration about 2000 ms, one audio stream), so a change
        // here has to be made there too.
        QVERIFY(TestSupport::makeClip(media(u"clip.mov"_s), 2));
        QVERIFY(QDir().mkpath(media(u"Trip/day1"_s)));
        QVERIFY(TestSupport::makeClip(media(u"Trip/a.mov"_s)));
        // Trip holds two visible files, a.mov and day1/still.jpg, beside a hidden folder and a
        // hidden file. projectUploadOfDroppedFolder() expects exactly the two visible ones, so
        // another visible file here would change its result.
        writeFile(media(u"Trip/day1/still.jpg"_s), QByteArray(2000, 'j'));
        writeFile(media(u"Trip/.hidden/secret.jpg"_s), QByteArray(100, 's'));
        writeFile(media(u"Trip/.notes.txt"_s), "hidden");
        // The size matters to limitRateHoldsAcrossFiles(), which works out its shortest time from
        // 50 000 bytes a file.
        for (const char *name : {"one.jpg", "two.jpg", "three.jpg", "pic.jpg"})
            writeFile(media(QString::fromLatin1(name)), QByteArray(50000, 'p'));
        writeFile(media(u"notes.txt"_s), "not for the library");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void init()
    {
        // Set before each test, because failOnWarning() holds only for the test under way.
        TestSupport::failOnFaultWarnings();
        // Tests that compare a server count with zero, such as unknownName() with uploadsReceived,
        // depend on this reset.
        QVERIFY(m_server.reset());
    }

    // The closing line counts in the user's language, with the plural forms spelled out.
    void summaryInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("summary");
        const QStringList one{u"one.jpg"_s};
        const QStringList two{u"one.jpg"_s, u"two.jpg"_s};
        // The newline is part of the expected text, since the check is made on the end of standard
        // error.
        QTest::newRow("English, one") << u"en"_s << one << u"1 file uploaded\n"_s;
        QTest::newRow("English, two") << u"en"_s << two << u"2 files uploaded\n"_s;
        QTest::newRow("German, one") << u"de"_s << one << u"1 Datei hochgeladen\n"_s;
        QTest::newRow("German, two") << u"de"_s << two << u"2 Dateien hochgeladen\n"_s;
    }
    void summaryInTheUsersLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, files);
        QFETCH(QString, summary);
        QStringList arguments{u"upload"_s, u"--media-library"_s};
        for (const QString &file : std::as_const(files))
            arguments << media(file);
        const CliRun r = runText(arguments, language);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // endsWith() makes the summary the last thing written: progress lines before it are free
        // to change, but a line after it fails the row.
        QVERIFY2(QString::fromUtf8(r.err).endsWith(summary), r.err.constData());
    }

    // Help and usage errors follow the language; --json answers the same everywhere.
    void helpAndErrorsInTheUsersLanguage()
    {
        // Help that was asked for goes to standard output with status 0. A usage error goes to
        // standard error with status 2.
        CliRun r = runText({u"--help"_s}, u"de"_s);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("Aufruf: pavlex-cli "), r.out.constData());
        // The right first line alone would not show that the rest was translated, so two English
        // pieces from the help must be absent as well.
        QVERIFY2(!r.out.contains("Usage") && !r.out.contains("sign in"), r.out.constData());
        r = runText({u"uplod"_s}, u"de"_s);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("unbekannter Befehl"), r.err.constData());
        // The same mistake in the same language, now with --json: both the line on standard error
        // and the error value stay English, so a script can compare the words whatever LANGUAGE
        // says.
        r = runText({u"--json"_s, u"uplod"_s}, u"de"_s);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("unknown command"), r.err.constData());
        QCOMPARE(r.json().value(u"error"_s).toString(),
                 u"unknown command \"uplod\" (did you mean 'upload'?)"_s);
    }

    // A server that does not answer at all is a network failure (4), not a refused sign-in.
    void unreachableServerIsANetworkFailure()
    {
        // Listening makes the system choose a free port, and closing it again leaves one on which
        // connections are refused. The port has to be read before close(), because serverPort()
        // returns 0 afterwards.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString host = u"127.0.0.1:%1"_s.arg(closed.serverPort());
        closed.close();
        QProcess cli;
        // run() would name the shared server, so the program is started by hand with the closed
        // port. No CA file is given: the connection is refused before a certificate could matter.
        cli.start(QStringLiteral(PAVLEX_CLI),
                  {u"--server"_s,
                   host,
                   u"--user"_s,
                   u"demo"_s,
                   u"--password-stdin"_s,
                   u"--json"_s,
                   u"quota"_s});
        QVERIFY(cli.waitForStarted(30000));
        cli.write("demo\n");
        cli.closeWriteChannel();
        const CliRun r = CliRun::collect(cli);
        QVERIFY2(r.exitCode == 4, r.err.constData());
        QCOMPARE(r.json().value(u"schema"_s).toInt(), 1);
        // The window's words, not libcurl's.
        const QString error = r.json().value(u"error"_s).toString();
        QVERIFY2(error.contains(u"The server 127.0.0.1 refused the connection on port %1."_s.arg(
                     host.section(u':', 1))),
                 qPrintable(error));
    }

    // Every object document names its schema, whatever command made it.
    void jsonDocumentsNameTheirSchema_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("signIn");
        QTest::newRow("quota") << QStringList{u"quota"_s} << true;
        QTest::newRow("permissions") << QStringList{u"permissions"_s} << true;
        QTest::newRow("upload") << QStringList{u"upload"_s, u"--media-library"_s} << true;
        // Without a sign-in the command line itself is at fault, so this row checks a document
        // made before a server is involved.
        QTest::newRow("usage error") << QStringList{u"uplod"_s} << false;
    }
    void jsonDocumentsNameTheirSchema()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, signIn);
        // The upload row is the only one with two arguments and the only one that needs a file, so
        // the size picks it out. It becomes upload --media-library with one.jpg at the end. A new
        // row of two arguments would be given the file too.
        if (arguments.size() == 2)
            arguments << media(u"one.jpg"_s);
        const CliRun r = run(arguments, signIn);
        verifyJsonOnly(r);
        // toInt() gives 0 for a missing value, so a document without a schema fails here as well.
        QCOMPARE(r.json().value(u"schema"_s).toInt(), 1);
    }

    // An output folder that cannot be made fails at once, before anything is encoded.
    void encodeIntoAnImpossibleFolder()
    {
        // Nobody can make a folder in /proc, not even root, so the test does not depend on the
        // rights of the user who runs it. encode works locally and needs no sign-in.
        const CliRun r = run({u"encode"_s, u"--output"_s, u"/proc/nope"_s, media(u"clip.mov"_s)},
                             false);
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.err.contains("/proc/nope cannot be created or written to"), r.err.constData());
        // A finished clip would show up as encoded on standard error, so the absence of the word
        // shows that the run stopped before the work and not after it.
        QVERIFY2(!r.err.contains("encoded"), r.err.constData());
    }

    void mediaLibraryUploadWithCreditsAndTags()
    {
        // The number of uploads stored so far. The checks below take the list from there on with
        // mid(), so uploads that were already stored do not count.
        const qsizetype before = m_server.storedUploads().size();
        const CliRun r = run({u"--verbose"_s,
                              u"upload"_s,
                              u"--media-library"_s,
                              u"--category"_s,
                              u"News"_s,
                              u"--credit"_s,
                              u"Reporter=Ann Smith"_s,
                              u"--credit"_s,
                              u"Camera=Bo"_s,
                              u"--tag"_s,
                              u"breaking"_s,
                              u"--tag"_s,
                              u"local"_s,
                              media(u"clip.mov"_s),
                              media(u"pic.jpg"_s),
                              media(u"notes.txt"_s)});
        // Checked with --verbose on, when the log lines are most likely to end up on the wrong
        // stream.
        verifyJsonOnly(r);
        // notes.txt is not taken by the Media Library: refused, so the status is 1.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("File(s) not supported: notes.txt"), r.err.constData());
        const QJsonObject result = r.json();
        // A refused file is listed apart from the failed ones: it was turned away for its type and
        // never sent. The other two files still go up, and the run as a whole has no error, only
        // status 1.
        QCOMPARE(result.value(u"refused"_s).toArray(), QJsonArray{media(u"notes.txt"_s)});
        QCOMPARE(result.value(u"failed"_s).toArray(), QJsonArray());
        QCOMPARE(result.value(u"uploaded"_s).toArray().size(), 2);
        QVERIFY(result.value(u"error"_s).isNull());
        // With --verbose the per-step upload lines went to standard error.
        QVERIFY(r.err.contains("bytesWritten: "));
        QCOMPARE(result.value(u"reasons"_s).toObject().value(media(u"notes.txt"_s)).toString(),
                 u"file type not supported by the Media Library"_s);

        const QList<QJsonObject> uploads = m_server.storedUploads().mid(before);
        QCOMPARE(uploads.size(), 2);
        // Category, credits and tags are given once on the command line and have to arrive with
        // each file, so both uploads are checked for the full set.
        for (const QJsonObject &upload : uploads) {
            QCOMPARE(upload.value(u"destination"_s).toString(), u"media_library"_s);
            // The command line gives names and the upload carries ids: News goes out as 1, and the
            // credits Reporter and Camera become the fields credits_10 and credits_11.
            QCOMPARE(fieldValues(upload, u"media_type_id"_s), QStringList{u"1"_s});
            QCOMPARE(fieldValues(upload, u"credits_10"_s), QStringList{u"Ann Smith"_s});
            QCOMPARE(fieldValues(upload, u"credits_11"_s), QStringList{u"Bo"_s});
            // A credit that was not given must be left out of the form altogether, not sent empty.
            // An empty value would give a list of one string and fail here.
            QVERIFY(fieldValues(upload, u"credits_12"_s).isEmpty());
            // Two --tag options make a repeated form field, which the server stores as an array,
            // in the order they were given.
            QCOMPARE(fieldValues(upload, u"tags[]"_s), (QStringList{u"breaking"_s, u"local"_s}));
            QCOMPARE(fieldValues(upload, u"username"_s), QStringList{u"demo"_s});
        }
        // The video went out encoded, the picture as it was.
        QStringList names = fileNames(uploads);
        // The order of sending is not the point here. Sorting puts the name that starts with clip
        // before pic.jpg, so the two indexes below are fixed.
        names.sort();
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.at(1), u"pic.jpg"_s);
        QVERIFY2(names.at(0).startsWith(u"clip"_s) && !names.at(0).endsWith(u".mov"_s),
                 qPrintable(names.at(0)));
    }

    // A category is not required; and when the server cannot say whether it manages tags,
    // the tags go out as given.
    // A command's requests (sign-in, permissions, listings, quota, the upload) go over one
    // connection: one TLS handshake for the command, not one per request or kind of request.
    void requestsShareOneConnection()
    {
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Harbour Lights (feature)"_s,
                              u"--folder"_s,
                              u"Footage"_s,
                              media(u"one.jpg"_s)});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QStringList paths;
        QSet<int> connections;
        // The list is read from its beginning, without a starting count. Requests of an earlier
        // run still in it would bring in another client port and fail the last check.
        for (const QJsonValue &value : m_server.requests()) {
            const QJsonObject request = value.toObject();
            const QString path = request.value(u"path"_s).toString();
            if (!path.startsWith(u"/api/"_s))
                continue;
            paths << path;
            // Connections open at the same time from one machine to one server have different
            // client ports, so the number of different ports stands for the number of connections.
            connections.insert(request.value(u"clientPort"_s).toInt());
        }
        // A single request would trivially use a single connection. At least five, with the file
        // upload among them, make the count below mean something.
        QVERIFY2(paths.size() >= 5, qPrintable(paths.join(u", "_s)));
        QVERIFY2(paths.contains(u"/api/pavlex/put_project_file/"_s),
                 qPrintable(paths.join(u", "_s)));
        QCOMPARE(connections.size(), 1);
    }

    void mediaLibraryUploadWithoutCategory()
    {
        // Only the question whether tags are managed answers 500, and the rest of the server
        // works. Without this fault the same command is refused, as the unknownName() row for a
        // managed tag without a category shows.
        QVERIFY(m_server.setSwitches(
            {{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_tagging_option"_s}}));
        const qsizetype before = m_server.storedUploads().size();
        const CliRun r = run(
            {u"upload"_s, u"--media-library"_s, u"--tag"_s, u"gossip"_s, media(u"one.jpg"_s)});
        verifyJsonOnly(r);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // Without --verbose the session's log lines stay in the log.
        QVERIFY2(!r.err.contains("bytesWritten: "), r.err.constData());
        const QList<QJsonObject> uploads = m_server.storedUploads().mid(before);
        QCOMPARE(uploads.size(), 1);
        // No category was given, so the field has to be missing and not empty or 0.
        QVERIFY(fieldValues(uploads.first(), u"media_type_id"_s).isEmpty());
        // gossip is not among the tags of the demo server's News category, so it gets through only
        // because the program could not learn that tags are managed.
        QCOMPARE(fieldValues(uploads.first(), u"tags[]"_s), QStringList{u"gossip"_s});
    }

    void projectUploadOfDroppedFolder()
    {
        const qsizetype before = m_server.storedUploads().size();
        // The folder itself is given, not its files, so the program has to walk it, skip the
        // hidden entries and remember where each file was.
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Harbour Lights (feature)"_s,
                              u"--folder"_s,
                              u"Day 1"_s,
                              u"--description"_s,
                              u"rushes"_s,
                              media(u"Trip"_s)});
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 0);
        const QList<QJsonObject> uploads = m_server.storedUploads().mid(before);
        QCOMPARE(uploads.size(), 2); // nothing from the hidden entries
        QStringList relativePaths;
        for (const QJsonObject &upload : uploads) {
            QCOMPARE(upload.value(u"destination"_s).toString(), u"projects"_s);
            // Names are resolved to ids before the upload: the project becomes 12 and its folder
            // Day 1 becomes 202.
            QCOMPARE(fieldValues(upload, u"project_id"_s), QStringList{u"12"_s});
            QCOMPARE(fieldValues(upload, u"folder_id"_s), QStringList{u"202"_s});
            QCOMPARE(fieldValues(upload, u"description"_s), QStringList{u"rushes"_s});
            // The relative path starts with the name of the dropped folder, so the server can
            // rebuild Trip/day1 from it. A video keeps its source name there: a.mov.
            relativePaths << upload.value(u"rel_path"_s).toString();
        }
        // The order in which the two files were sent is not checked, so the paths are sorted
        // before they are compared.
        relativePaths.sort();
        QCOMPARE(relativePaths, (QStringList{u"Trip/a.mov"_s, u"Trip/day1/still.jpg"_s}));
    }

    void preserveOriginal()
    {
        const qsizetype before = m_server.storedUploads().size();
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Spring Campaign"_s,
                              u"--folder"_s,
                              u"Project Root"_s,
                              u"--preserve-original"_s,
                              media(u"clip.mov"_s)});
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 0);
        const QList<QJsonObject> uploads = m_server.storedUploads().mid(before);
        // The encoded file and the original travel together: one clip makes one stored upload, not
        // two.
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(fieldValues(uploads.first(), u"folder_id"_s), QStringList{u"1000000"_s});
        // The two parts have different field names, and their order is checked too. One of them
        // has to carry the source name clip.mov.
        QCOMPARE(fileFields(uploads.first()), (QStringList{u"media_file"_s, u"media_file_alt"_s}));
        QVERIFY(fileNames(uploads).contains(u"clip.mov"_s));
    }

    void failureInTheMiddleThenRetry()
    {
        // The second upload the server receives fails and the others pass. With three files this
        // leaves one stored, one failed and one never sent.
        QVERIFY(m_server.setSwitches({{u"failUploadAt"_s, 2}}));
        const qsizetype before = m_server.storedUploads().size();
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Spring Campaign"_s,
                              u"--folder"_s,
                              u"Shoot"_s,
                              u"--retry"_s,
                              u"2"_s,
                              // The whole run again, not the one file within the run.
                              u"--attempts"_s,
                              u"0"_s,
                              media(u"one.jpg"_s),
                              media(u"two.jpg"_s),
                              media(u"three.jpg"_s)});
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains("trying again in 2 s"), r.err.constData());
        const QJsonObject result = r.json();
        // The result covers the whole command, not the last round: one.jpg from the first round
        // counts beside two.jpg and three.jpg from the second, and the failure that was made good
        // leaves no error behind.
        QCOMPARE(result.value(u"uploaded"_s).toArray().size(), 3);
        QCOMPARE(result.value(u"failed"_s).toArray(), QJsonArray());
        QVERIFY(result.value(u"error"_s).isNull());
        // one.jpg once; two.jpg failed and was sent again with three.jpg, which the failed
        // batch never sent.
        QCOMPARE(fileNames(m_server.storedUploads().mid(before)),
                 (QStringList{u"one.jpg"_s, u"two.jpg"_s, u"three.jpg"_s}));
        QStringList sent;
        for (const QJsonValue &entry : m_server.requests()) {
            const QJsonObject request = entry.toObject();
            // The status is a JSON number, for which toString() would give an empty string, so it
            // goes through a QVariant to become text.
            if (request.value(u"endpoint"_s).toString() == u"pavlex/put_project_file/"_s)
                sent << request.value(u"status"_s).toVariant().toString();
        }
        // Round one: one.jpg 200, two.jpg 500, then the batch ends. Round two: two.jpg 200,
        // three.jpg 200. A second request for one.jpg would make this list five long.
        QCOMPARE(sent, (QStringList{u"200"_s, u"500"_s, u"200"_s, u"200"_s}));
    }

    // The cap holds across files, also for files smaller than what libcurl sends at once.
    // Checked by what the cap makes certain (a file cannot start sooner than the bytes
    // before it allow), never by how fast the machine is.
    void limitRateHoldsAcrossFiles()
    {
        // Times are compared below, so only the requests of this run may be looked at. An older
        // upload in the list would stretch the span between the first and the last start.
        const qsizetype requestsBefore = m_server.requests().size();
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Spring Campaign"_s,
                              u"--folder"_s,
                              u"Shoot"_s,
                              u"--limit-rate"_s,
                              u"100K"_s,
                              media(u"one.jpg"_s),
                              media(u"two.jpg"_s),
                              media(u"three.jpg"_s),
                              media(u"pic.jpg"_s)});
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.json().value(u"uploaded"_s).toArray().size(), 4);
        QList<qint64> starts;
        const QJsonArray requests = m_server.requests();
        for (qsizetype k = requestsBefore; k < requests.size(); ++k) {
            const QJsonObject request = requests.at(k).toObject();
            if (request.value(u"endpoint"_s).toString() == u"pavlex/put_project_file/"_s)
                starts << request.value(u"started"_s).toInteger();
        }
        // Four starts have three whole files between the first and the last: 3 times 50 000 bytes
        // at 100 000 bytes a second make 1500 ms, of which 1300 are asked for.
        QCOMPARE(starts.size(), 4);
        // Sorted by time, so that the first and last elements are the earliest and the latest
        // start, whatever order the server listed them in.
        std::sort(starts.begin(), starts.end());
        // Three files of 50 000 bytes at 100 000 bytes a second go before the last one starts;
        // a little is left for the first connection's handshake.
        QVERIFY2(starts.last() - starts.first() >= 1300,
                 qPrintable(u"the last file started %1 ms after the first"_s.arg(
                     starts.last() - starts.first())));
    }

    // --attempts and the setting send one file again within the run; --retry is not needed.
    void droppedFileIsSentAgainWithinTheRun()
    {
        // The server drops two.jpg twice and takes it the third time. The other files are not
        // touched by the fault.
        QVERIFY(m_server.setSwitches({{u"flakyFiles"_s, u"two.jpg"_s},
                                      {u"flakyFault"_s, u"drop"_s},
                                      {u"flakyAttempts"_s, 2}}));
        const qsizetype before = m_server.storedUploads().size();
        // The back-off's first step shortened, so that the test does not wait seconds.
        qputenv("PAVLEX_RETRY_BASE_MS", "10");
        // Neither --attempts nor --retry is given, so the three tries named in the messages are
        // what the program does by itself.
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Spring Campaign"_s,
                              u"--folder"_s,
                              u"Shoot"_s,
                              media(u"one.jpg"_s),
                              media(u"two.jpg"_s),
                              media(u"three.jpg"_s)});
        // The variable is set in the test process, from which the child inherits it. It is removed
        // before the first check, because a failing check returns from the test and would leave
        // the short wait on for later runs.
        qunsetenv("PAVLEX_RETRY_BASE_MS");
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 0);
        // By the file's name, not its path, as the run's other lines about one file.
        QVERIFY2(r.err.startsWith("two.jpg: Connection lost. Trying again in 1 s (attempt 1 of 3)")
                     || r.err.contains(
                         "\ntwo.jpg: Connection lost. Trying again in 1 s (attempt 1 of 3)"),
                 r.err.constData());
        // The first send is dropped and announces attempt 1, the second is dropped and announces
        // attempt 2, and the third goes through. Attempt 3 must therefore not be announced.
        QVERIFY2(r.err.contains("(attempt 2 of 3)"), r.err.constData());
        QVERIFY2(!r.err.contains("(attempt 3 of 3)"), r.err.constData());
        QCOMPARE(r.json().value(u"uploaded"_s).toArray().size(), 3);
        // The dropped sends leave nothing behind: two.jpg is stored once, and still between its
        // neighbours, so the run waited for it and did not move on to three.jpg.
        QCOMPARE(fileNames(m_server.storedUploads().mid(before)),
                 (QStringList{u"one.jpg"_s, u"two.jpg"_s, u"three.jpg"_s}));
    }

    // Encodes side by side give what one at a time gives: the same files, the same sizes and
    // durations; and their uploads still go in the order of the list, also when a later,
    // shorter clip is encoded first.
    void jobsGiveTheSameOutputs()
    {
        const QStringList names{u"long.mov"_s, u"short.mov"_s, u"mid.mov"_s, u"tiny.mov"_s};
        // Paired with the names by index: long.mov has 4 seconds, short.mov 1, mid.mov 2 and
        // tiny.mov 1. The longest comes first, so with four jobs a later clip can be ready before
        // it.
        const QList<int> seconds{4, 1, 2, 1};
        QStringList clips;
        for (qsizetype k = 0; k < names.size(); ++k) {
            clips << media(u"jobs/"_s + names.at(k));
            QVERIFY(TestSupport::makeClip(clips.last(), seconds.at(k), u"640x360"_s));
        }
        // Encodes the clips with the given number of jobs and maps each output's name to its size
        // and duration. Each number gets a folder of its own, since a second run into the same
        // folder would find the names taken and choose others.
        const auto outputs = [&](const QString &jobs) {
            const QString folder = media(u"out-"_s + jobs);
            const CliRun r = run(QStringList{u"encode"_s, u"--output"_s, folder, u"--jobs"_s, jobs}
                                     + clips,
                                 false);
            QMap<QString, QPair<qint64, QString>> found;
            // QVERIFY cannot be used in a lambda that returns a value, so a failed run gives an
            // empty map. The comparisons of size and keys outside then fail, with the program's
            // own words in the warning.
            if (r.exitCode != 0) {
                qWarning("%s", r.err.constData());
                return found;
            }
            for (const QFileInfo &output : QDir(folder).entryInfoList(QDir::Files)) {
                QProcess probe;
                // Asks for the duration alone, without a section name or heading, so what comes
                // back is one bare number.
                probe.start(u"ffprobe"_s,
                            {u"-v"_s,
                             u"error"_s,
                             u"-show_entries"_s,
                             u"format=duration"_s,
                             u"-of"_s,
                             u"csv=p=0"_s,
                             output.filePath()});
                probe.waitForFinished(30000);
                // The duration is kept as text and compared as text, so it has to agree in every
                // digit. Only the size is given some room.
                found.insert(output.fileName(),
                             {output.size(), QString::fromUtf8(probe.readAll().trimmed())});
            }
            return found;
        };
        const auto one = outputs(u"1"_s);
        QCOMPARE(one.size(), names.size());
        const auto four = outputs(u"4"_s);
        // QMap returns its keys sorted, so the order in which the parallel encodes finished plays
        // no part here.
        QCOMPARE(four.keys(), one.keys());
        for (auto it = one.cbegin(); it != one.cend(); ++it) {
            // The sizes may differ by one fiftieth, or 2 percent: against 100 000 bytes, from 98
            // 000 to 102 000 are accepted.
            const auto &other = four.value(it.key());
            QCOMPARE(other.second, it.value().second);
            // libx264 under a VBV buffer with frame threads does not repeat itself to the
            // byte: two runs of one command line here differ by up to half a percent.
            QVERIFY2(qAbs(other.first - it.value().first) <= it.value().first / 50,
                     qPrintable(u"%1: %2 bytes against %3"_s.arg(it.key())
                                    .arg(other.first)
                                    .arg(it.value().first)));
        }

        // The list's order is the order the probes answered in; the encodes start in it
        // (the log's "Encoding:" lines), and the uploads must follow it.
        const qsizetype before = m_server.storedUploads().size();
        // --verbose is needed here: the order in which the encodes started is read from the log
        // lines on standard error.
        const CliRun r = run(
            QStringList{u"--verbose"_s, u"upload"_s, u"--media-library"_s, u"--jobs"_s, u"4"_s}
            + clips);
        QCOMPARE(r.exitCode, 0);
        QStringList started;
        // Captures the name without its extension: "Encoding: long.mov, size" gives long. The
        // pattern takes no spaces, so the clips' names must not have any.
        static const QRegularExpression encoding(u"Encoding: (\\S+)\\.mov, size"_s);
        for (auto match = encoding.globalMatch(QString::fromUtf8(r.err)); match.hasNext();)
            started << match.next().captured(1);
        // Makes sure that one line was found for each clip. If the log's wording changed, the test
        // fails here and not with a puzzling order below.
        QCOMPARE(started.size(), names.size());
        QStringList sent;
        // An encoded file goes up with another extension than its source, so both lists are
        // brought down to the bare name before they are compared.
        for (const QString &name : fileNames(m_server.storedUploads().mid(before)))
            sent << QFileInfo(name).completeBaseName();
        QCOMPARE(sent, started);
    }

    void failureWithoutRetry_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // An empty message means that the wording is left open: the error only has to be there.
        QTest::newRow("HTTP 500") << u"failUploadAt"_s << QString();
        QTest::newRow("server quota")
            << u"quotaUploadAt"_s
            << u"Storage limit exceeded. Please contact System Administrator."_s;
    }

    void failureWithoutRetry()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // The first column is itself the name of a server switch, and 1 makes it act on the first
        // upload, so one.jpg fails and two.jpg is never reached.
        QVERIFY(m_server.setSwitches({{fault, 1}}));
        // No --retry and no attempts within the run: the first failure has to end it, or the
        // server, which faults only once, would let the second try pass.
        const CliRun r = run({u"upload"_s,
                              u"--project"_s,
                              u"Spring Campaign"_s,
                              u"--folder"_s,
                              u"Shoot"_s,
                              u"--attempts"_s,
                              u"0"_s,
                              media(u"one.jpg"_s),
                              media(u"two.jpg"_s)});
        verifyJsonOnly(r);
        // Status 4 is for a run that was brought to an end. fileShrunkWhileUploading(), where the
        // run goes on after a bad file, expects 1.
        QCOMPARE(r.exitCode, 4);
        const QJsonObject result = r.json();
        // The first file failed, the second was never sent: both are to be tried again.
        QCOMPARE(result.value(u"failed"_s).toArray().size(), 2);
        QCOMPARE(result.value(u"uploaded"_s).toArray().size(), 0);
        const QString error = result.value(u"error"_s).toString();
        QVERIFY(!error.isEmpty());
        if (!message.isEmpty())
            QCOMPARE(error, message);
        // Each failed file carries the words that ended its run.
        for (const QJsonValue &path : result.value(u"failed"_s).toArray())
            QCOMPARE(result.value(u"reasons"_s).toObject().value(path.toString()).toString(), error);
        // Beside them: the second was never tried, and each file's state says so.
        const QJsonArray notAttempted = result.value(u"notAttempted"_s).toArray();
        // The failed list holds both files, since both have to be sent again. notAttempted narrows
        // it to the one that was never tried, here two.jpg.
        QCOMPARE(notAttempted.size(), 1);
        QVERIFY(notAttempted.first().toString().endsWith(u"two.jpg"_s));
        const QJsonObject states = result.value(u"states"_s).toObject();
        // Each path in the failed list is looked up in states by the same text: one.jpg has to
        // read failed and two.jpg notAttempted. Paths are told apart by their ending, because the
        // folder is a temporary one.
        for (const QJsonValue &path : result.value(u"failed"_s).toArray())
            QCOMPARE(states.value(path.toString()).toString(),
                     path.toString().endsWith(u"two.jpg"_s) ? u"notAttempted"_s : u"failed"_s);
    }

    void quotaRefusal()
    {
        // An account with 1 GiB of which 1 GiB is used: not one byte fits.
        DevServer full;
        // The sign-in and the category have to match the command line below: user and password
        // demo, and a category named News. The account has access to both upload tables, so it is
        // the quota alone that can stop the file.
        QJsonObject data{{u"accounts"_s,
                          QJsonArray{
                              QJsonObject{{u"id"_s, 7},
                                          {u"username"_s, u"demo"_s},
                                          {u"password"_s, u"demo"_s},
                                          {u"permissions"_s,
                                           QJsonArray{QJsonObject{{u"table"_s, u"projects"_s},
                                                                  {u"access"_s, true}},
                                                      QJsonObject{{u"table"_s, u"media"_s},
                                                                  {u"access"_s, true}}}},
                                          {u"quota"_s,
                                           QJsonObject{{u"total"_s, 1}, {u"used"_s, 1048576}}}}}},
                         {u"tables"_s,
                          QJsonObject{{u"media_type"_s,
                                       QJsonArray{QJsonObject{{u"id"_s, 1},
                                                              {u"name"_s, u"News"_s},
                                                              {u"status"_s, u"active"_s}}}}}}};
        QVERIFY(full.setDataFile(data));
        QVERIFY2(full.start(), qPrintable(full.errorString()));
        QProcess cli;
        // run() always names the shared server, so the program is started by hand with the host
        // and the CA file of this one.
        cli.start(QStringLiteral(PAVLEX_CLI),
                  {u"--server"_s,
                   full.host(),
                   u"--user"_s,
                   u"demo"_s,
                   u"--password-stdin"_s,
                   u"--ca-file"_s,
                   full.caPath(),
                   u"--json"_s,
                   u"upload"_s,
                   u"--media-library"_s,
                   u"--category"_s,
                   u"News"_s,
                   media(u"pic.jpg"_s)});
        QVERIFY(cli.waitForStarted());
        cli.write("demo\n");
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 4);
        const QByteArray err = cli.readAllStandardError();
        // The same words as in the server quota row of failureWithoutRetry_data(), so a user reads
        // one message whichever way the limit is met.
        QVERIFY2(err.contains("Storage limit exceeded. Please contact System Administrator."),
                 err.constData());
        const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(result.value(u"error"_s).toString(),
                 u"Storage limit exceeded. Please contact System Administrator."_s);
        // Refused means that nothing was kept either: the picture must not have reached the
        // server's store.
        QVERIFY(full.storedUploads().isEmpty());
    }

    void twoLocalRunsIntoOneFolder()
    {
        QTemporaryDir out;
        // The folder does not exist yet, so the first round also checks that encode makes it.
        const QString folder = out.filePath(u"Output"_s); // made by the run
        // The first round writes clip.mp4. The second finds that name taken and has to choose
        // another, leaving the first output where it is.
        for (int round = 0; round < 2; ++round) {
            const CliRun r = run({u"encode"_s,
                                  u"--output"_s,
                                  folder,
                                  media(u"clip.mov"_s),
                                  media(u"pic.jpg"_s)},
                                 false);
            verifyJsonOnly(r);
            // The picture is not a video or audio file: the local form refuses it.
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.json().value(u"refused"_s).toArray(), QJsonArray{media(u"pic.jpg"_s)});
            // For a local run the uploaded list names the finished files, by the path of the
            // source and not of the output, so it is the same in both rounds.
            QCOMPARE(r.json().value(u"uploaded"_s).toArray(), QJsonArray{media(u"clip.mov"_s)});
        }
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 2);
        QVERIFY(names.contains(u"clip.mp4"_s));
        // With clip.mp4 taken out, the one name left is that of the second round, which first()
        // then reads.
        names.removeAll(u"clip.mp4"_s);
        // After the old name come a date of two, two and four digits with hyphens, a time with
        // dots in place of colons, and one more word without spaces. The hour may have a single
        // digit.
        static const QRegularExpression dated(
            u"^clip \\d\\d-\\d\\d-\\d{4} \\d{1,2}\\.\\d\\d\\.\\d\\d \\S+\\.mp4$"_s);
        QVERIFY2(dated.match(names.first()).hasMatch(), qPrintable(names.first()));
    }

    void notSignedIn()
    {
        // projects needs an account, and run() without signIn gives neither a server nor a user.
        // Status 3 keeps this apart from a mistyped command (2) and a server that cannot be
        // reached (4).
        const CliRun r = run({u"projects"_s}, false);
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.json().value(u"error"_s).toString().contains(u"Not signed in"_s));
    }

    void unknownName_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The expected messages spell out the demo server's names in the order the program lists
        // them, so a change to the demo data or to that order has to be followed in these rows.
        QTest::newRow("category")
            << QStringList{u"credits"_s, u"--category"_s, u"Nope"_s}
            << u"No Media Library category named \"Nope\". Categories: \"News\", \"Commercials\", "
               "\"Documentaries\", \"Sports\", \"Archive\""_s;
        QTest::newRow("project") << QStringList{u"folders"_s, u"--project"_s, u"Nope"_s}
                                 << u"No project named \"Nope\". Projects: \"All-hands meeting\", "
                                    "\"Harbour Lights (feature)\", \"Northern Rivers, series "
                                    "2\", \"Spring Campaign\""_s;
        // Reporter exists and Nobody does not. One wrong credit is enough to stop the upload,
        // although the one before it is fine.
        QTest::newRow("credit") << QStringList{u"upload"_s,
                                               u"--media-library"_s,
                                               u"--category"_s,
                                               u"News"_s,
                                               u"--credit"_s,
                                               u"Reporter=Ann"_s,
                                               u"--credit"_s,
                                               u"Nobody=Bo"_s,
                                               media(u"one.jpg"_s)}
                                << u"The category has no credit \"Nobody\". Credits: \"Reporter\", "
                                   "\"Camera\", \"Editor\""_s;
        QTest::newRow("folder")
            << QStringList{u"upload"_s,
                           u"--project"_s,
                           u"Spring Campaign"_s,
                           u"--folder"_s,
                           u"Nope"_s,
                           media(u"one.jpg"_s)}
            << u"The project has no folder \"Nope\". Folders: \"Project Root\", "
               "\"Storyboards\", \"Shoot\", \"Deliverables\", \"Social\", "
               "\"Broadcast\""_s;
        // The demo server manages tags: only the category's own tags can be chosen.
        QTest::newRow("managed tag") << QStringList{u"upload"_s,
                                                    u"--media-library"_s,
                                                    u"--category"_s,
                                                    u"News"_s,
                                                    u"--tag"_s,
                                                    u"local"_s,
                                                    u"--tag"_s,
                                                    u"gossip"_s,
                                                    media(u"one.jpg"_s)}
                                     << u"The server manages tags and the category has no tag "
                                        "\"gossip\". Tags: \"breaking\", \"interview\", \"local\", "
                                        "\"politics\", \"weather\""_s;
        QTest::newRow("managed tag without a category")
            << QStringList{u"upload"_s,
                           u"--media-library"_s,
                           u"--tag"_s,
                           u"local"_s,
                           media(u"one.jpg"_s)}
            << u"The server manages tags: give a --category to choose from its tags."_s;
    }

    // A name that is not there is a usage error that lists the names there are; an upload
    // sends nothing and still reports its (empty) file lists.
    void unknownName()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliRun r = run(arguments);
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 2);
        const QJsonObject result = r.json();
        // The text is compared whole, with its list of names, so a name that is missing or out of
        // order fails the row.
        QCOMPARE(result.value(u"error"_s).toString(), message);
        QVERIFY(QString::fromUtf8(r.err).contains(message));
        const bool isUpload = arguments.first() == u"upload"_s;
        // Only upload reports file lists. For credits and folders the key must be absent, not
        // present and empty.
        QCOMPARE(result.contains(u"uploaded"_s), isUpload);
        if (isUpload)
            QCOMPARE(result.value(u"failed"_s).toArray().size(), 0);
        // Counts what reached the server since init() reset it: the names have to be checked
        // before the first file goes out.
        QCOMPARE(m_server.state().value(u"uploadsReceived"_s).toInt(), 0);
    }

    void listingThatCannotLoad_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("categories") << QStringList{u"categories"_s};
        QTest::newRow("projects") << QStringList{u"projects"_s};
        // credits prints another list, but it has to look up the category by name first, so it
        // depends on a listing too. The upload row does so for its project and folder.
        QTest::newRow("credits") << QStringList{u"credits"_s, u"--category"_s, u"News"_s};
        QTest::newRow("upload") << QStringList{u"upload"_s,
                                               u"--project"_s,
                                               u"Spring Campaign"_s,
                                               u"--folder"_s,
                                               u"Shoot"_s,
                                               media(u"one.jpg"_s)};
    }

    // The catalogue does not load: the run fails as one that cannot reach the server.
    void listingThatCannotLoad()
    {
        QFETCH(QStringList, arguments);
        // Only select_all answers 500. The server can be reached and its other requests are left
        // alone, yet the run has to end as if it could not be.
        QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"select_all"_s}}));
        const CliRun r = run(arguments);
        verifyJsonOnly(r);
        QCOMPARE(r.exitCode, 4);
        const QString error = r.json().value(u"error"_s).toString();
        // Only the fixed beginning is compared. What follows in the brackets is left open.
        QVERIFY2(error.startsWith(u"Cannot connect to the Pavlex server. (Message: "_s),
                 qPrintable(error));
        QCOMPARE(m_server.state().value(u"uploadsReceived"_s).toInt(), 0);
    }

    void listings()
    {
        CliRun r = run({u"folders"_s, u"--project"_s, u"Harbour Lights (feature)"_s});
        QCOMPARE(r.exitCode, 0);
        // The listings print a bare JSON array, so the output is parsed here directly, not as an
        // object with a schema.
        const QJsonArray folders = QJsonDocument::fromJson(r.out).array();
        QVERIFY(folders.size() > 3);
        QCOMPARE(folders.first().toObject().value(u"name"_s).toString(), u"Project Root"_s);
        QCOMPARE(folders.first().toObject().value(u"depthIndex"_s).toInt(), 0);
        // Keyed by folder name so that the checks do not depend on positions in the list. The
        // folders looked up need names that occur once in the project.
        QHash<QString, int> depth;
        for (const QJsonValue &folder : folders)
            depth.insert(folder.toObject().value(u"name"_s).toString(),
                         folder.toObject().value(u"depthIndex"_s).toInt());
        // The depth counts from 0 at the top level, so the three folders stand for three levels:
        // Footage at 0, Day 1 at 1 and Reel 3 at 2.
        QCOMPARE(depth.value(u"Footage"_s), 0);
        QCOMPARE(depth.value(u"Day 1"_s), 1);
        QCOMPARE(depth.value(u"Reel 3"_s), 2);

        r = run({u"probe"_s, media(u"clip.mov"_s)}, false);
        QCOMPARE(r.exitCode, 0);
        const QJsonObject probe = QJsonDocument::fromJson(r.out).array().first().toObject();
        QCOMPARE(probe.value(u"isVideo"_s).toBool(), true);
        QCOMPARE(probe.value(u"width"_s).toDouble(), 320.0);
        // The duration is in milliseconds. An encoded clip seldom lasts exactly what was asked
        // for, so anything less than 100 ms away from 2000 passes.
        QVERIFY(qAbs(probe.value(u"duration"_s).toDouble() - 2000.0) < 100.0);
        QCOMPARE(probe.value(u"audioStreamCount"_s).toInt(), 1);
    }

    // A file cut short while it is sent is reported as failed, not uploaded, and the
    // server keeps nothing of it; the run goes on with the next file.
    void fileShrunkWhileUploading()
    {
        const QString shrinking = media(u"shrinking.pdf"_s);
        // 16 MiB at the 2 MiB a second set below take about eight seconds to send, which leaves
        // time to cut the file while its body is on the way. A smaller file or a faster rate would
        // shorten that time.
        writeFile(shrinking, QByteArray(16 << 20, 's'));
        writeFile(media(u"after.pdf"_s), QByteArray(1000, 'a'));
        QVERIFY(m_server.setSwitches({{u"rateLimit"_s, 2 << 20}}));
        const qsizetype before = m_server.storedUploads().size();

        QProcess cli;
        // run() returns only when the program has ended, but here the file has to be changed in
        // the middle of the transfer, so the process is handled step by step.
        cli.start(QStringLiteral(PAVLEX_CLI),
                  {u"--server"_s,
                   m_server.host(),
                   u"--user"_s,
                   u"demo"_s,
                   u"--password-stdin"_s,
                   u"--ca-file"_s,
                   m_server.caPath(),
                   u"--json"_s,
                   u"--verbose"_s, // the per-step upload lines, to see the body on its way
                   u"upload"_s,
                   u"--project"_s,
                   u"Harbour Lights (feature)"_s,
                   u"--folder"_s,
                   u"Footage"_s,
                   shrinking,
                   media(u"after.pdf"_s)});
        QVERIFY(cli.waitForStarted(30000));
        cli.write("demo\n");
        cli.closeWriteChannel();
        // The first progress line: the body is on its way.
        QByteArray err;
        // The condition is evaluated again and again, and each read takes away what has arrived.
        // Adding it to err keeps the earlier output for the checks below and finds the words even
        // when they come in two pieces.
        QTRY_VERIFY_WITH_TIMEOUT((err += cli.readAllStandardError()).contains("bytesWritten: "),
                                 60000);
        // 1000 bytes are far less than what has been announced to the server, so the rest of the
        // body can no longer be read from the file.
        QVERIFY(QFile::resize(shrinking, 1000));
        QVERIFY(cli.waitForFinished(120000));
        // Picks up what was written after the last read above. The message about the changed file
        // comes only after the cut, so it would be missing without this.
        err += cli.readAllStandardError();
        // Put together by hand from the three parts, so that the JSON helpers can be used as after
        // run().
        const CliRun r{cli.exitCode(), cli.readAllStandardOutput(), err};

        verifyJsonOnly(r);
        // Status 1 and not 4: one file failed, but the run went on to its end.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("shrinking.pdf changed while uploading"), r.err.constData());
        const QJsonObject result = r.json();
        QCOMPARE(result.value(u"failed"_s).toArray().size(), 1);
        QVERIFY(result.value(u"failed"_s).toArray().first().toString().endsWith(u"shrinking.pdf"_s));
        // The reason goes beside the file.
        const QString failedPath = result.value(u"failed"_s).toArray().first().toString();
        // The reason is looked up with the very path from the failed list, so the two have to
        // spell the path alike.
        QVERIFY(result.value(u"reasons"_s)
                    .toObject()
                    .value(failedPath)
                    .toString()
                    .contains(u"changed while uploading"_s));
        QCOMPARE(result.value(u"uploaded"_s).toArray().size(), 1);
        // after.pdf comes after the broken file in the list, so its presence shows that the run
        // went on, and the absence of shrinking.pdf that no cut file was stored.
        QCOMPARE(fileNames(m_server.storedUploads().mid(before)), QStringList{u"after.pdf"_s});
    }
};

// The tests drive processes and sockets only, so an application without a GUI is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "tst_cli_e2e.moc"
