#pragma once

#include <QString>

#include <fmt/format.h>

#include <chrono>
#include <string_view>

// The program's log: every message is written at the debug level, with its source file,
// function and line, asynchronously to a rolling file in the log folder. Qt's own messages
// (qDebug, qCWarning, ...) are routed into it once it is started.
//
//     PAVLEX_LOG("Uploading {} files to {}", files.size(), host);
//
// Until start() is called, and after shutdown(), messages go nowhere.

// QString in fmt format strings, as UTF-8.
template<>
struct fmt::formatter<QString> : fmt::formatter<std::string_view>
{
    template<typename FormatContext>
    auto format(const QString &text, FormatContext &context) const -> decltype(context.out())
    {
        const QByteArray utf8 = text.toUtf8();
        return fmt::formatter<std::string_view>::format(std::string_view(utf8.constData(),
                                                                         size_t(utf8.size())),
                                                        context);
    }
};

namespace Logging {

struct Options
{
    QString folder;                          // empty: Paths::logsFolder()
    std::chrono::seconds maximumAge{604800}; // a new file after 7 days
    qint64 maximumFileSize = 1048576;        // or at 1 MiB
    int maximumEarlierFiles = 1;             // earlier files kept
    // Whether warnings also reach standard error through Qt's own handler (the application,
    // where a developer and the test runner see them). pavlex-cli keeps its standard error
    // for its own messages: there warnings go where every other log line goes, to the file
    // and, with --verbose, to the echo.
    bool warningsOnStandardError = true;
};

// Sets up the file logger and routes Qt's messages into it. Returns false, leaving the
// program without a log file, when the folder cannot be used. Calling it again restarts
// the log with the new options.
bool start(const Options &options = Options());
// Writes out every message still queued and closes the file. Also runs at exit.
void shutdown();
bool isStarted();
// The file being written, empty when there is none.
QString currentFileName();

void write(const char *file, int line, const char *function, std::string_view message);
void write(const char *file, int line, const char *function, const QString &message);

// Also hands every message (without its time stamp) to echo, on the thread that writes it,
// for a front end that shows the log as it goes (pavlex-cli --verbose). Qt's warnings are
// left out: they reach standard error by themselves. An empty function turns it off.
using Echo = void (*)(std::string_view message);
void setEcho(Echo echo);

template<typename... Args>
void log(const char *file,
         int line,
         const char *function,
         fmt::format_string<Args...> format,
         Args &&...args)
{
    if (!isStarted())
        return;
    write(file, line, function, std::string_view(fmt::format(format, std::forward<Args>(args)...)));
}

} // namespace Logging

#define PAVLEX_LOG(...) \
    ::Logging::log(__FILE__, __LINE__, static_cast<const char *>(__func__), __VA_ARGS__)
