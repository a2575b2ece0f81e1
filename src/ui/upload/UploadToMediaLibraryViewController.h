#pragma once

#include "UploadBaseViewController.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class CreditsView;
class ErrorResponse;
class ImageView;
class MediaLibraryCategory;
class PopUpButton;
class RoundedView;
using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;

namespace Ui {
class UploadToMediaLibraryViewController;
}

// Uploads to a category of the server's Media Library: the category pop-up (an empty first
// item for "no category"), the category's credits, and the tags, which are free text or, once
// the server says it manages tags, picked from the chosen category's own list.
//
// The categories are loaded on the first activation and again after every upload start (the
// upload clears the form); the category last uploaded to is chosen again, by title, as soon as
// they are back. The parameters of an upload are built by the shared intake
// (UploadPreparation), as the command line builds them.
class UploadToMediaLibraryViewController : public UploadBaseViewController
{
    Q_OBJECT

public:
    explicit UploadToMediaLibraryViewController(QObject *parent = nullptr);
    explicit UploadToMediaLibraryViewController(ScreenContext context, QObject *parent = nullptr);
    ~UploadToMediaLibraryViewController() override;

    // The categories last loaded; absent until they are, and again after an upload start.
    std::optional<QList<MediaLibraryCategoryPtr>> mediaLibraryCategories() const
    {
        return m_mediaLibraryCategories;
    }
    QStringList mediaLibraryTags() const { return m_mediaLibraryTags; }
    bool isManagedTagging() const { return m_isManagedTagging; }
    const QStringList &supportedFileTypesForMediaLib() const
    {
        return m_supportedFileTypesForMediaLib;
    }
    // The category chosen in the pop-up, or none (the empty item).
    MediaLibraryCategoryPtr selectedCategory() const;

    PopUpButton *selectCategoryPopupButton() const;
    RoundedView *selectCategoryPopupButtonBackground() const;
    // The tag editor's drop-down of managed tags.
    PopUpButton *selectTagPopupButton() const;
    ImageView *tagPopupArrows() const;
    CreditsView *creditsView() const;

    void activateView() override;
    void clearView() override;
    void reloadPopupButtonData();
    void reloadTagPopupButtonData();

public slots:
    void showSettings(QObject *sender = nullptr) override;
    void popupButtonSelectionChanged(QObject *sender = nullptr);
    void setupManagedTagging();

protected:
    void initializeView() override;
    void signUpForNotifications() override;
    bool canAddFile(const FilePtr &file) const override;
    QVariantMap runParameters(DataManager *session) override;
    void startRun(DataManager *session,
                  const QList<FilePtr> &files,
                  const QVariantMap &parameters) override;
    void projectButtonDidTouch() override;
    void localButtonDidTouch() override;
    void updateScrollViewFrame() override;
    QList<QWidget *> keyboardFields() const override;
    QVariantMap fieldsOfRun() const override;
    void restoreFieldsOfRun(const QVariantMap &fields) override;
    bool isRunOfThisForm(const DataManager &session) const override;

private:
    // Fills the credit inputs shown with the values given back, once they are there.
    void applyRestoredCredits();
    void didFinishLoadingMediaLibraryCategories(const QList<MediaLibraryCategoryPtr> &categories);
    void didFinishLoadingCreditsForCategory(const QVariant &credits);
    void didFinishLoadingTagsForCategory(const QStringList &tags);
    void didFailLoading(const QVariant &error);
    void placeTagsView();
    // Whether an answer just posted is for the form's current request or choice.
    bool categoriesAnswerIsCurrent();
    bool answerIsForSelectedCategory() const;
    void forgetCatalogue();

    std::unique_ptr<Ui::UploadToMediaLibraryViewController> ui;
    std::optional<QList<MediaLibraryCategoryPtr>> m_mediaLibraryCategories;
    QStringList m_mediaLibraryTags;
    bool m_isManagedTagging = false;
    bool m_isLoadingCategories = false;
    // Category lists asked for before the last change of account, still to come.
    int m_staleCategoryAnswers = 0;
    const QStringList m_supportedFileTypesForMediaLib;
    // A cancelled run's credit values (by credit name) and tags, until the category they
    // belong to has its credits (and, with managed tags, its tags) back.
    QVariantMap m_restoredCredits;
    QStringList m_restoredTags;
};
