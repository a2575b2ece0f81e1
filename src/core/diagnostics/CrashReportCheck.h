#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class ODCrashReportSender;
class QObject;
class QSettings;

// The start-up check for crash logs of earlier runs. It looks in the crash log folder (where
// CrashHandler writes) for the first log of this application that is newer than the
// reference date and not yet delivered, and hands it to an ODCrashReportSender. At most one
// report goes out per start; nothing is shown, and start-up never waits for it.
namespace CrashReportCheck {

struct Options
{
    QString folder; // empty: Paths::crashLogsFolder()
    // null: the application's settings. Not owned; must outlive the report under way.
    QSettings *settings = nullptr;
};

// Runs the check on the calling (main) thread. Returns the sender of the report that is
// under way (a child of parent, deleted when it has finished), or null when nothing is sent.
ODCrashReportSender *start(QObject *parent, const Options &options = Options());

// The log to send: the first file below folder (walked depth first, each folder's entries
// in name order, so that logs named by their time come oldest first) whose name begins
// with prefix, whose modification time is later than referenceDate and whose key is
// not among sentKeys. Empty when there is none. Symbolic links are never followed.
QString findCrashLog(const QString &folder,
                     const QString &prefix,
                     const QDateTime &referenceDate,
                     const QStringList &sentKeys = QStringList());

// What identifies a delivered log in the settings: its path below the folder and its
// modification time, so that a new log under an old name is still sent.
QString sentKey(const QString &folder, const QString &path);

} // namespace CrashReportCheck
