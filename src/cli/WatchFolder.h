#pragma once

#include "CommandLine.h"
#include "WatchLedger.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QProcess;
class QSocketNotifier;
class QTimer;
class Terminal;

// `pavlex-cli watch DIR`: takes every file that appears in DIR or below it once it is
// complete, and hands each group of complete files to a run of `pavlex-cli upload` (or
// `encode`) with the watch's destination options, so that they pass the very acceptance
// rules, sizes, quota check and retries of an upload run, keeping their path inside DIR as
// a dropped folder's files do.
//
// Complete: where inotify is there, closed after the last write; and in any case its size
// and modification time unchanged for the settling time. What became of each file goes into
// the folder's ledger once its run has ended. A stop (SIGTERM, Ctrl-C) stops the run under
// way; what it had not finished is not recorded, so the next start takes it again.
class WatchFolder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchFolder)

public:
    WatchFolder(const Invocation &invocation,
                QString program,
                QString password,
                Terminal &terminal,
                QObject *parent = nullptr);
    ~WatchFolder() override;

    void start();
    void stop();

signals:
    // The watch has ended, with pavlex-cli's exit status.
    void finished(int status);

private:
    struct Seen
    {
        qint64 size = -1;
        qint64 modified = 0;
        QElapsedTimer unchanged; // since size and time were last seen to change
    };

    void scan();
    void readNotifications();
    void watchFolderTree(const QString &path);
    void startRun(const QStringList &relativePaths);
    void runEnded();
    QStringList runArguments(const QStringList &paths) const;
    void end(int status);

    Invocation m_inv;
    QString m_program;
    QString m_password;
    Terminal &m_terminal;
    QString m_folder; // absolute, clean
    qint64 m_settleMs = 10000;
    WatchLedger m_ledger;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_sinceFirstScan;
    int m_scans = 0;
    QHash<QString, Seen> m_seen; // relative path -> what was seen of it
    // Files failed in this watch: not taken again until they change or the watch restarts.
    QHash<QString, QPair<qint64, qint64>> m_failedHere;

    int m_inotify = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QString> m_watches;  // inotify watch -> folder
    QSet<QString> m_watchedFolders; // absolute
    QSet<QString> m_beingWritten;   // absolute paths written to and not closed since

    QProcess *m_run = nullptr;
    QHash<QString, Seen> m_inRun; // relative path -> size and time as taken
    int m_status = 0;             // of the last run
    bool m_stopping = false;
    bool m_ended = false;
};
