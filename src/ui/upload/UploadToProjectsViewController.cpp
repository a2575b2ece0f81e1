/*
 * Runs the upload form that sends files to a folder of a server project. Activation asks the
 * session for the project list, and choosing a project asks for its folders; both answers come
 * back as notifications, are checked for being still wanted, and then fill the pop-ups. The two
 * optional lists are the shared state: absent means not loaded, and each selection is looked up in
 * them by the pop-up's index. An upload checks the selection, builds its parameters and remembers
 * the chosen titles, which reselect the same project and folder once fresh lists arrive.
 */
#include "UploadToProjectsViewController.h"

#include "ui_UploadToProjectsViewController.h"

#include "intake/FileIntake.h"
#include "intake/UploadPreparation.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/Project.h"
#include "model/User.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "upload/LoadFailure.h"
#include "views/ButtonWithImage.h"
#include "views/FilesTableView.h"
#include "views/FocusBorder.h"
#include "views/Fonts.h"
#include "views/PopUpButton.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/TagsView.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// The fields above the tag editor (its top edge is at 320) and the room below it.
constexpr int kFieldsHeight = 360;
// Of the 360 in kFieldsHeight, 320 lie above the tag editor and the remaining 40 below it, so the
// two constants have to change together.
constexpr int kTagsTop = 320;

} // namespace

UploadToProjectsViewController::UploadToProjectsViewController(QObject *parent)
    : UploadToProjectsViewController(ScreenContext(), parent)
{}

UploadToProjectsViewController::UploadToProjectsViewController(ScreenContext context,
                                                               QObject *parent)
    : UploadBaseViewController(std::move(context), parent)
    , ui(std::make_unique<Ui::UploadToProjectsViewController>())
{
    // The form's fields go into the base's left column, under the column's own name.
    ui->setupUi(leftColumn());
}

// Defaulted here because the ui header included above makes the form class complete, which a smart
// pointer needs to delete it.
UploadToProjectsViewController::~UploadToProjectsViewController() = default;

PopUpButton *UploadToProjectsViewController::selectProjectPopupButton() const
{
    return ui->selectProjectPopupButton;
}

PopUpButton *UploadToProjectsViewController::selectFolderPopupButton() const
{
    return ui->selectFolderPopupButton;
}

RoundedView *UploadToProjectsViewController::selectProjectPopupButtonBackground() const
{
    return ui->selectProjectPopupButtonBackground;
}

RoundedView *UploadToProjectsViewController::selectFolderPopupButtonBackground() const
{
    return ui->selectFolderPopupButtonBackground;
}

QPlainTextEdit *UploadToProjectsViewController::descriptionTextField() const
{
    return ui->descriptionTextField;
}

RoundedView *UploadToProjectsViewController::addDescriptionTextFieldBackground() const
{
    return ui->addDescriptionTextFieldBackground;
}

// The pop-up has no item for "none", so its index is the position in m_projects: index 0 is the
// first project. With nothing chosen the index is -1 and the result is null, as it is while the
// list is absent.
ProjectPtr UploadToProjectsViewController::selectedProject() const
{
    const int index = ui->selectProjectPopupButton->currentIndex();
    if (index < 0 || !m_projects || index >= m_projects->size())
        return {};
    return m_projects->at(index);
}

// Null until a folder is chosen, and also while m_folders is absent, which is the case from the
// moment a project is picked until its folders are back.
FolderPtr UploadToProjectsViewController::selectedFolder() const
{
    const int index = ui->selectFolderPopupButton->currentIndex();
    if (index < 0 || !m_folders || index >= m_folders->size())
        return {};
    return m_folders->at(index);
}

// --- set-up ---------------------------------------------------------------------------------

void UploadToProjectsViewController::initializeView()
{
    UploadBaseViewController::initializeView();
    filesTableView()->setHasDoNotEncode(true);
    filesTableView()->setHasPreserveOriginal(true);
    tagsView()->setFollowsManagedTagging(false);

    for (QLabel *label : {ui->projectLabel, ui->folderLabel, ui->descriptionLabel}) {
        label->setFont(Fonts::helveticaNeueBold(13));
        TextFieldGeometry::setTextColor(label, Theme::heading());
    }
    ui->selectProjectPopupButtonBackground->setType(Theme::ViewType::ComboBox);
    ui->selectFolderPopupButtonBackground->setType(Theme::ViewType::ComboBox);
    ui->addDescriptionTextFieldBackground->setType(Theme::ViewType::TextFieldBig);

    QPlainTextEdit *description = ui->descriptionTextField;
    description->setFont(Fonts::helveticaNeue(13));
    description->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The focus mark goes on the rounded background, which is why the text field's own macOS focus
    // ring is switched off above.
    FocusBorder::attach(description, ui->addDescriptionTextFieldBackground);
    // Viewport and base colour are both made see-through, otherwise the editor would paint a plain
    // rectangle over the rounded background behind it.
    description->viewport()->setAutoFillBackground(false);
    QPalette palette = description->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::fieldInk());
    palette.setColor(QPalette::PlaceholderText, Theme::muted());
    description->setPalette(palette);

    // QComboBox sends activated only for a choice the user makes, not for setCurrentIndex. Code
    // that selects a project itself must therefore ask for the folders too, as
    // reloadProjectsPopupButton does.
    connect(ui->selectProjectPopupButton, &QComboBox::activated, this, [this] {
        projectsPopupButtonSelectionChanged(ui->selectProjectPopupButton);
    });

    moveTagsViewTo(kTagsTop);
    updateScrollViewFrame();
}

void UploadToProjectsViewController::signUpForNotifications()
{
    UploadBaseViewController::signUpForNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this,
                       kNotificationDidFinishLoadingProjectList,
                       [this](const QVariant &object) {
                           // This check must run exactly once per answer, finished or failed,
                           // because it also clears the loading flag and counts off stale answers.
                           if (projectsAnswerIsCurrent())
                               didFinishLoadingProjects(object.value<QList<ProjectPtr>>());
                       });
    center.addObserver(this, kNotificationDidFailLoadingProjectList, [this](const QVariant &object) {
        if (projectsAnswerIsCurrent())
            didFailLoading(object);
    });
    center.addObserver(this,
                       kNotificationDidFinishLoadingFoldersForProject,
                       [this](const QVariant &object) {
                           if (answerIsForSelectedProject())
                               didFinishLoadingFoldersForProject(object.value<QList<FolderPtr>>());
                       });
    center.addObserver(this,
                       kNotificationDidFailLoadingFoldersForProject,
                       [this](const QVariant &object) {
                           if (answerIsForSelectedProject())
                               didFailLoading(object);
                       });
    if (DataManager *session = dataManager())
        connect(session, &DataManager::loggedIn, this, [this] { forgetCatalogue(); });
}

// Changes state despite reading like a question. Clearing the flag on a failed answer as well lets
// the next activateView ask again, since m_projects is still absent then.
bool UploadToProjectsViewController::projectsAnswerIsCurrent()
{
    m_isLoadingProjects = false;
    // Example: a sign-in during one pending request sets the count to 1. The next answer to arrive
    // is dropped and brings it back to 0, and the one after that is accepted.
    if (m_staleProjectAnswers > 0) {
        // Asked for before a change of account: the other account's list.
        --m_staleProjectAnswers;
        return false;
    }
    return true;
}

bool UploadToProjectsViewController::answerIsForSelectedProject() const
{
    // Answers carry the project they were asked for; the folders of a project the user has
    // since left would be offered (and sent) with the next one.
    const DataManager *session = dataManager();
    const qint32 askedFor = session ? session->catalogueAnswerAskedFor() : 0;
    // With no session, or an answer that carries 0, there is nothing to compare and the answer is
    // accepted.
    if (askedFor == 0)
        return true;
    const ProjectPtr project = selectedProject();
    // Example: the user picks project 7, then project 9. The answer for 7 is refused because the
    // selected ID is 9, and the later answer for 9 passes. With no project selected, an answer
    // carrying an ID is refused.
    return project && project->ID() == askedFor;
}

void UploadToProjectsViewController::forgetCatalogue()
{
    // Another sign-in: the projects and folders may be another server's. They are loaded
    // afresh when the form shows next.
    if (m_isLoadingProjects)
        ++m_staleProjectAnswers;
    // Cleared although the old answer is still to come, so that activateView can request the new
    // account's list without waiting for it.
    m_isLoadingProjects = false;
    m_projects.reset();
    m_folders.reset();
    // Both lists are reset before the pop-ups are rebuilt, so these calls leave them empty and no
    // folder request goes out.
    reloadProjectsPopupButton();
    reloadFoldersPopupButton();
}

// --- activation and switching ---------------------------------------------------------------

void UploadToProjectsViewController::activateView()
{
    UploadBaseViewController::activateView();
    DataManager *session = dataManager();
    if (session && session->isPreviousViewProjects()) {
        // Back from the account screen, which is still on the stack above this form.
        removeLastViewController();
        session->setIsPreviousViewProjects(false);
    }
    selectDestinationButtons(projectButton());
    // One request for the list at a time: a second answer would reset the pop-up under the
    // user's choice.
    if (!m_projects && !m_isLoadingProjects && session) {
        // Set before the request, so that an answer posted during the call would still find the
        // flag set and clear it.
        m_isLoadingProjects = true;
        session->loadProjectList();
    }
}

// The flag set here is what activateView reads to know that the account screen has to be taken off
// the stack on return.
void UploadToProjectsViewController::showSettings(QObject *sender)
{
    UploadBaseViewController::showSettings(sender);
    if (DataManager *session = dataManager())
        session->setIsPreviousViewProjects(true);
}

// Destinations are reached by their distance from this form: the Media Library form sits one place
// before it and the local form one place after. Reordering the forms means changing these offsets,
// and those in the Media Library form.
void UploadToProjectsViewController::mediaLibButtonDidTouch()
{
    switchToFormAtIndex(int(indexOfViewController(this)) - 1);
}

void UploadToProjectsViewController::localButtonDidTouch()
{
    switchToFormAtIndex(int(indexOfViewController(this)) + 1);
}

// --- projects and folders -------------------------------------------------------------------

void UploadToProjectsViewController::didFinishLoadingProjects(const QList<ProjectPtr> &projects)
{
    // An empty list is stored as well and counts as loaded, so activateView does not ask again for
    // an account without projects.
    m_projects = projects;
    reloadProjectsPopupButton();
}

void UploadToProjectsViewController::reloadProjectsPopupButton()
{
    PAVLEX_LOG("reloadProjectsPopupButton");
    PopUpButton *popup = ui->selectProjectPopupButton;
    popup->clear();
    if (m_projects) {
        // A null project still gets an item, with an empty title, so that pop-up positions keep
        // matching m_projects.
        for (const ProjectPtr &project : std::as_const(*m_projects))
            popup->addItem(project ? project->name() : QString());
    }
    // No empty first item: nothing is chosen until the user (or the remembered title) does.
    popup->setCurrentIndex(-1);

    DataManager *session = dataManager();
    const QString previous = session ? session->previousProject() : QString();
    // Without a remembered title the folders are left as they are; clearView and forgetCatalogue
    // reset them on their own.
    if (previous.isEmpty())
        return;
    PAVLEX_LOG("selecting previous project");
    // findText gives -1 for a title that is gone, which leaves nothing chosen. Of several projects
    // with the same title, the first is taken.
    popup->setCurrentIndex(popup->findText(previous, Qt::MatchExactly));
    // The folders of whatever project was chosen before go at once.
    m_folders.reset();
    reloadFoldersPopupButton();
    // A remembered title can only have come from a session, so the pointer is not null here.
    if (const ProjectPtr project = selectedProject())
        session->loadFoldersForProject(project);
}

// Reacts only to the project pop-up; a call with another sender, or null, changes nothing.
void UploadToProjectsViewController::projectsPopupButtonSelectionChanged(QObject *sender)
{
    if (sender != ui->selectProjectPopupButton)
        return;
    const ProjectPtr project = selectedProject();
    // The folders of the project chosen before go at once: until this project's are back,
    // none can be chosen.
    m_folders.reset();
    reloadFoldersPopupButton();
    if (!project)
        return;
    if (DataManager *session = dataManager())
        session->loadFoldersForProject(project);
}

void UploadToProjectsViewController::didFinishLoadingFoldersForProject(
    const QList<FolderPtr> &folders)
{
    m_folders = folders;
    reloadFoldersPopupButton();
}

void UploadToProjectsViewController::reloadFoldersPopupButton()
{
    PopUpButton *popup = ui->selectFolderPopupButton;
    popup->clear();
    if (m_folders) {
        for (const FolderPtr &folder : std::as_const(*m_folders)) {
            if (folder)
                popup->addItemWithIndentation(folder->name(), folder->depthIndex());
        }
    }
    // A fresh list selects its first folder by itself, which the user may not have meant:
    // nothing is chosen unless the remembered folder is found.
    popup->setCurrentIndex(-1);
    DataManager *session = dataManager();
    const QString previous = session ? session->previousFolder() : QString();
    if (previous.isEmpty())
        return;
    PAVLEX_LOG("selecting previous folder");
    // The match is by title alone, without regard to the project or the depth it was remembered
    // from; the first folder with that title is selected.
    const int index = popup->findText(previous, Qt::MatchExactly);
    if (index >= 0)
        popup->setCurrentIndex(index);
}

// Serves both project and folder failures. It only shows the message, so the list that failed to
// load stays absent.
void UploadToProjectsViewController::didFailLoading(const QVariant &error)
{
    showAlertWithMessage(loadFailureMessage(error));
}

// --- layout ---------------------------------------------------------------------------------

void UploadToProjectsViewController::updateScrollViewFrame()
{
    // Example: a tag editor 60 high gives 420, made up of 320 above it, its own 60 and 40 below.
    // Call this again whenever the editor's height may have changed.
    fitLeftColumnTo(tagsView()->height() + kFieldsHeight);
}

QList<QWidget *> UploadToProjectsViewController::keyboardFields() const
{
    return {ui->selectProjectPopupButton, ui->selectFolderPopupButton, ui->descriptionTextField};
}

// --- upload ---------------------------------------------------------------------------------

QString UploadToProjectsViewController::submitRefusal() const
{
    // The project is checked first, because folders are offered only for a chosen project. An
    // empty string at the end means that nothing stands in the way of the upload.
    if (!selectedProject())
        return QCoreApplication::translate("UploadToProjectsViewController",
                                           "Please Select a Project");
    if (!selectedFolder())
        return QCoreApplication::translate("UploadToProjectsViewController",
                                           "Please Select a Folder");
    return {};
}

QVariantMap UploadToProjectsViewController::runParameters(DataManager *session)
{
    const UserPtr user = session->loggedinUser();
    const QVariantMap parameters = UploadPreparation::projectParameters(selectedProject(),
                                                                        selectedFolder(),
                                                                        tagsView()->tags(),
                                                                        ui->descriptionTextField
                                                                            ->toPlainText(),
                                                                        user ? user->username()
                                                                             : QString());
    // The titles have to be read before clearView empties the pop-ups. The next reload looks them
    // up to choose the same project and folder again.
    session->setPreviousProject(ui->selectProjectPopupButton->currentText());
    session->setPreviousFolder(ui->selectFolderPopupButton->currentText());
    return parameters;
}

void UploadToProjectsViewController::startRun(DataManager *session,
                                              const QList<FilePtr> &files,
                                              const QVariantMap &parameters)
{
    PAVLEX_LOG("UploadToProjects");
    // The last argument tells the two server forms apart: the Media Library form passes true here.
    session->startUploadProcessForFiles(files, parameters, false);
}

// The keys must match those read in restoreFieldsOfRun. Project and folder are left out because
// the session already remembers their titles.
QVariantMap UploadToProjectsViewController::fieldsOfRun() const
{
    return {{u"description"_s, ui->descriptionTextField->toPlainText()},
            {u"tags"_s, tagsView()->tags()}};
}

void UploadToProjectsViewController::restoreFieldsOfRun(const QVariantMap &fields)
{
    // The project and folder come back by title when their lists are back, as the
    // remembered ones do (the run remembered them).
    ui->descriptionTextField->setPlainText(fields.value(u"description"_s).toString());
    tagsView()->setTags(fields.value(u"tags"_s).toStringList());
    // The restored tags can change the height of the tag editor, so the column is fitted after
    // they are set.
    updateScrollViewFrame();
}

bool UploadToProjectsViewController::isRunOfThisForm(const DataManager &session) const
{
    // Local encodes are ruled out explicitly, since one that is not flagged as a Media Library
    // upload would otherwise be claimed by this form.
    return !session.isLocalEncode() && !session.isUploadingToMediaLibrary();
}

void UploadToProjectsViewController::clearView()
{
    // Dropping the project list is what makes the next activateView load it afresh. The remembered
    // titles are kept, so the last choice returns with the new lists.
    m_projects.reset();
    m_folders.reset();
    ui->descriptionTextField->clear();
    tagsView()->clearView();
    clearFilesTableView();
    reloadFoldersPopupButton();
    reloadProjectsPopupButton();
}
