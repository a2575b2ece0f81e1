/*
 * Fills in the shared results screen for a local encode: its wording and what its two buttons do.
 * The constructor lays the generated form out in view() and hands its widgets to
 * ResultsViewController through setFields(). The home button pops back to the local encode form.
 * The account button collects the output folder and the run's saved paths from the session and
 * passes both to m_folderOpener.
 */
#include "FilesLocalEncodedViewController.h"

#include "ui_FilesLocalEncodedViewController.h"
#include <QCoreApplication>

#include "platform/Logging.h"
#include "session/DataManager.h"
#include "session/RunModel.h"

FilesLocalEncodedViewController::FilesLocalEncodedViewController(ScreenContext context,
                                                                 QObject *parent)
    : ResultsViewController(std::move(context), parent)
    , m_ui(std::make_unique<Ui::FilesLocalEncodedViewController>())
{
    setUp();
}

FilesLocalEncodedViewController::~FilesLocalEncodedViewController() = default;

void FilesLocalEncodedViewController::setUp()
{
    // setupUi() creates the widgets that fieldsOf() reads, so it has to run before the next line.
    m_ui->setupUi(view());
    setFields(fieldsOf(*m_ui));
}

QString FilesLocalEncodedViewController::homeButtonTitle() const
{
    return QCoreApplication::translate("FilesLocalEncodedViewController", "Back to encode");
}

QString FilesLocalEncodedViewController::accountButtonTitle() const
{
    return QCoreApplication::translate("FilesLocalEncodedViewController", "Show in File Manager");
}

void FilesLocalEncodedViewController::homeButtonDidTouch()
{
    // The first click disables the button, so a second one arriving while the screen is leaving
    // does not pop the stack again.
    if (!ui()->homeButton->isEnabled())
        return;
    ui()->homeButton->setEnabled(false);
    PAVLEX_LOG("GoBackHomeAfterUpload");
    // Takes this screen and the progress screen below it off the stack together.
    popToViewControllerWithIndex(RunDestinations::indexOfForm(this,
                                                              RunDestinations::Form::LocalEncode),
                                 true);
    setIsVisible(false);
}

void FilesLocalEncodedViewController::accountButtonDidTouch()
{
    PAVLEX_LOG("OpenOutputFolderAfterLocalEncode");
    DataManager *session = dataManager();
    // A missing session gives an empty URL, so the check below covers both cases, and session can
    // be used without another test after it.
    const QUrl folder = session ? session->localEncodeOutputDirUrl() : QUrl();
    if (folder.isEmpty() || !m_folderOpener)
        return;
    // The files this run wrote, selected among whatever else the folder holds.
    QList<QUrl> files;
    if (const RunModel *model = session->runModel()) {
        for (const QString &path : model->savedPaths())
            files << QUrl::fromLocalFile(path);
    }
    m_folderOpener(folder, files);
}

QString FilesLocalEncodedViewController::uploadCountText(int count) const
{
    // count fills %n and lets a translation pick its plural form; with no translation loaded, 3
    // reads "3 file(s) encoded".
    return QCoreApplication::translate("FilesLocalEncodedViewController",
                                       "%n file(s) encoded",
                                       nullptr,
                                       count);
}

QString FilesLocalEncodedViewController::failedHeadingText(int count) const
{
    return QCoreApplication::translate("FilesLocalEncodedViewController",
                                       "%n file(s) could not be encoded:",
                                       nullptr,
                                       count);
}
