/*
 * Checks the ledger that remembers which files of a watched folder are done, and the options of
 * the watch command. The ledger tests write real files below a temporary home folder, which
 * initTestCase sets up; QTest calls that slot before the others. The remaining tests pass argument
 * lists through expandOptionsFiles and parseCommandLine.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "CommandLine.h"
#include "WatchLedger.h"

using namespace Qt::StringLiterals;

class TestCliWatchLedger final : public QObject
{
    Q_OBJECT

private:
    // As a member it lasts as long as the test object, and its destructor removes the folder with
    // the ledgers in it.
    QTemporaryDir m_home;

private slots:
    // The ledgers live under the home folder; a fresh one for every run, so that a repeated
    // run never meets the files (or the set-aside ones) of the run before.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // HOME has to change before the first ledger path is asked for. The last check in this
        // slot confirms that the paths really fall inside the temporary folder, so the tests don't
        // write among the user's own ledgers.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(WatchLedger::pathFor(u"/srv/ingest/cards"_s).startsWith(m_home.path()));
    }

    // Kept across a reload, owner-only; a file changed since is no longer done, a failed
    // one never is.
    void recordsSurviveAReload()
    {
        const QString folder = u"/srv/ingest/cards"_s;
        QFile::remove(WatchLedger::pathFor(folder));
        WatchLedger ledger(folder);
        // The two numbers are what isDone() compares later; a difference of one in either makes
        // the file count as changed.
        ledger.record(u"a.mov"_s, {100, 5000, u"uploaded"_s, {}, u"t"_s});
        ledger.record(u"b.mov"_s, {200, 6000, u"failed"_s, u"Connection lost"_s, u"t"_s});
        QVERIFY(ledger.save());
        // Qt keeps the rights of group and others in the two lowest hex digits, so the mask 0x0077
        // picks out read, write and execute for both, and none may be set.
        QCOMPARE(QFileInfo(WatchLedger::pathFor(folder)).permissions() & 0x0077, 0);

        WatchLedger again(folder);
        QString warning;
        again.load(&warning);
        QVERIFY(warning.isEmpty());
        QVERIFY(again.isDone(u"a.mov"_s, 100, 5000));
        QVERIFY(!again.isDone(u"a.mov"_s, 101, 5000));
        QVERIFY(!again.isDone(u"a.mov"_s, 100, 5001));
        QVERIFY(!again.isDone(u"b.mov"_s, 200, 6000));
        QCOMPARE(again.entries().value(u"b.mov"_s).reason, u"Connection lost"_s);
    }

    // A ledger that cannot be understood is set aside, said, and never fatal; one broken
    // again at once (within the same second) is set aside beside the first.
    void corruptLedgerIsSetAside()
    {
        const QString folder = u"/srv/ingest/broken"_s;
        const QString path = WatchLedger::pathFor(folder);
        // Opening a file for writing doesn't create missing folders, so the ledger's folder is
        // made first.
        QDir().mkpath(QFileInfo(path).path());
        QStringList setAside;
        for (int round = 0; round < 2; ++round) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text stops in the middle of a string, so it can't be parsed as JSON.
            file.write("{\"folder\": \"/srv/ingest/bro");
            file.close();
            WatchLedger ledger(folder);
            QString warning;
            ledger.load(&warning);
            QVERIFY2(!warning.isEmpty(), qPrintable(u"round %1"_s.arg(round)));
            // The warning is the path of the set-aside file itself, which is why it can be tested
            // for existence and compared between rounds.
            QVERIFY(QFileInfo::exists(warning));
            QVERIFY(!QFileInfo::exists(path));
            QVERIFY(ledger.entries().isEmpty());
            QVERIFY(!setAside.contains(warning));
            setAside.append(warning);
        }
        // The second round must not have replaced the file set aside in the first.
        QVERIFY(QFileInfo::exists(setAside.first()));
    }

    void optionsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"cards.conf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each line that is neither blank nor a # comment becomes one argument, with the blanks at
        // its end removed. The project name therefore keeps its inner space without any quotes.
        file.write("# the destination\n--project\nSpring Campaign  \n\n--folder=Shoot\n");
        file.close();
        QString error;
        // The lines of the file take the place of the option and its path, so "watch" stays in
        // front and the folder stays last.
        const QStringList expanded = expandOptionsFiles({u"watch"_s,
                                                         u"--options-file"_s,
                                                         path,
                                                         u"/srv/cards"_s},
                                                        &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(expanded,
                 (QStringList{u"watch"_s,
                              u"--project"_s,
                              u"Spring Campaign"_s,
                              u"--folder=Shoot"_s,
                              u"/srv/cards"_s}));
        const ParseResult parsed = parseCommandLine(expanded);
        QCOMPARE(parsed.kind, ParseResult::Kind::Run);
        QCOMPARE(parsed.invocation.project, u"Spring Campaign"_s);
        // Neither the file nor the arguments give a settle time, so this is the default.
        QCOMPARE(parsed.invocation.settle, 10.0);

        expandOptionsFiles({u"--options-file"_s, dir.filePath(u"missing"_s)}, &error);
        QVERIFY(error.contains(u"--options-file"_s));
    }

    // The valid watch rows have one folder and one destination: a project with its folder, or an
    // output folder. The refused rows each break one rule, such as two destinations at once or a
    // negative settle time.
    void watchUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        QTest::newRow("project") << QStringList{u"watch"_s,
                                                u"--project=P"_s,
                                                u"--folder=F"_s,
                                                u"d"_s}
                                 << true;
        QTest::newRow("output once")
            << QStringList{u"watch"_s, u"--output=o"_s, u"--once"_s, u"--settle=0.5"_s, u"d"_s}
            << true;
        QTest::newRow("no destination") << QStringList{u"watch"_s, u"d"_s} << false;
        QTest::newRow("two destinations")
            << QStringList{u"watch"_s, u"--media-library"_s, u"--output=o"_s, u"d"_s} << false;
        QTest::newRow("two folders")
            << QStringList{u"watch"_s, u"--media-library"_s, u"d"_s, u"e"_s} << false;
        QTest::newRow("bad settle")
            << QStringList{u"watch"_s, u"--media-library"_s, u"--settle=-1"_s, u"d"_s} << false;
        QTest::newRow("status") << QStringList{u"status"_s} << true;
    }

    void watchUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        const ParseResult parsed = parseCommandLine(args);
        QCOMPARE(parsed.kind == ParseResult::Kind::Run, valid);
        // A refused line has no invocation worth asking. The accepted rows name no server or user,
        // and they must not call for a sign-in.
        if (valid)
            QVERIFY(!parsed.invocation.needsSignIn());
    }
};

QTEST_GUILESS_MAIN(TestCliWatchLedger)
#include "tst_cli_watchledger.moc"
