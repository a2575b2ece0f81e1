#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <mutex>
#include <string_view>

// Standard output carries the command's result alone, so that `pavlex-cli --json ... | jq`
// always reads exactly one document; messages, the progress bars and (with --verbose) the
// session's log lines go to standard error.
class Terminal final
{
public:
    Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // The command's result, on standard output. False once any part of the result could not
    // be written (standard output closed, a full disk, a closed pipe).
    bool writeResult(const QByteArray &data);
    bool resultFailed() const { return m_resultFailed; }
    // The reason of the first failed write, for the message.
    QString resultError() const { return m_resultError; }

    // One message line on standard error (a line feed is added). Safe from any thread.
    void message(const QString &line);
    void message(std::string_view line);

    // Interactive: the progress bars are redrawn in place at the bottom of the terminal.
    // Otherwise each progress step is a line of its own, without a cursor movement.
    bool isInteractive() const { return m_interactive; }
    // Whether standard error takes bars drawn in place: a terminal whose TERM is set and
    // not "dumb".
    static bool drawsInPlace(bool standardErrorIsTerminal, const QByteArray &term);
    int columns() const;

    // Interactive: replaces the bars at the bottom of the terminal. Otherwise: ignored.
    void showBars(const QStringList &lines);
    // Leaves the last bars where they are and moves below them.
    void finishBars();

private:
    void writeErr(const QByteArray &data); // with m_mutex held
    void eraseBars();                      // with m_mutex held
    void drawBars();                       // with m_mutex held

    bool m_interactive = false;
    bool m_resultFailed = false;
    QString m_resultError;
    std::mutex m_mutex;
    QStringList m_bars;
    int m_barsShown = 0;
};
