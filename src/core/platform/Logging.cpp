/*
 * Brings direct log calls and Qt's messages together in writeLine(), which echoes a line if asked
 * and queues it for spdlog's worker thread to write. start() and shutdown() build and tear down
 * the logger, sink and Qt handler under startMutex, while writers take no lock of ours and rely on
 * the atomic started flag and spdlog's registry. Restarting goes through a full shutdown first.
 */
#include "platform/Logging.h"

#include "platform/Paths.h"
#include "platform/RollingFileSink.h"

#include <QCoreApplication>
#include <QMutex>

#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>

namespace {

constexpr char kLoggerName[] = "pavlex";

std::atomic<bool> started{false};
QMutex startMutex;
std::shared_ptr<spdlog::logger> fileLogger;
std::shared_ptr<RollingFileSink> fileSink;
QtMessageHandler previousHandler = nullptr;
// Independent of start() and shutdown(), so an echo set before the start stays in place across
// restarts.
std::atomic<Logging::Echo> echoFunction{nullptr};
std::atomic<bool> warningsOnStandardError{true};

void writeLine(const char *file, int line, const char *function, std::string_view message, bool echo);

std::string_view levelPrefix(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "Warning: ";
    case QtCriticalMsg:
        return "Critical: ";
    case QtFatalMsg:
        return "Fatal: ";
    case QtDebugMsg:
    case QtInfoMsg:
        break;
    }
    return {};
}

void routeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A warning in category "net" becomes "Warning: net: text"; debug and info messages get no
    // level prefix, and the "default" category is not shown.
    std::string text(levelPrefix(type));
    if (context.category && std::string_view(context.category) != "default") {
        text += context.category;
        text += ": ";
    }
    text += message.toStdString();
    // The last argument keeps a warning from showing twice: it is echoed only when it does not
    // also go to standard error. Debug and info messages are echoed in either case.
    writeLine(context.file,
              context.line,
              context.function,
              std::string_view(text),
              type == QtDebugMsg || type == QtInfoMsg || !warningsOnStandardError);

    // Warnings still reach the terminal through Qt's own handler, so that a developer and
    // the test runner see them; ordinary messages go to the log file only.
    if (type != QtDebugMsg && type != QtInfoMsg && (warningsOnStandardError || type == QtFatalMsg)
        && previousHandler)
        previousHandler(type, context, message);
    // Qt aborts once the handler returns from a fatal message, and an abort skips the atexit
    // handlers, so the queue has to be drained here.
    if (type == QtFatalMsg)
        Logging::shutdown();
}

void shutdownAtExit()
{
    Logging::shutdown();
}

void writeLine(const char *file, int line, const char *function, std::string_view message, bool echo)
{
    if (!started)
        return;
    if (echo) {
        if (const Logging::Echo echoTo = echoFunction.load())
            echoTo(message);
    }
    // Looked up by name rather than read from fileLogger, which shutdown() may be resetting on
    // another thread. The lookup returns an owning pointer, or null once the registry has been
    // emptied.
    std::shared_ptr<spdlog::logger> logger = spdlog::get(kLoggerName);
    if (!logger)
        return;
    // The message is passed as plain text, not as a format string, so braces in it are written as
    // they stand.
    logger->log(spdlog::source_loc{file, line, function}, spdlog::level::debug, message);
}

} // namespace

namespace Logging {

bool start(const Options &options)
{
    // Must come before the lock: shutdown() takes the same non-recursive mutex and would deadlock.
    // A start that fails further down therefore leaves any earlier log stopped.
    shutdown();
    QMutexLocker lock(&startMutex);

    const QString folder = options.folder.isEmpty() ? Paths::logsFolder() : options.folder;
    if (!Paths::ensureFolder(folder))
        return false;

    RollingFileSink::Options sinkOptions;
    sinkOptions.maximumAge = options.maximumAge;
    sinkOptions.maximumFileSize = options.maximumFileSize;
    sinkOptions.maximumEarlierFiles = options.maximumEarlierFiles;
    auto sink = std::make_shared<RollingFileSink>(folder, sinkOptions);
    if (sink->currentFileName().isEmpty())
        return false;
    sink->set_pattern("%Y/%m/%d %H:%M:%S:%e  %v");

    // One worker thread writes the file; a full queue makes the caller wait rather than
    // drop messages.
    spdlog::init_thread_pool(8192, 1);
    auto logger = std::make_shared<spdlog::async_logger>(kLoggerName,
                                                         sink,
                                                         spdlog::thread_pool(),
                                                         spdlog::async_overflow_policy::block);
    // spdlog's default level is info, which would discard every line, since all are logged at
    // debug. Flushing at debug likewise makes each line reach the file without waiting for a later
    // one.
    logger->set_level(spdlog::level::debug);
    logger->flush_on(spdlog::level::debug);
    spdlog::register_logger(logger);

    fileSink = sink;
    fileLogger = logger;
    warningsOnStandardError = options.warningsOnStandardError;
    // Set only once the logger is registered, and before Qt's messages are routed here, so the
    // first of them is not dropped.
    started = true;

    previousHandler = qInstallMessageHandler(routeQtMessage);
    static std::once_flag atExit;
    std::call_once(atExit, []() { std::atexit(shutdownAtExit); });
    return true;
}

void shutdown()
{
    QMutexLocker lock(&startMutex);
    // The exchange lets one caller do the teardown; repeated calls, such as the one at exit,
    // return here.
    if (!started.exchange(false))
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    // Drains the queue into the file before the worker thread stops.
    fileLogger->flush();
    fileLogger.reset();
    fileSink.reset();
    // Also empties the registry, without which the next start() could not register the same logger
    // name again.
    spdlog::shutdown();
}

bool isStarted()
{
    return started;
}

QString currentFileName()
{
    QMutexLocker lock(&startMutex);
    return fileSink ? fileSink->currentFileName() : QString();
}

void write(const char *file, int line, const char *function, std::string_view message)
{
    writeLine(file, line, function, message, true);
}

void setEcho(Echo echo)
{
    echoFunction = echo;
}

void write(const char *file, int line, const char *function, const QString &message)
{
    // Kept in a local because the view passed on points into its bytes.
    const QByteArray utf8 = message.toUtf8();
    write(file, line, function, std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace Logging
