#include "diagnostics/CrashHandler.h"

#include "platform/BuildInfo.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler uses is prepared here by install(): after a fatal signal the heap
// and every lock may be broken, so the handler neither allocates nor formats with libc.
char g_folder[PATH_MAX]; // the crash log folder, ending in '/'
char g_prefix[64];       // "Pavlex_"
char g_host[64];         // "_<host>"
char g_header[2048];     // the lines that do not change: process, version, identifier
constexpr size_t kAltStackSize = 256 * 1024;
alignas(16) char g_altStack[kAltStackSize];
char g_path[PATH_MAX + 256];
char g_line[512];
// The thread that is writing the log, 0 while none is.
std::atomic<pid_t> g_writer{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);
bool g_installed = false;

// A tiny bounded string builder over a fixed buffer; it silently truncates.
struct Text
{
    char *buffer;
    size_t capacity;
    size_t length = 0;

    Text(char *b, size_t c)
        : buffer(b)
        , capacity(c)
    {
        buffer[0] = '\0';
    }
    void add(const char *text)
    {
        while (*text && length + 1 < capacity)
            buffer[length++] = *text++;
        buffer[length] = '\0';
    }
    void addNumber(unsigned long long value, int width = 0, int base = 10)
    {
        char digits[32];
        int n = 0;
        do {
            const int digit = int(value % unsigned(base));
            digits[n++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= unsigned(base);
        } while (value != 0 && n < int(sizeof digits));
        while (n < width && n < int(sizeof digits))
            digits[n++] = '0';
        while (n > 0 && length + 1 < capacity)
            buffer[length++] = digits[--n];
        buffer[length] = '\0';
    }
};

void copyInto(char *target, size_t capacity, const QByteArray &text)
{
    const size_t n = std::min(size_t(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}

struct CivilTime
{
    long long year;
    unsigned month, day, hour, minute, second;
};

// The proleptic Gregorian date of a UTC time, without gmtime (which may take locks).
CivilTime civilFromSeconds(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = (long long) yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, unsigned(rest / 3600), unsigned(rest % 3600 / 60), unsigned(rest % 60)};
}

// "yyyy-MM-dd-HHmmss", the form of the log's name.
void addNameTime(Text &text, const CivilTime &t)
{
    text.addNumber((unsigned long long) t.year, 4);
    text.add("-");
    text.addNumber(t.month, 2);
    text.add("-");
    text.addNumber(t.day, 2);
    text.add("-");
    text.addNumber(t.hour, 2);
    text.addNumber(t.minute, 2);
    text.addNumber(t.second, 2);
}

const char *signalName(int number)
{
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic exception)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "unknown signal";
    }
}

void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

int openLog(const CivilTime &time)
{
    // A second process of ours may crash in the same second: then the name gets our pid.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Text path(g_path, sizeof g_path);
        path.add(g_folder);
        path.add(g_prefix);
        addNameTime(path, time);
        if (attempt == 1) {
            path.add("-");
            path.addNumber((unsigned long long) ::getpid());
        }
        path.add(g_host);
        path.add(".crash");
        const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void resetToDefault(int number)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

void onFatalSignal(int number, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    // Only the first fatal signal is recorded. A corrupted heap often brings down several
    // threads at once: those that come later wait here, so that the log is written whole
    // before the first thread ends the process; a fault inside the handler itself ends it
    // at once, and a writer that is stuck for long does not keep the process alive.
    const pid_t self = pid_t(::syscall(SYS_gettid));
    pid_t writer = 0;
    if (!g_writer.compare_exchange_strong(writer, self)) {
        if (writer != self) {
            for (int second = 0; second < 10; ++second)
                ::sleep(1);
        }
    } else {
        struct timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const CivilTime time = civilFromSeconds(now.tv_sec);
        const int fd = openLog(time);
        if (fd >= 0) {
            writeText(fd, g_header);

            Text line(g_line, sizeof g_line);
            line.add("Process ID:     ");
            line.addNumber((unsigned long long) ::getpid());
            line.add("\nCrashed thread: ");
            line.addNumber((unsigned long long) self);
            line.add("\nDate/Time:      ");
            line.addNumber((unsigned long long) time.year, 4);
            line.add("-");
            line.addNumber(time.month, 2);
            line.add("-");
            line.addNumber(time.day, 2);
            line.add(" ");
            line.addNumber(time.hour, 2);
            line.add(":");
            line.addNumber(time.minute, 2);
            line.add(":");
            line.addNumber(time.second, 2);
            line.add(" UTC\nSignal:         ");
            line.addNumber((unsigned long long) number);
            line.add(" ");
            line.add(signalName(number));
            if (info) {
                line.add("\nSignal code:    ");
                if (info->si_code < 0) {
                    line.add("-");
                    line.addNumber((unsigned long long) -(long long) info->si_code);
                } else {
                    line.addNumber((unsigned long long) info->si_code);
                }
                if (number != SIGABRT && info->si_code > 0) {
                    line.add("\nFault address:  0x");
                    line.addNumber((unsigned long long) (uintptr_t) info->si_addr, 0, 16);
                }
            }
            line.add("\n\nBacktrace:\n");
            writeText(fd, g_line);

            void *frames[128];
            const int count = ::backtrace(frames, 128);
            ::backtrace_symbols_fd(frames, count, fd);
            ::fsync(fd);
            ::close(fd);
        }
    }
    // Die as we would have without the handler: the default action, with a core dump.
    // The signal is blocked while we run, so it arrives as soon as we return; a fault
    // that came from an instruction also happens again at once.
    resetToDefault(number);
    ::raise(number);
    errno = savedErrno;
}

QByteArray sanitizedHost()
{
    QByteArray host = QSysInfo::machineHostName().toUtf8();
    // The short name, as a file name part: letters, digits and '-' only.
    const qsizetype dot = host.indexOf('.');
    if (dot > 0)
        host.truncate(dot);
    for (char &c : host) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
                           || (c >= '0' && c <= '9') || c == '-';
        if (!plain)
            c = '-';
    }
    if (host.isEmpty())
        host = "localhost";
    return host.left(48);
}

} // namespace

namespace CrashHandler {

bool install(const QString &folder)
{
    if (g_installed)
        return true;
    const QString target = folder.isEmpty() ? Paths::crashLogsFolder() : folder;
    // Made now, not after the crash: creating parents in a signal handler is more than it
    // should attempt.
    if (!Paths::ensureFolder(target))
        return false;
    QByteArray folderBytes = QFile::encodeName(target);
    if (!folderBytes.endsWith('/'))
        folderBytes += '/';
    if (size_t(folderBytes.size()) >= sizeof g_folder - 1)
        return false;
    copyInto(g_folder, sizeof g_folder, folderBytes);
    copyInto(g_prefix, sizeof g_prefix, (Paths::applicationName() + u'_').toUtf8());
    copyInto(g_host, sizeof g_host, '_' + sanitizedHost());

    char executable[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0)
        executable[length] = '\0';
    const QByteArray header = "Process:        " + QByteArray(executable) + '\n'
                              + "Identifier:     " + BuildInfo::applicationId().toUtf8() + '\n'
                              + "Version:        " + BuildInfo::shortVersion().toUtf8() + " ("
                              + BuildInfo::buildNumber().toUtf8() + ")\n";
    copyInto(g_header, sizeof g_header, header);

    // The first backtrace() loads the unwinder, which allocates: do it now, not after a crash.
    void *frame[1];
    ::backtrace(frame, 1);

    // A stack overflow leaves no stack to run the handler on.
    stack_t stack = {};
    stack.ss_sp = g_altStack;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESETHAND: a second thread that faults while the log is written must reach the
    // handler too, and wait there, rather than end the process at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int number : kFatalSignals) {
        if (::sigaction(number, &action, nullptr) != 0)
            return false;
    }
    g_installed = true;
    return true;
}

bool isInstalled()
{
    return g_installed;
}

QString crashLogFileName(qint64 secondsSinceEpoch, const QString &host)
{
    char buffer[256];
    Text text(buffer, sizeof buffer);
    text.add(QByteArray((Paths::applicationName() + u'_').toUtf8()).constData());
    addNameTime(text, civilFromSeconds(secondsSinceEpoch));
    text.add("_");
    text.add(host.toUtf8().constData());
    text.add(".crash");
    return QString::fromUtf8(buffer);
}

} // namespace CrashHandler
