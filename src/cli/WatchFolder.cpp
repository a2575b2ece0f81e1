/*
 * Watches a folder tree and passes settled files to a child process, one run at a time. A timer
 * drives the scan, which compares each file with the ledger and with what earlier scans saw;
 * inotify events only add knowledge of files still open for writing. When files are ready, a run
 * starts and scanning pauses until its end, when the JSON it printed is turned into ledger entries
 * and the next scan follows. Every way out goes through one method that emits the final status
 * once. It all depends on a running event loop.
 */
#include "WatchFolder.h"

#include "ExitStatus.h"
#include "Printable.h"
#include "Terminal.h"

#include "platform/ChildProcess.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
#endif

namespace {

// UTC keeps ledger times independent of the machine's time zone.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

// The ledger is built from m_folder, so m_folder must stay declared before m_ledger: members are
// initialised in declaration order.
WatchFolder::WatchFolder(const Invocation &invocation,
                         QString program,
                         QString password,
                         Terminal &terminal,
                         QObject *parent)
    : QObject(parent)
    , m_inv(invocation)
    , m_program(std::move(program))
    , m_password(std::move(password))
    , m_terminal(terminal)
    , m_folder(QDir::cleanPath(QDir(invocation.arguments.value(0)).absolutePath()))
    , m_ledger(m_folder)
{}

WatchFolder::~WatchFolder()
{
#ifdef Q_OS_LINUX
    if (m_inotify >= 0)
        ::close(m_inotify);
#endif
}

// Connect to finished() before calling this, because a missing folder emits it before start()
// returns. The ledger is loaded before the first scan, which relies on it to pass over files
// already dealt with.
void WatchFolder::start()
{
    if (!QFileInfo(m_folder).isDir()) {
        m_terminal.message(tr("No such folder: %1").arg(printable(m_folder)));
        end(ExitStatus::Usage);
        return;
    }
    // The option is in seconds: 2.5 becomes 2500 ms, and a negative value becomes 0.
    m_settleMs = qint64(std::max(0.0, m_inv.settle) * 1000.0);
    QString setAside;
    m_ledger.load(&setAside);
    if (!setAside.isEmpty()) {
        const QString message = tr("The ledger of %1 could not be read; it was set aside as %2 "
                                   "and the folder is taken as new.")
                                    .arg(printable(m_folder), printable(setAside));
        m_terminal.message(message);
        PAVLEX_LOG("{}", message);
    }
#ifdef Q_OS_LINUX
    // If this fails, the descriptor stays negative and completeness rests on size and time alone.
    // Non-blocking mode is required, since readNotifications reads until nothing is left.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &WatchFolder::readNotifications);
    }
#endif
    PAVLEX_LOG("Watching {} (settling time {} ms)", m_folder, m_settleMs);
    m_timer = new QTimer(this);
    // Looks four times per settling time, within 100 to 1000 ms: 2000 ms gives 500, while 10000 ms
    // gives 2500 and is held to 1000.
    m_timer->setInterval(int(std::clamp<qint64>(m_settleMs / 4, 100, 1000)));
    connect(m_timer, &QTimer::timeout, this, &WatchFolder::scan);
    m_timer->start();
    scan();
}

// An inotify watch covers one folder, not what lies below it, so scan() calls this for every
// folder it meets. Known folders return at once; one that could not be watched is not noted and is
// tried again at the next scan.
void WatchFolder::watchFolderTree(const QString &path)
{
#ifdef Q_OS_LINUX
    if (m_inotify < 0 || m_watchedFolders.contains(path))
        return;
    const int watch = ::inotify_add_watch(m_inotify,
                                          QFile::encodeName(path).constData(),
                                          IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR);
    if (watch >= 0) {
        m_watches.insert(watch, path);
        m_watchedFolders.insert(path);
    }
#else
    Q_UNUSED(path)
#endif
}

void WatchFolder::readNotifications()
{
#ifdef Q_OS_LINUX
    // The events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_inotify, buffer, sizeof buffer);
        // The usual way out: a drained non-blocking descriptor returns -1.
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Events vary in length because the name follows the fixed part. Stepping on before
            // the checks lets `continue` move to the next event.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // The kernel has dropped this watch, for instance because the folder was deleted.
            // Forgetting both entries lets a new folder at the same path be watched again.
            if (event->mask & IN_IGNORED) {
                m_watchedFolders.remove(m_watches.take(event->wd));
                continue;
            }
            // Events without a name concern the watched folder itself, not a file in it.
            if (!event->len || !m_watches.contains(event->wd))
                continue;
            const QString path = m_watches.value(event->wd) + u'/'
                                 + QFile::decodeName(QByteArray(event->name));
            // A file written to is complete only once its writer has closed it.
            if (event->mask & IN_MODIFY)
                m_beingWritten.insert(path);
            if (event->mask & IN_CLOSE_WRITE)
                m_beingWritten.remove(path);
        }
    }
#endif
}

void WatchFolder::scan()
{
    // One run at a time: timer ticks during a run do nothing, and files arriving meanwhile are
    // first seen by the scan that follows it.
    if (m_run || m_ended)
        return;
    // Taken before this look, so that every file it reaches has settled at least as long.
    const qint64 sinceFirstScan = m_sinceFirstScan.isValid() ? m_sinceFirstScan.elapsed() : -1;
    const QDir root(m_folder);
    watchFolderTree(m_folder);
    QSet<QString> present;
    QStringList ready;
    // Hidden entries are skipped and links to folders not followed, as in a dropped folder.
    QDirIterator it(m_folder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            watchFolderTree(path);
            continue;
        }
        if (!info.isFile())
            continue;
        // The ledger, m_seen and m_inRun use paths relative to the folder, while m_beingWritten
        // holds absolute ones. Mixing them up would make lookups miss without any error.
        const QString relative = root.relativeFilePath(path);
        const qint64 size = info.size();
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();
        present.insert(relative);
        // Both tests include size and time, so a failed file that is changed afterwards becomes a
        // candidate again.
        if (m_ledger.isDone(relative, size, modified)
            || m_failedHere.value(relative) == qMakePair(size, modified))
            continue;
        Seen &seen = m_seen[relative];
        // A new entry has size -1 and so never matches, which starts its clock. With a settling
        // time of 10 s, a file first seen at 0 s and found grown at 2 s can be taken at 12 s at
        // the earliest.
        if (seen.size != size || seen.modified != modified || !seen.unchanged.isValid()) {
            seen.size = size;
            seen.modified = modified;
            seen.unchanged.start();
            continue;
        }
        if (seen.unchanged.elapsed() >= m_settleMs && !m_beingWritten.contains(path))
            ready.append(relative);
    }
    // Forget files that are gone, so that one returning under the same name settles afresh. This
    // must come before the next step, which keeps an open-for-writing mark only for files still in
    // m_seen.
    m_seen.removeIf([&present](const auto &entry) { return !present.contains(entry.key()); });
    m_beingWritten.removeIf([this, &root](const QString &path) {
        return !m_seen.contains(root.relativeFilePath(path));
    });

    if (m_inv.once) {
        // What is complete once the settling time has passed since the start; what is still
        // being written waits for the next time. The time counts from the end of the first
        // look, when every file there has its own clock running, to the start of this one:
        // counted from before the first look or to the end of this one, the files a long
        // look reaches last might not have settled yet when the time is up, and be left out
        // of the only run (or the run left out altogether).
        if (++m_scans == 1)
            m_sinceFirstScan.start();
        // With 10000 ms to settle, a scan starting 9900 ms after the first one ended returns here,
        // and one starting at 10900 ms goes on. The first scan has -1 and never passes.
        if (m_scans < 2 || sinceFirstScan < m_settleMs)
            return;
        if (ready.isEmpty()) {
            end(ExitStatus::Done);
            return;
        }
    }
    if (!ready.isEmpty()) {
        // The directory iterator promises no order; sorting makes the order of a run predictable.
        std::sort(ready.begin(), ready.end());
        startRun(ready);
    }
}

// Rebuilds a command line from the watch's own options. The password is left out and only
// announced with --password-stdin, because arguments can be seen in process listings; startRun
// must then write it.
QStringList WatchFolder::runArguments(const QStringList &paths) const
{
    QStringList a;
    if (m_inv.hasSignInOptions())
        a << u"--server"_s << m_inv.server << u"--user"_s << m_inv.user << u"--password-stdin"_s;
    if (!m_inv.caFile.isEmpty())
        a << u"--ca-file"_s << m_inv.caFile;
    a << u"--json"_s;
    if (m_inv.verbose)
        a << u"--verbose"_s;
    if (!m_inv.output.isEmpty()) {
        a << u"encode"_s << u"--output"_s << m_inv.output;
    } else {
        a << u"upload"_s;
        if (m_inv.mediaLibrary) {
            a << u"--media-library"_s;
            if (!m_inv.category.isEmpty())
                a << u"--category"_s << m_inv.category;
            for (const auto &[name, value] : m_inv.credits)
                a << u"--credit"_s << name + u'=' + value;
        } else {
            a << u"--project"_s << m_inv.project << u"--folder"_s << m_inv.folder;
            if (m_inv.hasDescription)
                a << u"--description"_s << m_inv.description;
            if (m_inv.doNotEncode)
                a << u"--do-not-encode"_s;
        }
        for (const QString &tag : m_inv.tags)
            a << u"--tag"_s << tag;
        // Here 0 is a real value and is passed on, negative meaning not given. For size, retry and
        // jobs below, 0 itself means not given.
        if (m_inv.limitRate >= 0)
            a << u"--limit-rate"_s << QString::number(m_inv.limitRate);
        if (m_inv.attempts >= 0)
            a << u"--attempts"_s << QString::number(m_inv.attempts);
    }
    if (m_inv.size > 0)
        a << u"--size"_s << QString::number(m_inv.size);
    if (m_inv.preserveOriginal)
        a << u"--preserve-original"_s;
    if (m_inv.retry > 0)
        a << u"--retry"_s << QString::number(m_inv.retry);
    if (m_inv.jobs > 0)
        a << u"--jobs"_s << QString::number(m_inv.jobs);
    // The base folder lets the run work out each file's path inside the watched folder. By
    // convention "--" ends the options, so what follows is read as paths.
    a << u"--relative-to"_s << m_folder << u"--"_s << paths;
    return a;
}

void WatchFolder::startRun(const QStringList &relativePaths)
{
    const QDir root(m_folder);
    QStringList paths;
    m_inRun.clear();
    for (const QString &relative : relativePaths) {
        paths << root.filePath(relative);
        // Keeps the size and time on which the file was judged complete. runEnded records these
        // and not the current ones, so a file altered during the run differs from its entry.
        m_inRun.insert(relative, m_seen.value(relative));
    }
    m_terminal.message(
        tr("Taking %n file(s) from %1", nullptr, int(paths.size())).arg(printable(m_folder)));
    m_run = new QProcess(this);
    ChildProcess::bindToParent(*m_run);
    // The run's messages and progress reach the watch's standard error as they come.
    m_run->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_run, &QProcess::finished, this, &WatchFolder::runEnded);
    connect(m_run, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess does not emit finished() when the program cannot start, so the end is reported
        // from here. It is queued because the error may arise inside start(), and runEnded clears
        // m_run, which startRun still uses afterwards.
        if (error == QProcess::FailedToStart)
            QMetaObject::invokeMethod(this, &WatchFolder::runEnded, Qt::QueuedConnection);
    });
    // The watch's ledger keeps the run's place: the run keeps no journal of its own, which
    // a resume would send a second time beside the watch's next take.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PAVLEX_WATCH_RUN"_s, u"1"_s);
    m_run->setProcessEnvironment(environment);
    m_run->start(m_program, runArguments(paths));
    if (m_inv.hasSignInOptions())
        m_run->write(m_password.toUtf8() + '\n');
    // QProcess buffers the password line and closes the channel once it is written, so the child
    // reads it and then meets end of input.
    m_run->closeWriteChannel();
}

void WatchFolder::runEnded()
{
    // Taking the pointer out first makes a second call harmless and lets scan() work again.
    QProcess *run = std::exchange(m_run, nullptr);
    if (!run)
        return;
    // A process that never started still has the default NormalExit status, hence the second test.
    // A crash or failed start counts as RunFailed.
    const bool exited = run->exitStatus() == QProcess::NormalExit
                        && run->error() != QProcess::FailedToStart;
    const int status = exited ? run->exitCode() : ExitStatus::RunFailed;
    // Output that is not a JSON object gives an empty one, and then no file is recorded.
    const QJsonObject result = QJsonDocument::fromJson(run->readAllStandardOutput()).object();
    run->deleteLater();

    const QDir root(m_folder);
    const QJsonObject reasons = result.value(u"reasons"_s).toObject();
    // Records each file of one result list under the given outcome. The reason is looked up by the
    // path exactly as the run printed it, while the ledger key is the relative path.
    const auto recordAll = [&](const QString &list, const QString &outcome) {
        for (const QJsonValue &value : result.value(list).toArray()) {
            const QString path = value.toString();
            const QString relative = root.relativeFilePath(path);
            // Paths that were not handed to this run have no stored size and time, so they are
            // passed over.
            if (!m_inRun.contains(relative))
                continue;
            const Seen seen = m_inRun.value(relative);
            WatchLedger::Entry entry;
            entry.size = seen.size;
            entry.modified = seen.modified;
            entry.result = outcome;
            entry.reason = reasons.value(path).toString();
            entry.time = nowText();
            if (outcome == "failed"_L1 || outcome == "refused"_L1) {
                m_terminal.message(outcome + u'\t' + printable(path) + u'\t'
                                   + printable(entry.reason));
                PAVLEX_LOG("Watch folder: {} {}: {}", outcome, path, entry.reason);
            }
            // Remembered with size and time, so scan() leaves the file alone while it stays as it
            // was.
            if (outcome == "failed"_L1)
                m_failedHere.insert(relative, {seen.size, seen.modified});
            m_ledger.record(relative, entry);
            // Dropping the entry means a later change to the file is timed from the start.
            m_seen.remove(relative);
        }
    };
    // The run's "uploaded" list is read in both modes; with an output folder set, the ledger calls
    // those files "encoded".
    recordAll(u"uploaded"_s, m_inv.output.isEmpty() ? u"uploaded"_s : u"encoded"_s);
    recordAll(u"refused"_s, u"refused"_s);
    // A stopped run's unfinished files are not failures: the next start takes them again.
    if (!m_stopping)
        recordAll(u"failed"_s, u"failed"_s);
    m_inRun.clear();
    // A failed save is reported, and the watch carries on.
    if (QString error; !m_ledger.save(&error)) {
        const QString message = tr("The ledger of %1 could not be written: %2")
                                    .arg(printable(m_folder), error);
        m_terminal.message(message);
        PAVLEX_LOG("{}", message);
    }
    m_status = status;

    if (m_stopping) {
        // A one-time watch that was stopped did not complete its job and reports RunFailed; for a
        // continuous watch, being stopped is the normal end.
        end(m_inv.once ? ExitStatus::RunFailed : ExitStatus::Done);
        return;
    }
    // Nothing a later run could mend: a wrong command line, no account.
    if (m_inv.once || status == ExitStatus::Usage || status == ExitStatus::NotSignedIn) {
        end(status);
        return;
    }
    // Looks again at once instead of waiting for the timer, since files may have arrived during
    // the run.
    scan();
}

// With a run under way this only asks it to terminate; finished() comes later from runEnded, so
// the event loop must keep going until then. Further calls do nothing.
void WatchFolder::stop()
{
    if (m_stopping || m_ended)
        return;
    m_stopping = true;
    if (m_run) {
        // The run stops as Ctrl-C stops it and reports what it finished.
        m_run->terminate();
        return;
    }
    end(m_inv.once ? ExitStatus::RunFailed : ExitStatus::Done);
}

void WatchFolder::end(int status)
{
    if (m_ended)
        return;
    // Set before the signal, so a slot that calls stop() cannot cause a second finished().
    m_ended = true;
    if (m_timer)
        m_timer->stop();
    emit finished(status);
}
