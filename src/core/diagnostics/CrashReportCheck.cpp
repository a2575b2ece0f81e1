/*
 * Looks for one unsent crash log at start-up and hands it to a sender that runs on after the call
 * returns. The search walks the folder tree and skips logs no newer than a stored reference date
 * or already listed as delivered. A delivered log is remembered by a key made of its relative path
 * and modification time, which is stored only once the sender reports success. A failed delivery
 * therefore leaves the log to be found again by a later start.
 */
#include "diagnostics/CrashReportCheck.h"

#include "diagnostics/CrashReportSettings.h"
#include "diagnostics/ODCrashReportSender.h"
#include "platform/Logging.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString firstMatch(const QDir &dir,
                   const QString &root,
                   const QString &prefix,
                   const QDateTime &referenceDate,
                   const QStringList &sentKeys,
                   int depth)
{
    // Deep enough for any layout a person would make, and no loop through odd mounts.
    if (depth > 16)
        return {};
    // Files and folders are sorted together by name, and a folder is searched in full before the
    // next entry. Among logs with the same prefix in one folder, the fixed-width date in the name
    // puts the oldest first.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot
                                                        | QDir::NoSymLinks,
                                                    QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            const QString found = firstMatch(QDir(entry.filePath()),
                                             root,
                                             prefix,
                                             referenceDate,
                                             sentKeys,
                                             depth + 1);
            if (!found.isEmpty())
                return found;
            continue;
        }
        if (!entry.fileName().startsWith(prefix))
            continue;
        if (entry.lastModified() <= referenceDate)
            continue;
        if (sentKeys.contains(CrashReportCheck::sentKey(root, entry.filePath())))
            continue;
        return entry.filePath();
    }
    return {};
}

} // namespace

namespace CrashReportCheck {

QString sentKey(const QString &folder, const QString &path)
{
    const QFileInfo info(path);
    return QDir(folder).relativeFilePath(path) + u'@'
           + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QString findCrashLog(const QString &folder,
                     const QString &prefix,
                     const QDateTime &referenceDate,
                     const QStringList &sentKeys)
{
    // An empty path must stop here, because QDir would take it as the current directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return firstMatch(QDir(folder), folder, prefix, referenceDate, sentKeys, 0);
}

ODCrashReportSender *start(QObject *parent, const Options &options)
{
    CrashReportSettings settings(options.settings);
    const QString folder = options.folder.isEmpty() ? Paths::crashLogsFolder() : options.folder;
    const QUrl submissionUrl = settings.submissionUrl();

    QDateTime referenceDate = settings.referenceDate();
    if (!referenceDate.isValid()) {
        // The first start: logs from before it are not ours to send.
        referenceDate = QDateTime::currentDateTimeUtc();
        settings.setReferenceDate(referenceDate);
    }

    // Forget delivered logs that are gone, so the list does not grow without end.
    QStringList sent = settings.sentLogs();
    const qsizetype sentBefore = sent.size();
    sent.removeIf([&folder](const QString &key) {
        const QString path = QDir(folder).filePath(key.section(u'@', 0, -2));
        return !QFileInfo::exists(path) || sentKey(folder, path) != key;
    });
    if (sent.size() != sentBefore)
        settings.setSentLogs(sent);

    const QString crashLog = findCrashLog(folder, Paths::applicationName(), referenceDate, sent);
    if (crashLog.isEmpty())
        return nullptr;
    if (submissionUrl.isEmpty()) {
        PAVLEX_LOG("A crash log was found, but crash reports are turned off");
        return nullptr;
    }

    auto *sender = new ODCrashReportSender(parent);
    sender->setIncludeSystemInformation(settings.includeSystemInformation());
    sender->setReportingLocale(settings.reportingLocale());
    // Taken before sending, so the key describes the log as it was found even if the file changes
    // or disappears meanwhile.
    const QString key = sentKey(folder, crashLog);
    QSettings *injected = options.settings;
    QObject::connect(sender,
                     &ODCrashReportSender::finished,
                     sender,
                     [sender, key, injected](bool delivered) {
                         if (delivered) {
                             // The list is read again because this runs after start() may have
                             // returned. Injected settings must therefore live until the sender
                             // finishes.
                             CrashReportSettings after(injected);
                             QStringList keys = after.sentLogs();
                             if (!keys.contains(key))
                                 keys.append(key);
                             after.setSentLogs(keys);
                         }
                         sender->deleteLater();
                     });
    sender->sendReportForCrashLogPath(crashLog, submissionUrl);
    return sender;
}

} // namespace CrashReportCheck
