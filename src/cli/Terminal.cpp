#include "Terminal.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

void writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= n;
    }
}

} // namespace

Terminal::Terminal()
{
    m_interactive = ::isatty(STDERR_FILENO) == 1;
}

Terminal::~Terminal()
{
    release();
}

void Terminal::captureStandardOutput()
{
    if (m_captured)
        return;
    std::fflush(stdout);
    const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    int fds[2];
    if (saved < 0 || ::pipe2(fds, O_CLOEXEC) != 0) {
        // Without a pipe, at least keep the result apart: strays go straight to stderr.
        if (saved >= 0) {
            m_resultFd = saved;
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            m_captured = true;
        }
        return;
    }
    m_resultFd = saved;
    ::dup2(fds[1], STDOUT_FILENO); // the copy on descriptor 1 is inherited without CLOEXEC
    ::close(fds[1]);
    m_pipeRead = fds[0];
    m_captured = true;
    m_readerFinished = false;
    m_reader = std::thread([this, fd = fds[0]] { readLoop(fd); });
}

void Terminal::readLoop(int fd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::lock_guard lock(m_mutex);
        m_partialLine.append(buffer, n);
        const qsizetype end = m_partialLine.lastIndexOf('\n');
        if (end < 0 && m_partialLine.size() < 4096)
            continue;
        const qsizetype cut = end < 0 ? m_partialLine.size() : end + 1;
        eraseBars();
        writeErr(m_partialLine.left(cut));
        m_partialLine.remove(0, cut);
        drawBars();
    }
    std::lock_guard lock(m_mutex);
    if (!m_partialLine.isEmpty()) {
        eraseBars();
        writeErr(m_partialLine + '\n');
        m_partialLine.clear();
        drawBars();
    }
    m_readerFinished = true;
    m_readerDone.notify_all();
}

void Terminal::release()
{
    if (!m_captured)
        return;
    std::fflush(stdout);
    // Pointing descriptor 1 at stderr closes the pipe's last write end we hold, so the
    // reader sees the end of its input once every child that inherited it has gone too.
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    if (m_reader.joinable()) {
        std::unique_lock lock(m_mutex);
        const bool done = m_readerDone.wait_for(lock, std::chrono::seconds(2), [this] {
            return m_readerFinished;
        });
        lock.unlock();
        if (done)
            m_reader.join();
        else
            m_reader.detach(); // a stray child still holds the pipe; do not hang on it
    }
    if (m_resultFd != STDOUT_FILENO)
        ::close(m_resultFd);
    m_resultFd = STDOUT_FILENO;
    m_captured = false;
}

void Terminal::writeResult(const QByteArray &data)
{
    writeAll(m_resultFd, data.constData(), data.size());
}

void Terminal::writeErr(const QByteArray &data)
{
    writeAll(STDERR_FILENO, data.constData(), data.size());
}

void Terminal::message(const QString &line)
{
    std::lock_guard lock(m_mutex);
    eraseBars();
    writeErr(line.toUtf8() + '\n');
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
    writeErr(m_bars.join(QLatin1Char('\n')).toUtf8());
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
    m_bars.clear();
}
