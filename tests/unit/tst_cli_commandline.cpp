#include <QTest>

#include "CommandLine.h"

using namespace Qt::StringLiterals;

class TestCliCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fragment");
        auto row = [](const char *name, const QStringList &args, const char *fragment) {
            QTest::newRow(name) << args << QString::fromLatin1(fragment);
        };
        row("nothing", {}, "no command");
        row("unknown command", {QStringLiteral("frobnicate")}, "unknown command");
        row("unknown option", {QStringLiteral("quota"), QStringLiteral("--fast")}, "no option");
        row("command option first",
            {QStringLiteral("--remember"), QStringLiteral("login")},
            "follow the command");
        row("short option", {QStringLiteral("quota"), QStringLiteral("-x")}, "unknown option");
        row("server alone",
            {QStringLiteral("--server"), QStringLiteral("h"), QStringLiteral("quota")},
            "go together");
        row("login without account", {QStringLiteral("login")}, "login needs");
        row("missing value",
            {QStringLiteral("credits"), QStringLiteral("--category")},
            "needs a value");
        row("credits without category", {QStringLiteral("credits")}, "--category");
        row("folders without project", {QStringLiteral("folders")}, "--project");
        row("probe without path", {QStringLiteral("probe")}, "PATH");
        row("options two paths",
            {QStringLiteral("options"), QStringLiteral("a"), QStringLiteral("b")},
            "exactly one");
        row("quota with argument", {QStringLiteral("quota"), QStringLiteral("x")}, "no arguments");
        row("discard without run", {QStringLiteral("discard")}, "--run ID");
        row("resume with a path",
            {QStringLiteral("resume"), QStringLiteral("clip.mov")},
            "no arguments");
        row("resume with bad attempts",
            {QStringLiteral("resume"), QStringLiteral("--attempts"), QStringLiteral("x")},
            "--attempts takes");
        row("audio format", {QStringLiteral("audio-format"), QStringLiteral("MP3")}, "mp3 or m4a");
        row("upload no destination",
            {QStringLiteral("upload"), QStringLiteral("a.mov")},
            "either --media-library or --project");
        row("upload both destinations",
            {QStringLiteral("upload"),
             QStringLiteral("--media-library"),
             QStringLiteral("--project"),
             QStringLiteral("P"),
             QStringLiteral("a.mov")},
            "either");
        row("project without folder",
            {QStringLiteral("upload"),
             QStringLiteral("--project"),
             QStringLiteral("P"),
             QStringLiteral("a.mov")},
            "--folder");
        row("do not encode in media library",
            {QStringLiteral("upload"),
             QStringLiteral("--media-library"),
             QStringLiteral("--do-not-encode"),
             QStringLiteral("a.mov")},
            "project uploads only");
        row("do not encode locally",
            {QStringLiteral("encode"),
             QStringLiteral("--output"),
             QStringLiteral("o"),
             QStringLiteral("--do-not-encode"),
             QStringLiteral("a.mov")},
            "project uploads only");
        row("credit without category",
            {QStringLiteral("upload"),
             QStringLiteral("--media-library"),
             QStringLiteral("--credit"),
             QStringLiteral("A=b"),
             QStringLiteral("a.mov")},
            "needs --category");
        row("credit without equals",
            {QStringLiteral("upload"),
             QStringLiteral("--media-library"),
             QStringLiteral("--credit"),
             QStringLiteral("Ab"),
             QStringLiteral("a.mov")},
            "NAME=VALUE");
        row("category on project upload",
            {QStringLiteral("upload"),
             QStringLiteral("--project"),
             QStringLiteral("P"),
             QStringLiteral("--folder"),
             QStringLiteral("F"),
             QStringLiteral("--category"),
             QStringLiteral("C"),
             QStringLiteral("a.mov")},
            "--media-library uploads");
        row("bad size",
            {QStringLiteral("encode"),
             QStringLiteral("--output"),
             QStringLiteral("o"),
             QStringLiteral("--size"),
             QStringLiteral("wide"),
             QStringLiteral("a.mov")},
            "--size");
        row("negative retry",
            {QStringLiteral("encode"),
             QStringLiteral("--output"),
             QStringLiteral("o"),
             QStringLiteral("--retry=-1"),
             QStringLiteral("a.mov")},
            "--retry");
        row("attempts beyond the limit",
            {QStringLiteral("upload"),
             QStringLiteral("--media-library"),
             QStringLiteral("--attempts"),
             QStringLiteral("101"),
             QStringLiteral("a.mov")},
            "--attempts");
        // Retries of a single file belong to uploads: a local encode sends nothing.
        row("attempts on encode",
            {QStringLiteral("encode"),
             QStringLiteral("--output"),
             QStringLiteral("o"),
             QStringLiteral("--attempts"),
             QStringLiteral("2"),
             QStringLiteral("a.mov")},
            "--attempts");
        row("no jobs",
            {QStringLiteral("encode"),
             QStringLiteral("--output"),
             QStringLiteral("o"),
             QStringLiteral("--jobs=0"),
             QStringLiteral("a.mov")},
            "--jobs");
        row("too many jobs",
            {QStringLiteral("upload"),
             QStringLiteral("--media-library"),
             QStringLiteral("--jobs=17"),
             QStringLiteral("a.mov")},
            "--jobs");
        row("jobs of a command that does not encode",
            {QStringLiteral("probe"), QStringLiteral("--jobs=2"), QStringLiteral("a.mov")},
            "no option");
        row("flag with value", {QStringLiteral("--json=yes"), QStringLiteral("quota")}, "no value");
        row("encode without output",
            {QStringLiteral("encode"), QStringLiteral("a.mov")},
            "--output");
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fragment);
        const ParseResult result = parseCommandLine(args);
        QCOMPARE(result.kind, ParseResult::Kind::UsageError);
        QVERIFY2(result.message.contains(fragment), qPrintable(result.message));
    }

    void mediaLibraryUpload()
    {
        const ParseResult result = parseCommandLine({QStringLiteral("--json"),
                                                     QStringLiteral("upload"),
                                                     QStringLiteral("--media-library"),
                                                     QStringLiteral("--category=News"),
                                                     QStringLiteral("--credit"),
                                                     QStringLiteral("Photographer=Ann = B"),
                                                     QStringLiteral("--tag"),
                                                     QStringLiteral("one"),
                                                     QStringLiteral("--tag"),
                                                     QStringLiteral("two"),
                                                     QStringLiteral("--size"),
                                                     QStringLiteral("1280"),
                                                     QStringLiteral("--retry"),
                                                     QStringLiteral("3"),
                                                     QStringLiteral("--attempts=0"),
                                                     QStringLiteral("a.mov"),
                                                     QStringLiteral("--"),
                                                     QStringLiteral("--odd name.mov")});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        const Invocation &i = result.invocation;
        QCOMPARE(i.command, QStringLiteral("upload"));
        QVERIFY(i.json);
        QVERIFY(i.mediaLibrary);
        QCOMPARE(i.category, QStringLiteral("News"));
        QCOMPARE(i.credits.size(), 1);
        QCOMPARE(i.credits.first().first, QStringLiteral("Photographer"));
        QCOMPARE(i.credits.first().second, QStringLiteral("Ann = B"));
        QCOMPARE(i.tags, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(i.size, 1280);
        QCOMPARE(i.retry, 3);
        QCOMPARE(i.attempts, 0);
        QCOMPARE(i.jobs, 0);
        QCOMPARE(i.arguments,
                 (QStringList{QStringLiteral("a.mov"), QStringLiteral("--odd name.mov")}));
        QVERIFY(i.needsSignIn());
    }

    void projectUploadWithSignIn()
    {
        const ParseResult result = parseCommandLine({QStringLiteral("upload"),
                                                     QStringLiteral("--project"),
                                                     QStringLiteral("P"),
                                                     QStringLiteral("--folder"),
                                                     QStringLiteral("Project Root"),
                                                     QStringLiteral("--description"),
                                                     QStringLiteral(""),
                                                     QStringLiteral("--do-not-encode"),
                                                     QStringLiteral("--server"),
                                                     QStringLiteral("127.0.0.1:8443"),
                                                     QStringLiteral("--user"),
                                                     QStringLiteral("demo"),
                                                     QStringLiteral("--password-stdin"),
                                                     QStringLiteral("dir")});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        const Invocation &i = result.invocation;
        QVERIFY(i.hasSignInOptions());
        QCOMPARE(i.server, QStringLiteral("127.0.0.1:8443"));
        QCOMPARE(i.folder, QStringLiteral("Project Root"));
        QVERIFY(i.hasDescription);
        QVERIFY(i.description.isEmpty());
        QVERIFY(i.doNotEncode);
    }

    void localCommandsNeedNoSignIn_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("needsSignIn");
        QTest::newRow("probe") << QStringList{QStringLiteral("probe"), QStringLiteral("a")}
                               << false;
        QTest::newRow("encode") << QStringList{QStringLiteral("encode"),
                                               QStringLiteral("--output"),
                                               QStringLiteral("o"),
                                               QStringLiteral("a")}
                                << false;
        QTest::newRow("profile") << QStringList{QStringLiteral("profile")} << false;
        QTest::newRow("audio") << QStringList{QStringLiteral("audio-format")} << false;
        QTest::newRow("trust") << QStringList{QStringLiteral("trust"), QStringLiteral("ca.pem")}
                               << false;
        QTest::newRow("quota") << QStringList{QStringLiteral("quota")} << true;
        QTest::newRow("projects") << QStringList{QStringLiteral("projects")} << true;
        // A resume signs in only once it knows its run is an upload.
        QTest::newRow("resume") << QStringList{QStringLiteral("resume")} << false;
    }

    void resumeTakesARunAndTheUploadKnobs()
    {
        const ParseResult result = parseCommandLine({QStringLiteral("resume"),
                                                     QStringLiteral("--run"),
                                                     QStringLiteral("20270103-101500-abcd"),
                                                     QStringLiteral("--attempts"),
                                                     QStringLiteral("2"),
                                                     QStringLiteral("--limit-rate"),
                                                     QStringLiteral("1M")});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.run, QStringLiteral("20270103-101500-abcd"));
        QCOMPARE(result.invocation.attempts, 2);
        QCOMPARE(result.invocation.limitRate, qint64(1000000));
    }

    void localCommandsNeedNoSignIn()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, needsSignIn);
        const ParseResult result = parseCommandLine(args);
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.needsSignIn(), needsSignIn);
    }

    void jobs()
    {
        for (const char *command : {"upload", "encode"}) {
            const ParseResult result = parseCommandLine({QString::fromLatin1(command),
                                                         QStringLiteral("--media-library"),
                                                         QStringLiteral("--output=o"),
                                                         QStringLiteral("--jobs"),
                                                         QStringLiteral("16"),
                                                         QStringLiteral("a.mov")});
            // Each command refuses the other's destination option, never --jobs.
            QVERIFY2(!result.message.contains(QLatin1String("--jobs")), qPrintable(result.message));
        }
        const ParseResult result = parseCommandLine({QStringLiteral("encode"),
                                                     QStringLiteral("--output=o"),
                                                     QStringLiteral("--jobs"),
                                                     QStringLiteral("4"),
                                                     QStringLiteral("a.mov")});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.jobs, 4);
    }

    void limitRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::newRow("megabytes") << QStringLiteral("10M") << true << qint64(10000000);
        QTest::newRow("kilobytes") << QStringLiteral("500K") << true << qint64(500000);
        QTest::newRow("lower case") << QStringLiteral("500k") << true << qint64(500000);
        QTest::newRow("fraction") << QStringLiteral("2.5M") << true << qint64(2500000);
        QTest::newRow("bytes") << QStringLiteral("65536") << true << qint64(65536);
        QTest::newRow("no limit") << QStringLiteral("0") << true << qint64(0);
        QTest::newRow("unit alone") << QStringLiteral("M") << false << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-1M") << false << qint64(0);
        QTest::newRow("exponent") << QStringLiteral("1e6") << false << qint64(0);
        QTest::newRow("two points") << QStringLiteral("1.2.3M") << false << qint64(0);
        QTest::newRow("unknown unit") << QStringLiteral("10MB") << false << qint64(0);
        QTest::newRow("below a byte") << QStringLiteral("0.4") << false << qint64(0);
        QTest::newRow("absurd") << QStringLiteral("99999999G") << false << qint64(0);
    }

    // Every form of the value, and that upload carries it while no other command takes it.
    void limitRate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, bytesPerSecond);
        const ParseResult result = parseCommandLine({QStringLiteral("upload"),
                                                     QStringLiteral("--media-library"),
                                                     QStringLiteral("--limit-rate"),
                                                     text,
                                                     QStringLiteral("a.mov")});
        if (!valid) {
            QCOMPARE(result.kind, ParseResult::Kind::UsageError);
            QVERIFY2(result.message.contains(QLatin1String("--limit-rate")),
                     qPrintable(result.message));
            return;
        }
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.limitRate, bytesPerSecond);
        QCOMPARE(parseCommandLine({QStringLiteral("upload"),
                                   QStringLiteral("--media-library"),
                                   QStringLiteral("a.mov")})
                     .invocation.limitRate,
                 qint64(-1));
        QCOMPARE(parseCommandLine({QStringLiteral("encode"),
                                   QStringLiteral("--output"),
                                   QStringLiteral("o"),
                                   QStringLiteral("--limit-rate"),
                                   text,
                                   QStringLiteral("a.mov")})
                     .kind,
                 ParseResult::Kind::UsageError);
    }

    // "COMMAND --help" and "help COMMAND" both give that command's own lines of the help.
    void helpOfOneCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        QTest::newRow("upload --help") << QStringList{u"upload"_s, u"--help"_s} << u"upload"_s;
        QTest::newRow("help upload") << QStringList{u"help"_s, u"upload"_s} << u"upload"_s;
        QTest::newRow("encode -h") << QStringList{u"encode"_s, u"-h"_s} << u"encode"_s;
        QTest::newRow("help folders") << QStringList{u"help"_s, u"folders"_s} << u"folders"_s;
        QTest::newRow("help") << QStringList{u"help"_s} << QString();
        QTest::newRow("help --help") << QStringList{u"help"_s, u"--help"_s} << QString();
        QTest::newRow("--help") << QStringList{u"--help"_s} << QString();
    }
    void helpOfOneCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        const ParseResult result = parseCommandLine(args);
        QCOMPARE(result.kind, ParseResult::Kind::Help);
        QCOMPARE(result.invocation.command, command);
        const QString help = commandHelp(command);
        if (command.isEmpty()) {
            QCOMPARE(help, usageText());
            return;
        }
        QVERIFY2(help.startsWith(u"Usage: pavlex-cli [GLOBAL OPTIONS] "_s + command),
                 qPrintable(help));
        QVERIFY2(help.contains(u"\n  "_s + command + u' '), qPrintable(help));
        // Only that command's part: no line of an unrelated one.
        QVERIFY2(!help.contains(u"  probe PATH"_s), qPrintable(help));
    }

    void didYouMean_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("uplod") << QStringList{u"uplod"_s}
                               << u"unknown command \"uplod\" (did you mean 'upload'?)"_s;
        QTest::newRow("encdoe") << QStringList{u"encdoe"_s, u"a.mov"_s}
                                << u"unknown command \"encdoe\" (did you mean 'encode'?)"_s;
        QTest::newRow("help uplod") << QStringList{u"help"_s, u"uplod"_s}
                                    << u"unknown command \"uplod\" (did you mean 'upload'?)"_s;
        QTest::newRow("nothing close")
            << QStringList{u"frobnicate"_s} << u"unknown command \"frobnicate\""_s;
        QTest::newRow("help of two") << QStringList{u"help"_s, u"upload"_s, u"encode"_s}
                                     << u"help takes at most one COMMAND"_s;
    }
    void didYouMean()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const ParseResult result = parseCommandLine(args);
        QCOMPARE(result.kind, ParseResult::Kind::UsageError);
        QCOMPARE(result.message, message);
    }

    void helpAndVersion()
    {
        QCOMPARE(parseCommandLine({QStringLiteral("upload"), QStringLiteral("--help")}).kind,
                 ParseResult::Kind::Help);
        QCOMPARE(parseCommandLine({QStringLiteral("--version")}).kind, ParseResult::Kind::Version);
        QVERIFY(usageText().contains(QLatin1String("--password-stdin")));
    }
};

QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_commandline.moc"
