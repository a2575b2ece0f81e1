#pragma once

#include "UploadBaseViewController.h"

#include <QList>

#include <memory>
#include <optional>

class Folder;
class PopUpButton;
class Project;
class QPlainTextEdit;
class RoundedView;
using FolderPtr = std::shared_ptr<Folder>;
using ProjectPtr = std::shared_ptr<Project>;

namespace Ui {
class UploadToProjectsViewController;
}

// Uploads into a folder of one of the server's Projects: the project pop-up, the folder
// pop-up (the project's tree, shown by indentation), a description and the tags. Every file
// is taken. Projects are loaded on the first activation and again after every upload start;
// the project and folder last uploaded to are chosen again by title.
//
// Tags stay free text here even when the server manages tags: managed tags belong to Media
// Library categories, a project has no list of them, and the command line sends a project
// upload's tags as given. So this form's tag editor does not follow the managed-tagging
// notice.
class UploadToProjectsViewController : public UploadBaseViewController
{
    Q_OBJECT

public:
    explicit UploadToProjectsViewController(QObject *parent = nullptr);
    explicit UploadToProjectsViewController(ScreenContext context, QObject *parent = nullptr);
    ~UploadToProjectsViewController() override;

    std::optional<QList<ProjectPtr>> projects() const { return m_projects; }
    std::optional<QList<FolderPtr>> folders() const { return m_folders; }
    ProjectPtr selectedProject() const;
    FolderPtr selectedFolder() const;

    PopUpButton *selectProjectPopupButton() const;
    PopUpButton *selectFolderPopupButton() const;
    RoundedView *selectProjectPopupButtonBackground() const;
    RoundedView *selectFolderPopupButtonBackground() const;
    QPlainTextEdit *descriptionTextField() const;
    RoundedView *addDescriptionTextFieldBackground() const;

    void activateView() override;
    void clearView() override;
    void reloadProjectsPopupButton();
    void reloadFoldersPopupButton();

public slots:
    void showSettings(QObject *sender = nullptr) override;
    void projectsPopupButtonSelectionChanged(QObject *sender);

protected:
    void initializeView() override;
    void signUpForNotifications() override;
    QString submitRefusal() const override;
    QVariantMap runParameters(DataManager *session) override;
    void startRun(DataManager *session,
                  const QList<FilePtr> &files,
                  const QVariantMap &parameters) override;
    void mediaLibButtonDidTouch() override;
    void localButtonDidTouch() override;
    void updateScrollViewFrame() override;
    QList<QWidget *> keyboardFields() const override;
    QVariantMap fieldsOfRun() const override;
    void restoreFieldsOfRun(const QVariantMap &fields) override;
    bool isRunOfThisForm(const DataManager &session) const override;

private:
    void didFinishLoadingProjects(const QList<ProjectPtr> &projects);
    void didFinishLoadingFoldersForProject(const QList<FolderPtr> &folders);
    // Whether an answer just posted is for the form's current request or choice.
    bool projectsAnswerIsCurrent();
    bool answerIsForSelectedProject() const;
    void forgetCatalogue();
    void didFailLoading(const QVariant &error);

    std::unique_ptr<Ui::UploadToProjectsViewController> ui;
    std::optional<QList<ProjectPtr>> m_projects;
    std::optional<QList<FolderPtr>> m_folders;
    bool m_isLoadingProjects = false;
    // Project lists asked for before the last change of account, still to come.
    int m_staleProjectAnswers = 0;
};
