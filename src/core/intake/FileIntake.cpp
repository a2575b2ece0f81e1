#include "intake/FileIntake.h"

#include "model/File.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "session/NotificationCenter.h"
#include "session/Notifications.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString refusalReason(FileAcceptance::Destination destination)
{
    switch (destination) {
    case FileAcceptance::Destination::MediaLibrary:
        return QStringLiteral("file type not supported by the Media Library");
    case FileAcceptance::Destination::Projects:
        return QStringLiteral("file type not supported");
    case FileAcceptance::Destination::Local:
        return QStringLiteral("not a video or audio file");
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
        joined += QLatin1Char(' ') + items.at(i) + QLatin1Char(',');
    if (items.size() > 3)
        return moreFormat.arg(joined);
    joined.chop(1);
    return format.arg(joined);
}

} // namespace

QList<IntakeRefusal> IntakeBatch::refusedOfKind(IntakeRefusal::Kind kind) const
{
    QList<IntakeRefusal> out;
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
    for (const IntakeRefusal &refusal : refusedOfKind(IntakeRefusal::Kind::Unreadable))
        items << QStringLiteral("%1 (%2)").arg(refusal.path, refusal.reason);
    return firstThree(items,
                      QStringLiteral("Some items could not be read and were left out:%1"),
                      QStringLiteral("Some items could not be read and were left out:%1 and more"));
}

FileIntake::FileIntake(DataManager *session, Destination destination, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_destination(destination)
{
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
    const QList<FilePtr> held = std::exchange(m_heldAnswers, {});
    for (const FilePtr &file : held)
        onProbed(file);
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
    if (!beginBatch())
        return false;
    for (const QUrl &url : urls) {
        const QByteArray path = nativePathOfUrl(url);
        if (path.isEmpty())
            refuse(IntakeRefusal::Kind::Missing,
                   url.toDisplayString(),
                   QStringLiteral("not a file on this computer"));
        else
            addGiven(path, folders);
    }
    endBatch();
    return true;
}

QByteArray FileIntake::nativePathOfUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

bool FileIntake::addNativePaths(const QList<QByteArray> &paths, Folders folders)
{
    if (!beginBatch())
        return false;
    for (const QByteArray &path : paths)
        addGiven(path, folders);
    endBatch();
    return true;
}

bool FileIntake::beginBatch()
{
    if (m_batchOpen)
        return false;
    m_batchOpen = true;
    m_batch = IntakeBatch();
    m_waiting.clear();
    m_heldAnswers.clear();
    m_adding = true;
    return true;
}

void FileIntake::endBatch()
{
    m_adding = false;
    deliverIfComplete();
}

void FileIntake::discardBatch()
{
    m_batchOpen = false;
    m_batch = IntakeBatch();
    m_waiting.clear();
    m_heldAnswers.clear();
}

void FileIntake::addGiven(const QByteArray &native, Folders folders)
{
    using Kind = FolderWalk::GivenPath::Kind;
    const FolderWalk::GivenPath given = FolderWalk::examineGivenPath(native);
    switch (given.kind) {
    case Kind::Missing:
        refuse(IntakeRefusal::Kind::Missing, given.path, given.reason);
        return;
    case Kind::Problem:
        refuse(IntakeRefusal::Kind::Unreadable, given.path, given.reason);
        return;
    case Kind::File:
        addFile(given.path, {});
        return;
    case Kind::Folder:
        break;
    }
    if (folders == Folders::FilesOnly) {
        refuse(IntakeRefusal::Kind::NotSupported, given.path, refusalReason(m_destination));
        return;
    }
    // The folder's entry goes into the list at once, before the files found inside it. It
    // is never probed and never sent; its size does not count.
    auto entry = std::make_shared<File>();
    entry->setUrl(QUrl::fromLocalFile(given.path));
    entry->setSize(0);
    entry->setIsFolderEntry(true);
    emit folderEntryAdded(entry);

    const FolderWalk::Result walk = FolderWalk::walkDroppedFolder(given.native);
    // Problems first would reorder nothing the user sees: each list keeps the walk's order.
    for (const FolderWalk::FoundFile &found : walk.files)
        addFile(found.path, found.relativePath);
    for (const FolderWalk::Problem &problem : walk.problems)
        refuse(IntakeRefusal::Kind::Unreadable, problem.path, problem.reason);
}

void FileIntake::addFile(const QString &path, const QString &relativePath)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_listContains && m_listContains(url))
        return;
    if (m_skipDuplicatesInBatch) {
        const auto same = [&url](const FilePtr &f) { return f->url() == url; };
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

    if (m_probeEverything || !FileAcceptance::isFileSupported(path)) {
        m_waiting << file;
        m_batch.probed << file;
        m_session->addVideoDetailsToFileIfNeeded(file);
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
    if (!file || !m_waiting.contains(file))
        return;
    if (!m_active) {
        if (!m_heldAnswers.contains(file))
            m_heldAnswers << file;
        return;
    }
    m_waiting.removeOne(file);
    const QString path = file->url().toLocalFile();
    if (FileAcceptance::isAccepted(m_destination, path, true, file->isVideo(), file->isAudio()))
        m_batch.files << file;
    else
        refuse(IntakeRefusal::Kind::NotSupported, path, refusalReason(m_destination));
    deliverIfComplete();
}

void FileIntake::deliverIfComplete()
{
    if (!m_batchOpen || m_adding || !m_waiting.isEmpty() || !m_active)
        return;
    m_batchOpen = false;
    const IntakeBatch batch = std::exchange(m_batch, IntakeBatch());
    PAVLEX_LOG("Intake: {} file(s) taken, {} refused", batch.files.size(), batch.refused.size());
    emit batchReady(batch);
}

QList<FilePtr> FileIntake::filesInsideFolderEntry(const QList<FilePtr> &list,
                                                  const FilePtr &folderEntry)
{
    QList<FilePtr> inside;
    if (!folderEntry)
        return inside;
    const QString prefix = folderEntry->url().toString() + QLatin1Char('/');
    for (const FilePtr &file : list)
        if (file != folderEntry && file->url().toString().startsWith(prefix))
            inside << file;
    return inside;
}

QList<FilePtr> FileIntake::withoutFolderEntries(const QList<FilePtr> &list)
{
    QList<FilePtr> out;
    for (const FilePtr &file : list)
        if (!file->isFolderEntry())
            out << file;
    return out;
}
