/*
 * Fills in the shared results screen for an upload: its wording, the way back to the upload form
 * and the link to the account's web page. The constructor lays the generated form out in view()
 * and passes its widgets to ResultsViewController. Both buttons take what they need from the
 * session when clicked, and nothing about the run is stored here.
 */
#include "FilesUploadedViewController.h"

#include "ui_FilesUploadedViewController.h"
#include <QCoreApplication>

#include "model/User.h"
#include "platform/Logging.h"
#include "session/DataManager.h"

using namespace Qt::StringLiterals;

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
    setFields(fieldsOf(*m_ui));
}

QString FilesUploadedViewController::homeButtonTitle() const
{
    return QCoreApplication::translate("FilesUploadedViewController", "Back to upload");
}

QString FilesUploadedViewController::accountButtonTitle() const
{
    return QCoreApplication::translate("FilesUploadedViewController", "Pavlex account");
}

void FilesUploadedViewController::homeButtonDidTouch()
{
    if (!ui()->homeButton->isEnabled())
        return;
    // Disabled before any navigation, so the check above turns away a second click, which would
    // otherwise remove two more screens.
    ui()->homeButton->setEnabled(false);
    PAVLEX_LOG("GoBackHomeAfterUpload");
    DataManager *session = dataManager();
    // The form's index is looked up before the two removals below, while this screen is still on
    // the stack.
    showViewControllerAtIndex(
        RunDestinations::indexOfForm(this, RunDestinations::uploadForm(session)));
    // This screen and the progress screen below it.
    removeLastViewController();
    removeLastViewController();
    setIsVisible(false);
}

void FilesUploadedViewController::accountButtonDidTouch()
{
    PAVLEX_LOG("GoToPavlexAccountAfterUpload");
    DataManager *session = dataManager();
    // With no session or nobody signed in there is no page to open, and the click is only logged.
    const UserPtr user = session ? session->loggedinUser() : UserPtr();
    if (!user)
        return;
    // The scheme is added here, so pavlexUrl() has to be a host without one.
    RunDestinations::openUrl(QUrl(u"https://%1"_s.arg(user->pavlexUrl())));
}

QString FilesUploadedViewController::uploadCountText(int count) const
{
    // count goes in as the number for %n, which also selects the plural form in a translation.
    return QCoreApplication::translate("FilesUploadedViewController",
                                       "%n file(s) uploaded",
                                       nullptr,
                                       count);
}

QString FilesUploadedViewController::failedHeadingText(int count) const
{
    return QCoreApplication::translate("FilesUploadedViewController",
                                       "%n file(s) could not be uploaded:",
                                       nullptr,
                                       count);
}
