/*
 * Feeds argument lists, without the program name, to parseCommandLine() and checks the
 * ParseResult: first its kind, then the message of a usage error or the Invocation of a run. The
 * tables hold one command line per row, and Qt Test pairs each with the test of the same name. The
 * help tests read commandHelp() and usageText(), which follow the installed translation, so the
 * test that switches to German has to put English back for the others.
 */
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include "CommandLine.h"
#include "platform/Translations.h"

using namespace Qt::StringLiterals;

class TestCliCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    // Each fragment is a piece of the expected message, so a row pins the reason for the refusal
    // without fixing the whole wording. A command line refused for some other reason fails its
    // row.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fragment");
        auto row = [](const char *name, const QStringList &args, const char *fragment) {
            QTest::newRow(name) << args << QString::fromLatin1(fragment);
        };
        row("nothing", {}, "no command");
        row("unknown command", {u"frobnicate"_s}, "unknown command");
        row("unknown option", {u"quota"_s, u"--fast"_s}, "no option");
        // An option that belongs to a command may not stand before it, unlike a global one such as
        // --json, which mediaLibraryUpload() puts first.
        row("command option first", {u"--remember"_s, u"login"_s}, "follow the command");
        row("short option", {u"quota"_s, u"-x"_s}, "unknown option");
        row("server alone", {u"--server"_s, u"h"_s, u"quota"_s}, "go together");
        row("login without account", {u"login"_s}, "login needs");
        row("missing value", {u"credits"_s, u"--category"_s}, "needs a value");
        row("credits without category", {u"credits"_s}, "--category");
        row("folders without project", {u"folders"_s}, "--project");
        row("probe without path", {u"probe"_s}, "PATH");
        row("options two paths", {u"options"_s, u"a"_s, u"b"_s}, "exactly one");
        row("quota with argument", {u"quota"_s, u"x"_s}, "no arguments");
        row("discard without run", {u"discard"_s}, "--run ID");
        row("resume with a path", {u"resume"_s, u"clip.mov"_s}, "no arguments");
        row("resume with bad attempts", {u"resume"_s, u"--attempts"_s, u"x"_s}, "--attempts takes");
        // The format is matched with its case: MP3 is refused, although --limit-rate takes both K
        // and k.
        row("audio format", {u"audio-format"_s, u"MP3"_s}, "mp3 or m4a");
        // Naming no destination and naming both are refused alike, as an upload needs exactly one
        // of them.
        row("upload no destination",
            {u"upload"_s, u"a.mov"_s},
            "either --media-library or --project");
        row("upload both destinations",
            {u"upload"_s, u"--media-library"_s, u"--project"_s, u"P"_s, u"a.mov"_s},
            "either");
        row("project without folder", {u"upload"_s, u"--project"_s, u"P"_s, u"a.mov"_s}, "--folder");
        row("do not encode in media library",
            {u"upload"_s, u"--media-library"_s, u"--do-not-encode"_s, u"a.mov"_s},
            "project uploads only");
        row("do not encode locally",
            {u"encode"_s, u"--output"_s, u"o"_s, u"--do-not-encode"_s, u"a.mov"_s},
            "project uploads only");
        row("credit without category",
            {u"upload"_s, u"--media-library"_s, u"--credit"_s, u"A=b"_s, u"a.mov"_s},
            "needs --category");
        row("credit without equals",
            {u"upload"_s, u"--media-library"_s, u"--credit"_s, u"Ab"_s, u"a.mov"_s},
            "NAME=VALUE");
        row("category on project upload",
            {u"upload"_s,
             u"--project"_s,
             u"P"_s,
             u"--folder"_s,
             u"F"_s,
             u"--category"_s,
             u"C"_s,
             u"a.mov"_s},
            "--media-library uploads");
        row("bad size",
            {u"encode"_s, u"--output"_s, u"o"_s, u"--size"_s, u"wide"_s, u"a.mov"_s},
            "--size");
        // The = form ties -1 to its option, so the leading dash cannot be taken for an option of
        // its own.
        row("negative retry",
            {u"encode"_s, u"--output"_s, u"o"_s, u"--retry=-1"_s, u"a.mov"_s},
            "--retry");
        row("attempts beyond the limit",
            {u"upload"_s, u"--media-library"_s, u"--attempts"_s, u"101"_s, u"a.mov"_s},
            "--attempts");
        // Retries of a single file belong to uploads: a local encode sends nothing.
        row("attempts on encode",
            {u"encode"_s, u"--output"_s, u"o"_s, u"--attempts"_s, u"2"_s, u"a.mov"_s},
            "--attempts");
        // A given 0 is refused, which leaves 0 in Invocation::jobs free to mean that the option
        // was absent, as mediaLibraryUpload() checks.
        row("no jobs", {u"encode"_s, u"--output"_s, u"o"_s, u"--jobs=0"_s, u"a.mov"_s}, "--jobs");
        // 17 is the first value above the range; jobs() shows that 16 is still taken.
        row("too many jobs",
            {u"upload"_s, u"--media-library"_s, u"--jobs=17"_s, u"a.mov"_s},
            "--jobs");
        row("jobs of a command that does not encode",
            {u"probe"_s, u"--jobs=2"_s, u"a.mov"_s},
            "no option");
        row("flag with value", {u"--json=yes"_s, u"quota"_s}, "no value");
        row("encode without output", {u"encode"_s, u"a.mov"_s}, "--output");
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fragment);
        const ParseResult result = parseCommandLine(args);
        QCOMPARE(result.kind, ParseResult::Kind::UsageError);
        // contains() is case-sensitive, so the fragments must match the letters of the message
        // exactly. The full message is printed when the check fails.
        QVERIFY2(result.message.contains(fragment), qPrintable(result.message));
    }

    // Mixes both ways of giving a value, "--category=News" and "--size 1280", with a repeated
    // option and the "--" separator, so one call covers how they work side by side.
    void mediaLibraryUpload()
    {
        const ParseResult result = parseCommandLine({u"--json"_s,
                                                     u"upload"_s,
                                                     u"--media-library"_s,
                                                     u"--category=News"_s,
                                                     u"--credit"_s,
                                                     u"Photographer=Ann = B"_s,
                                                     u"--tag"_s,
                                                     u"one"_s,
                                                     u"--tag"_s,
                                                     u"two"_s,
                                                     u"--size"_s,
                                                     u"1280"_s,
                                                     u"--retry"_s,
                                                     u"3"_s,
                                                     u"--attempts=0"_s,
                                                     u"a.mov"_s,
                                                     u"--"_s,
                                                     u"--odd name.mov"_s});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        const Invocation &i = result.invocation;
        QCOMPARE(i.command, u"upload"_s);
        QVERIFY(i.json);
        QVERIFY(i.mediaLibrary);
        QCOMPARE(i.category, u"News"_s);
        QCOMPARE(i.credits.size(), 1);
        QCOMPARE(i.credits.first().first, u"Photographer"_s);
        // Only the first equals sign separates name from value: "Photographer=Ann = B" gives
        // "Photographer" and "Ann = B", with the later sign and its blanks kept.
        QCOMPARE(i.credits.first().second, u"Ann = B"_s);
        // A repeated --tag adds to the list in the order given; it does not replace the earlier
        // one.
        QCOMPARE(i.tags, (QStringList{u"one"_s, u"two"_s}));
        QCOMPARE(i.size, 1280);
        QCOMPARE(i.retry, 3);
        QCOMPARE(i.attempts, 0);
        QCOMPARE(i.jobs, 0);
        // Behind "--" even a word with leading dashes is a path, and the separator itself does not
        // end up in the list.
        QCOMPARE(i.arguments, (QStringList{u"a.mov"_s, u"--odd name.mov"_s}));
        QVERIFY(i.needsSignIn());
    }

    void projectUploadWithSignIn()
    {
        const ParseResult result = parseCommandLine({u"upload"_s,
                                                     u"--project"_s,
                                                     u"P"_s,
                                                     u"--folder"_s,
                                                     u"Project Root"_s,
                                                     u"--description"_s,
                                                     u""_s,
                                                     u"--do-not-encode"_s,
                                                     u"--server"_s,
                                                     u"127.0.0.1:8443"_s,
                                                     u"--user"_s,
                                                     u"demo"_s,
                                                     u"--password-stdin"_s,
                                                     u"dir"_s});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        const Invocation &i = result.invocation;
        QVERIFY(i.hasSignInOptions());
        QCOMPARE(i.server, u"127.0.0.1:8443"_s);
        QCOMPARE(i.folder, u"Project Root"_s);
        // An empty description was given on purpose. The text alone cannot tell that from a
        // missing option, so a separate flag records it.
        QVERIFY(i.hasDescription);
        QVERIFY(i.description.isEmpty());
        QVERIFY(i.doNotEncode);
    }

    void localCommandsNeedNoSignIn_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("needsSignIn");
        QTest::newRow("probe") << QStringList{u"probe"_s, u"a"_s} << false;
        QTest::newRow("encode") << QStringList{u"encode"_s, u"--output"_s, u"o"_s, u"a"_s} << false;
        QTest::newRow("profile") << QStringList{u"profile"_s} << false;
        QTest::newRow("audio") << QStringList{u"audio-format"_s} << false;
        // The file names in these rows need not exist: the test looks at the parsed result only
        // and runs no command.
        QTest::newRow("trust") << QStringList{u"trust"_s, u"ca.pem"_s} << false;
        QTest::newRow("quota") << QStringList{u"quota"_s} << true;
        QTest::newRow("projects") << QStringList{u"projects"_s} << true;
        // A resume signs in only once it knows its run is an upload.
        QTest::newRow("resume") << QStringList{u"resume"_s} << false;
    }

    // Stands between localCommandsNeedNoSignIn() and its rows without harm, since Qt Test finds
    // the rows by name and not by position.
    void resumeTakesARunAndTheUploadKnobs()
    {
        const ParseResult result = parseCommandLine({u"resume"_s,
                                                     u"--run"_s,
                                                     u"20270103-101500-abcd"_s,
                                                     u"--attempts"_s,
                                                     u"2"_s,
                                                     u"--limit-rate"_s,
                                                     u"1M"_s});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.run, u"20270103-101500-abcd"_s);
        QCOMPARE(result.invocation.attempts, 2);
        // K and M are decimal, so 1M is 1000 × 1000 bytes per second and not 1048576.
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
        // Both commands get the same list, with a destination option for each, so both are refused
        // and the kind is not compared. What counts is that the complaint is not about --jobs at
        // 16.
        for (const char *command : {"upload", "encode"}) {
            const ParseResult result = parseCommandLine({QString::fromLatin1(command),
                                                         u"--media-library"_s,
                                                         u"--output=o"_s,
                                                         u"--jobs"_s,
                                                         u"16"_s,
                                                         u"a.mov"_s});
            // Each command refuses the other's destination option, never --jobs.
            QVERIFY2(!result.message.contains("--jobs"_L1), qPrintable(result.message));
        }
        // A command line that is valid as a whole then shows that the number reaches the
        // Invocation.
        const ParseResult result = parseCommandLine(
            {u"encode"_s, u"--output=o"_s, u"--jobs"_s, u"4"_s, u"a.mov"_s});
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.jobs, 4);
    }

    void limitRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::newRow("megabytes") << u"10M"_s << true << qint64(10000000);
        QTest::newRow("kilobytes") << u"500K"_s << true << qint64(500000);
        QTest::newRow("lower case") << u"500k"_s << true << qint64(500000);
        // The fraction is applied to the unit: 2.5 × 1000000 gives 2500000.
        QTest::newRow("fraction") << u"2.5M"_s << true << qint64(2500000);
        QTest::newRow("bytes") << u"65536"_s << true << qint64(65536);
        // 0 is a valid value of its own and means no limit; an absent option gives -1 instead.
        QTest::newRow("no limit") << u"0"_s << true << qint64(0);
        QTest::newRow("unit alone") << u"M"_s << false << qint64(0);
        QTest::newRow("negative") << u"-1M"_s << false << qint64(0);
        QTest::newRow("exponent") << u"1e6"_s << false << qint64(0);
        QTest::newRow("two points") << u"1.2.3M"_s << false << qint64(0);
        QTest::newRow("unknown unit") << u"10MB"_s << false << qint64(0);
        // Less than one byte per second would become 0 as a whole number, and 0 stands for no
        // limit, the opposite of what was asked.
        QTest::newRow("below a byte") << u"0.4"_s << false << qint64(0);
        // With G as 10^9 this is about 10^17, which still fits a qint64, so the refusal cannot be
        // left to an overflow check.
        QTest::newRow("absurd") << u"99999999G"_s << false << qint64(0);
    }

    // Every form of the value, and that upload carries it while no other command takes it.
    void limitRate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, bytesPerSecond);
        const ParseResult result = parseCommandLine(
            {u"upload"_s, u"--media-library"_s, u"--limit-rate"_s, text, u"a.mov"_s});
        // Refused rows end here, so their bytesPerSecond column is only a filler.
        if (!valid) {
            QCOMPARE(result.kind, ParseResult::Kind::UsageError);
            QVERIFY2(result.message.contains("--limit-rate"_L1), qPrintable(result.message));
            return;
        }
        QCOMPARE(result.kind, ParseResult::Kind::Run);
        QCOMPARE(result.invocation.limitRate, bytesPerSecond);
        // -1 tells a missing option from an explicit 0, which a caller may have to treat
        // differently.
        QCOMPARE(parseCommandLine({u"upload"_s, u"--media-library"_s, u"a.mov"_s})
                     .invocation.limitRate,
                 qint64(-1));
        // Reached only with values that upload has just accepted, so the refusal comes from the
        // option on encode and not from its value.
        QCOMPARE(parseCommandLine(
                     {u"encode"_s, u"--output"_s, u"o"_s, u"--limit-rate"_s, text, u"a.mov"_s})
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
        // An empty command stands for the whole help text, which the test compares with
        // usageText().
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
        // For "help upload" the command is "upload", not "help": the field names the command whose
        // help is wanted.
        QCOMPARE(result.invocation.command, command);
        const QString help = commandHelp(command);
        if (command.isEmpty()) {
            QCOMPARE(help, usageText());
            return;
        }
        QVERIFY2(help.startsWith(u"Usage: pavlex-cli [GLOBAL OPTIONS] "_s + command),
                 qPrintable(help));
        // The line break and the two blanks in front find the command's own entry line, not a
        // mention in running text; the blank behind it keeps a longer name from matching.
        QVERIFY2(help.contains(u"\n  "_s + command + u' '), qPrintable(help));
        // Only that command's part: no line of an unrelated one.
        QVERIFY2(!help.contains(u"  probe PATH"_s), qPrintable(help));
    }

    // Unlike usageErrors(), these rows fix the whole message, because the presence or absence of
    // the suggestion is what they test.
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
        // Without a command similar enough, the message ends after the quoted word and offers no
        // guess.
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

    // An entry's description lines all start in one column: help2man, which makes the man
    // page from this text, ends an item at a line indented otherwise, mid-sentence.
    void helpEntriesKeepTheirColumn_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German);
    }
    void helpEntriesKeepTheirColumn()
    {
        QFETCH(QLocale, locale);
        Translations::uninstall();
        Translations::install(locale);
        // Also runs when a check returns early. Otherwise German would stay installed for the
        // tests that follow, and these compare English texts.
        const auto restore = qScopeGuard([] {
            Translations::uninstall();
            Translations::install(QLocale(QLocale::English, QLocale::UnitedStates));
        });
        const QString help = usageText();
        // Makes sure there are entries to check at all: with an empty text the loop below would
        // pass without comparing anything. The entry itself reads the same in both languages.
        QVERIFY(help.contains(u"  resume [--run ID]"_s));
        // The translation is the one in use, not the English source beneath it.
        QCOMPARE(help.startsWith(u"Usage:"_s), locale.language() == QLocale::English);
        // "  entry  description": the description's column, or -1 in an entry without one.
        static const QRegularExpression entryLine(u"^  \\S.*?\\S(  +)\\S"_s);
        // Carried from line to line: it holds the column of the entry last seen, or -1 while there
        // is nothing to compare with.
        qsizetype column = -1;
        for (const QString &line : help.split(u'\n')) {
            qsizetype indent = 0;
            while (indent < line.size() && line.at(indent) == u' ')
                ++indent;
            // A blank line, a heading or a new entry, with an indent of 2 at most, starts afresh.
            // Lines that do not match the pattern set the column to -1, so an old column never
            // carries over into the next entry.
            if (line.trimmed().isEmpty() || indent <= 2) {
                const QRegularExpressionMatch match = entryLine.match(line);
                column = match.hasMatch() ? match.capturedEnd(1) : -1;
                continue;
            }
            // Deeper lines continue a description and must begin in its column, 14 in the example
            // above. Where the entry line carries no description there is no column to hold them
            // to, and they are passed over.
            if (column >= 0)
                QVERIFY2(indent == column, qPrintable(line));
        }
    }

    void helpAndVersion()
    {
        // This upload names neither a destination nor a path, yet the result is help and not a
        // usage error, so --help takes precedence over those checks.
        QCOMPARE(parseCommandLine({u"upload"_s, u"--help"_s}).kind, ParseResult::Kind::Help);
        QCOMPARE(parseCommandLine({u"--version"_s}).kind, ParseResult::Kind::Version);
        QVERIFY(usageText().contains("--password-stdin"_L1));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_cli_commandline.moc"
