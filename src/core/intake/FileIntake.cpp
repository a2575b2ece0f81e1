/*
 * Turns given paths or URLs into one batch of accepted files and refusals. start() sends the paths
 * to examine() on a worker, which returns an ordered list of steps; these are applied on the main
 * thread, where addFile() either decides at once or asks for a probe. Probe answers come back as
 * notifications to onProbed(), and deliverIfComplete() hands the batch over when the walk is
 * applied, no file is waiting and the intake is active. One batch is open at a time, and its
 * number lets a late walk result be recognised and dropped.
 */
#include "intake/FileIntake.h"

#include "intake/DetailsLoader.h"
#include "model/File.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Also the reason given for a folder refused under Folders::FilesOnly, not just for files.
QString refusalReason(FileAcceptance::Destination destination)
{
    switch (destination) {
    case FileAcceptance::Destination::MediaLibrary:
        return QCoreApplication::translate("FileIntake",
                                           "file type not supported by the Media Library");
    case FileAcceptance::Destination::Projects:
        return QCoreApplication::translate("FileIntake", "file type not supported");
    case FileAcceptance::Destination::Local:
        return QCoreApplication::translate("FileIntake", "not a video or audio file");
    }
    return {};
}

// The first three items, each after a space and followed by a comma; the last comma is
// dropped unless "and more" follows.
QString firstThree(const QStringList &items, const QString &format, const QString &moreFormat)
{
    if (items.isEmpty())
        return {};
    QString joined;
    for (qsizetype i = 0; i < items.size() && i < 3; ++i)
        joined += u' ' + items.at(i) + u',';
    if (items.size() > 3)
        return moreFormat.arg(joined);
    joined.chop(1);
    return format.arg(joined);
}

} // namespace

QList<IntakeRefusal> IntakeBatch::refusedOfKind(IntakeRefusal::Kind kind) const
{
    QList<IntakeRefusal> out;
    // Keeps the order of refused, so the messages built from it name items in the order they were
    // met.
    for (const IntakeRefusal &refusal : refused)
        if (refusal.kind == kind)
            out << refusal;
    return out;
}

QStringList IntakeBatch::notSupportedNames() const
{
    QStringList names;
    for (const IntakeRefusal &refusal : refusedOfKind(IntakeRefusal::Kind::NotSupported))
        names << QFileInfo(refusal.path).fileName().toLower();
    return names;
}

QString IntakeBatch::notSupportedMessage() const
{
    return FileAcceptance::notSupportedMessage(notSupportedNames());
}

QString IntakeBatch::unreadableMessage() const
{
    QStringList items;
    // The two-string arg() fills both places in one pass, so a path that itself contains "%2" is
    // kept as it is. Two chained calls would put the reason into the path.
    for (const IntakeRefusal &refusal : refusedOfKind(IntakeRefusal::Kind::Unreadable))
        items << u"%1 (%2)"_s.arg(refusal.path, refusal.reason);
    return firstThree(
        items,
        QCoreApplication::translate("FileIntake",
                                    "Some items could not be read and were left out:%1"),
        QCoreApplication::translate("FileIntake",
                                    "Some items could not be read and were left out:%1 and more"));
}

FileIntake::FileIntake(DetailsLoader *loader, Destination destination, QObject *parent)
    : QObject(parent)
    , m_loader(loader)
    , m_destination(destination)
{
    // The notification is shared, so answers for other intakes' files arrive here too; onProbed()
    // sorts them out. An object that holds no FilePtr becomes a null pointer, which is ignored
    // there.
    NotificationCenter::defaultCenter().addObserver(this,
                                                    kNotificationDidFinishLoadingDetailsForFile,
                                                    [this](const QVariant &object) {
                                                        onProbed(object.value<FilePtr>());
                                                    });
}

FileIntake::~FileIntake() = default;

void FileIntake::setListContains(std::function<bool(const QUrl &)> contains)
{
    m_listContains = std::move(contains);
}

void FileIntake::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (!m_active)
        return;
    // m_active is already true here; otherwise onProbed() would put each answer straight back
    // among the held ones. The list is emptied before the replay for the same reason of not mixing
    // old and new answers.
    const QList<FilePtr> held = std::exchange(m_heldAnswers, {});
    for (const FilePtr &file : held)
        onProbed(file);
    // Needed when the batch became complete while inactive without any held answer, for instance
    // when no file needed a probe. If the replay has already delivered the batch, it is closed and
    // this does nothing.
    deliverIfComplete();
}

bool FileIntake::addPaths(const QStringList &paths, Folders folders)
{
    QList<QByteArray> native;
    native.reserve(paths.size());
    for (const QString &path : paths)
        native << QFile::encodeName(path);
    return addNativePaths(native, folders);
}

bool FileIntake::addUrls(const QList<QUrl> &urls, Folders folders)
{
    QList<Given> given;
    for (const QUrl &url : urls) {
        const QByteArray path = nativePathOfUrl(url);
        // An empty native path is paired with the URL's text, which examine() later reports as the
        // refused item.
        given.append({path, path.isEmpty() ? url.toDisplayString() : QString()});
    }
    return start(given, folders);
}

QByteArray FileIntake::nativePathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    if (!url.host().isEmpty() && url.host() != "localhost"_L1)
        return {};
    // The fully encoded path is plain ASCII, so toLatin1() loses nothing, and decoding restores
    // the raw bytes: "/a%FFb" becomes "/a", the byte FF, then "b".
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

bool FileIntake::addNativePaths(const QList<QByteArray> &paths, Folders folders)
{
    QList<Given> given;
    for (const QByteArray &path : paths)
        given.append({path, QString()});
    return start(given, folders);
}

namespace {

// What the worker found for the given paths, in order: folder entries, files and what was
// left out. Only file system calls happen here; records are made on the main thread.
struct Step
{
    enum class Type { FolderEntry, File, FolderNotTaken, Refusal };
    Type type = Type::File;
    QString path;
    QString relativePath;
    IntakeRefusal::Kind kind = IntakeRefusal::Kind::Unreadable;
    QString reason;
    FileIdentity identity = {}; // of a file found in a dropped folder
};

// Runs on the worker with its own copies of the arguments and touches no member of the intake.
// natives and notLocal run in parallel: entry k of both describes the same given item, so they
// must have the same length.
QList<Step> examine(const QList<QByteArray> &natives,
                    const QStringList &notLocal,
                    FileIntake::Folders folders)
{
    using Kind = FolderWalk::GivenPath::Kind;
    QList<Step> steps;
    for (qsizetype k = 0; k < natives.size(); ++k) {
        if (!notLocal.at(k).isEmpty()) {
            steps.append({Step::Type::Refusal,
                          notLocal.at(k),
                          {},
                          IntakeRefusal::Kind::Missing,
                          QCoreApplication::translate("FileIntake", "not a file on this computer")});
            continue;
        }
        const FolderWalk::GivenPath given = FolderWalk::examineGivenPath(natives.at(k));
        switch (given.kind) {
        case Kind::Missing:
            steps.append(
                {Step::Type::Refusal, given.path, {}, IntakeRefusal::Kind::Missing, given.reason});
            continue;
        case Kind::Problem:
            // Unreadable items appear in unreadableMessage(), while Missing ones do not, so the
            // two kinds must stay apart.
            steps.append(
                {Step::Type::Refusal, given.path, {}, IntakeRefusal::Kind::Unreadable, given.reason});
            continue;
        case Kind::File:
            steps.append({Step::Type::File, given.path, {}, {}, {}});
            continue;
        case Kind::Folder:
            // This break leaves only the switch and goes on to the folder handling below; the
            // other cases use continue to move to the next given path.
            break;
        }
        if (folders == FileIntake::Folders::FilesOnly) {
            steps.append({Step::Type::FolderNotTaken, given.path, {}, {}, {}});
            continue;
        }
        steps.append({Step::Type::FolderEntry, given.path, {}, {}, {}});
        const FolderWalk::Result walk = FolderWalk::walkDroppedFolder(given.native);
        for (const FolderWalk::FoundFile &found : walk.files)
            steps.append({Step::Type::File, found.path, found.relativePath, {}, {}, found.identity});
        // Problems follow the folder's files, and none of them stops the files already found from
        // being taken.
        for (const FolderWalk::Problem &problem : walk.problems)
            steps.append({Step::Type::Refusal,
                          problem.path,
                          {},
                          IntakeRefusal::Kind::Unreadable,
                          problem.reason});
    }
    return steps;
}

} // namespace

bool FileIntake::start(const QList<Given> &given, Folders folders)
{
    if (m_batchOpen)
        return false;
    m_batchOpen = true;
    m_batch = IntakeBatch();
    m_waiting.clear();
    m_heldAnswers.clear();
    m_givenOrder.clear();
    m_examining = true;
    // The finished handler keeps this number and compares it with m_batchNumber, which moves on
    // with each start or discard.
    const quint64 number = ++m_batchNumber;

    QList<QByteArray> natives;
    QStringList notLocal;
    for (const Given &g : given) {
        natives << g.native;
        notLocal << g.notLocal;
    }
    // A dropped folder may hold thousands of entries, or sit on a slow disk or share: the
    // walk runs on a worker, and its result is applied here on the main thread.
    auto *watcher = new QFutureWatcher<QList<Step>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, number] {
        // Scheduled before the number check, so the watcher of a discarded batch is freed too. It
        // is not deleted directly because its own signal is still being delivered.
        watcher->deleteLater();
        if (number != m_batchNumber)
            return; // discarded meanwhile
        const QList<Step> steps = watcher->result();
        for (const Step &step : steps) {
            switch (step.type) {
            case Step::Type::FolderEntry: {
                // The folder's entry goes into the list before the files found inside it.
                // It is never probed and never sent; its size does not count.
                auto entry = std::make_shared<File>();
                entry->setUrl(QUrl::fromLocalFile(step.path));
                entry->setSize(0);
                entry->setIsFolderEntry(true);
                emit folderEntryAdded(entry);
                break;
            }
            case Step::Type::File:
                addFile(step.path, step.relativePath, step.identity);
                break;
            case Step::Type::FolderNotTaken:
                // Recorded as NotSupported, so a folder /home/u/Trip shows up as "trip" in the
                // unsupported files message.
                refuse(IntakeRefusal::Kind::NotSupported, step.path, refusalReason(m_destination));
                break;
            case Step::Type::Refusal:
                refuse(step.kind, step.path, step.reason);
                break;
            }
        }
        // Cleared only after the last step. Until then deliverIfComplete() returns early, so a
        // probe answering during the loop cannot hand over half a batch.
        m_examining = false;
        emit pathsExamined();
        // Completes a batch in which nothing waits for a probe, including one started with an
        // empty list.
        deliverIfComplete();
    });
    // The watcher is connected before it gets the future, so even a walk that ends at once is
    // noticed. run() copies the arguments, which therefore outlive this function.
    watcher->setFuture(QtConcurrent::run(examine, natives, notLocal, folders));
    return true;
}

void FileIntake::discardBatch()
{
    // The worker is not stopped; its result simply no longer matches the number and is dropped.
    ++m_batchNumber;
    m_batchOpen = false;
    m_examining = false;
    m_batch = IntakeBatch();
    // With no file waiting, onProbed() ignores answers still on their way for this batch.
    m_waiting.clear();
    m_heldAnswers.clear();
    m_givenOrder.clear();
}

void FileIntake::addFile(const QString &path,
                         const QString &relativePath,
                         const FileIdentity &identity)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_listContains && m_listContains(url))
        return;
    if (m_skipDuplicatesInBatch) {
        const auto same = [&url](const FilePtr &f) { return f->url() == url; };
        // Both lists are needed: files holds those accepted without a probe, probed those sent to
        // it, including the ones still waiting. A file refused by extension alone is in neither,
        // hence the search through refused below.
        if (std::any_of(m_batch.files.cbegin(), m_batch.files.cend(), same)
            || std::any_of(m_batch.probed.cbegin(), m_batch.probed.cend(), same))
            return;
        for (const IntakeRefusal &refusal : std::as_const(m_batch.refused))
            if (refusal.path == path)
                return;
    }
    auto file = std::make_shared<File>();
    file->setUrl(url);
    if (!relativePath.isEmpty())
        file->setRelativePath(relativePath);
    file->setIdentity(identity);
    // A counter, not the table's size: a refused file's record is gone at once, and the
    // next record may take its address.
    m_givenOrder.insert(file.get(), ++m_givenCount);

    // For the Media Library, clip.mov is probed, a.png is taken at once and notes.txt is refused
    // at once, because "txt" needs no probe but is not in that destination's list.
    if (m_probeEverything || !FileAcceptance::isFileSupported(path)) {
        // The file must be waiting before the loader is called: an answer arriving during that
        // call would otherwise be ignored, and the batch would never complete.
        m_waiting << file;
        m_batch.probed << file;
        m_loader->addVideoDetailsToFileIfNeeded(file);
    } else if (FileAcceptance::isAccepted(m_destination, path, false, false, false)) {
        m_batch.files << file;
    } else {
        refuse(IntakeRefusal::Kind::NotSupported, path, refusalReason(m_destination));
    }
}

void FileIntake::refuse(IntakeRefusal::Kind kind, const QString &path, const QString &reason)
{
    m_batch.refused.append({kind, path, reason});
}

void FileIntake::onProbed(const FilePtr &file)
{
    // Drops null, files of other intakes or discarded batches, and a second answer for a file
    // already dealt with.
    if (!file || !m_waiting.contains(file))
        return;
    // A held file stays in m_waiting, which keeps the batch open until setActive(true) replays the
    // answer.
    if (!m_active) {
        if (!m_heldAnswers.contains(file))
            m_heldAnswers << file;
        return;
    }
    m_waiting.removeOne(file);
    const QString path = file->url().toLocalFile();
    // Checked before the acceptance rule, so a failed probe is recorded as a tool failure and not
    // as an unsupported type, even when the extension alone would have been accepted.
    if (!file->probeFailure().isEmpty())
        refuse(IntakeRefusal::Kind::ToolFailed, path, file->probeFailure());
    else if (FileAcceptance::isAccepted(m_destination, path, true, file->isVideo(), file->isAudio()))
        m_batch.files << file;
    else
        refuse(IntakeRefusal::Kind::NotSupported, path, refusalReason(m_destination));
    deliverIfComplete();
}

void FileIntake::deliverIfComplete()
{
    if (!m_batchOpen || m_examining || !m_waiting.isEmpty() || !m_active)
        return;
    // The batch is closed and moved out before the signal, so a slot of batchReady() may start the
    // next batch. Resetting this state after the emit would wipe that new batch.
    m_batchOpen = false;
    IntakeBatch batch = std::exchange(m_batch, IntakeBatch());
    // The order the files were given in, not the order their probes answered in (which
    // differs from run to run).
    std::stable_sort(batch.files.begin(),
                     batch.files.end(),
                     [this](const FilePtr &a, const FilePtr &b) {
                         // If clip.mov is given first and b.txt second to Projects, b.txt is
                         // stored at once and clip.mov after its probe; their numbers 1 and 2 put
                         // clip.mov in front again. The raw pointers are valid keys because
                         // batch.files still owns the records.
                         return m_givenOrder.value(a.get()) < m_givenOrder.value(b.get());
                     });
    m_givenOrder.clear();
    PAVLEX_LOG("Intake: {} file(s) taken, {} refused", batch.files.size(), batch.refused.size());
    emit batchReady(batch);
}

QList<FilePtr> FileIntake::filesInsideFolderEntry(const QList<FilePtr> &list,
                                                  const FilePtr &folderEntry)
{
    QList<FilePtr> inside;
    if (!folderEntry)
        return inside;
    const QString prefix = folderEntry->url().toString() + u'/';
    for (const FilePtr &file : list)
        if (file != folderEntry && file->url().toString().startsWith(prefix))
            inside << file;
    return inside;
}

QList<FilePtr> FileIntake::withoutFolderEntries(const QList<FilePtr> &list)
{
    QList<FilePtr> out;
    // Builds a new list in the same order; the given one is unchanged and, as above, must not
    // contain null.
    for (const FilePtr &file : list)
        if (!file->isFolderEntry())
            out << file;
    return out;
}
