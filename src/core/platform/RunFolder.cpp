#include "platform/RunFolder.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcRunFolder, "pavlex.runfolder")

namespace {

const QString kPrefix = u"run-"_s;

// True when nobody holds the marker's lock (its owner has ended). A folder without a marker
// is one whose owner died between making it and locking it, or one being made right now:
// only the first is stale, and it is told apart by age.
bool isStale(const QString &folder)
{
    const QString marker = folder + u'/' + QLatin1StringView(RunFolder::kMarkerName);
    const int fd = ::open(QFile::encodeName(marker).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const QFileInfo info(folder);
        return errno == ENOENT && info.lastModified().secsTo(QDateTime::currentDateTime()) > 60;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A journal of a run that did not finish still needs the folder's encoded copies.
bool isClaimed(const QString &folder)
{
    QFile keep(folder + u'/' + QLatin1StringView(RunFolder::kKeepName));
    if (!keep.open(QIODevice::ReadOnly))
        return false;
    const QString claimant = QString::fromUtf8(keep.readAll()).trimmed();
    return !claimant.isEmpty() && QFileInfo::exists(claimant);
}

} // namespace

bool RunFolder::isInUse(const QString &folder)
{
    return QFileInfo(folder).isDir() && !isStale(folder);
}

bool RunFolder::keepFor(const QString &folder, const QString &claimant)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QFile keep(folder + u'/' + QLatin1StringView(kKeepName));
    if (!keep.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    keep.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return keep.write(claimant.toUtf8() + '\n') > 0;
}

void RunFolder::releaseKeep(const QString &folder)
{
    if (!folder.isEmpty())
        QFile::remove(folder + u'/' + QLatin1StringView(kKeepName));
}

RunFolder::RunFolder(const QString &workFolder)
{
    removeStaleRunFolders(workFolder);
    QDir().mkpath(workFolder);
    for (int attempt = 0; attempt < 16 && m_path.isEmpty(); ++attempt) {
        const QString name = kPrefix + QString::number(QCoreApplication::applicationPid()) + u'-'
                             + QString::number(QRandomGenerator::global()->generate(), 36);
        const QString path = workFolder + u'/' + name;
        // mkdir fails on a folder that exists: nobody else can be handed the same one.
        if (!QDir(workFolder).mkdir(name))
            continue;
        // The marker is locked under a name of its own and only then given its name, so that
        // a claim running at the same time never sees it unlocked.
        const QString marker = path + u'/' + QLatin1StringView(kMarkerName);
        const QString fresh = marker + u".new"_s;
        const int fd = ::open(QFile::encodeName(fresh).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC,
                              0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0
            || ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(marker).constData())
                   != 0) {
            if (fd >= 0)
                ::close(fd);
            QDir(path).removeRecursively();
            continue;
        }
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, pid.constData(), size_t(pid.size()));
        m_lockDescriptor = fd;
        m_path = path;
    }
    if (m_path.isEmpty())
        qCWarning(lcRunFolder).noquote() << "Could not make a run folder in" << workFolder;
}

RunFolder::~RunFolder()
{
    if (m_lockDescriptor >= 0)
        ::close(m_lockDescriptor);
}

void RunFolder::releaseIfEmpty()
{
    if (m_path.isEmpty())
        return;
    QDir folder(m_path);
    const QStringList left = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                              | QDir::System);
    if (left != QStringList{QLatin1StringView(kMarkerName)})
        return;
    folder.remove(QLatin1StringView(kMarkerName));
    if (m_lockDescriptor >= 0) {
        ::close(m_lockDescriptor);
        m_lockDescriptor = -1;
    }
    QDir().rmdir(m_path);
    m_path.clear();
}

int RunFolder::removeStaleRunFolders(const QString &workFolder)
{
    int removed = 0;
    const QDir work(workFolder);
    const QStringList names = work.entryList({kPrefix + u'*'},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString folder = work.filePath(name);
        if (!isStale(folder) || isClaimed(folder))
            continue;
        qCDebug(lcRunFolder).noquote() << "Removing the folder of an ended run:" << folder;
        if (QDir(folder).removeRecursively())
            ++removed;
    }
    return removed;
}

namespace {

std::atomic<RunFolder *> g_processFolder{nullptr};

} // namespace

QString RunFolder::forThisProcess()
{
    // Made once, also when several threads ask first; never destroyed, so the lock is
    // held until the process ends.
    static RunFolder *const folder = [] {
        auto *made = new RunFolder(Paths::workFolder());
        g_processFolder.store(made);
        return made;
    }();
    // A run that left nothing behind leaves no folder either, once the application object
    // goes.
    [[maybe_unused]] static const bool cleanedAtExit = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine([] { folder->releaseIfEmpty(); });
        return true;
    }();
    return folder->path().isEmpty() ? Paths::workFolder() : folder->path();
}

void RunFolder::releaseThisProcessIfEmpty()
{
    if (RunFolder *folder = g_processFolder.load())
        folder->releaseIfEmpty();
}
