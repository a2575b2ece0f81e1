#include "FilesUploadedViewController.h"
#include "ui_FilesUploadedViewController.h"

#include "model/User.h"
#include "platform/Logging.h"
#include "session/DataManager.h"

FilesUploadedViewController::FilesUploadedViewController(QObject *parent)
    : ResultsViewController(parent)
    , m_ui(std::make_unique<Ui::FilesUploadedViewController>())
{
    setUp();
}

FilesUploadedViewController::FilesUploadedViewController(ScreenContext context, QObject *parent)
    : ResultsViewController(std::move(context), parent)
    , m_ui(std::make_unique<Ui::FilesUploadedViewController>())
{
    setUp();
}

FilesUploadedViewController::~FilesUploadedViewController() = default;

void FilesUploadedViewController::setUp()
{
    m_ui->setupUi(view());
    setFields({m_ui->coloredView,
               m_ui->componentsView,
               m_ui->imageView,
               m_ui->homeButton,
               m_ui->accountButton,
               m_ui->logView,
               m_ui->scrollView,
               m_ui->notUploadedLabel,
               m_ui->uploadCountLabel,
               m_ui->tryAgainButton});
}

QString FilesUploadedViewController::homeButtonTitle() const
{
    return QStringLiteral("Back to upload");
}

QString FilesUploadedViewController::accountButtonTitle() const
{
    return QStringLiteral("Pavlex account");
}

void FilesUploadedViewController::homeButtonDidTouch()
{
    if (!ui()->homeButton->isEnabled())
        return;
    ui()->homeButton->setEnabled(false);
    PAVLEX_LOG("GoBackHomeAfterUpload");
    DataManager *session = dataManager();
    const bool mediaLibrary = !session || session->isUploadingToMediaLibrary();
    showViewControllerAtIndex(RunDestinations::indexOfForm(this,
                                                           mediaLibrary
                                                               ? RunDestinations::Form::MediaLibrary
                                                               : RunDestinations::Form::Project));
    // This screen and the progress screen below it.
    removeLastViewController();
    removeLastViewController();
    setIsVisible(false);
}

void FilesUploadedViewController::accountButtonDidTouch()
{
    PAVLEX_LOG("GoToPavlexAccountAfterUpload");
    DataManager *session = dataManager();
    const UserPtr user = session ? session->loggedinUser() : UserPtr();
    if (!user)
        return;
    RunDestinations::openUrl(QUrl(QStringLiteral("https://%1").arg(user->pavlexUrl())));
}
