#include "Terminal.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The error of the first write that failed, 0 when everything was written.
int writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // A write may take only a part: of 10 bytes it may accept 4, and the loop goes on with the
        // other 6. A signal before anything was written gives EINTR and the same bytes are tried
        // again.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

Terminal::Terminal()
{
    m_interactive = drawsInPlace(::isatty(STDERR_FILENO) == 1, qgetenv("TERM"));
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        // Started with standard output closed: the next file opened would take descriptor 1
        // and receive the result. Hold it with /dev/null, and fail the result.
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (fd >= 0 && fd != STDOUT_FILENO) {
            ::dup2(fd, STDOUT_FILENO);
            ::close(fd);
        }
        m_resultFailed = true;
        m_resultError = QString::fromLocal8Bit(std::strerror(EBADF));
    }
}

bool Terminal::drawsInPlace(bool standardErrorIsTerminal, const QByteArray &term)
{
    // A terminal that says it is "dumb" (Emacs' shell, an editor's output pane), or that
    // names no type at all, may not know the cursor movements: it gets lines, as a pipe does.
    return standardErrorIsTerminal && !term.isEmpty() && term != "dumb";
}

bool Terminal::writeResult(const QByteArray &data)
{
    // After one failure nothing more is written, so the output never continues after a gap and the
    // first reason is kept.
    if (m_resultFailed)
        return false;
    if (const int error = writeAll(STDOUT_FILENO, data.constData(), data.size())) {
        m_resultFailed = true;
        m_resultError = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    return true;
}

void Terminal::writeErr(const QByteArray &data)
{
    writeAll(STDERR_FILENO, data.constData(), data.size());
}

void Terminal::message(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    // The mutex is not taken here: the overload called takes it, and locking a std::mutex twice in
    // one thread is not allowed.
    message(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Terminal::message(std::string_view line)
{
    std::lock_guard lock(m_mutex);
    eraseBars();
    QByteArray text(line.data(), qsizetype(line.size()));
    text += '\n';
    writeErr(text);
    drawBars();
}

int Terminal::columns() const
{
    winsize ws{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

void Terminal::eraseBars()
{
    if (m_barsShown == 0)
        return;
    // Back to the first bar's line and clear to the end of the screen.
    QByteArray seq = "\r";
    // The cursor stands on the last bar's line, so 3 bars need 2 lines up. One bar needs no move,
    // and a count of 0 would be taken as 1 by common terminals.
    if (m_barsShown > 1)
        seq += "\033[" + QByteArray::number(m_barsShown - 1) + 'A';
    seq += "\033[J";
    writeErr(seq);
    m_barsShown = 0;
}

void Terminal::drawBars()
{
    if (!m_interactive || m_bars.isEmpty())
        return;
    writeErr(m_bars.join(u'\n').toUtf8());
    m_barsShown = int(m_bars.size());
}

void Terminal::showBars(const QStringList &lines)
{
    if (!m_interactive)
        return;
    std::lock_guard lock(m_mutex);
    eraseBars();
    m_bars = lines;
    drawBars();
}

void Terminal::finishBars()
{
    std::lock_guard lock(m_mutex);
    if (m_barsShown > 0)
        writeErr("\n");
    m_barsShown = 0;
    // Without this the next message would draw the finished bars again.
    m_bars.clear();
}
