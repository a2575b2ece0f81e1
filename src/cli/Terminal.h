#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

// Keeps standard output for the command's result alone. Whatever else writes to file
// descriptor 1 (the session core prints one line per upload step there) is taken through a
// pipe and passed on to standard error, between redraws of the progress bars, so that
// `pavlex-cli --json ... | jq` always reads exactly one document.
class Terminal final
{
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // Moves file descriptor 1 to the pipe. Call once, early.
    void captureStandardOutput();
    // Flushes and ends the capture; later writes to descriptor 1 go to standard error.
    void release();

    // The command's result, on the real standard output.
    void writeResult(const QByteArray &data);
    // One message line on standard error (a line feed is added).
    void message(const QString &line);

    bool isInteractive() const { return m_interactive; }
    int columns() const;

    // Interactive: replaces the bars at the bottom of the terminal. Otherwise: ignored.
    void showBars(const QStringList &lines);
    // Leaves the last bars where they are and moves below them.
    void finishBars();

private:
    void readLoop(int fd);
    void writeErr(const QByteArray &data); // without locking
    void eraseBars();                      // with m_mutex held
    void drawBars();                       // with m_mutex held

    int m_resultFd = 1;
    int m_pipeRead = -1;
    bool m_captured = false;
    bool m_interactive = false;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_readerDone;
    bool m_readerFinished = false;
    QStringList m_bars;
    int m_barsShown = 0;
    QByteArray m_partialLine;
};
