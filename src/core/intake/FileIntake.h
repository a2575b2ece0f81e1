#pragma once

#include "intake/FileAcceptance.h"
#include "intake/FolderWalk.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class DetailsLoader;
class File;
using FilePtr = std::shared_ptr<File>;

// One path of a selection batch that was not taken, and why.
struct IntakeRefusal
{
    enum class Kind {
        NotSupported, // the destination does not take this kind of file
        Unreadable,   // could not be read or is not a regular file (see FolderWalk)
        Missing,      // nothing at the path
        ToolFailed    // the probe tool failed on it (File::probeFailure()); said once per
                      // batch by the session's tool failure, so not in the other messages
    };
    Kind kind = Kind::NotSupported;
    QString path;   // absolute; \xNN for bytes of a name that is not UTF-8
    QString reason; // in words, for the user
};

// What one selection batch (one confirmed open panel, one drop, one command line) gave.
struct IntakeBatch
{
    // Accepted files, in the order they were given (a folder's in its walk order), however
    // the probes answered.
    QList<FilePtr> files;
    // Every file that was sent to the probe, in the order it was added (taken or not).
    QList<FilePtr> probed;
    // Everything that was not taken, in the order it was met.
    QList<IntakeRefusal> refused;

    QList<IntakeRefusal> refusedOfKind(IntakeRefusal::Kind kind) const;
    // Lower-cased last path components of the NotSupported refusals, for the message.
    QStringList notSupportedNames() const;
    // "File(s) not supported: a.txt, b.nfo" (first three names, then "and more"); empty
    // when every kind was taken.
    QString notSupportedMessage() const;
    // One alert naming what could not be read: "Some items could not be read and were left
    // out: /a/b (folder cannot be read: Permission denied), ..." (first three, then "and
    // more"); empty when everything could be read. Missing paths are not in it: a drop
    // skips them without a word.
    QString unreadableMessage() const;
};
Q_DECLARE_METATYPE(IntakeBatch)

// The shared way files come in, for the file forms and the command-line front end: the
// steps of adding files and dropped folders, the probe of each file whose kind is not known
// by its extension, and the destination's acceptance rule.
//
// A form keeps one intake for its whole life:
//
//     m_intake = new FileIntake(session, FileAcceptance::Destination::MediaLibrary, this);
//     m_intake->setListContains([this](const QUrl &url) { return m_model->containsUrl(url); });
//     connect(m_intake, &FileIntake::folderEntryAdded, m_model, &FileListModel::appendFile);
//     connect(m_intake, &FileIntake::batchReady, this, [this](const IntakeBatch &batch) {
//         m_model->appendFiles(batch.files);
//         if (!batch.notSupportedMessage().isEmpty()) alert(batch.notSupportedMessage());
//         if (!batch.unreadableMessage().isEmpty()) alert(batch.unreadableMessage());
//         m_dragAndDropEnabled = true;   // or read isBatchOpen()
//     });
//     // drop:        if (!m_intake->addUrls(mime->urls())) return;   // ignored: a batch is open
//     // open panel:  m_intake->addPaths(chosen, FileIntake::Folders::FilesOnly);
//     // shown/hidden: m_intake->setActive(isVisible);
//
// An open panel confirmed while a dropped batch still waits for its probes starts a new
// batch in the forms: call discardBatch() first (the waiting files are dropped), or keep
// "Select files" disabled while isBatchOpen(), which loses nothing.
//
// The intake is used on the main thread; only the folder walk runs on a worker. Probes go through the
// DetailsLoader (the session's addVideoDetailsToFileIfNeeded()) and are applied when kNotificationDidFinishLoadingDetailsForFile
// arrives; the intake acts only on answers for files it sent itself, so several intakes
// (one per form) never take each other's files.
class FileIntake final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileIntake)

public:
    using Destination = FileAcceptance::Destination;

    // What addPaths() does with a folder: walk it (a drop), or refuse it (an open panel
    // that allows files only never gives one).
    enum class Folders { Walk, FilesOnly };

    FileIntake(DetailsLoader *loader, Destination destination, QObject *parent = nullptr);
    ~FileIntake() override;

    Destination destination() const { return m_destination; }
    // Applies to files added from now on.
    void setDestination(Destination destination) { m_destination = destination; }

    // The duplicate check: a file whose URL the list already holds is not added again, and
    // nothing is said about it. Only the list counts, not the batch under way, unless
    // setSkipDuplicatesInBatch(true).
    void setListContains(std::function<bool(const QUrl &)> contains);
    void setSkipDuplicatesInBatch(bool skip) { m_skipDuplicatesInBatch = skip; }
    // Every file goes to the probe, whatever its extension (the command line's probe and
    // options commands).
    void setProbeEverything(bool probe) { m_probeEverything = probe; }

    // While inactive (the form is not shown), probe answers are held, and a batch that
    // completes is handed over with batchReady() when the intake is active again.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // A batch has started and has not been handed over yet. A drop while one is open is
    // ignored, as the forms' drop area is.
    bool isBatchOpen() const { return m_batchOpen; }

    // One selection batch: every path in order, then batchReady() once the last probe has
    // answered. Returns at once (false, doing nothing, while a batch is open): the paths are
    // looked at and folders walked on a worker, and everything that follows arrives through
    // the event loop, never from inside this call. Folders become a folder entry
    // (folderEntryAdded(), before their files) and their files; missing paths are skipped
    // (and listed as Missing refusals).
    bool addPaths(const QStringList &paths, Folders folders = Folders::Walk);
    // The same with the file system's own bytes, so that names that are not UTF-8 are
    // reported by name (the command line hands over its arguments this way).
    bool addNativePaths(const QList<QByteArray> &paths, Folders folders = Folders::Walk);

    // The same for dropped or chosen file URLs. The URL's own percent-encoded bytes are used,
    // so a name that is not UTF-8 reaches the intake intact (QUrl::toLocalFile() would
    // replace its bytes); a URL that is not a local file is a Missing refusal.
    bool addUrls(const QList<QUrl> &urls, Folders folders = Folders::Walk);
    // The file system's bytes of a local file URL's path; empty for other URLs.
    static QByteArray nativePathOfUrl(const QUrl &url);

    // Gives up the open batch: later probe answers for it are ignored, nothing is handed
    // over, and a new batch may start.
    void discardBatch();

    // Files of the list that came from a folder entry: their URL text begins with the
    // entry's URL text followed by "/". A form removes them with the entry.
    static QList<FilePtr> filesInsideFolderEntry(const QList<FilePtr> &list,
                                                 const FilePtr &folderEntry);
    // The list without its folder entries, which never reach a pipeline.
    static QList<FilePtr> withoutFolderEntries(const QList<FilePtr> &list);

signals:
    // A dropped folder's entry, to be put into the list now (before its files).
    void folderEntryAdded(const FilePtr &folderEntry);
    // The given paths have been looked at (folders walked) and the probes asked for; the
    // batch now waits only for probe answers. A form may show that it is busy until then.
    void pathsExamined();
    // The batch is complete: put batch.files into the list, then show the messages.
    void batchReady(const IntakeBatch &batch);

private:
    struct Given
    {
        QByteArray native; // empty for a URL that is not a local file
        QString notLocal;  // that URL, as shown
    };
    bool start(const QList<Given> &given, Folders folders);
    void addFile(const QString &path, const QString &relativePath, const FileIdentity &identity);
    void refuse(IntakeRefusal::Kind kind, const QString &path, const QString &reason);
    void onProbed(const FilePtr &file);
    void deliverIfComplete();

    DetailsLoader *m_loader;
    Destination m_destination;
    std::function<bool(const QUrl &)> m_listContains;
    bool m_skipDuplicatesInBatch = false;
    bool m_probeEverything = false;
    bool m_active = true;
    bool m_batchOpen = false;
    bool m_examining = false;  // the worker still looks at the given paths
    quint64 m_batchNumber = 0; // a late walk result of a discarded batch is dropped
    IntakeBatch m_batch;
    QList<FilePtr> m_waiting;
    QList<FilePtr> m_heldAnswers; // answered while inactive
    // Where each file of the batch was given, for the order of batch.files.
    QHash<const File *, qsizetype> m_givenOrder;
    qsizetype m_givenCount = 0;
};
