/*
 * Takes the journal entries that are not done through a fresh intake, then matches what comes back
 * to its entry by local path and puts the journalled choices on it. start() sets this going and
 * batchReady() finishes it when the intake reports, so the result comes through prepared and not
 * as a return value. The refusals and the count of reused copies are filled in before that signal,
 * so its receivers can read both.
 */
#include "session/RunResume.h"

#include "intake/UploadPreparation.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "session/PipelineRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

using namespace Qt::StringLiterals;

RunResume::RunResume(DataManager *session, RunJournal journal, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_journal(std::move(journal))
{}

RunResume::~RunResume() = default;

void RunResume::start()
{
    QStringList paths;
    for (const RunJournal::Entry &entry : std::as_const(m_journal.files)) {
        if (!entry.isDone())
            paths << entry.path;
    }
    if (paths.isEmpty()) {
        // Queued, so that the signal comes after start() has returned here too, and a receiver
        // connected just after the call still gets it.
        QMetaObject::invokeMethod(
            this, [this] { emit prepared({}); }, Qt::QueuedConnection);
        return;
    }
    // A local encode is tested first and wins over the media library flag; with neither set the
    // files go to projects.
    const auto destination = m_journal.isLocalEncode    ? FileAcceptance::Destination::Local
                             : m_journal.toMediaLibrary ? FileAcceptance::Destination::MediaLibrary
                                                        : FileAcceptance::Destination::Projects;
    m_intake = new FileIntake(m_session, destination, this);
    m_intake->setSkipDuplicatesInBatch(true);
    connect(m_intake, &FileIntake::batchReady, this, &RunResume::batchReady);
    m_intake->addPaths(paths, FileIntake::Folders::FilesOnly);
}

// A source that is gone makes its copy unusable as well. Times are compared to the millisecond: a
// source journalled at 5000 and saved again at 5001 no longer matches, even with its size
// unchanged.
bool RunResume::isCopyUsable(const RunJournal::Entry &entry, const QString &profileDigest)
{
    if (!entry.encoded || entry.encoded->path.isEmpty())
        return false;
    const RunJournal::EncodedCopy &copy = *entry.encoded;
    const QFileInfo source(entry.path);
    const QFileInfo encoded(copy.path);
    return copy.profile == profileDigest && encoded.isFile() && encoded.size() == copy.size
           && copy.size > 0 && source.isFile() && source.size() == copy.sourceSize
           && source.lastModified().toMSecsSinceEpoch() == copy.sourceModified;
}

void RunResume::batchReady(const IntakeBatch &batch)
{
    m_refused = batch.refused;
    // The values point into m_journal.files, so that list must not change while the map is in use.
    // If a path occurs twice, the later entry wins.
    QHash<QString, const RunJournal::Entry *> byPath;
    for (const RunJournal::Entry &entry : std::as_const(m_journal.files))
        byPath.insert(entry.path, &entry);
    const bool hasDoNotEncode = !m_journal.isLocalEncode && !m_journal.toMediaLibrary;
    QList<FilePtr> files;
    for (const FilePtr &file : FileIntake::withoutFolderEntries(batch.files)) {
        const RunJournal::Entry *entry = byPath.value(RunFiles::localPath(file->url()));
        // A file whose path text matches no entry is dropped, as there are no choices to give it.
        if (!entry)
            continue;
        file->setRelativePath(entry->relativePath);
        if (entry->preserveOriginal)
            UploadPreparation::applyPreserveOriginal(file, true);
        const auto choice = UploadPreparation::chooseSize(
            UploadPreparation::sizeOptions(file, hasDoNotEncode),
            entry->widthToEncode,
            entry->doNotEncode);
        // Without a choice the file keeps the size settings the intake left it with.
        if (choice)
            UploadPreparation::applySize(file, choice->option);
        reuseCopy(file, *entry);
        files.append(file);
    }
    emit prepared(files);
}

void RunResume::reuseCopy(const FilePtr &file, const RunJournal::Entry &entry)
{
    const auto detail = file->videoDetail();
    if (!detail || !entry.encoded)
        return;
    // Taken from the profile selected now, so a copy made under a different one is turned down.
    const QString digest = RunJournal::digestOf(
        m_session->getSelectedProfile().value_or(QJsonObject()));
    if (!isCopyUsable(entry, digest)) {
        PAVLEX_LOG("The encoded copy of {} cannot be used again: it is encoded once more",
                   entry.path);
        return;
    }
    // The copy moves into this session's own run folder, which the encoder and the clean-up
    // of this session know; the old folder goes once the resumed run has claimed its place.
    QString path = entry.encoded->path;
    const QString target = QDir(m_session->workFolder()).filePath(QFileInfo(path).fileName());
    // When the copy already lies in the work folder, path and target are the same file, and the
    // removal below would delete the very copy to be reused.
    if (QFileInfo(path).absolutePath() != QFileInfo(target).absolutePath()) {
        QDir().mkpath(m_session->workFolder());
        // QFile::rename does not overwrite, so a file of the same name has to go first.
        QFile::remove(target);
        // Returning here leaves the detail untouched and the copy uncounted; the file itself still
        // goes out with prepared.
        if (!QFile::rename(path, target))
            return;
        path = target;
    }
    detail->setEncodedVideoUrl(QUrl::fromLocalFile(path));
    detail->setEncodedSize(double(entry.encoded->size));
    detail->setEncodeSuccess(true);
    ++m_reused;
}
