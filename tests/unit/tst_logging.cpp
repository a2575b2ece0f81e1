/*
 * Tests the logging module from end to end: messages go in through PAVLEX_LOG and Qt's own message
 * functions, and the files they leave in a temporary folder are read back. A worker thread does
 * the writing, so the tests call Logging::shutdown() before they read, which empties the queue.
 * Small helpers turn a folder into file names and lines, while RecordingSink captures level and
 * source location directly from spdlog. The logger is global state shared by the tests, so
 * cleanup() ends it after each one.
 */
#include "platform/Logging.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLoggingTest, "pavlex.test")

namespace {

// Returns bare names sorted by name, not paths, and lists every regular file, so a file that is
// not a log counts too.
QStringList logFiles(const QString &folder)
{
    return QDir(folder).entryList({u"*"_s}, QDir::Files, QDir::Name);
}

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Text ending in a newline leaves an empty last element: "a\nb\n" splits into three parts and
    // the last is dropped, giving two lines. An empty file gives an empty list, the same as one
    // that cannot be opened.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The file whose last line contains the text: which file the worker thread was writing is
// only known once it is done.
QString fileEndingWith(const QString &folder, const QString &text)
{
    for (const QString &name : logFiles(folder)) {
        const QStringList lines = linesOf(folder + u'/' + name);
        if (!lines.isEmpty() && lines.last().contains(text))
            return folder + u'/' + name;
    }
    return {};
}

// Joins the files in name order, which need not be the order of writing. Checking lines by index
// is only sound while the folder holds a single log.
QStringList allLines(const QString &folder)
{
    QStringList lines;
    for (const QString &name : logFiles(folder))
        lines << linesOf(folder + u'/' + name);
    return lines;
}

// Keeps what the file sink is handed besides the text: level and source location.
struct SeenMessage
{
    spdlog::level::level_enum level;
    QString file;
    QString function;
    int line;
    QString text;
};

// base_sink holds its mutex while it calls sink_it_, so the override appends without locking, and
// only seen() has to take the lock itself.
class RecordingSink final : public spdlog::sinks::base_sink<std::mutex>
{
public:
    QList<SeenMessage> seen() const
    {
        // mutex_ is not mutable in base_sink, so locking it from a const method needs the cast.
        // The list is copied while the lock is held.
        std::lock_guard<std::mutex> lock(const_cast<std::mutex &>(mutex_));
        return m_seen;
    }

protected:
    void sink_it_(const spdlog::details::log_msg &message) override
    {
        // The message only borrows its text, so everything is copied into QStrings here. File and
        // function are null when a message carries no location, and the payload is not
        // null-terminated, hence the explicit size.
        m_seen.append(
            {message.level,
             QString::fromUtf8(message.source.filename ? message.source.filename : ""),
             QString::fromUtf8(message.source.funcname ? message.source.funcname : ""),
             message.source.line,
             QString::fromUtf8(message.payload.data(), qsizetype(message.payload.size()))});
    }
    void flush_() override {}

private:
    QList<SeenMessage> m_seen;
};

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void lineFormat();
    void qtMessagesRouted();
    void sourceLocationAtDebugLevel();
    void rollsBySizeKeepingOneFile();
    void rollsByAge();
    void continuesRecentFile();
    void unusableFolder();
    void defaultFolderFromPaths();
};

void TestLogging::cleanup()
{
    // Qt Test runs this even after a failed check has returned early, so the next test can start
    // the logger afresh. Most tests have already shut down by then, so a second shutdown must be
    // harmless.
    Logging::shutdown();
}

void TestLogging::lineFormat()
{
    QTemporaryDir dir;
    QVERIFY(Logging::start({dir.path()}));
    // Asked for while the logger is running, because the file is read only after shutdown.
    const QString file = Logging::currentFileName();
    QVERIFY(
        QFileInfo(file).fileName().contains(QRegularExpression(u"\\Alog-[0-9A-Za-z]+\\.txt\\z"_s)));

    PAVLEX_LOG("Pavlex started");
    PAVLEX_LOG("{} of {}: {}", 3, 7, u"Grüße, 東京.mov"_s);
    Logging::shutdown();

    const QStringList lines = linesOf(file);
    QCOMPARE(lines.size(), 2);
    // Anchored at the start only: date, time and milliseconds after a third colon, then two
    // spaces. The text is checked separately at the end of the line.
    const QRegularExpression stamp(u"\\A\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}  "_s);
    for (const QString &line : lines)
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    QVERIFY(lines.at(0).endsWith(u"  Pavlex started"_s));
    QVERIFY(lines.at(1).endsWith(u"  3 of 7: Grüße, 東京.mov"_s));

    // After shutdown nothing is written and nothing fails.
    PAVLEX_LOG("after shutdown");
    QCOMPARE(linesOf(file).size(), 2);
}

void TestLogging::qtMessagesRouted()
{
    QTemporaryDir dir;
    QVERIFY(Logging::start({dir.path()}));
    qDebug("plain debug %d", 5);
    qCDebug(lcLoggingTest) << "category debug";
    // Qt Test fails the function if an announced message never arrives, so this also checks that
    // warnings still reach the handler that was installed before logging started.
    QTest::ignoreMessage(QtWarningMsg, "watch out");
    qWarning("watch out");
    Logging::shutdown();

    const QStringList lines = allLines(dir.path());
    QCOMPARE(lines.size(), 3);
    // Plain debug output has no prefix, a named category puts its name in front, and a warning is
    // marked by its severity.
    QVERIFY(lines.at(0).endsWith(u"  plain debug 5"_s));
    QVERIFY(lines.at(1).endsWith(u"  pavlex.test: category debug"_s));
    QVERIFY(lines.at(2).endsWith(u"  Warning: watch out"_s));
}

// Every message, ours and Qt's, is written at the debug level with where it came from.
void TestLogging::sourceLocationAtDebugLevel()
{
    QTemporaryDir dir;
    QVERIFY(Logging::start({dir.path()}));
    auto recorder = std::make_shared<RecordingSink>();
    // Added before the first message, since the sink list is not guarded against the worker thread
    // reading it. The test keeps its own reference, so the recorder can still be read after
    // shutdown.
    spdlog::get("pavlex")->sinks().push_back(recorder);

    // The logging call must stay on the very next line, or the expected number is wrong. The same
    // holds for qtLine below.
    const int ownLine = __LINE__ + 1;
    PAVLEX_LOG("from the macro");
    QTest::ignoreMessage(QtWarningMsg, "from Qt");
    const int qtLine = __LINE__ + 1;
    qCWarning(lcLoggingTest) << "from Qt";
    Logging::shutdown();

    const QList<SeenMessage> seen = recorder->seen();
    QCOMPARE(seen.size(), 2);
    for (const SeenMessage &message : seen) {
        QCOMPARE(message.level, spdlog::level::debug);
        // The path may be absolute and the function may be a full signature, so only the telling
        // part of each is compared.
        QVERIFY2(message.file.endsWith(u"tst_logging.cpp"_s), qPrintable(message.file));
        QVERIFY2(message.function.contains(u"sourceLocationAtDebugLevel"_s),
                 qPrintable(message.function));
    }
    QCOMPARE(seen.at(0).line, ownLine);
    QCOMPARE(seen.at(0).text, u"from the macro"_s);
    QCOMPARE(seen.at(1).line, qtLine);
    // Severity comes first, then category. As the level is debug even for a warning, the severity
    // survives only in the text.
    QCOMPARE(seen.at(1).text, u"Warning: pavlex.test: from Qt"_s);
}

void TestLogging::rollsBySizeKeepingOneFile()
{
    QTemporaryDir dir;
    Logging::Options options{dir.path()};
    options.maximumFileSize = 1000;
    QVERIFY(Logging::start(options));
    const QString first = Logging::currentFileName();

    // 40 lines of about 100 bytes: four files' worth, of which the two newest remain.
    const QString padding(70, u'x');
    for (int i = 0; i < 40; ++i)
        PAVLEX_LOG("line {:02} {}", i, padding);
    Logging::shutdown();
    const QString last = fileEndingWith(dir.path(), u"line 39 "_s);
    QVERIFY(!last.isEmpty());

    const QStringList files = logFiles(dir.path());
    QCOMPARE(files.size(), 2);
    QVERIFY(files.contains(QFileInfo(last).fileName()));
    QVERIFY(!files.contains(QFileInfo(first).fileName()));
    for (const QString &name : files) {
        const qint64 size = QFileInfo(dir.filePath(name)).size();
        // A file rolls once it reaches the limit, so it ends at most one line beyond it.
        QVERIFY2(size < 1000 + 150, qPrintable(name));
    }
    // Nothing queued was lost at shutdown: the newest file ends with the last line, and the
    // two files hold an unbroken run of lines.
    const QStringList lastLines = linesOf(last);
    QVERIFY(lastLines.last().contains(u"line 39 "_s));
    // With two files left, the one that is not the newest must hold the earlier lines, so nothing
    // depends on how the names sort.
    QStringList earlierLines;
    for (const QString &name : files) {
        if (name != QFileInfo(last).fileName())
            earlierLines = linesOf(dir.filePath(name));
    }
    const QStringList kept = earlierLines + lastLines;
    const int firstKept = 40 - int(kept.size());
    for (int i = 0; i < kept.size(); ++i)
        QVERIFY(kept.at(i).contains(u"line %1 "_s.arg(firstKept + i, 2, 10, QLatin1Char('0'))));
}

void TestLogging::rollsByAge()
{
    QTemporaryDir dir;
    Logging::Options options{dir.path()};
    // Every file is already too old when the next message arrives.
    options.maximumAge = std::chrono::seconds(0);
    QVERIFY(Logging::start(options));
    PAVLEX_LOG("one");
    PAVLEX_LOG("two");
    PAVLEX_LOG("three");
    Logging::shutdown();
    const QString last = fileEndingWith(dir.path(), u"three"_s);

    // Each message opened a new file, and the one holding "one" was deleted when the third was
    // begun.
    QCOMPARE(logFiles(dir.path()).size(), 2);
    const QStringList lines = linesOf(last);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(u"  three"_s));
}

void TestLogging::continuesRecentFile()
{
    QTemporaryDir dir;
    QVERIFY(Logging::start({dir.path()}));
    PAVLEX_LOG("first run");
    const QString file = Logging::currentFileName();
    Logging::shutdown();

    QVERIFY(Logging::start({dir.path()}));
    QCOMPARE(Logging::currentFileName(), file);
    PAVLEX_LOG("second run");
    Logging::shutdown();
    QCOMPARE(logFiles(dir.path()).size(), 1);
    QCOMPARE(linesOf(file).size(), 2);

    // Files that are not logs are never touched.
    QFile other(dir.filePath(u"notes.txt"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    Logging::Options options{dir.path()};
    // An age of zero makes each run begin a new file instead of continuing the last one.
    options.maximumAge = std::chrono::seconds(0);
    for (int run = 0; run < 3; ++run) {
        QVERIFY(Logging::start(options));
        PAVLEX_LOG("run {}", run);
        Logging::shutdown();
    }
    QVERIFY(other.exists());
    // Two logs remain after the runs, and notes.txt is the third file, neither deleted nor counted
    // as a log.
    QCOMPARE(logFiles(dir.path()).size(), 3);
}

void TestLogging::unusableFolder()
{
    QTemporaryDir dir;
    // A plain file occupies the folder's path, so the folder cannot be created whatever the user's
    // permissions.
    QFile blocker(dir.filePath(u"logs"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(!Logging::start({blocker.fileName()}));
    QVERIFY(!Logging::isStarted());
    QVERIFY(Logging::currentFileName().isEmpty());
    PAVLEX_LOG("goes nowhere");
    qDebug("goes to the test log only");
}

void TestLogging::defaultFolderFromPaths()
{
    QVERIFY(Logging::start());
    QCOMPARE(QFileInfo(Logging::currentFileName()).absolutePath(),
             QFileInfo(Paths::logsFolder()).absoluteFilePath());
}

int main(int argc, char *argv[])
{
    // Keeps the log of the default folder inside the test's own home.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    TestLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging.moc"
