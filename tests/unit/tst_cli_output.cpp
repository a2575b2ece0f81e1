/*
 * Compares the text helpers of the command line with tables of inputs and expected results, and
 * runs the argument parser on whole argument lists. A function whose name ends in "_data" fills
 * the rows, and QTest then runs the slot of the same name once for each row. The address table
 * serves two checks: the helper on its own, and then the parser, which has to store the same host.
 * The slots share no state, so they can run in any order.
 */
#include <QTest>

#include "CommandLine.h"
#include "Printable.h"

using namespace Qt::StringLiterals;

// What the command line writes and reads about names and addresses it was given.
class TestCliOutput final : public QObject
{
    Q_OBJECT

private slots:
    void printable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << u"Trip/day 1/clip é.mov"_s << u"Trip/day 1/clip é.mov"_s;
        QTest::newRow("line feed and tab") << u"a\nuploaded\tb"_s << u"a\\nuploaded\\tb"_s;
        QTest::newRow("carriage return") << u"a\rb"_s << u"a\\rb"_s;
        // The hex escape in the literal ends at "[", which is no hex digit, so the input is x, the
        // escape character and then "[2Jy".
        QTest::newRow("terminal escape") << u"x\x1b[2Jy"_s << u"x\\e[2Jy"_s;
        QTest::newRow("bell and delete") << u"\a\x7f"_s << u"\\x07\\x7f"_s;
        // This control character lies above the ASCII range, so a test for values below 0x20 alone
        // would let it through to the terminal.
        QTest::newRow("C1 control") << QString(QChar(0x9b)) << u"\\x9b"_s;
        QTest::newRow("line separator") << QString(QChar(0x2028)) << u"\\u2028"_s;
        // Two names that would otherwise print alike.
        QTest::newRow("backslash and n") << u"lit\\nname.mp4"_s << u"lit\\\\nname.mp4"_s;
        QTest::newRow("line feed") << u"lit\nname.mp4"_s << u"lit\\nname.mp4"_s;
    }

    void printable()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The leading :: is needed because the slot has the same name as the function it tests;
        // without it the call would find the member.
        QCOMPARE(::printable(text), shown);
    }

    // The names a "not found" message offers: a name with a comma in it stays one name.
    void quotedList_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{u"Shoot"_s} << u"\"Shoot\""_s;
        QTest::newRow("comma in a name") << QStringList{u"Northern Rivers, series 2"_s, u"Spring"_s}
                                         << u"\"Northern Rivers, series 2\", \"Spring\""_s;
        // Otherwise the same text as the two names "a" and "b".
        QTest::newRow("quotes and comma in a name")
            << QStringList{u"a\", \"b"_s} << u"\"a\"\", \"\"b\""_s;
    }

    void quotedList()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, shown);
        QCOMPARE(::quotedList(names), shown);
    }

    void serverHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::newRow("host") << u"media.example.com"_s << u"media.example.com"_s;
        QTest::newRow("host and port") << u"127.0.0.1:8443"_s << u"127.0.0.1:8443"_s;
        QTest::newRow("https") << u"https://media.example.com/"_s << u"media.example.com"_s;
        QTest::newRow("https in capitals") << u"HTTPS://h:1"_s << u"h:1"_s;
        QTest::newRow("http") << u"http://media.example.com"_s << QString();
        QTest::newRow("another scheme") << u"ftp://h"_s << QString();
        // Nothing is left once the scheme is taken off, so this is refused just like a wrong
        // scheme.
        QTest::newRow("scheme alone") << u"https://"_s << QString();
    }

    void serverHost()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QString got;
        // The helper returns a description of the problem, which is empty on success, and hands
        // the host back through the pointer. A refusal must leave that host empty.
        const QString problem = ::serverHost(text, &got);
        QCOMPARE(problem.isEmpty(), !host.isEmpty());
        if (host.isEmpty()) {
            QVERIFY(got.isEmpty());
            return;
        }
        QCOMPARE(got, host);
        const ParseResult parsed = parseCommandLine(
            {u"--server"_s, text, u"--user"_s, u"u"_s, u"--password-stdin"_s, u"projects"_s});
        QCOMPARE(parsed.kind, ParseResult::Kind::Run);
        QCOMPARE(parsed.invocation.server, host);
    }

    void httpIsAUsageError()
    {
        const ParseResult parsed = parseCommandLine({u"--server"_s,
                                                     u"http://h"_s,
                                                     u"--user"_s,
                                                     u"u"_s,
                                                     u"--password-stdin"_s,
                                                     u"projects"_s});
        // A refused address ends the parse with a usage error, and the user must be told the
        // reason in the message.
        QCOMPARE(parsed.kind, ParseResult::Kind::UsageError);
        QVERIFY(parsed.message.contains(u"HTTPS only"_s));
    }

    void verboseIsAGlobalOption()
    {
        // The option stands after the command name here, and it must not be left among the
        // command's own arguments.
        const ParseResult parsed = parseCommandLine({u"probe"_s, u"--verbose"_s, u"a.mov"_s});
        QCOMPARE(parsed.kind, ParseResult::Kind::Run);
        QVERIFY(parsed.invocation.verbose);
        QCOMPARE(parsed.invocation.arguments, QStringList{u"a.mov"_s});
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
