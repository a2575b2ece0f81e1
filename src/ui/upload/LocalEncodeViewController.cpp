/*
 * Adapts the shared upload form to encoding files into a folder on the local disk. The base form
 * collects and probes the files and handles the submit button; through its hooks it asks here
 * which files to accept, how to start the run and whether a cancelled run belongs here. The output
 * folder is held in one process-wide URL, which initializeView() resets, the folder picker changes
 * and startRun() hands to the session. The path on screen is a copy of that URL, so each change to
 * it is followed by showOutputDirectory().
 */
#include "LocalEncodeViewController.h"

#include "ui_LocalEncodeViewController.h"

#include "intake/FileAcceptance.h"
#include "intake/FileIntake.h"
#include "model/File.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "views/ButtonWithImage.h"
#include "views/FilesTableView.h"
#include "views/Fonts.h"
#include "views/PathDisplay.h"
#include "views/RoundedButton.h"
#include "views/TagsView.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// The application's one output folder (see the class comment).
QUrl &sharedOutputDirectory()
{
    // Shared by all instances and empty until the first initializeView() fills it, so
    // outputDirectory() returns an empty URL before then.
    static QUrl directory;
    return directory;
}

} // namespace

LocalEncodeViewController::FolderPicker LocalEncodeViewController::standardFolderPicker()
{
    return
        [](QWidget *parent, const QString &startFolder, std::function<void(const QString &)> done) {
            auto *dialog = new QFileDialog(parent);
            dialog->setWindowTitle(
                QCoreApplication::translate("LocalEncodeViewController", "Select Output Folder"));
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setLabelText(QFileDialog::Accept,
                                 QCoreApplication::translate("LocalEncodeViewController", "Select"));
            // The chosen folder may not exist yet; start where it would be.
            QDir start(startFolder);
            // cdUp() moves only to a parent that exists. If just the last folder of /home/user/Out
            // is missing, the dialog starts in /home/user; if two levels are missing, the loop
            // stops at once and the check below falls back to the home folder.
            while (!start.exists() && start.cdUp()) {
            }
            dialog->setDirectory(start.exists() ? start.absolutePath() : QDir::homePath());
            // Window modality needs a parent window to block; without one the dialog blocks the
            // whole application instead.
            dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // finished comes for a cancel as well as for a choice, so done hears of both. The
            // result must be checked too, because selectedFiles() can name a folder even after a
            // cancel.
            QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
                const QStringList chosen = dialog->selectedFiles();
                done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.constFirst()
                                                                      : QString());
            });
            dialog->open();
        };
}

LocalEncodeViewController::LocalEncodeViewController(QObject *parent)
    : LocalEncodeViewController(ScreenContext(), parent)
{}

LocalEncodeViewController::LocalEncodeViewController(ScreenContext context, QObject *parent)
    : UploadBaseViewController(std::move(context), parent)
    , ui(std::make_unique<Ui::LocalEncodeViewController>())
    , m_folderPicker(standardFolderPicker())
{
    // The form's fields go into the base's left column, under the column's own name.
    ui->setupUi(leftColumn());
}

LocalEncodeViewController::~LocalEncodeViewController() = default;

QUrl LocalEncodeViewController::defaultOutputDirectory()
{
    return QUrl::fromLocalFile(QDir::home().filePath(u"Pavlex NORV Output"_s));
}

QUrl LocalEncodeViewController::outputDirectory()
{
    return sharedOutputDirectory();
}

void LocalEncodeViewController::setFolderPicker(FolderPicker picker)
{
    // An empty picker restores the standard one, so m_folderPicker can be called without a check.
    m_folderPicker = picker ? std::move(picker) : standardFolderPicker();
}

PathDisplay *LocalEncodeViewController::outPathDisplay() const
{
    return ui->outPathDisplay;
}

RoundedButton *LocalEncodeViewController::selectOutDirButton() const
{
    return ui->selectOutDirButton;
}

void LocalEncodeViewController::initializeView()
{
    // The base goes first: it gives the upload button its default title and look, and the title is
    // replaced below.
    UploadBaseViewController::initializeView();
    filesTableView()->setHasDoNotEncode(false);
    uploadButton()->setTitleString(
        QCoreApplication::translate("LocalEncodeViewController", "Encode files"));
    // No tags for files that stay on this computer.
    tagsView()->hide();
    tagsLabel()->hide();

    ui->outputFolderLabel->setFont(Fonts::helveticaNeueBold(13));
    TextFieldGeometry::setTextColor(ui->outputFolderLabel, Theme::heading());
    ui->outputFolderHint->setFont(Fonts::helveticaNeue(12));
    TextFieldGeometry::setTextColor(ui->outputFolderHint, Theme::muted());

    ui->selectOutDirButton->setType(Theme::ButtonType::SmallGrey);
    ui->selectOutDirButton->setTitleColor(Theme::text());
    ui->selectOutDirButton->setTitleString(
        QCoreApplication::translate("LocalEncodeViewController", "Save to..."));
    connect(ui->selectOutDirButton, &RoundedButton::clicked, this, [this] {
        selectOutDirButtonDidTouch(ui->selectOutDirButton);
    });

    // Runs each time a form is initialized, so an earlier choice is dropped here. It must come
    // before showOutputDirectory(), which reads this URL.
    sharedOutputDirectory() = defaultOutputDirectory();
    showOutputDirectory();
    updateScrollViewFrame();
}

bool LocalEncodeViewController::canAddFile(const FilePtr &file) const
{
    // A file with a supported extension gets here without waiting for a probe; the others come
    // after theirs. A probed video is accepted by takeProbedFile() without this call, so refusing
    // videos here would not keep those out.
    return UploadBaseViewController::canAddFile(file)
           && FileAcceptance::canAddFile(FileAcceptance::Destination::Local,
                                         file->url().toLocalFile(),
                                         file->isVideo(),
                                         file->isAudio());
}

void LocalEncodeViewController::activateView()
{
    // The base creates the title-bar buttons anew at each activation, so localButton() must be
    // read after this call.
    UploadBaseViewController::activateView();
    selectDestinationButtons(localButton());
}

void LocalEncodeViewController::mediaLibButtonDidTouch()
{
    // Relies on the order of the forms: media library, projects, then this one, side by side. With
    // this form at index 2, the media library is at 0 and projects at 1; a form inserted between
    // them would break both offsets.
    switchToFormAtIndex(int(indexOfViewController(this)) - 2);
}

void LocalEncodeViewController::projectButtonDidTouch()
{
    switchToFormAtIndex(int(indexOfViewController(this)) - 1);
}

void LocalEncodeViewController::updateScrollViewFrame()
{
    // The column gets exactly the visible size, so it has nothing to scroll. The base calls this
    // again when the viewport resizes or the tags view changes its frame.
    const QWidget *viewport = leftScrollView()->viewport();
    leftColumn()->resize(viewport->width(), viewport->height());
}

QList<QWidget *> LocalEncodeViewController::keyboardFields() const
{
    // updateTabOrder() puts these before the controls of the base form.
    return {ui->selectOutDirButton};
}

void LocalEncodeViewController::showOutputDirectory()
{
    ui->outPathDisplay->setPath(sharedOutputDirectory().toLocalFile());
}

void LocalEncodeViewController::selectOutDirButtonDidTouch(QObject *sender)
{
    static_cast<void>(sender);
    // The picker may answer after the form is gone; the guarded pointer then turns the answer into
    // a no-op, and the shared folder stays unchanged.
    QPointer<LocalEncodeViewController> self(this);
    QWidget *parent = view() ? view()->window() : nullptr;
    m_folderPicker(parent, sharedOutputDirectory().toLocalFile(), [self](const QString &path) {
        if (!self || path.isEmpty())
            return; // cancelled: the folder stays
        // cleanPath() tidies the path, for example /home/user/a/../out becomes /home/user/out.
        sharedOutputDirectory() = QUrl::fromLocalFile(QDir::cleanPath(path));
        self->showOutputDirectory();
    });
}

void LocalEncodeViewController::startRun(DataManager *session,
                                         const QList<FilePtr> &files,
                                         const QVariantMap &parameters)
{
    static_cast<void>(parameters);
    // The progress screen is on the stack: the run's first notice tells it the run is local.
    PAVLEX_LOG("StartLocalEncode");
    // The folder is read at this moment, so a choice made later affects only later runs.
    session->startLocalEncodeForFiles(files, sharedOutputDirectory());
}

bool LocalEncodeViewController::isRunOfThisForm(const DataManager &session) const
{
    // The output folder is the application's and stays as it was: only the files come back.
    return session.isLocalEncode();
}

void LocalEncodeViewController::clearView()
{
    // Called right after startRun(), which was given its own list of the files, so emptying the
    // table does not take them from the run.
    clearFilesTableView();
}
