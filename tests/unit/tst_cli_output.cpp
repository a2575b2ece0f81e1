/*
 * Covers two helpers and their use by the parser: printable, which rewrites control characters as
 * visible escapes, and serverHost, which reduces an address to host and port or says why it is
 * refused. Both are table tests whose rows pair an input with the expected text. Accepted
 * addresses are then passed through parseCommandLine, so the helper and the command line cannot
 * drift apart.
 */
#include <QTest>

#include "CommandLine.h"
#include "Printable.h"

// What the command line writes and reads about names and addresses it was given.
class TestCliOutput final : public QObject
{
    Q_OBJECT

private slots:
    void printable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Slashes, spaces and letters outside ASCII pass through unchanged; only characters that
        // would disturb the output are rewritten.
        QTest::newRow("plain") << QStringLiteral("Trip/day 1/clip é.mov")
                               << QStringLiteral("Trip/day 1/clip é.mov");
        QTest::newRow("line feed and tab")
            << QStringLiteral("a\nuploaded\tb") << QStringLiteral("a\\nuploaded\\tb");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        // Written out, the escape character can no longer start a sequence; this one would clear
        // the screen.
        QTest::newRow("terminal escape")
            << QStringLiteral("x\x1b[2Jy") << QStringLiteral("x\\e[2Jy");
        // Control characters without a short form become \x and two hex digits, so 0x07 gives
        // \x07.
        QTest::newRow("bell and delete")
            << QStringLiteral("\a\x7f") << QStringLiteral("\\x07\\x7f");
        // 0x9b alone can start a terminal sequence, as escape and a bracket do, so the range above
        // 0x7f needs the same care.
        QTest::newRow("C1 control") << QString(QChar(0x9b)) << QStringLiteral("\\x9b");
        QTest::newRow("line separator") << QString(QChar(0x2028)) << QStringLiteral("\\u2028");
        // Two names that would otherwise print alike.
        QTest::newRow("backslash and n")
            << QStringLiteral("lit\\nname.mp4") << QStringLiteral("lit\\\\nname.mp4");
        // This prints one backslash where the row above prints two, which is what keeps the names
        // apart.
        QTest::newRow("line feed")
            << QStringLiteral("lit\nname.mp4") << QStringLiteral("lit\\nname.mp4");
    }

    void printable()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The leading colons reach the free function; the slot of the same name would hide it.
        QCOMPARE(::printable(text), shown);
    }

    void serverHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::newRow("host") << QStringLiteral("media.example.com")
                              << QStringLiteral("media.example.com");
        QTest::newRow("host and port")
            << QStringLiteral("127.0.0.1:8443") << QStringLiteral("127.0.0.1:8443");
        // Both the scheme and the trailing slash go, leaving the bare host.
        QTest::newRow("https") << QStringLiteral("https://media.example.com/")
                               << QStringLiteral("media.example.com");
        // The scheme is recognised whatever its case, and the port is kept.
        QTest::newRow("https in capitals")
            << QStringLiteral("HTTPS://h:1") << QStringLiteral("h:1");
        QTest::newRow("http") << QStringLiteral("http://media.example.com") << QString();
        QTest::newRow("another scheme") << QStringLiteral("ftp://h") << QString();
        // Nothing is left after the scheme, so there is no host to use.
        QTest::newRow("scheme alone") << QStringLiteral("https://") << QString();
    }

    void serverHost()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QString got;
        const QString problem = ::serverHost(text, &got);
        // An empty problem means success, so it has to be empty exactly when the row expects a
        // host.
        QCOMPARE(problem.isEmpty(), !host.isEmpty());
        if (host.isEmpty()) {
            // A refusal must leave the output empty, so a caller cannot pick up half an address.
            QVERIFY(got.isEmpty());
            return;
        }
        QCOMPARE(got, host);
        const ParseResult parsed = parseCommandLine({QStringLiteral("--server"),
                                                     text,
                                                     QStringLiteral("--user"),
                                                     QStringLiteral("u"),
                                                     QStringLiteral("--password-stdin"),
                                                     QStringLiteral("projects")});
        QCOMPARE(parsed.kind, ParseResult::Kind::Run);
        QCOMPARE(parsed.invocation.server, host);
    }

    // The refusal has to reach the user as a usage error that names the reason, not as a later
    // failure to connect.
    void httpIsAUsageError()
    {
        const ParseResult parsed = parseCommandLine({QStringLiteral("--server"),
                                                     QStringLiteral("http://h"),
                                                     QStringLiteral("--user"),
                                                     QStringLiteral("u"),
                                                     QStringLiteral("--password-stdin"),
                                                     QStringLiteral("projects")});
        QCOMPARE(parsed.kind, ParseResult::Kind::UsageError);
        QVERIFY(parsed.message.contains(QStringLiteral("HTTPS only")));
    }

    void verboseIsAGlobalOption()
    {
        // The flag stands after the command and before the path: a global option is accepted there
        // too and is not counted as an argument.
        const ParseResult parsed = parseCommandLine(
            {QStringLiteral("probe"), QStringLiteral("--verbose"), QStringLiteral("a.mov")});
        QCOMPARE(parsed.kind, ParseResult::Kind::Run);
        QVERIFY(parsed.invocation.verbose);
        QCOMPARE(parsed.invocation.arguments, QStringList{QStringLiteral("a.mov")});
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "tst_cli_output.moc"
