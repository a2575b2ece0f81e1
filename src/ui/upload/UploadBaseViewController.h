#pragma once

#include "navigation/BaseViewController.h"
#include "upload/DroppedFolder.h"
#include "views/DragAndDropDestinationViewDelegate.h"
#include "views/FileRowRules.h"
#include "views/FilesTableViewDelegate.h"
#include "views/TagsViewDelegate.h"

#include <QList>
#include <QPointer>

#include <optional>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <memory>

class ButtonWithImage;
class ColoredView;
class DataManager;
class DragAndDropDestinationView;
class File;
class FilesTableView;
class ImageView;
class QLabel;
class QScrollArea;
class RoundedButton;
class TagsView;
using FilePtr = std::shared_ptr<File>;

namespace Ui {
class UploadBaseViewController;
}

// The base of the three file forms (media library, project, local encode): the shared file
// list and how files get into it, the refusal message, the drop area, the "Select files",
// "Upload files" and "Add" buttons, and the title-bar buttons that switch between the forms.
//
// Files come in by selection batches: one confirmed open panel, or one accepted drop. Files
// whose extension is in supportedFileTypes() are taken as they are (when canAddFile() agrees);
// any other file is probed first (DataManager::addVideoDetailsToFileIfNeeded()) and taken
// when it is a video or canAddFile() agrees. All files of a batch enter the list together,
// once the last probe has answered, in one update of the list; then the alerts follow, one
// after the other: what went wrong with the probe tool, if anything ("ffprobe could not be
// started: ..."), the refused names ("File(s) not supported: ..."), and what could not be
// read.
// A dropped folder shows as a folder entry at once and is walked (hidden entries skipped);
// its files carry their relativePath ("Shots/day2/x.jpg"). While a dropped batch waits for
// probes, further drops are ignored.
// Each batch keeps its own files, waiting and refused: a second open panel confirmed while an
// earlier batch still waits for its probes starts a batch of its own beside it, so every file
// the user chose ends in the list or in a refusal message. Drops are taken again when the last
// dropped batch has been put into the list.
//
// Probe answers are acted on only while the form is visible (isVisible()). Answers that
// arrive while another screen shows are held, and the batch is finished when the form is
// shown again (activateView()).
//
// What a form adds (the hooks, all protected):
//   - canAddFile(file): the destination's acceptance rule for a file that needs no probe or
//     a probed file that is not a video [true].
//   - "Upload files" runs the one submit path, uploadButtonDidTouch(sender): the button is
//     disabled; the list must hold a file; the form's own checks (submitRefusal()) and, for
//     an upload (submitChecksQuota()), the storage quota must pass, else an alert says why
//     and the button is enabled again; the folder entries leave the list; the form gives the
//     run's parameters (runParameters()); the progress screen is pushed; the form starts the
//     run (startRun()) and clears itself (clearView()). The button is enabled again on every
//     activation.
//   - mediaLibButtonDidTouch(), projectButtonDidTouch(), localButtonDidTouch(): the
//     title-bar destination buttons [nothing]. switchToFormAtIndex() does the switch (it marks
//     this form as no longer visible first); kMediaLibraryFormIndex and friends are the
//     stack indexes.
//   - activateView(): call the base first (it rebuilds the title-bar buttons and enables
//     "Upload files"), then selectDestinationButtons(own button).
//   - signUpForNotifications(): call the base first (it observes the probe answers).
//   - initializeView(): call the base first; then set the list's hasDoNotEncode and
//     hasPreserveOriginal (filesTableView()) and add the form's own fields to leftColumn().
//   - updateScrollViewFrame(): size leftColumn() (the document of leftScrollView()) to the
//     fields; called whenever the tag editor grows or shrinks [nothing].
//   - moveTagsViewTo(y): places the tag editor (with its "Tags" heading above it and the
//     "Add" button beside it) in the left column. A form without tags hides tagsView() and
//     tagsLabel().
//   - Keyboard: the focus runs through the form's own fields (keyboardFields()), the tag
//     field or drop-down, "Add", the file list, "Select files" and "Upload files", then the
//     title-bar buttons. updateTabOrder() sets that order; activation runs it, and a form whose
//     fields change (new credit inputs) runs it again. The window's "Add Files…" (Ctrl+O)
//     opens the panel of the form showing.
// The list itself is selectedFiles() (the live list of filesTableView(), folder entries
// included; take them out before a run with FilesTableView::removeFiles()).
class UploadBaseViewController : public BaseViewController,
                                 public FilesTableViewDelegate,
                                 public TagsViewDelegate,
                                 public DragAndDropDestinationViewDelegate
{
    Q_OBJECT

public:
    static constexpr int kMediaLibraryFormIndex = 2;
    static constexpr int kProjectFormIndex = 3;
    static constexpr int kLocalFormIndex = 4;
    // How long "Select files" stays disabled after the open panel has closed.
    static constexpr int kSelectFilesReenableMs = 200;

    // Shows the open panel for files (several at once, no folders) and calls done with the
    // chosen paths, or with none when the user cancelled. It must not block: done may come
    // later, from the event loop.
    using FilePicker = std::function<void(QWidget *parent,
                                          std::function<void(const QStringList &paths)> done)>;
    // The platform's file dialog (QFileDialog, window-modal; the desktop's own where it has
    // one), filtered to "Media files" (or "All files"), starting in fileDialogStartFolder().
    static FilePicker standardFilePicker();
    static QStringList fileDialogNameFilters();
    // The folder the open panel last chose files in, while it exists; else the user's
    // Videos folder; else the home folder.
    static QString fileDialogStartFolder();
    static void rememberFileDialogFolder(const QString &folder);
    // The rows' choices as the session holds them when a row is filled.
    static FileRowRules::ChoicesSource rowChoicesOf(DataManager *session);

    explicit UploadBaseViewController(QObject *parent = nullptr);
    explicit UploadBaseViewController(ScreenContext context, QObject *parent = nullptr);
    ~UploadBaseViewController() override;

    // The open panel; the standard one unless replaced (tests).
    void setFilePicker(FilePicker picker);

    // Files and folders handed to the application from outside (its command line, a file
    // manager's "Open with", a second start while it runs), taken as if they were dropped.
    // Paths that come while a dropped batch still waits for probes are taken after it.
    virtual void addFilesFromPaths(const QStringList &paths);

    // --- state of the open selection batches, oldest first ---------------------------------
    const QStringList &supportedFileTypes() const { return m_supportedFileTypes; }
    QList<FilePtr> filesToAdd() const;
    QList<FilePtr> filesWaitingForDetails() const;
    QStringList filesNotSupported() const;
    bool listMayContainVideo() const;
    bool dragAndDropEnabled() const { return m_dragAndDropEnabled; }
    int openSelectionBatches() const { return int(m_batches.size()); }
    // A drop's (or an open panel's) paths are still being looked at on a worker, or its files
    // are still being taken in, a slice at a time.
    bool isExaminingDrop() const
    {
        return std::any_of(m_batches.cbegin(), m_batches.cend(), [](const BatchPtr &batch) {
            return batch->examining || batch->puttingIntoList;
        });
    }

signals:
    // A batch's paths have been looked at and all of its files taken in (those that need a
    // probe sent to it): the batch now waits only for probe answers.
    void selectionExamined();

public:
    // The live list shown (not a copy).
    const QList<FilePtr> &selectedFiles() const;

    // --- controls ---------------------------------------------------------------------------
    ColoredView *coloredView() const;
    FilesTableView *filesTableView() const;
    ImageView *filesPlaceholder() const;
    TagsView *tagsView() const;
    QLabel *tagsLabel() const;
    QScrollArea *leftScrollView() const;
    // The document of leftScrollView(): the forms' fields go here (absolute positions).
    QWidget *leftColumn() const;
    DragAndDropDestinationView *dragAndDropDestinationView() const;
    RoundedButton *addButton() const;
    RoundedButton *uploadButton() const;
    RoundedButton *selectFilesButton() const;
    // The grey line under the list: how many files, their size and, on a form that uploads,
    // the space left on the account ("12 files, 4.2 GB · 31.6 GB free"). Hidden while the
    // list is empty.
    QLabel *summaryLabel() const;
    // After a cancelled run: the line above the list that says how many of the run's files
    // were already stored ("2 of 4 files were uploaded before you cancelled."). Hidden
    // otherwise.
    QLabel *cancelledRunLabel() const;
    // Its text for a run of `total` files of which `stored` were uploaded (or, locally,
    // saved into the output folder).
    static QString cancelledRunText(int stored, int total, bool local);
    // Its text for the list (folder entries do not count); freeBytes when known.
    static QString summaryText(const QList<FilePtr> &files, std::optional<double> freeBytes);
    ButtonWithImage *mediaLibButton() const;
    ButtonWithImage *projectButton() const;
    ButtonWithImage *localButton() const;

    void activateView() override;

    // --- the steps of adding ------------------------------------------------------------------
    void addFileWithUrl(const QUrl &url);
    // A file found inside a dropped folder (baseUrl): it carries its relativePath.
    void addFileWithUrl(const QUrl &url, const QUrl &baseUrl);
    // A dropped folder's entry, put into the list at once.
    void addFolderEntryToTableView(const QUrl &url);
    // Puts the batch's accepted files into the list, then shows the messages.
    void addFilesToTableView();
    bool isFileSupported(const QUrl &url) const;
    bool listContainsFileAtURL(const QUrl &url) const;
    void showFileTypeNotSupportedMessage();
    // Writes the line under the list for the list and the account as they are now.
    void updateSummary();

    // --- list display -----------------------------------------------------------------------
    void reloadTableView();
    void clearFilesTableView();
    void showPlaceholderForTableView(bool show);

    // FilesTableViewDelegate, TagsViewDelegate, DragAndDropDestinationViewDelegate
    void didRemoveFile(const FilePtr &file) override;
    void tagsViewDidChangeFrame() override;
    void dragAndDropFiles(const QStringList &paths) override;

public slots:
    void selectFilesButtonDidTouch();

protected:
    void awakeFromNib() override;
    void signUpForNotifications() override;
    virtual void initializeView();

    // Calls updateScrollViewFrame() when the left column's visible part changes size.
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual bool canAddFile(const FilePtr &file) const;
    virtual void updateScrollViewFrame() {}
    virtual void mediaLibButtonDidTouch() {}
    virtual void projectButtonDidTouch() {}
    virtual void localButtonDidTouch() {}
    // The one submit path (see the class comment).
    void uploadButtonDidTouch(QObject *sender);
    // What the form's own fields refuse ("Please Select a Project"); empty when they may go.
    virtual QString submitRefusal() const { return {}; }
    // Whether the run uploads the files, and so has to fit in the storage quota [true].
    virtual bool submitChecksQuota() const { return true; }
    // The run's parameters, from the form's fields; also remembers the choices for next time.
    virtual QVariantMap runParameters(DataManager *session)
    {
        static_cast<void>(session);
        return {};
    }
    // Starts the run of files (folder entries removed) with those parameters [nothing].
    virtual void startRun(DataManager *session,
                          const QList<FilePtr> &files,
                          const QVariantMap &parameters)
    {
        static_cast<void>(session);
        static_cast<void>(files);
        static_cast<void>(parameters);
    }
    // Empties the form's fields and list after a run started [nothing].
    virtual void clearView() {}
    // The form's own fields as the run takes them, kept when a run starts so that a
    // cancelled run can give them back [none].
    virtual QVariantMap fieldsOfRun() const { return {}; }
    // Puts those fields back after the run was cancelled; the form's lists may still be
    // loading (the choices go by title, as the remembered ones do) [nothing].
    virtual void restoreFieldsOfRun(const QVariantMap &fields) { static_cast<void>(fields); }
    // Whether the session's current run is one this form starts (by its kind).
    virtual bool isRunOfThisForm(const DataManager &session) const
    {
        static_cast<void>(session);
        return false;
    }

    // Clears the title bar and adds the three destination buttons and the user button.
    void addTitleBarButtons();
    // Marks the form's own destination button and those of destinations the signed-in user
    // may not use as selected, so that they ignore clicks.
    void selectDestinationButtons(ButtonWithImage *own);
    // Leaves this form for the form at the stack index.
    void switchToFormAtIndex(int index);
    // Puts the tag editor's top edge at y in the left column, its heading above it.
    void moveTagsViewTo(int y);
    // Sizes the left column for fields of that height: taller than what shows of the column
    // (with room below the last field), it scrolls; otherwise it fills what shows.
    void fitLeftColumnTo(int contentHeight);
    // Takes the folder entries out of the list, from the last row to the first, without
    // telling the component delegate: they only show what was dropped, and never go out.
    void removeFolderEntries();
    // Puts the progress screen of the context on the stack (animated), before a run starts
    // so that it follows the run from its first notification.
    void pushProgressScreen();
    // The form's own fields in the order Tab visits them, before the tag editor [none].
    virtual QList<QWidget *> keyboardFields() const { return {}; }
    // Sets the Tab order of the whole form (see the class comment).
    void updateTabOrder();

    // A probe answer (kNotificationDidFinishLoadingDetailsForFile).
    void didFinishLoadingDetailsForFile(const FilePtr &file);

    // After Cancel: the files the run had not stored come back into the list (with their
    // chosen sizes and check boxes), the fields the run was started with come back, and a
    // line says how many were stored. Once the run has ended, so that nothing it still
    // finishes comes back; a run that ended otherwise lets the kept fields go.
    void takeBackCancelledRun();

private:
    // One confirmed open panel or one accepted drop, until its files are put into the list.
    struct SelectionBatch
    {
        bool dropped = false;
        QList<FilePtr> filesToAdd;
        QList<FilePtr> filesWaitingForDetails;
        QSet<const File *> waitingIndex;
        QStringList filesNotSupported;
        QStringList unreadable;
        bool listMayContainVideo = false;
        // Where each file was given, so that the list keeps the chosen order however the
        // probes answer.
        QHash<const File *, qsizetype> givenOrder;
        qsizetype givenCount = 0;
        // A drop or panel whose paths are still being looked at (and folders walked) on a
        // worker, or whose files are still being taken in.
        bool examining = false;
        // What the worker found, taken in a slice per turn of the event loop from nextItem.
        DroppedFolder::Drop found;
        qsizetype nextItem = 0;
        // Complete: its files go into the list from nextRow, a few milliseconds' worth per
        // turn of the event loop.
        bool puttingIntoList = false;
        QList<FilePtr> rows;
        qsizetype nextRow = 0;
        qsizetype rowsPerTurn = 1000;
    };
    using BatchPtr = std::shared_ptr<SelectionBatch>;

    BatchPtr startSelectionBatch(bool dropped);
    // The batch being filled: files added by addFileWithUrl() go to it (a batch of its own
    // when called from outside a panel or drop).
    SelectionBatch &fillingBatch();
    BatchPtr batchWaitingFor(const File *file) const;
    void finishBatchIfComplete(const BatchPtr &batch);
    void takeProbedFile(SelectionBatch &batch, const FilePtr &file);
    // spentNs: how long the turn of the event loop calling it has run already.
    void putBatchIntoList(const BatchPtr &batch, qint64 spentNs = 0);
    void addNextRows(const BatchPtr &batch, qint64 spentNs = 0);
    void showBatchMessages(QStringList messages);
    FilePtr makeFile(const QUrl &url, std::optional<double> size = std::nullopt) const;
    void addFileToFillingBatch(const QUrl &url,
                               const QUrl &baseUrl,
                               std::optional<double> size,
                               const FileIdentity &identity = {});
    // Looks at the paths on a worker (examine), then takes in what it found.
    void examineOnWorker(const BatchPtr &batch, std::function<DroppedFolder::Drop()> examine);
    // Puts what a worker found for a drop or panel into its batch, a slice at a time.
    void applyDrop(const BatchPtr &batch, const DroppedFolder::Drop &drop);
    void applyNextSlice(const BatchPtr &batch);

    std::unique_ptr<Ui::UploadBaseViewController> ui;
    FilePicker m_filePicker;
    // The fields of the last run this form started, until it ends or is taken back.
    std::optional<QVariantMap> m_runFields;
    QMetaObject::Connection m_runEndConnection;
    const QStringList m_supportedFileTypes;
    // The open batches, oldest first; m_filling is the one addFileWithUrl() adds to.
    QList<BatchPtr> m_batches;
    BatchPtr m_filling;
    bool m_dragAndDropEnabled = false;
    bool m_tabOrderUpdatePending = false;
    // Probe answers that came while the form was not visible.
    QList<FilePtr> m_heldAnswers;
    // Paths handed over from outside while a dropped batch was open.
    QList<QStringList> m_pendingDrops;
    QPointer<ButtonWithImage> m_mediaLibButton;
    QPointer<ButtonWithImage> m_projectButton;
    QPointer<ButtonWithImage> m_localButton;
};
