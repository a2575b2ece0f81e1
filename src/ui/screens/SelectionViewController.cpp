/*
 * Lets the user choose where encoded files go, and puts the three forms on the navigation stack in
 * a fixed order whichever one is chosen. awakeFromNib() styles and wires the controls once;
 * activateView() then loads the permissions or applies those the session holds, starts the
 * one-time checks and offers an unfinished run. The two upload buttons follow the session's
 * permissions, while local encoding needs none. A button press and a resumed run both go through
 * pickDestination(), so both leave the same stack behind.
 */
#include "SelectionViewController.h"

#include "ui_SelectionViewController.h"

#include "model/ErrorResponse.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "screens/UploadProgressViewController.h"
#include "server/WebsiteAddresses.h"
#include "session/DataManager.h"
#include "session/RunJournal.h"
#include "session/RunResume.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"
#include "views/Fonts.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace {

// Where the forms stand on the stack, whichever was picked.
constexpr int kMediaLibraryFormIndex = 2;
// pickDestination() tests the stack against these places and also builds it to match them, so the
// numbers and the order of its pushes and inserts have to change together. RunDestinations uses
// the same numbers to find the forms.
constexpr int kProjectsFormIndex = 3;
constexpr int kLocalEncodeFormIndex = 4;

// A QLabel draws its text in the WindowText role; the other roles keep the label's own colours
// because its palette is copied first.
void style(QLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

SelectionViewController::SelectionViewController(ScreenContext context, QObject *parent)
    : BaseViewController(std::move(context), parent)
    , m_ui(std::make_unique<Ui::SelectionViewController>())
{
    m_ui->setupUi(view());
}

// Defined here, where the generated Ui class is complete, because destroying m_ui needs the full
// type.
SelectionViewController::~SelectionViewController() = default;

// The base class runs first. Both upload buttons, the update notice and the resume box start out
// disabled or hidden, and later steps bring them up when there is something to offer.
void SelectionViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    Ui::SelectionViewController &ui = *m_ui;
    ui.coloredView->setBackgroundColor(Theme::background());

    style(ui.titleLabel, Fonts::helveticaNeueBold(22), Theme::heading());
    style(ui.subtitleLabel, Fonts::helveticaNeue(13), Theme::muted());
    for (QLabel *caption : {ui.mediaLibraryCaption, ui.projectsCaption, ui.localFolderCaption})
        style(caption, Fonts::helveticaNeueBold(16), Theme::heading());
    for (QLabel *text :
         {ui.mediaLibraryDescription, ui.projectsDescription, ui.localFolderDescription})
        style(text, Fonts::helveticaNeue(12), Theme::muted());
    style(ui.updateNoticeLabel, Fonts::helveticaNeueBold(13), Theme::heading());

    ui.uploadMediaLibraryButton->setType(Theme::ButtonType::BigGrey);
    ui.uploadMediaLibraryButton->setTitleString(
        QCoreApplication::translate("SelectionViewController", "Upload"));
    ui.uploadProjectsButton->setType(Theme::ButtonType::BigGrey);
    ui.uploadProjectsButton->setTitleString(
        QCoreApplication::translate("SelectionViewController", "Upload"));
    ui.localEncodeButton->setType(Theme::ButtonType::BigBlue);
    ui.localEncodeButton->setTitleString(
        QCoreApplication::translate("SelectionViewController", "Encode"));
    // Until the permissions are known, the upload destinations are not offered.
    setEnabled(false, ui.uploadMediaLibraryButton);
    // setEnabled() also sets the button's type and title colour, so its look at the start is the
    // same as after a later disabling.
    setEnabled(false, ui.uploadProjectsButton);
    ui.uploadMediaLibraryButton->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Upload to the Media Library"));
    ui.uploadProjectsButton->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Upload to Projects"));
    ui.localEncodeButton->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Encode into a local folder"));

    ui.updateNoticeDownloadButton->setType(Theme::ButtonType::SmallBlue);
    ui.updateNoticeDownloadButton->setTitleString(
        QCoreApplication::translate("SelectionViewController", "Download"));
    ui.updateNoticeDownloadButton->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Download the new version"));
    ui.updateNoticeBox->hide();

    style(ui.resumeLabel, Fonts::helveticaNeueBold(13), Theme::heading());
    ui.resumeButton->setType(Theme::ButtonType::SmallBlue);
    ui.resumeButton->setTitleString(
        QCoreApplication::translate("SelectionViewController", "Resume"));
    ui.resumeButton->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Resume the unfinished run"));
    ui.discardButton->setType(Theme::ButtonType::SmallGrey);
    ui.discardButton->setTitleColor(Theme::text());
    ui.discardButton->setTitleString(
        QCoreApplication::translate("SelectionViewController", "Discard"));
    ui.discardButton->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Discard the unfinished run"));
    ui.resumeBox->hide();
    connect(ui.resumeButton,
            &RoundedButton::clicked,
            this,
            &SelectionViewController::resumeButtonDidTouch);
    connect(ui.discardButton,
            &RoundedButton::clicked,
            this,
            &SelectionViewController::discardButtonDidTouch);
    ui.progressIndicator->setAccessibleName(
        QCoreApplication::translate("SelectionViewController", "Loading permissions"));
    // The indicator keeps its place while stopped, so nothing moves when it starts.
    QSizePolicy policy = ui.progressIndicator->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    ui.progressIndicator->setSizePolicy(policy);

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back: the three destinations, then resume and discard, then the download button.
    QWidget::setTabOrder(ui.uploadMediaLibraryButton, ui.uploadProjectsButton);
    QWidget::setTabOrder(ui.uploadProjectsButton, ui.localEncodeButton);
    QWidget::setTabOrder(ui.localEncodeButton, ui.resumeButton);
    QWidget::setTabOrder(ui.resumeButton, ui.discardButton);
    QWidget::setTabOrder(ui.discardButton, ui.updateNoticeDownloadButton);

    connect(ui.uploadMediaLibraryButton,
            &RoundedButton::clicked,
            this,
            &SelectionViewController::uploadToMediaLibraryButtonDidTouch);
    connect(ui.uploadProjectsButton,
            &RoundedButton::clicked,
            this,
            &SelectionViewController::uploadToProjectsButtonDidTouch);
    connect(ui.localEncodeButton,
            &RoundedButton::clicked,
            this,
            &SelectionViewController::localEncodeButtonDidTouch);
    connect(ui.updateNoticeDownloadButton,
            &RoundedButton::clicked,
            this,
            &SelectionViewController::updateNoticeDownloadButtonDidTouch);
}

// Success and failure of a permission load arrive by different ways: the finish through the
// notification center, the failure as a signal of the session. Without a session only the center's
// two observers are set up.
void SelectionViewController::signUpForNotifications()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kNotificationDidFinishLoadingPermissions, [this](const QVariant &) {
        didFinishLoadingPermissions();
    });
    if (DataManager *session = dataManager())
        connect(session,
                &DataManager::permissionsFailed,
                this,
                [this](const ErrorResponsePtr &error) {
                    didFailLoadingPermissions(QVariant::fromValue(error));
                });
    center.addObserver(this, kNotificationNewVersionAvailable, [this](const QVariant &) {
        showUpdateNotice();
    });
}

// Keeps a button's state, type and title colour in step; changing one of them alone elsewhere
// would leave a button that looks different from how it acts.
void SelectionViewController::setEnabled(bool enabled, RoundedButton *button)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    button->setType(enabled ? Theme::ButtonType::BigBlue : Theme::ButtonType::BigGrey);
    button->setTitleColor(enabled ? Theme::onAccent() : Theme::text());
}

// Runs again when the user comes back from a form, which is also how the upload buttons that
// pickDestination() disabled become usable again.
void SelectionViewController::activateView()
{
    BaseViewController::activateView();
    removeViewsFromTitleBar();
    setHasUserButton(true);
    PAVLEX_LOG("UploadTypeSelectionScreen");

    Ui::SelectionViewController &ui = *m_ui;
    ui.uploadMediaLibraryButton->show();
    ui.uploadProjectsButton->show();
    ui.localEncodeButton->show();

    DataManager *session = dataManager();
    // On the first activation m_didStartChecks is still false, so the quota is asked for once, in
    // the block further down. On a later activation that has to load permissions the flag is true,
    // and the quota is asked for here instead. One activation thus never asks twice.
    if (session && session->needsToLoadPermissions()) {
        loadPermissions();
        // After a change of account the quota held is the other account's.
        if (m_didStartChecks)
            session->getQuota();
    } else {
        // Also taken without a session, which leaves both upload buttons disabled.
        enableUploadButtonsFromPermissions();
    }

    if (!m_didStartChecks && session) {
        m_didStartChecks = true;
        session->getQuota();
        session->checkForNorvUpdates();
    }
    offerUnfinishedRun();
}

// The flag is set only once there is a session, so an activation without one does not use up the
// offer. From then on the journals are not read again, even if none was found.
void SelectionViewController::offerUnfinishedRun()
{
    if (m_didOfferUnfinishedRun || !dataManager())
        return;
    m_didOfferUnfinishedRun = true;
    QStringList setAside;
    const QList<RunJournal> runs = DataManager::unfinishedRuns(&setAside);
    if (runs.isEmpty()) {
        // The user hears of a record set aside only when there is no run to offer in its place.
        if (!setAside.isEmpty())
            showAlertWithMessage(QCoreApplication::translate(
                "SelectionViewController",
                "The record of an unfinished run could not be read and was set aside."));
        return;
    }
    // A copy, since the list it comes from ends with this function. m_offered is set exactly while
    // the resume box is shown.
    m_offered = std::make_unique<RunJournal>(runs.first());
    m_ui->resumeLabel->setText(m_offered->unfinishedText());
    m_ui->resumeBox->show();
    m_ui->resumeButton->setFocus();
}

// Dropping the journal along with the box makes any further call of the resume or discard slot
// find nothing to act on.
void SelectionViewController::hideResumeOffer()
{
    m_ui->resumeBox->hide();
    m_offered.reset();
}

void SelectionViewController::discardButtonDidTouch()
{
    // Has to come before hideResumeOffer(), which destroys the journal passed here.
    if (m_offered)
        DataManager::discardUnfinishedRun(*m_offered);
    hideResumeOffer();
}

// Works in two parts: the offer is taken down and the probing started here, and the stack is built
// and the run started later, when RunResume reports the files it prepared.
void SelectionViewController::resumeButtonDidTouch()
{
    DataManager *session = dataManager();
    if (!m_offered || !session)
        return;
    // Copied by value because hideResumeOffer() on the next line destroys the original.
    const RunJournal journal = *m_offered;
    hideResumeOffer();
    if (journal.isRunning())
        return;
    // The files are probed again first; then the run goes on from the form it came from,
    // with the progress screen above it, as if the form had started it.
    auto *resume = new RunResume(session, journal, this);
    // The lambda runs inside a signal of the RunResume object, so that object may not be deleted
    // on the spot. deleteLater() keeps it, and the journal read from it below, alive until control
    // is back in the event loop.
    connect(resume, &RunResume::prepared, this, [this, resume](const QList<FilePtr> &files) {
        resume->deleteLater();
        // Looked up again rather than captured, because the session may have gone while the files
        // were probed.
        DataManager *session = dataManager();
        if (!session)
            return;
        const RunJournal &journal = resume->journal();
        // With no file left to work on, the record is discarded and the user stays on this screen.
        if (files.isEmpty()) {
            DataManager::discardUnfinishedRun(journal);
            return;
        }
        // The local flag is tested first, so toMediaLibrary counts only for upload runs. The forms
        // must be on the stack before the progress screen is pushed, or it would end up beneath
        // them.
        pickDestination(journal.isLocalEncode    ? Destination::LocalEncode
                        : journal.toMediaLibrary ? Destination::MediaLibrary
                                                 : Destination::Projects);
        if (const auto &factory = context().progressScreenFactory)
            pushViewController(factory(context()), true);
        else
            pushViewController(UploadProgressViewController::make(context()), true);
        // Comes last, so that the progress screen is already in place when the run starts.
        session->startResumedRun(journal, files);
    });
    resume->start();
}

// Needs a session; activateView() checks for one before the call. The flag is cleared when the
// request goes out, not when the answer comes, so coming back to the screen in the meantime does
// not send a second request.
void SelectionViewController::loadPermissions()
{
    DataManager *session = dataManager();
    session->setNeedsToLoadPermissions(false);
    setEnabled(false, m_ui->uploadMediaLibraryButton);
    setEnabled(false, m_ui->uploadProjectsButton);
    m_ui->progressIndicator->startAnimation();
    session->loadPermissions();
}

// The two rights are independent: an account may get one button, both or none.
void SelectionViewController::enableUploadButtonsFromPermissions()
{
    DataManager *session = dataManager();
    setEnabled(session && session->hasMediaLibAccess(), m_ui->uploadMediaLibraryButton);
    setEnabled(session && session->hasProjectsAccess(), m_ui->uploadProjectsButton);
}

// The alert is for accounts with neither right; with just one of them the other button stays grey
// without a message.
void SelectionViewController::didFinishLoadingPermissions()
{
    m_ui->progressIndicator->stopAnimation();
    DataManager *session = dataManager();
    if (session && !session->hasMediaLibAccess() && !session->hasProjectsAccess())
        showAlertWithMessage(QCoreApplication::translate(
            "SelectionViewController", "Sorry, you don't have permission to access this feature."));
    enableUploadButtonsFromPermissions();
}

// The upload buttons are left as loadPermissions() set them, disabled. A null error still gives an
// alert, with nothing after "Message:".
void SelectionViewController::didFailLoadingPermissions(const QVariant &object)
{
    m_ui->progressIndicator->stopAnimation();
    const ErrorResponsePtr error = object.value<ErrorResponsePtr>();
    showAlertWithMessage(
        QCoreApplication::translate("SelectionViewController",
                                    "Cannot connect to the Pavlex server. (Message: %1)")
            .arg(error ? error->message() : QString()));
}

// May come at any time after signUpForNotifications(), whether or not this screen is in front; the
// box then stays shown, as nothing here hides it again.
void SelectionViewController::showUpdateNotice()
{
    PAVLEX_LOG("showUpdateNotice");
    m_ui->updateNoticeBox->show();
}

void SelectionViewController::updateNoticeDownloadButtonDidTouch()
{
    QDesktopServices::openUrl(WebsiteAddresses::downloadPageUrl());
}

// The check matters when the slot is called directly and not by a click: a destination that is not
// permitted is then still refused. The other two slots follow the same pattern.
void SelectionViewController::uploadToMediaLibraryButtonDidTouch()
{
    if (m_ui->uploadMediaLibraryButton->isEnabled())
        pickDestination(Destination::MediaLibrary);
}

void SelectionViewController::uploadToProjectsButtonDidTouch()
{
    if (m_ui->uploadProjectsButton->isEnabled())
        pickDestination(Destination::Projects);
}

void SelectionViewController::localEncodeButtonDidTouch()
{
    if (m_ui->localEncodeButton->isEnabled())
        pickDestination(Destination::LocalEncode);
}

// Works on a copy of the context, so the default progress factory goes to the forms while this
// screen's own context stays as it was. Each form is tested separately, and one that exists
// already keeps the context it was made with.
void SelectionViewController::makeForms()
{
    // Made once, then reused with whatever they still hold. They start their runs on the
    // progress screen.
    ScreenContext forms = context();
    if (!forms.progressScreenFactory)
        forms.progressScreenFactory = &UploadProgressViewController::make;
    if (!m_uploadToMediaLibraryViewController)
        m_uploadToMediaLibraryViewController = BaseViewController::create<
            UploadToMediaLibraryViewController>(forms);
    if (!m_uploadToProjectsViewController)
        m_uploadToProjectsViewController = BaseViewController::create<UploadToProjectsViewController>(
            forms);
    if (!m_localEncodeViewController)
        m_localEncodeViewController = BaseViewController::create<LocalEncodeViewController>(forms);
}

// Brings the three forms into the order media library, projects, local encode above this screen,
// with the picked one in front. The upload buttons are disabled first, so a second press during
// the change of screens does nothing; activateView() sets them again on return.
void SelectionViewController::pickDestination(Destination destination)
{
    setEnabled(false, m_ui->uploadMediaLibraryButton);
    setEnabled(false, m_ui->uploadProjectsButton);
    makeForms();

    const ViewControllerPtr mediaLibrary = m_uploadToMediaLibraryViewController;
    const ViewControllerPtr projects = m_uploadToProjectsViewController;
    const ViewControllerPtr local = m_localEncodeViewController;
    const int picked = destination == Destination::MediaLibrary ? kMediaLibraryFormIndex
                       : destination == Destination::Projects   ? kProjectsFormIndex
                                                                : kLocalEncodeFormIndex;

    // The forms may still stand above this screen (it was shown back without popping them):
    // then they are in their places already and the picked one is only shown.
    if (indexOfViewController(mediaLibrary.get()) == kMediaLibraryFormIndex
        && indexOfViewController(projects.get()) == kProjectsFormIndex
        && indexOfViewController(local.get()) == kLocalEncodeFormIndex) {
        // Pushing the forms again here would put screens on the stack that are already there, so
        // this path changes only which one is shown.
        setIsVisible(false);
        showViewControllerAtIndex(picked);
        return;
    }

    // The picked form is pushed first and the others are placed around it afterwards. Each insert
    // shifts what lies above it, so the indices are looked up anew for every call and not worked
    // out beforehand.
    switch (destination) {
    case Destination::MediaLibrary:
        // With this screen at index 1 the media library form lands at 2, and the other two go
        // above it, at 3 and 4.
        pushViewController(mediaLibrary, true);
        insertViewController(projects, int(indexOfViewController(mediaLibrary.get())) + 1);
        insertViewController(local, int(indexOfViewController(projects.get())) + 1);
        break;
    case Destination::Projects:
        // The projects form lands at 2; inserting the media library form at that index moves it up
        // to 3, and the local form then goes to 4.
        pushViewController(projects, true);
        insertViewController(mediaLibrary, int(indexOfViewController(projects.get())));
        insertViewController(local, int(indexOfViewController(projects.get())) + 1);
        break;
    case Destination::LocalEncode:
        // The local form lands at 2 and is moved up twice: to 3 by the projects form, then to 4 by
        // the media library form, which takes index 2 and leaves projects at 3.
        pushViewController(local, true);
        insertViewController(projects, int(indexOfViewController(local.get())));
        insertViewController(mediaLibrary, int(indexOfViewController(projects.get())));
        break;
    }
    setIsVisible(false);
}
