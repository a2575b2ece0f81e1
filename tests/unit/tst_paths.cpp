/*
 * Checks where the program's folders lie and how they are created. The location tests compare
 * Paths with the XDG environment variables, one of them changing XDG_STATE_HOME and putting it
 * back; the creation test works in a temporary folder.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The folders follow the XDG variables that CTest points into the build tree.
class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void followXdgVariables();
    void stateHomeDefault();
    void ensureFolder();
};

void TestPaths::followXdgVariables()
{
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Without both variables there is no known prefix to compare with, so the test is skipped
    // rather than failed.
    if (cache.isEmpty() || state.isEmpty())
        QSKIP("runs under CTest, which sets the XDG folders");

    QCOMPARE(Paths::workFolder(), cache + u"/Orrindale/Pavlex/work"_s);
    QCOMPARE(Paths::logsFolder(), state + u"/Orrindale/Pavlex/logs"_s);
    QCOMPARE(Paths::crashLogsFolder(), state + u"/Orrindale/Pavlex/DiagnosticReports"_s);
    QCOMPARE(Paths::homeFolder(), QDir::homePath());
    QCOMPARE(Paths::defaultLocalOutputFolder(), QDir::homePath() + u"/Pavlex NORV Output"_s);
}

void TestPaths::stateHomeDefault()
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // Unset and relative values fall back to ~/.local/state.
    for (const QByteArray &value : {QByteArray(), QByteArray("relative/state")}) {
        // A null array stands for "unset", which differs from a variable set to an empty value.
        // Paths has to read the environment on each call for the second round to take effect.
        if (value.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", value);
        QCOMPARE(Paths::logsFolder(), QDir::homePath() + u"/.local/state/Orrindale/Pavlex/logs"_s);
    }
    qputenv("XDG_STATE_HOME", saved);
}

void TestPaths::ensureFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString nested = dir.filePath(u"a/b/c"_s);
    QVERIFY(Paths::ensureFolder(nested));
    QVERIFY(QFileInfo(nested).isDir());
    // An existing folder counts as success, so callers may repeat the call. An empty path is
    // refused.
    QVERIFY(Paths::ensureFolder(nested));
    QVERIFY(!Paths::ensureFolder(QString()));

    // A file in the way is reported, not taken for the folder.
    QFile blocker(dir.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!Paths::ensureFolder(blocker.fileName()));
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
