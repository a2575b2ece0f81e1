#include "UploadBaseViewController.h"

#include "ui_UploadBaseViewController.h"

#include "intake/FileAcceptance.h"
#include "intake/FileIntake.h"
#include "intake/UploadPreparation.h"
#include "model/File.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "session/ByteCountFormatter.h"
#include "session/DataManager.h"
#include "session/PipelineRun.h"
#include "session/RunModel.h"
#include "upload/DroppedFolder.h"
#include "views/ButtonWithIcon.h"
#include "views/ButtonWithImage.h"
#include "views/ColoredView.h"
#include "views/DragAndDropDestinationView.h"
#include "views/FileListModel.h"
#include "views/FilesTableView.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/PopUpButton.h"
#include "views/RoundedButton.h"
#include "views/ScrollBarStyle.h"
#include "views/TagButton.h"
#include "views/TagsView.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct DestinationButton
{
    int x;
    int width;
    const char *image;
    const char *glyph; // drawn beside the title, which is not in the image
    const char *title;
};

constexpr DestinationButton kDestinationButtons[] = {
    {500,
     135,
     "button_titlebar_media_lib",
     "icon_titlebar_media_lib",
     QT_TRANSLATE_NOOP("UploadBaseViewController", "Media Library")},
    {635,
     125,
     "button_titlebar_projects",
     "icon_titlebar_projects",
     QT_TRANSLATE_NOOP("UploadBaseViewController", "Projects")},
    {760,
     120,
     "button_titlebar_desktop",
     "icon_titlebar_desktop",
     QT_TRANSLATE_NOOP("UploadBaseViewController", "Local")},
};

} // namespace

UploadBaseViewController::FilePicker UploadBaseViewController::standardFilePicker()
{
    return [](QWidget *parent, std::function<void(const QStringList &)> done) {
        // A plain QFileDialog, so that the desktop's own dialog (a portal, GTK's, KDE's)
        // stands in for it wherever the platform offers one.
        auto *dialog = new QFileDialog(parent);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setWindowTitle(
            QCoreApplication::translate("UploadBaseViewController", "Select files"));
        const QStringList filters = fileDialogNameFilters();
        dialog->setNameFilters(filters);
        dialog->selectNameFilter(filters.constFirst());
        dialog->setDirectory(fileDialogStartFolder());
        dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
            const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles()
                                                                   : QStringList();
            if (!chosen.isEmpty())
                rememberFileDialogFolder(QFileInfo(chosen.constFirst()).absolutePath());
            done(chosen);
        });
        dialog->open();
    };
}

QStringList UploadBaseViewController::fileDialogNameFilters()
{
    // Both cases: not every desktop's dialog matches patterns regardless of case, and
    // cameras write upper-case names (MVI_0042.MOV).
    static const char *const kMediaExtensions[] = {
        "mov", "mp4",  "m4v", "mkv",  "webm", "avi", "mpg", "mpeg", "mts", "m2ts", "ts",
        "mxf", "dv",   "flv", "wmv",  "3gp",  "ogv", "mp3", "m4a",  "aac", "wav",  "flac",
        "ogg", "opus", "aif", "aiff", "wma",  "ac3", "jpg", "jpeg", "png", "gif",
    };
    QStringList patterns;
    for (const char *extension : kMediaExtensions)
        patterns << u"*."_s + QLatin1StringView(extension);
    for (const char *extension : kMediaExtensions)
        patterns << u"*."_s + QString::fromLatin1(extension).toUpper();
    return {QCoreApplication::translate("UploadBaseViewController", "Media files (%1)")
                .arg(patterns.join(u' ')),
            QCoreApplication::translate("UploadBaseViewController", "All files (*)")};
}

namespace {

constexpr char kFileDialogFolderKey[] = "lastFileDialogFolder";

QSettings applicationSettings()
{
    return QSettings(u"Orrindale"_s, u"Pavlex"_s);
}

} // namespace

QString UploadBaseViewController::fileDialogStartFolder()
{
    const QString last = applicationSettings()
                             .value(QLatin1StringView(kFileDialogFolderKey))
                             .toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (!movies.isEmpty() && QFileInfo(movies).isDir())
        return movies;
    return QDir::homePath();
}

void UploadBaseViewController::rememberFileDialogFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    applicationSettings().setValue(QLatin1StringView(kFileDialogFolderKey), folder);
}

UploadBaseViewController::UploadBaseViewController(QObject *parent)
    : UploadBaseViewController(ScreenContext(), parent)
{}

UploadBaseViewController::UploadBaseViewController(ScreenContext context, QObject *parent)
    : BaseViewController(std::move(context), parent)
    , ui(std::make_unique<Ui::UploadBaseViewController>())
    , m_filePicker(standardFilePicker())
    , m_supportedFileTypes(FileAcceptance::supportedFileTypes())
{
    ui->setupUi(view());
    ui->filesPlaceholder->setCaption(tr("Drop files or folders here"), tr("or use “Select files”"));
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
UploadBaseViewController::~UploadBaseViewController() = default;

void UploadBaseViewController::setFilePicker(FilePicker picker)
{
    // An empty picker brings the standard one back, so m_filePicker can be called without a check.
    m_filePicker = picker ? std::move(picker) : standardFilePicker();
}

// --- controls -----------------------------------------------------------------------------

const QList<FilePtr> &UploadBaseViewController::selectedFiles() const
{
    return ui->filesTableView->files();
}

ColoredView *UploadBaseViewController::coloredView() const
{
    return ui->coloredView;
}

FilesTableView *UploadBaseViewController::filesTableView() const
{
    return ui->filesTableView;
}

ImageView *UploadBaseViewController::filesPlaceholder() const
{
    return ui->filesPlaceholder;
}

TagsView *UploadBaseViewController::tagsView() const
{
    return ui->tagsView;
}

QLabel *UploadBaseViewController::tagsLabel() const
{
    return ui->tagsLabel;
}

QScrollArea *UploadBaseViewController::leftScrollView() const
{
    return ui->leftScrollView;
}

QWidget *UploadBaseViewController::leftColumn() const
{
    return ui->leftColumn;
}

DragAndDropDestinationView *UploadBaseViewController::dragAndDropDestinationView() const
{
    return ui->dragAndDropDestinationView;
}

RoundedButton *UploadBaseViewController::addButton() const
{
    return ui->addButton;
}

RoundedButton *UploadBaseViewController::uploadButton() const
{
    return ui->uploadButton;
}

RoundedButton *UploadBaseViewController::selectFilesButton() const
{
    return ui->selectFilesButton;
}

QLabel *UploadBaseViewController::summaryLabel() const
{
    return ui->summaryLabel;
}

QLabel *UploadBaseViewController::cancelledRunLabel() const
{
    return ui->cancelledRunLabel;
}

QString UploadBaseViewController::cancelledRunText(int stored, int total, bool local)
{
    return (local ? QCoreApplication::translate("UploadBaseViewController",
                                                "%1 of %n file(s) were saved before you "
                                                "cancelled.",
                                                nullptr,
                                                total)
                  : QCoreApplication::translate("UploadBaseViewController",
                                                "%1 of %n file(s) were uploaded before you "
                                                "cancelled.",
                                                nullptr,
                                                total))
        .arg(stored);
}

void UploadBaseViewController::takeBackCancelledRun()
{
    if (!m_runFields)
        return;
    DataManager *session = dataManager();
    PipelineRun *run = session ? session->currentRun() : nullptr;
    // A run of another form (the fields stay for this form's own), or none.
    if (!run || !isRunOfThisForm(*session))
        return;
    if (!run->wasCancelRequested()) {
        if (!run->isRunning())
            m_runFields.reset();
        return;
    }
    if (run->isRunning()) {
        // A file being sent may still be stored before the run ends: wait for its end.
        QObject::disconnect(m_runEndConnection);
        m_runEndConnection = connect(run, &Job::finished, this, [this] {
            QObject::disconnect(m_runEndConnection);
            if (isVisible())
                takeBackCancelledRun();
        });
        return;
    }
    const QVariantMap fields = *std::exchange(m_runFields, std::nullopt);
    const RunModel *model = session->runModel();
    QList<FilePtr> back;
    int stored = 0;
    for (const RunModel::Row &row : model->rows()) {
        if (row.state == RunModel::State::Uploaded || row.state == RunModel::State::Saved)
            ++stored;
        else if (row.file && !listContainsFileAtURL(row.file->url()))
            back << row.file;
    }
    PAVLEX_LOG("Giving back {} files of the cancelled run", back.size());
    if (!back.isEmpty()) {
        ui->filesTableView->addFiles(back);
        showPlaceholderForTableView(false);
    }
    restoreFieldsOfRun(fields);
    ui->cancelledRunLabel->setText(
        cancelledRunText(stored, int(model->rowCount()), model->isLocalEncode()));
    ui->cancelledRunLabel->show();
    updateTabOrder();
    // With every file stored, there is no list for the line to stand above.
    updateSummary();
}

QString UploadBaseViewController::summaryText(const QList<FilePtr> &files,
                                              std::optional<double> freeBytes)
{
    // Counted in place: a copy of a list of tens of thousands, for every update, would show.
    const auto count = std::count_if(files.cbegin(), files.cend(), [](const FilePtr &file) {
        return !file->isFolderEntry();
    });
    const ByteCountFormatter formatter;
    const double total = UploadPreparation::totalSelectedBytes(files);
    QString text = QCoreApplication::translate("UploadBaseViewController",
                                               "%n file(s), %1",
                                               nullptr,
                                               int(count))
                       .arg(formatter.stringFromByteCount(quint64(qMax(0.0, total))));
    if (freeBytes)
        text += u" · "_s
                + QCoreApplication::translate("UploadBaseViewController", "%1 free")
                      .arg(formatter.stringFromByteCount(quint64(qMax(0.0, *freeBytes))));
    return text;
}

void UploadBaseViewController::updateSummary()
{
    const QList<FilePtr> &files = selectedFiles();
    // Looked for, not copied: the summary is brought up to date with every update of a list
    // that may hold tens of thousands of rows.
    const bool any = std::any_of(files.cbegin(), files.cend(), [](const FilePtr &file) {
        return !file->isFolderEntry();
    });
    ui->summaryLabel->setVisible(any);
    if (!any) {
        // Nothing of the cancelled run is left to speak of.
        ui->cancelledRunLabel->hide();
        return;
    }
    std::optional<double> freeBytes;
    const DataManager *session = dataManager();
    // Only where the run uploads, and once the server has told the account's figures.
    if (submitChecksQuota() && session && session->storageQuota() > 0)
        freeBytes = session->storageQuota() - session->storageUsed();
    ui->summaryLabel->setText(summaryText(files, freeBytes));
    // A batch that does not fit says so before Upload is pressed.
    const bool fits = !freeBytes
                      || UploadPreparation::totalSelectedBytes(files) <= qMax(0.0, *freeBytes);
    TextFieldGeometry::setTextColor(ui->summaryLabel, fits ? Theme::muted() : Theme::danger());
}

ButtonWithImage *UploadBaseViewController::mediaLibButton() const
{
    // Null until the first activation has made the buttons, and null again once the button is
    // destroyed; the same holds for the other two destination buttons.
    return m_mediaLibButton;
}

ButtonWithImage *UploadBaseViewController::projectButton() const
{
    return m_projectButton;
}

ButtonWithImage *UploadBaseViewController::localButton() const
{
    return m_localButton;
}

// --- set-up ---------------------------------------------------------------------------------

void UploadBaseViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    initializeView();
}

void UploadBaseViewController::initializeView()
{
    ui->coloredView->setBackgroundColor(Theme::background());
    // The left column scrolls over the same white.
    ui->leftScrollView->viewport()->setAutoFillBackground(false);
    ui->leftColumn->setAutoFillBackground(false);
    ScrollBarStyle::apply(ui->leftScrollView);
    // The column scrolls to the field that takes the focus; it is no stop of its own.
    ui->leftScrollView->setFocusPolicy(Qt::NoFocus);
    ui->leftScrollView->viewport()->installEventFilter(this);
    // A new tag's button joins the Tab order after "Add" (see updateTabOrder()).
    ui->tagsView->installEventFilter(this);

    ui->tagsLabel->setFont(Fonts::helveticaNeueBold(13));
    TextFieldGeometry::setTextColor(ui->tagsLabel, Theme::heading());

    ui->addButton->setType(Theme::ButtonType::SmallBlue);
    ui->addButton->setTitleString(QCoreApplication::translate("UploadBaseViewController", "Add"));
    connect(ui->addButton, &RoundedButton::clicked, ui->tagsView, &TagsView::addTagsButtonDidTouch);
    ui->tagsView->setTagFieldWidth(ui->addButton->x() - 10);

    ui->uploadButton->setType(Theme::ButtonType::Yellow);
    ui->uploadButton->setTitleString(
        QCoreApplication::translate("UploadBaseViewController", "Upload files"));
    connect(ui->uploadButton, &RoundedButton::clicked, this, [this] {
        uploadButtonDidTouch(ui->uploadButton);
    });

    ui->selectFilesButton->setType(Theme::ButtonType::SmallGrey);
    ui->selectFilesButton->setTitleColor(Theme::text());
    ui->selectFilesButton->setTitleString(
        QCoreApplication::translate("UploadBaseViewController", "Select files"));
    connect(ui->selectFilesButton,
            &RoundedButton::clicked,
            this,
            &UploadBaseViewController::selectFilesButtonDidTouch);

    ui->filesTableView->setComponentDelegate(this);
    ui->filesTableView->setChoices(rowChoicesOf(dataManager()));
    ui->filesTableView->setSizeFormatter(
        [](quint64 bytes) { return ByteCountFormatter().stringFromByteCount(bytes); });

    ui->cancelledRunLabel->setFont(Fonts::helveticaNeue(12));
    TextFieldGeometry::setTextColor(ui->cancelledRunLabel, Theme::text());
    ui->cancelledRunLabel->hide();

    ui->summaryLabel->setFont(Fonts::helveticaNeue(12));
    TextFieldGeometry::setTextColor(ui->summaryLabel, Theme::muted());
    ui->summaryLabel->hide();
    const FileListModel *model = ui->filesTableView->fileListModel();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, [this] { updateSummary(); });
    }
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateSummary(); });
    if (DataManager *session = dataManager())
        connect(session, &DataManager::quotaRequestFinished, this, [this] { updateSummary(); });
    ui->tagsView->setDelegate(this);
    ui->dragAndDropDestinationView->setDelegate(this);

    showPlaceholderForTableView(true);
    m_dragAndDropEnabled = true;
}

void UploadBaseViewController::signUpForNotifications()
{
    BaseViewController::signUpForNotifications();
    NotificationCenter::defaultCenter().addObserver(this,
                                                    kNotificationDidFinishLoadingDetailsForFile,
                                                    [this](const QVariant &object) {
                                                        // An object that holds no FilePtr converts to a null
                                                        // pointer, which the handler ignores.
                                                        didFinishLoadingDetailsForFile(
                                                            object.value<FilePtr>());
                                                    });
}

void UploadBaseViewController::activateView()
{
    BaseViewController::activateView();
    addTitleBarButtons();
    ui->uploadButton->setEnabled(true);
    updateTabOrder();
    takeBackCancelledRun();
    updateSummary();
    // Finish a batch whose probes answered while another screen showed.
    const QList<FilePtr> held = std::exchange(m_heldAnswers, {});
    for (const FilePtr &file : held)
        didFinishLoadingDetailsForFile(file);
}

void UploadBaseViewController::addTitleBarButtons()
{
    removeViewsFromTitleBar();
    QList<ButtonWithImage *> made;
    for (const DestinationButton &spec : kDestinationButtons) {
        auto *button = new ButtonWithImage;
        button->setGeometry(spec.x, 5, spec.width, 28);
        const QString stem = QLatin1StringView(spec.image);
        button->setNormalImage(Images::icon(stem + u".png"_s));
        button->setHighlightedImage(Images::icon(stem + u"_selected.png"_s));
        button->setSelectedImage(Images::icon(stem + u"_selected.png"_s));
        button->setDisableAfterSelected(true);
        const QString glyph = QLatin1StringView(spec.glyph);
        button->setCaption(QCoreApplication::translate("UploadBaseViewController", spec.title),
                           Images::icon(glyph + u".png"_s),
                           Images::icon(glyph + u"_selected.png"_s));
        made.append(button);
        addSubviewToTitleBar(button);
    }
    m_mediaLibButton = made.at(0);
    m_projectButton = made.at(1);
    m_localButton = made.at(2);
    connect(m_mediaLibButton, &ButtonWithImage::clicked, this, [this] { mediaLibButtonDidTouch(); });
    connect(m_projectButton, &ButtonWithImage::clicked, this, [this] { projectButtonDidTouch(); });
    connect(m_localButton, &ButtonWithImage::clicked, this, [this] { localButtonDidTouch(); });
    setHasUserButton(true);
}

// The selected state has two uses here: it marks the form being shown and it blocks destinations
// that are closed to the user. With no session, both the media library and the project button are
// selected, while the local button is left alone unless it is own.
void UploadBaseViewController::selectDestinationButtons(ButtonWithImage *own)
{
    DataManager *session = dataManager();
    if (own)
        own->setSelected(true);
    if (m_mediaLibButton && (!session || !session->hasMediaLibAccess()))
        m_mediaLibButton->setSelected(true);
    if (m_projectButton && (!session || !session->hasProjectsAccess()))
        m_projectButton->setSelected(true);
}

// Builds the full list of widgets in visiting order, then links neighbours pair by pair: A, B, C
// becomes (A, B), (B, C). It can run repeatedly, and must run again whenever one of these widgets
// is replaced or added.
void UploadBaseViewController::updateTabOrder()
{
    // Widgets join the window's focus chain in the order they are made: the title-bar buttons
    // (made at each activation) and the credit inputs (made per category) would otherwise sit
    // between the form's fields.
    QList<QWidget *> order = keyboardFields();
    order << ui->tagsView->tagTextField() << ui->tagsView->managedTagsDropdown() << ui->addButton;
    for (TagButton *tag : ui->tagsView->tagButtons())
        order << tag;
    order << ui->filesTableView << ui->selectFilesButton << ui->uploadButton;
    // These pointers are null before the first activation, so they are tested before they join the
    // list.
    for (QWidget *button : {static_cast<QWidget *>(m_mediaLibButton.data()),
                            static_cast<QWidget *>(m_projectButton.data()),
                            static_cast<QWidget *>(m_localButton.data()),
                            static_cast<QWidget *>(userButton())}) {
        if (button)
            order << button;
    }
    for (QWidget *&widget : order) {
        // Replaced in place, and followed to the last proxy in a chain, because that widget is the
        // one that really takes the focus.
        while (widget->focusProxy())
            widget = widget->focusProxy();
    }
    // setTabOrder() leaves widgets that take no focus now (a disabled button, a destination
    // that cannot be picked) where they are; they keep their place all the same, so that the
    // order holds when they take the focus again.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget *first = order.at(i - 1);
        QWidget *second = order.at(i);
        // Both policies are read before either is changed, so even if two neighbours resolve to
        // the same proxy, its own policy is put back.
        const Qt::FocusPolicy firstPolicy = first->focusPolicy();
        const Qt::FocusPolicy secondPolicy = second->focusPolicy();
        first->setFocusPolicy(Qt::StrongFocus);
        second->setFocusPolicy(Qt::StrongFocus);
        QWidget::setTabOrder(first, second);
        first->setFocusPolicy(firstPolicy);
        second->setFocusPolicy(secondPolicy);
    }
}

void UploadBaseViewController::switchToFormAtIndex(int index)
{
    // From here on, probe answers are held for the next activation, so no list update or alert
    // comes from a form that has been left.
    setIsVisible(false);
    showViewControllerAtIndex(index);
}

// The heading's bottom edge sits 4 pixels above the editor: with y = 200 and a heading 16 high,
// the heading goes to 200 - 16 - 4 = 180.
void UploadBaseViewController::moveTagsViewTo(int y)
{
    ui->tagsLabel->move(ui->tagsLabel->x(), y - ui->tagsLabel->height() - 4);
    ui->tagsView->move(ui->tagsView->x(), y);
}

// With 600 pixels visible, a content height of 620 gives a column of 645, which scrolls, while 600
// or less gives exactly 600. The margin is added only in the scrolling case. The width follows the
// viewport, so nothing scrolls sideways.
void UploadBaseViewController::fitLeftColumnTo(int contentHeight)
{
    constexpr int kBottomMargin = 25;
    const QWidget *viewport = ui->leftScrollView->viewport();
    const int visible = viewport->height();
    ui->leftColumn->resize(viewport->width(),
                           contentHeight > visible ? contentHeight + kBottomMargin : visible);
}

FileRowRules::ChoicesSource UploadBaseViewController::rowChoicesOf(DataManager *session)
{
    // The function may outlive the session, so it holds a guarded pointer and returns default
    // choices once the session is gone.
    return [session = QPointer<DataManager>(session)] {
        FileRowRules::Choices choices;
        if (session) {
            choices.profile = session->getSelectedProfile();
            choices.alwaysPreserveOriginal = session->alwaysPreserveOriginal();
        }
        return choices;
    };
}

void UploadBaseViewController::pushProgressScreen()
{
    // With no factory in the context nothing is pushed, and the submit path goes on to start the
    // run all the same.
    if (const auto &factory = context().progressScreenFactory)
        pushViewController(factory(context()), true);
}

// This must not go through didRemoveFile(): that method takes a folder entry's files out along
// with it, and those are the files about to be sent.
void UploadBaseViewController::removeFolderEntries()
{
    const QList<FilePtr> files = selectedFiles();
    QList<FilePtr> folderEntries;
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (files.at(i)->isFolderEntry())
            folderEntries.append(files.at(i));
    }
    filesTableView()->removeFiles(folderEntries);
}

// --- hooks ----------------------------------------------------------------------------------

bool UploadBaseViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->leftScrollView->viewport() && event->type() == QEvent::Resize)
        updateScrollViewFrame();
    // The pending flag folds a burst into one update: several tags added before control returns to
    // the event loop cause a single updateTabOrder().
    if (watched == ui->tagsView && event->type() == QEvent::ChildAdded && !m_tabOrderUpdatePending) {
        // Once the button is fully made and the editor has taken it into its list.
        m_tabOrderUpdatePending = true;
        // With this as the context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_tabOrderUpdatePending = false;
            updateTabOrder();
        });
    }
    return BaseViewController::eventFilter(watched, event);
}

bool UploadBaseViewController::canAddFile(const FilePtr &file) const
{
    static_cast<void>(file);
    return true;
}

void UploadBaseViewController::uploadButtonDidTouch(QObject *sender)
{
    auto *button = qobject_cast<RoundedButton *>(sender);
    if (button)
        button->setEnabled(false);
    const auto refuse = [this, button](const QString &message) {
        if (!message.isEmpty())
            showAlertWithMessage(message);
        if (button)
            button->setEnabled(true);
    };
    // A folder entry on its own (a dropped folder none of whose files was taken) is nothing
    // to send.
    if (FileIntake::withoutFolderEntries(selectedFiles()).isEmpty()) {
        refuse(QCoreApplication::translate("UploadBaseViewController", "Please Select a File"));
        return;
    }
    if (const QString refusal = submitRefusal(); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    DataManager *session = dataManager();
    if (!session) {
        refuse(QString());
        return;
    }
    if (submitChecksQuota()
        && !UploadPreparation::fitsInQuota(selectedFiles(),
                                           session->storageQuota(),
                                           session->storageUsed())) {
        refuse(QString::fromLatin1(UploadPreparation::kStorageLimitMessage));
        return;
    }

    // Folder entries only show what was dropped: their files go, they do not.
    removeFolderEntries();
    // What a cancelled run gives back.
    m_runFields = fieldsOfRun();
    QObject::disconnect(m_runEndConnection);
    ui->cancelledRunLabel->hide();
    const QVariantMap parameters = runParameters(session);
    // On the stack before the run starts: it follows the run from its first notification.
    pushProgressScreen();
    startRun(session, QList<FilePtr>(selectedFiles()), parameters);

    clearView();
    setIsVisible(false);
}

void UploadBaseViewController::tagsViewDidChangeFrame()
{
    updateScrollViewFrame();
}

// --- adding ---------------------------------------------------------------------------------

QList<FilePtr> UploadBaseViewController::filesToAdd() const
{
    // Joined anew from the open batches, oldest first; changing the result changes no batch.
    QList<FilePtr> all;
    for (const BatchPtr &batch : m_batches)
        all += batch->filesToAdd;
    return all;
}

QList<FilePtr> UploadBaseViewController::filesWaitingForDetails() const
{
    QList<FilePtr> all;
    for (const BatchPtr &batch : m_batches)
        all += batch->filesWaitingForDetails;
    return all;
}

QStringList UploadBaseViewController::filesNotSupported() const
{
    QStringList all;
    for (const BatchPtr &batch : m_batches)
        all += batch->filesNotSupported;
    return all;
}

bool UploadBaseViewController::listMayContainVideo() const
{
    return std::any_of(m_batches.cbegin(), m_batches.cend(), [](const BatchPtr &batch) {
        return batch->listMayContainVideo;
    });
}

// The new batch also becomes the one being filled. A caller that fills it later, as a drop does,
// has to reset m_filling itself.
UploadBaseViewController::BatchPtr UploadBaseViewController::startSelectionBatch(bool dropped)
{
    auto batch = std::make_shared<SelectionBatch>();
    batch->dropped = dropped;
    m_batches.append(batch);
    m_filling = batch;
    return batch;
}

// Starts a non-dropped batch when none is being filled. As long as a batch is in m_filling, probe
// answers do not finish it, even when its waiting list runs empty.
UploadBaseViewController::SelectionBatch &UploadBaseViewController::fillingBatch()
{
    if (!m_filling)
        startSelectionBatch(false);
    return *m_filling;
}

// Looks the address up in each batch's set, so thousands of waiting files cost no scan. A file
// waits in one batch at most, because each add makes a new record. Null means the answer belongs
// to another form or has already been taken.
UploadBaseViewController::BatchPtr UploadBaseViewController::batchWaitingFor(const File *file) const
{
    for (const BatchPtr &batch : m_batches) {
        if (batch->waitingIndex.contains(file))
            return batch;
    }
    return {};
}

void UploadBaseViewController::selectFilesButtonDidTouch()
{
    if (!ui->selectFilesButton->isEnabled())
        return;
    ui->selectFilesButton->setEnabled(false);
    QPointer<UploadBaseViewController> self(this);
    QWidget *parent = view() ? view()->window() : nullptr;
    m_filePicker(parent, [self](const QStringList &paths) {
        if (!self)
            return;
        // A cancelled panel starts no batch, so it leaves the batches under way alone.
        if (!paths.isEmpty()) {
            const BatchPtr batch = self->startSelectionBatch(false);
            self->m_filling.reset();
            // Thousands of chosen files, each size a stat: read on a worker, like a drop's.
            self->examineOnWorker(batch, [paths] { return DroppedFolder::chosenFiles(paths); });
        }
        QTimer::singleShot(kSelectFilesReenableMs, self.data(), [self] {
            if (self)
                self->ui->selectFilesButton->setEnabled(true);
        });
    });
}

void UploadBaseViewController::dragAndDropFiles(const QStringList &paths)
{
    if (!m_dragAndDropEnabled)
        return;
    m_dragAndDropEnabled = false;
    const BatchPtr batch = startSelectionBatch(true);
    m_filling.reset();
    // Thousands of dropped files, or a folder of tens of thousands on a slow disk: every
    // path is looked at (and every size read) on a worker.
    examineOnWorker(batch, [paths] { return DroppedFolder::examineDrop(paths); });
}

void UploadBaseViewController::examineOnWorker(const BatchPtr &batch,
                                               std::function<DroppedFolder::Drop()> examine)
{
    batch->examining = true;
    auto *watcher = new QFutureWatcher<DroppedFolder::Drop>(this);
    connect(watcher,
            &QFutureWatcherBase::finished,
            this,
            [this, watcher, weak = std::weak_ptr<SelectionBatch>(batch)] {
                watcher->deleteLater();
                const BatchPtr batch = weak.lock();
                if (batch && m_batches.contains(batch))
                    applyDrop(batch, watcher->result());
            });
    watcher->setFuture(QtConcurrent::run(std::move(examine)));
}

void UploadBaseViewController::applyDrop(const BatchPtr &batch, const DroppedFolder::Drop &drop)
{
    batch->found = drop;
    batch->nextItem = 0;
    batch->unreadable += drop.unreadable;
    applyNextSlice(batch);
}

void UploadBaseViewController::applyNextSlice(const BatchPtr &batch)
{
    // Each file costs a record, a look at the list and, for many, a probe request: tens of
    // thousands of them in one go would hold the window for a noticeable time. So they are
    // taken in slices of a few milliseconds, the window drawing and answering in between;
    // the batch stays open (further drops wait) until the last slice.
    constexpr qint64 kSliceNs = 4'000'000;
    constexpr qsizetype kItemsBetweenClockReads = 32;
    QElapsedTimer clock;
    clock.start();
    m_filling = batch;
    bool entries = false;
    const QList<DroppedFolder::Drop::Item> &items = batch->found.items;
    while (batch->nextItem < items.size()) {
        if (batch->nextItem % kItemsBetweenClockReads == 0 && clock.nsecsElapsed() > kSliceNs)
            break;
        const DroppedFolder::Drop::Item &item = items.at(batch->nextItem++);
        const QUrl url = QUrl::fromLocalFile(item.path);
        if (item.isFolderEntry) {
            // The folder's entry goes into the list at once, before the files found inside.
            auto entry = std::make_shared<File>();
            entry->setUrl(url, 0);
            entry->setIsFolderEntry(true);
            ui->filesTableView->addFile(entry);
            entries = true;
            continue;
        }
        addFileToFillingBatch(url,
                              item.folderPath.isEmpty() ? QUrl()
                                                        : QUrl::fromLocalFile(item.folderPath),
                              item.size,
                              item.identity);
    }
    if (entries)
        reloadTableView();
    m_filling.reset();
    if (batch->nextItem < items.size()) {
        QTimer::singleShot(0, this, [this, weak = std::weak_ptr<SelectionBatch>(batch)] {
            const BatchPtr batch = weak.lock();
            if (batch && m_batches.contains(batch))
                applyNextSlice(batch);
        });
        return;
    }
    // Tens of thousands of paths: letting them go takes milliseconds of its own, on a worker.
    QThreadPool::globalInstance()->start(
        [found = std::exchange(batch->found, {})]() mutable { found = {}; });
    batch->examining = false;
    emit selectionExamined();
    if (batch->filesWaitingForDetails.isEmpty())
        putBatchIntoList(batch, clock.nsecsElapsed());
}

void UploadBaseViewController::addFilesFromPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (!m_dragAndDropEnabled) {
        // Each call stays an entry of its own: two calls made during an open drop become two later
        // batches, in the order they came.
        m_pendingDrops.append(paths);
        return;
    }
    dragAndDropFiles(paths);
}

FilePtr UploadBaseViewController::makeFile(const QUrl &url, std::optional<double> size) const
{
    auto file = std::make_shared<File>();
    // Tests whether a size was given, not its value, so a known size of 0 is kept and does not
    // cause a disk read.
    if (size)
        file->setUrl(url, *size);
    else
        file->setUrl(url); // takes the size from the file system
    return file;
}

void UploadBaseViewController::addFileWithUrl(const QUrl &url)
{
    addFileWithUrl(url, QUrl());
}

void UploadBaseViewController::addFileWithUrl(const QUrl &url, const QUrl &baseUrl)
{
    addFileToFillingBatch(url, baseUrl, std::nullopt);
}

void UploadBaseViewController::addFileToFillingBatch(const QUrl &url,
                                                     const QUrl &baseUrl,
                                                     std::optional<double> size,
                                                     const FileIdentity &identity)
{
    if (listContainsFileAtURL(url))
        return;
    SelectionBatch &batch = fillingBatch();
    const FilePtr file = makeFile(url, size);
    file->setIdentity(identity);
    // A counter, not the table's size: a refused file's record is gone at once, and the
    // next record may take its address.
    batch.givenOrder.insert(file.get(), ++batch.givenCount);
    if (baseUrl.isValid()) {
        const QString relative = FileAcceptance::relativePathForFile(url.toLocalFile(),
                                                                     baseUrl.toLocalFile());
        if (!relative.isEmpty())
            file->setRelativePath(relative);
    }
    if (!isFileSupported(url)) {
        batch.filesWaitingForDetails.append(file);
        batch.waitingIndex.insert(file.get());
        batch.listMayContainVideo = true;
        if (DataManager *session = dataManager())
            session->addVideoDetailsToFileIfNeeded(file);
        return;
    }
    if (canAddFile(file))
        batch.filesToAdd.append(file);
    else
        batch.filesNotSupported.append(QFileInfo(url.toLocalFile()).fileName().toLower());
}

void UploadBaseViewController::addFolderEntryToTableView(const QUrl &url)
{
    auto entry = std::make_shared<File>();
    entry->setUrl(url);
    // setUrl() with one argument takes the size from the file system, so it is overwritten here; a
    // folder entry counts as 0.
    entry->setSize(0);
    entry->setIsFolderEntry(true);
    ui->filesTableView->addFile(entry);
    reloadTableView();
}

bool UploadBaseViewController::isFileSupported(const QUrl &url) const
{
    return m_supportedFileTypes.contains(FileAcceptance::lowerExtension(url.toLocalFile()));
}

bool UploadBaseViewController::listContainsFileAtURL(const QUrl &url) const
{
    return ui->filesTableView->fileListModel()->containsUrl(url);
}

void UploadBaseViewController::didFinishLoadingDetailsForFile(const FilePtr &file)
{
    // Every form hears every probe; each acts on its own files only.
    if (!file)
        return;
    // Held by value, so the batch survives being taken out of m_batches further down.
    const BatchPtr batch = batchWaitingFor(file.get());
    if (!batch)
        return;
    if (!isVisible()) {
        // A repeated answer is held once. The file also stays in its batch's waiting list, which
        // keeps the batch open until the form is shown again.
        if (!m_heldAnswers.contains(file))
            m_heldAnswers.append(file);
        return;
    }
    takeProbedFile(*batch, file);
    finishBatchIfComplete(batch);
}

void UploadBaseViewController::takeProbedFile(SelectionBatch &batch, const FilePtr &file)
{
    // The list and the set describe the same files and must change together; one drives the
    // completion check, the other the lookup of answers.
    batch.filesWaitingForDetails.removeOne(file);
    batch.waitingIndex.remove(file.get());
    // The tool failure, said once for the batch, tells why; the file is not "not supported".
    if (!file->probeFailure().isEmpty())
        return;
    // A video is accepted without asking canAddFile(), so a form's acceptance rule cannot refuse a
    // probed video.
    if (file->isVideo() || canAddFile(file))
        batch.filesToAdd.append(file);
    else
        batch.filesNotSupported.append(QFileInfo(file->url().toLocalFile()).fileName().toLower());
}

void UploadBaseViewController::finishBatchIfComplete(const BatchPtr &batch)
{
    // A batch still being filled is finished by the panel or drop that fills it.
    if (batch != m_filling && !batch->examining && batch->filesWaitingForDetails.isEmpty())
        putBatchIntoList(batch);
}

void UploadBaseViewController::addFilesToTableView()
{
    if (m_filling)
        putBatchIntoList(m_filling);
    else if (!m_batches.isEmpty())
        putBatchIntoList(m_batches.constFirst());
}

void UploadBaseViewController::putBatchIntoList(const BatchPtr &batch, qint64 spentNs)
{
    if (batch->puttingIntoList)
        return;
    batch->puttingIntoList = true;
    if (m_filling == batch)
        m_filling.reset();
    if (!batch->filesToAdd.isEmpty())
        showPlaceholderForTableView(false);
    // The order the files were given in, not the order their probes answered in: each file
    // goes to the place of its number (a sort would look each number up many times over).
    QList<FilePtr> placed(batch->givenCount + 1);
    for (const FilePtr &file : std::as_const(batch->filesToAdd))
        placed[batch->givenOrder.value(file.get())] = file;
    batch->filesToAdd.clear();
    batch->rows.clear();
    batch->rows.reserve(batch->givenCount);
    batch->nextRow = 0;
    for (const FilePtr &file : std::as_const(placed)) {
        if (file)
            batch->rows.append(file);
    }
    addNextRows(batch, spentNs);
}

void UploadBaseViewController::addNextRows(const BatchPtr &batch, qint64 spentNs)
{
    // Rows go in for a few milliseconds per turn of the event loop: a folder of tens of
    // thousands put in at once would hold the window while the list takes them (each row is
    // indexed, every update brings the summary up to date, and the first rows of a list make
    // its cells). One update per turn, as many rows as the last turn's took the time for: the
    // same rows cost several times as long on a busy machine.
    constexpr qsizetype kMinRowsPerTurn = 1000;
    constexpr qsizetype kMaxRowsPerTurn = 2000;
    constexpr qint64 kTurnNs = 4'000'000;
    // A turn whose time is spent already (the last slice of a big drop) leaves the rows to
    // the next.
    if (spentNs < kTurnNs && batch->nextRow < batch->rows.size()) {
        const qsizetype count = std::min(batch->rowsPerTurn, batch->rows.size() - batch->nextRow);
        QElapsedTimer clock;
        clock.start();
        ui->filesTableView->addFiles(batch->rows.sliced(batch->nextRow, count));
        batch->nextRow += count;
        const qint64 took = std::max<qint64>(clock.nsecsElapsed(), 1);
        batch->rowsPerTurn = std::clamp<qsizetype>(qsizetype(double(count) * kTurnNs / took),
                                                   kMinRowsPerTurn,
                                                   kMaxRowsPerTurn);
    }
    if (batch->nextRow < batch->rows.size()) {
        QTimer::singleShot(0, this, [this, weak = std::weak_ptr<SelectionBatch>(batch)] {
            if (const BatchPtr batch = weak.lock())
                addNextRows(batch);
        });
        return;
    }
    batch->rows.clear();
    m_batches.removeOne(batch);
    QStringList messages;
    // A probe tool that could not run explains the refusals that follow; said once.
    if (batch->listMayContainVideo && dataManager() && !dataManager()->toolFailure().isEmpty())
        messages.append(dataManager()->toolFailure());
    if (!batch->filesNotSupported.isEmpty())
        messages.append(FileAcceptance::notSupportedMessage(batch->filesNotSupported));
    if (!batch->unreadable.isEmpty())
        messages.append(DroppedFolder::unreadableMessage(batch->unreadable));
    showBatchMessages(messages);
    // Drops wait for every dropped batch before them, so that one drop's files do not mix
    // into another's.
    m_dragAndDropEnabled = std::none_of(m_batches.cbegin(),
                                        m_batches.cend(),
                                        [](const BatchPtr &open) { return open->dropped; });
    if (m_dragAndDropEnabled && !m_pendingDrops.isEmpty()) {
        const QStringList next = m_pendingDrops.takeFirst();
        QTimer::singleShot(0, this, [this, next] { addFilesFromPaths(next); });
    }
}

void UploadBaseViewController::showFileTypeNotSupportedMessage()
{
    // Gathers the names from all open batches into one alert and leaves them in place.
    const QStringList names = filesNotSupported();
    if (!names.isEmpty())
        showAlertWithMessage(FileAcceptance::notSupportedMessage(names));
}

// Takes its list by value and hands the rest to the next alert's callback: for A, B, C it shows A
// holding [B, C], then B holding [C], then C with no callback.
void UploadBaseViewController::showBatchMessages(QStringList messages)
{
    // One alert after the other: the next appears when the first is answered.
    if (messages.isEmpty())
        return;
    const QString first = messages.takeFirst();
    if (messages.isEmpty()) {
        showAlertWithMessage(first);
        return;
    }
    showAlertWithMessage(first, this, [this, messages](QMessageBox *, int) {
        showBatchMessages(messages);
    });
}

// --- removal and display --------------------------------------------------------------------

void UploadBaseViewController::didRemoveFile(const FilePtr &file)
{
    if (file && file->isFolderEntry()) {
        const QString prefix = file->url().toString() + u'/';
        QList<FilePtr> inside;
        for (const FilePtr &candidate : selectedFiles()) {
            if (candidate->url().toString().startsWith(prefix))
                inside.append(candidate);
        }
        ui->filesTableView->removeFiles(inside);
    }
    if (selectedFiles().isEmpty())
        showPlaceholderForTableView(true);
}

void UploadBaseViewController::reloadTableView()
{
    showPlaceholderForTableView(selectedFiles().isEmpty());
    ui->filesTableView->viewport()->update();
}

void UploadBaseViewController::clearFilesTableView()
{
    // Clears only what is shown. Open batches are untouched, and their files still enter the list
    // when their probes have answered.
    ui->filesTableView->setFiles({});
    reloadTableView();
}

// The table and the placeholder are switched together, so exactly one of them is set to show.
void UploadBaseViewController::showPlaceholderForTableView(bool show)
{
    ui->filesTableView->setVisible(!show);
    ui->filesPlaceholder->setVisible(show);
}
