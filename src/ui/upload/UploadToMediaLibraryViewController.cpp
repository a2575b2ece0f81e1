#include "UploadToMediaLibraryViewController.h"

#include "ui_UploadToMediaLibraryViewController.h"

#include "intake/FileAcceptance.h"
#include "intake/FileIntake.h"
#include "intake/UploadPreparation.h"
#include "model/Credit.h"
#include "model/File.h"
#include "model/MediaLibraryCategory.h"
#include "model/User.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Logging.h"
#include "session/DataManager.h"
#include "upload/LoadFailure.h"
#include "views/ButtonWithImage.h"
#include "views/CreditsView.h"
#include "views/FilesTableView.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/InputView.h"
#include "views/PopUpButton.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/TagsView.h"
#include "views/TextFieldGeometry.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// Between the bottom of the credits and the top of the tag editor.
constexpr int kTagsGap = 40;
// The fields above and around the credits and tags.
constexpr int kFieldsHeight = 132;

} // namespace

UploadToMediaLibraryViewController::UploadToMediaLibraryViewController(QObject *parent)
    : UploadToMediaLibraryViewController(ScreenContext(), parent)
{}

UploadToMediaLibraryViewController::UploadToMediaLibraryViewController(ScreenContext context,
                                                                       QObject *parent)
    : UploadBaseViewController(std::move(context), parent)
    , ui(std::make_unique<Ui::UploadToMediaLibraryViewController>())
    , m_supportedFileTypesForMediaLib(FileAcceptance::supportedFileTypesForMediaLib())
{
    // The form's fields go into the base's left column, under the column's own name.
    ui->setupUi(leftColumn());
}

// Defaulted here rather than in the header because the unique_ptr to the Ui class needs the
// complete type to delete it, and the header only forward-declares that class.
UploadToMediaLibraryViewController::~UploadToMediaLibraryViewController() = default;

PopUpButton *UploadToMediaLibraryViewController::selectCategoryPopupButton() const
{
    return ui->selectCategoryPopupButton;
}

RoundedView *UploadToMediaLibraryViewController::selectCategoryPopupButtonBackground() const
{
    return ui->selectCategoryPopupButtonBackground;
}

// Unlike the other accessors, this one reaches into the base's tag editor, so it needs tagsView()
// to exist already.
PopUpButton *UploadToMediaLibraryViewController::selectTagPopupButton() const
{
    return tagsView()->managedTagsDropdown();
}

ImageView *UploadToMediaLibraryViewController::tagPopupArrows() const
{
    return ui->tagPopupArrows;
}

CreditsView *UploadToMediaLibraryViewController::creditsView() const
{
    return ui->creditsView;
}

// Turns the pop-up's row into a category. The result can also be null for a row above 0, if the
// list itself holds a null entry there.
MediaLibraryCategoryPtr UploadToMediaLibraryViewController::selectedCategory() const
{
    const int index = ui->selectCategoryPopupButton->currentIndex();
    // Row 0 is the blank item and Qt reports -1 when nothing is current, so both mean no category.
    // The upper bound is inclusive because of the blank row: with 3 categories, rows 1 to 3 are
    // valid and map to list positions 0 to 2.
    if (index <= 0 || !m_mediaLibraryCategories || index > m_mediaLibraryCategories->size())
        return {};
    return m_mediaLibraryCategories->at(index - 1);
}

// --- set-up ---------------------------------------------------------------------------------

void UploadToMediaLibraryViewController::initializeView()
{
    UploadBaseViewController::initializeView();
    filesTableView()->setHasDoNotEncode(false);
    filesTableView()->setHasPreserveOriginal(true);

    ui->categoryLabel->setFont(Fonts::helveticaNeueBold(13));
    TextFieldGeometry::setTextColor(ui->categoryLabel, Theme::heading());
    ui->selectCategoryPopupButtonBackground->setType(Theme::ViewType::ComboBox);
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex. Code
    // that changes the row itself, as reloadPopupButtonData does, therefore has to call
    // popupButtonSelectionChanged on its own.
    connect(ui->selectCategoryPopupButton, &QComboBox::activated, this, [this] {
        popupButtonSelectionChanged(ui->selectCategoryPopupButton);
    });

    // The managed tags' arrows. The tag editor's drop-down sits on a pop-up background whose
    // right cap already draws them, so this marks their place (over the drop-down's right
    // end, shown once the server manages tags) without a second picture of its own.
    ui->tagPopupArrows->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->tagPopupArrows->hide();

    // No categories are loaded yet, so this normally leaves just the blank item. The layout is
    // then updated explicitly, since the reload only does so when it goes on to handle a
    // selection.
    reloadPopupButtonData();
    updateScrollViewFrame();
}

void UploadToMediaLibraryViewController::signUpForNotifications()
{
    UploadBaseViewController::signUpForNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this,
                       kNotificationDidFinishLoadingMediaLibraryCategories,
                       [this](const QVariant &object) {
                           if (categoriesAnswerIsCurrent())
                               didFinishLoadingMediaLibraryCategories(
                                   object.value<QList<MediaLibraryCategoryPtr>>());
                       });
    center.addObserver(this,
                       kNotificationDidFailLoadingMediaLibraryCategories,
                       [this](const QVariant &object) {
                           if (categoriesAnswerIsCurrent())
                               didFailLoading(object);
                       });
    center.addObserver(this,
                       kNotificationDidFinishLoadngCreditsForCategory,
                       [this](const QVariant &object) {
                           if (answerIsForSelectedCategory())
                               didFinishLoadingCreditsForCategory(object);
                       });
    center.addObserver(this,
                       kNotificationDidFailLoadngCreditsForCategory,
                       [this](const QVariant &object) {
                           if (answerIsForSelectedCategory())
                               didFailLoading(object);
                       });
    center.addObserver(this, kNotificationIsManagedTagging, [this](const QVariant &) {
        setupManagedTagging();
    });
    center.addObserver(this,
                       kNotificationDidFinishLoadingTagsForCategory,
                       [this](const QVariant &object) {
                           if (answerIsForSelectedCategory())
                               didFinishLoadingTagsForCategory(object.toStringList());
                       });
    center.addObserver(this,
                       kNotificationDidFailLoadingTagsForCategory,
                       [this](const QVariant &object) {
                           if (answerIsForSelectedCategory())
                               didFailLoading(object);
                       });
    if (DataManager *session = dataManager())
        connect(session, &DataManager::loggedIn, this, [this] { forgetCatalogue(); });
}

bool UploadToMediaLibraryViewController::categoriesAnswerIsCurrent()
{
    m_isLoadingCategories = false;
    // The count pairs answers with requests by order of arrival. For example, a sign-in during one
    // pending request raises it from 0 to 1; the next answer brings it back to 0 and is dropped,
    // and the one after that is accepted.
    if (m_staleCategoryAnswers > 0) {
        // Asked for before a change of account: the other account's list.
        --m_staleCategoryAnswers;
        return false;
    }
    return true;
}

bool UploadToMediaLibraryViewController::answerIsForSelectedCategory() const
{
    // Answers carry the category they were asked for; one that comes after the user chose
    // another category (or none) would put the first category's credits or tags beside the
    // second one.
    const DataManager *session = dataManager();
    const qint32 askedFor = session ? session->catalogueAnswerAskedFor() : 0;
    // Zero means there is no category to compare with, also when there is no session, and the
    // answer is let through.
    if (askedFor == 0)
        return true;
    // With the blank item selected there is no category to match, so an answer that names one is
    // refused.
    const MediaLibraryCategoryPtr category = selectedCategory();
    return category && category->ID() == askedFor;
}

// Returns the form to its state before any categories were loaded. The pending flag has to be read
// before it is cleared below, or a list still on its way would be taken for the new account's.
void UploadToMediaLibraryViewController::forgetCatalogue()
{
    // Another sign-in: categories, credits and tags may be another server's. They are
    // loaded afresh when the form shows next.
    if (m_isLoadingCategories)
        ++m_staleCategoryAnswers;
    m_isLoadingCategories = false;
    // Must come before reloadPopupButtonData, which would otherwise refill the pop-up from the old
    // list.
    m_mediaLibraryCategories.reset();
    m_mediaLibraryTags.clear();
    ui->creditsView->clearView();
    tagsView()->clearView();
    reloadTagPopupButtonData();
    reloadPopupButtonData();
    updateScrollViewFrame();
}

// The base's rule is tested first, and the Media Library's own check runs only if that passes.
bool UploadToMediaLibraryViewController::canAddFile(const FilePtr &file) const
{
    return UploadBaseViewController::canAddFile(file)
           && FileAcceptance::canAddFile(FileAcceptance::Destination::MediaLibrary,
                                         file->url().toLocalFile(),
                                         file->isVideo(),
                                         file->isAudio());
}

// --- activation and switching ---------------------------------------------------------------

void UploadToMediaLibraryViewController::activateView()
{
    UploadBaseViewController::activateView();
    DataManager *session = dataManager();
    // showSettings sets this flag when the user leaves for the account screen. It is cleared right
    // after the removal, so a later activation doesn't take another controller off the stack.
    if (session && session->isPreviousViewMediaLib()) {
        // Back from the account screen, which is still on the stack above this form.
        removeLastViewController();
        session->setIsPreviousViewMediaLib(false);
    }
    selectDestinationButtons(mediaLibButton());
    // One request for the list at a time: a second answer would reset the pop-up under the
    // user's choice.
    if (!m_mediaLibraryCategories && !m_isLoadingCategories && session) {
        // Set before the request goes out, so that an answer posted during the call itself would
        // still clear it.
        m_isLoadingCategories = true;
        session->checkTaggingOption();
        session->loadMediaLibraryCategories();
    }
}

void UploadToMediaLibraryViewController::showSettings(QObject *sender)
{
    UploadBaseViewController::showSettings(sender);
    if (DataManager *session = dataManager())
        session->setIsPreviousViewMediaLib(true);
}

// Targets are counted from this form's own position, so the three forms must stay next to each
// other in the order Media Library, project, local. If this one is at 0, project is at 1 and local
// at 2.
void UploadToMediaLibraryViewController::projectButtonDidTouch()
{
    switchToFormAtIndex(int(indexOfViewController(this)) + 1);
}

void UploadToMediaLibraryViewController::localButtonDidTouch()
{
    switchToFormAtIndex(int(indexOfViewController(this)) + 2);
}

// --- categories, credits and tags -----------------------------------------------------------

void UploadToMediaLibraryViewController::didFinishLoadingMediaLibraryCategories(
    const QList<MediaLibraryCategoryPtr> &categories)
{
    m_mediaLibraryCategories = categories;
    reloadPopupButtonData();
}

void UploadToMediaLibraryViewController::reloadPopupButtonData()
{
    PopUpButton *popup = ui->selectCategoryPopupButton;
    popup->clear();
    // The first item is the choice of no category (a category is not required); its title
    // stays empty, so no category is sent or remembered, but it says what it means.
    popup->addItem(QString());
    popup->setPlaceholderOfItem(0,
                                QCoreApplication::translate("UploadToMediaLibraryViewController",
                                                            "No category"));
    if (m_mediaLibraryCategories) {
        for (const MediaLibraryCategoryPtr &category : std::as_const(*m_mediaLibraryCategories))
            popup->addItem(category ? category->name() : QString());
    }
    popup->setCurrentIndex(0);

    DataManager *session = dataManager();
    const QString previous = session ? session->previousCategory() : QString();
    const int index = previous.isEmpty() ? -1 : popup->findText(previous, Qt::MatchExactly);
    if (index > 0)
        popup->setCurrentIndex(index);
    // The credit inputs follow what the pop-up shows now: none for the empty item, the
    // category's own once they are back.
    if (index > 0 || ui->creditsView->credits())
        popupButtonSelectionChanged(popup);
}

void UploadToMediaLibraryViewController::popupButtonSelectionChanged(QObject *sender)
{
    static_cast<void>(sender);
    DataManager *session = dataManager();
    const MediaLibraryCategoryPtr category = selectedCategory();
    // The inputs of the category chosen before go at once: until the new category's credits
    // are back, an upload sends none rather than the other category's.
    ui->creditsView->clearView();
    updateScrollViewFrame();
    updateTabOrder();
    if (!category) {
        // No category: no credits to fill in. The tags stay.
        return;
    }
    if (!session)
        return;
    session->loadCreditsForCategory(category);
    if (m_isManagedTagging) {
        tagsView()->clearView();
        // The tags of a cancelled run belong to this category: they stay.
        if (!m_restoredTags.isEmpty())
            tagsView()->setTags(m_restoredTags);
        session->loadTagsForCategory(category);
    }
}

void UploadToMediaLibraryViewController::didFinishLoadingCreditsForCategory(const QVariant &object)
{
    ui->creditsView->setCredits(object.value<QList<CreditPtr>>());
    applyRestoredCredits();
    updateScrollViewFrame();
    // The new inputs come right after the category.
    updateTabOrder();
}

QList<QWidget *> UploadToMediaLibraryViewController::keyboardFields() const
{
    QList<QWidget *> fields{ui->selectCategoryPopupButton};
    // Collected anew on each call because the inputs change with the category. Callers must update
    // the tab order after the credits change.
    for (InputView *input : ui->creditsView->creditInputViews())
        fields << input;
    return fields;
}

void UploadToMediaLibraryViewController::setupManagedTagging()
{
    // From now on, a change of category also clears the tags and requests the new category's list.
    m_isManagedTagging = true;
    ui->tagPopupArrows->show();
    placeTagsView();
}

void UploadToMediaLibraryViewController::didFinishLoadingTagsForCategory(const QStringList &tags)
{
    m_mediaLibraryTags = tags;
    reloadTagPopupButtonData();
}

void UploadToMediaLibraryViewController::reloadTagPopupButtonData()
{
    PopUpButton *popup = selectTagPopupButton();
    popup->clear();
    // The blank first row lets the drop-down rest on no tag, so none appears chosen after a
    // reload.
    popup->addItem(QString());
    popup->addItems(m_mediaLibraryTags);
    popup->setCurrentIndex(0);
}

void UploadToMediaLibraryViewController::didFailLoading(const QVariant &error)
{
    showAlertWithMessage(loadFailureMessage(error));
}

// --- layout ---------------------------------------------------------------------------------

void UploadToMediaLibraryViewController::placeTagsView()
{
    // QRect's bottom() is top + height - 1, hence the + 1. Credits at y 100 with height 50 have
    // bottom 149, so the tags start at 150 + 40 = 190.
    moveTagsViewTo(ui->creditsView->geometry().bottom() + 1 + kTagsGap);
    TagsView *tags = tagsView();
    // Over the right end of the tag editor's drop-down.
    const QWidget *field = tags->managedTagsDropdown();
    // The arrows are positioned in the left column's coordinates, while the field sits inside the
    // tag editor, so its corner has to be mapped. If the corner lands at x 300 and the arrows are
    // 20 wide, they start at 280 and end flush with the field.
    const QPoint fieldTopRight = field->mapTo(leftColumn(), QPoint(field->width(), 0));
    ui->tagPopupArrows->setGeometry(fieldTopRight.x() - ui->tagPopupArrows->width(),
                                    fieldTopRight.y(),
                                    ui->tagPopupArrows->width(),
                                    field->height());
    // Keeps the arrows above sibling widgets that would otherwise cover them.
    ui->tagPopupArrows->raise();
}

void UploadToMediaLibraryViewController::updateScrollViewFrame()
{
    placeTagsView();
    // The gap is counted here as well as in placeTagsView, so the two must use the same constant.
    // With credits 60 high and tags 90 high, the column gets 60 + 132 + 40 + 90 = 322.
    fitLeftColumnTo(ui->creditsView->height() + kFieldsHeight + kTagsGap + tagsView()->height());
}

// --- upload ---------------------------------------------------------------------------------

QVariantMap UploadToMediaLibraryViewController::runParameters(DataManager *session)
{
    // The session must not be null here. A missing user is tolerated and gives an empty user name.
    const UserPtr user = session->loggedinUser();
    const QVariantMap parameters = UploadPreparation::mediaLibraryParameters(
        selectedCategory(),
        tagsView()->tags(),
        ui->creditsView->creditsWithValues(),
        user ? user->username() : QString());
    // Stored while the pop-up still shows the choice, because clearView empties it. Uploading with
    // no category stores an empty title, so the next reload preselects nothing.
    session->setPreviousCategory(ui->selectCategoryPopupButton->currentText());
    return parameters;
}

void UploadToMediaLibraryViewController::startRun(DataManager *session,
                                                  const QList<FilePtr> &files,
                                                  const QVariantMap &parameters)
{
    PAVLEX_LOG("UploadToMediaLibrary");
    session->startUploadProcessForFiles(files, parameters, true);
}

QVariantMap UploadToMediaLibraryViewController::fieldsOfRun() const
{
    QVariantMap credits;
    const QList<InputView *> inputs = ui->creditsView->creditInputViews();
    const std::optional<QList<CreditPtr>> shown = ui->creditsView->credits();
    for (qsizetype i = 0; shown && i < shown->size() && i < inputs.size(); ++i) {
        if (shown->at(i) && !inputs.at(i)->stringValue().isEmpty())
            credits.insert(shown->at(i)->name(), inputs.at(i)->stringValue());
    }
    return {{u"category"_s, ui->selectCategoryPopupButton->currentText()},
            {u"credits"_s, credits},
            {u"tags"_s, tagsView()->tags()}};
}

void UploadToMediaLibraryViewController::restoreFieldsOfRun(const QVariantMap &fields)
{
    // The category comes back as the remembered one does, by title, when the list is back
    // (the run remembered it); its credits are filled in when they arrive.
    m_restoredCredits = fields.value(u"credits"_s).toMap();
    m_restoredTags = fields.value(u"tags"_s).toStringList();
    tagsView()->setTags(m_restoredTags);
    if (!m_isManagedTagging)
        m_restoredTags.clear();
    applyRestoredCredits();
    updateScrollViewFrame();
}

void UploadToMediaLibraryViewController::applyRestoredCredits()
{
    const std::optional<QList<CreditPtr>> shown = ui->creditsView->credits();
    if (m_restoredCredits.isEmpty() || !shown)
        return;
    const QList<InputView *> inputs = ui->creditsView->creditInputViews();
    for (qsizetype i = 0; i < shown->size() && i < inputs.size(); ++i) {
        if (shown->at(i) && m_restoredCredits.contains(shown->at(i)->name()))
            inputs.at(i)->setStringValue(m_restoredCredits.value(shown->at(i)->name()).toString());
    }
    m_restoredCredits.clear();
    m_restoredTags.clear();
}

bool UploadToMediaLibraryViewController::isRunOfThisForm(const DataManager &session) const
{
    return !session.isLocalEncode() && session.isUploadingToMediaLibrary();
}

void UploadToMediaLibraryViewController::clearView()
{
    // Dropping the list makes the next activateView request it again, and it has to happen before
    // reloadPopupButtonData so that the pop-up is left with the blank item only.
    m_mediaLibraryCategories.reset();
    ui->creditsView->clearView();
    tagsView()->clearView();
    clearFilesTableView();
    reloadPopupButtonData();
    updateScrollViewFrame();
}
