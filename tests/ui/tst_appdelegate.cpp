// The application delegate in-process: the quit decision and its sheet, the clean-up at the
// end, the menu actions, the sleep notice, and the paths handed to the application.

#include "AppDelegate.h"
#include "MainWindow.h"
#include "RunFiles.h"
#include "SessionFixture.h"
#include "TestSupport.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/User.h"
#include "model/VideoDetail.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Paths.h"
#include "platform/SleepNotice.h"
#include "screens/LoginViewController.h"
#include "screens/PreferencesWindowController.h"
#include "screens/SelectionViewController.h"
#include "server/ServerSettings.h"
#include "session/RunJournal.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "views/RoundedButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// While an instance lives, https links opened through QDesktopServices land in urls instead of a
// browser. The handler holds for the whole process, so the destructor has to take it out again
// before the object is gone.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by its name through the meta-object, so the slot must stay a slot
    // called open that takes a QUrl. A mismatch would show only at run time, not when compiling.
    UrlCatcher() { QDesktopServices::setUrlHandler(u"https"_s, this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(u"https"_s); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Given to launch(), this user makes the program start on the destination screen instead of the
// sign-in form. The about test looks for its server address again in the box's text.
UserPtr rememberedUser()
{
    auto user = std::make_shared<User>();
    user->setID(7);
    user->setUsername(u"demo"_s);
    user->setPavlexUrl(u"media.example.com"_s);
    user->setApiToken(u"token"_s);
    return user;
}

// Matches the whole label and gives null when no button carries it, so a test can check that a
// choice is offered by checking the result.
QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    }
    return nullptr;
}

} // namespace

// Each test runs its own AppDelegate, made by launch() over a SessionFixture whose server and
// encoder record what is asked of them. Nothing answers an upload by itself: a test plays the
// server's part by calling serverDelegate() with the results it wants. Run state reaches the
// delegate either from a real run of the data manager or from a posted start or finish
// notification.
class TestAppDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowIsDressedAndFitsTheFormsTitleBar();
    void iconsFollowTheFirstFrame();
    void quitWithoutARunQuitsAtOnce();
    void quitDuringARunAsksFirst();
    void closingTheWindowIsAQuit();
    void terminationStopsTheEncoderAndDeletesQueuedEncodedFiles();
    void pauseAndQuitKeepsTheRunForTheNextStart();
    void quitWaitsForTheAnswerOfTheFileUnderWay();
    void helpOpensTheHelpArticle();
    void preferencesOpenANewWindowEachTime();
    void aboutNamesVersionAndServer_data();
    void aboutNamesVersionAndServer();
    void sleepStopsUploads();
    void sleepPausesTheRunAndWakingGoesOn();
    void pathsWaitForAFormAfterSignIn();
    void logOutLetsGoOfTheDestinationScreenMadeAtStart();
    void updateNoticeArrivesWhileAFormShows();
    void geometryIsRemembered();
    void reopenRestoresAMinimisedWindow();
    void fileMenuAddsFilesAndSignsOut();

private:
    void launch(UserPtr remembered = {},
                SleepNotice *sleepNotice = nullptr,
                bool waitForWindow = true);
    void waitForSlides();

    // Declared before m_app so that it is destroyed after it: the delegate is given a bare pointer
    // to the session's data manager.
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<AppDelegate> m_app;
    // Counts the calls of the quit function that launch() puts in place; the test program itself
    // keeps running.
    int m_quits = 0;
};

void TestAppDelegate::init()
{
    TestSupport::failOnFaultWarnings();
    // A size stored by an earlier test would otherwise decide how large the next window opens.
    QSettings(u"Orrindale"_s, u"Pavlex"_s).remove(u"mainWindowGeometry"_s);
    m_quits = 0;
}

// Runs after each test and also in the middle of geometryIsRemembered(). It therefore has to cope
// with a delegate or session that was never made or is already reset.
void TestAppDelegate::cleanup()
{
    // A test may end, or fail, with a sheet still open. Such boxes are finished while their window
    // and delegate still exist.
    if (m_app && m_app->window()) {
        for (QMessageBox *box : m_app->window()->findChildren<QMessageBox *>())
            box->done(0);
    }
    // The delegate goes before the session, whose data manager it points to. The queues are
    // emptied in between, when no delegate is left to react.
    m_app.reset();
    if (m_session)
        m_session->manager->clearQueues();
    m_session.reset();
}

// The QVERIFY in here returns only from this helper: if the window never shows, the failure is
// recorded but the calling test goes on. A second launch in the same test needs cleanup() first,
// because replacing m_session would destroy the data manager under the old delegate.
void TestAppDelegate::launch(UserPtr remembered, SleepNotice *sleepNotice, bool waitForWindow)
{
    m_session = std::make_unique<SessionFixture>(std::move(remembered));
    // Logging, the system's sleep watch and the search for crash reports are off, so a test sees
    // just the events it causes. Sleep can still be played through a SleepNotice handed in.
    AppDelegate::Options options;
    options.dataManager = m_session->manager.get();
    options.startLogging = false;
    options.watchSleep = false;
    options.sleepNotice = sleepNotice;
    options.checkCrashReports = false;
    m_app = std::make_unique<AppDelegate>(options);
    // Set before the launch, so that no quit can end the test program; each one adds to m_quits
    // instead.
    m_app->setQuitFunction([this] { ++m_quits; });
    m_app->applicationDidFinishLaunching();
    if (waitForWindow)
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

// Changing screens is animated. Tests wait here before they look at the current screen or use the
// next one. As in launch(), running out of time does not stop the calling test.
void TestAppDelegate::waitForSlides()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->window()->navigationView()->isAnimating(), 5000);
}

void TestAppDelegate::windowIsDressedAndFitsTheFormsTitleBar()
{
    launch();
    MainWindow *window = m_app->window();
    QVERIFY(window->minimumWidth() >= 900); // the forms' title-bar buttons reach x 880
    // The smallest size is the hardest case: if the title bar and the content fit here, they fit
    // in any larger window. The window system may apply the resize late, hence the retrying
    // comparison.
    window->resize(window->minimumSize());
    QTRY_COMPARE(window->size(), window->minimumSize());
    QCOMPARE(window->titleBar()->height(), 38);
    QVERIFY(window->titleBarView()->width() >= 880);
    QVERIFY(window->navigationView()->height() >= AppDelegate::kMinimumContentHeight);
    QTRY_VERIFY(m_app->iconsDressed());
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QVERIFY(!window->windowIcon().isNull());
    QVERIFY(!m_app->quitAction()->shortcut().isEmpty());
    // Some platforms have no standard key for Quit. Then only the check above applies, that there
    // is some shortcut at all.
    if (!QKeySequence::keyBindings(QKeySequence::Quit).isEmpty())
        QCOMPARE(m_app->quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
    QCOMPARE(m_app->helpAction()->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(!m_app->preferencesAction()->shortcut().isEmpty());
    // The sign-in screen is activated: its title bar is its own and the server field waits.
    QCOMPARE(m_app->navigationViewController()->currentViewController(),
             m_app->loginViewController());
    QVERIFY(m_app->loginViewController()->isVisible());
}

void TestAppDelegate::iconsFollowTheFirstFrame()
{
    // The application icon belongs to the process, and an earlier test has already set it. Without
    // clearing it the check for a null icon below would fail.
    QGuiApplication::setWindowIcon(QIcon());
    // Returns without waiting for the window to be exposed, which is the only way to look at the
    // state before the first frame.
    launch({}, nullptr, false);
    // Built and shown, not drawn yet: no icon is looked up or handed to the window system.
    QVERIFY(!m_app->iconsDressed());
    QVERIFY(QGuiApplication::windowIcon().isNull());
    QVERIFY(m_app->window()->windowIcon().isNull());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(m_app->iconsDressed());
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    QVERIFY(!m_app->window()->windowIcon().isNull());
}

void TestAppDelegate::quitWithoutARunQuitsAtOnce()
{
    launch();
    m_app->quitAction()->trigger();
    // Compared at once, without a retry: with no run the quit has to happen inside trigger()
    // itself.
    QCOMPARE(m_quits, 1);
    QVERIFY(!m_app->quitAlert());
}

void TestAppDelegate::quitDuringARunAsksFirst()
{
    launch();
    // The notification alone makes the delegate believe in a run. No file is queued, so there is
    // no upload whose end a confirmed quit would have to wait for.
    NotificationCenter::defaultCenter().post(kNotificationDidStartProcessing);
    QVERIFY(m_app->processingInProgress());

    // By its keyboard shortcut, like a user.
    QTest::keyClick(m_app->window(), Qt::Key_Q, Qt::ControlModifier);
    QMessageBox *sheet = m_app->quitAlert();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->text(),
             u"You have encodes / uploads in progress.  Do you really want to exit?"_s);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(button(sheet, u"Yes"_s));
    QVERIFY(button(sheet, u"No"_s));
    QCOMPARE(sheet->defaultButton(), button(sheet, u"Yes"_s));
    QCOMPARE(m_quits, 0);

    // No takes the sheet away and leaves everything as it was: no quit is counted, the program
    // still may not terminate, and the next quit asks again with a new sheet.
    QTest::mouseClick(button(sheet, u"No"_s), Qt::LeftButton);
    QTRY_VERIFY(!m_app->quitAlert());
    QCOMPARE(m_quits, 0);
    QVERIFY(!m_app->applicationCanTerminate());

    m_app->quitAction()->trigger();
    sheet = m_app->quitAlert();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    // Return takes the default button.
    QTest::keyClick(sheet, Qt::Key_Return);
    QTRY_COMPARE(m_quits, 1);
    // The run has not been reported as finished yet, so it is the user's Yes that allows the end
    // here.
    QVERIFY(m_app->applicationCanTerminate());

    // After the run ends, quitting does not ask.
    NotificationCenter::defaultCenter().post(kNotificationDidFinishProcessing);
    QVERIFY(!m_app->processingInProgress());
}

void TestAppDelegate::closingTheWindowIsAQuit()
{
    launch();
    NotificationCenter::defaultCenter().post(kNotificationDidStartProcessing);
    // What the window system sends when its close button is pressed: a close of the native
    // window, which the widget receives as a spontaneous close.
    QCloseEvent close;
    QCoreApplication::sendEvent(m_app->window()->windowHandle(), &close);
    // The close has to be refused while the question is open. An accepted one would take the
    // window away together with the sheet that hangs on it, before the user has answered.
    QVERIFY(!close.isAccepted());
    QVERIFY(m_app->window()->isVisible());
    QVERIFY(m_app->quitAlert());
    QTRY_VERIFY(m_app->quitAlert()->isVisible());
    QTest::mouseClick(button(m_app->quitAlert(), u"Yes"_s), Qt::LeftButton);
    QTRY_COMPARE(m_quits, 1);
}

void TestAppDelegate::terminationStopsTheEncoderAndDeletesQueuedEncodedFiles()
{
    launch();
    DataManager *session = m_session->manager.get();
    const FilePtr video = RunFiles::makeVideo(u"clip.mov"_s);
    const auto detail = video->videoDetail();
    const QString encoded = m_session->work.filePath(u"clip.mp4"_s);
    {
        // An empty file is enough, since only its existence is checked later. The block closes it
        // before the run starts.
        QFile out(encoded);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    detail->setEncodedVideoUrl(QUrl::fromLocalFile(encoded));
    // Here the data manager starts a run of its own, and the delegate learns of it without a
    // notification posted by the test.
    session->startUploadProcessForFiles({video}, {}, true);
    QVERIFY(m_app->processingInProgress());

    m_app->quitAction()->trigger();
    QVERIFY(m_app->quitAlert());
    QTest::mouseClick(button(m_app->quitAlert(), u"Yes"_s), Qt::LeftButton);
    QTRY_COMPARE(m_quits, 1);
    // The confirmed quit deletes nothing by itself; the encoded copy goes only in
    // applicationWillTerminate().
    QVERIFY(QFile::exists(encoded));
    // What the way out runs (QCoreApplication::aboutToQuit), whatever started it.
    m_app->applicationWillTerminate();
    QCOMPARE(m_session->encoder->stopRequests, 1);
    QVERIFY(!QFile::exists(encoded));
    // Once only.
    m_app->applicationWillTerminate();
    // The count stays at 1 after the second call, so the clean-up may be reached by more than one
    // way out without stopping the encoder twice.
    QCOMPARE(m_session->encoder->stopRequests, 1);
}

// "Pause and Quit": the upload stops, and the run's journal and encoded copy stay for a
// resume at the next start.
void TestAppDelegate::pauseAndQuitKeepsTheRunForTheNextStart()
{
    // The test counts the journals in this folder at its end, so those of earlier runs have to go
    // first.
    QDir(Paths::runJournalsFolder()).removeRecursively();
    launch();
    DataManager *session = m_session->manager.get();
    auto video = std::make_shared<File>();
    video->setUrl(QUrl::fromLocalFile(u"/nonexistent/clip.mov"_s));
    video->setSize(1000);
    video->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setDuration(10000);
    video->setVideoDetail(detail);
    const QString encoded = m_session->work.filePath(u"clip.mp4"_s);
    {
        QFile out(encoded);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    detail->setEncodedVideoUrl(QUrl::fromLocalFile(encoded));
    detail->setEncodedSize(500);
    // Marked as encoded, the video needs no encoder and goes straight to the server, which is why
    // one batch is there right after the start.
    detail->setEncodeSuccess(true);
    session->startUploadProcessForFiles({video}, {}, true);
    QCOMPARE(m_session->server->batches.size(), 1);

    m_app->quitAction()->trigger();
    QVERIFY(m_app->quitAlert());
    QTest::mouseClick(button(m_app->quitAlert(), u"Pause and Quit"_s), Qt::LeftButton);
    QVERIFY(session->isRunPaused());
    QCOMPARE(m_session->server->stopRequests, 1);
    // The program ends once the client has ended the upload it stopped (it may wait for
    // the answer to a file sent whole); the window goes on meanwhile.
    QCoreApplication::processEvents();
    // Events have just been processed, so a quit that was merely queued would have been counted.
    // Zero means that the program really waits for the upload to end.
    QCOMPARE(m_quits, 0);
    // A second quit meanwhile asks nothing again.
    m_app->quitAction()->trigger();
    QVERIFY(!m_app->quitAlert() || !m_app->quitAlert()->isVisible());
    QCOMPARE(m_quits, 0);
    // The test now answers for the server: the stopped batch ends with an error and without
    // success. That report, under the batch's own id, is what lets the waiting quit through.
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(u"Operation canceled"_s);
    m_session->serverDelegate()->didFinishUploadingBatch(m_session->server->batches.first().id,
                                                         error,
                                                         false);
    QTRY_COMPARE(m_quits, 1);
    m_app->applicationWillTerminate();
    // Unlike after a Yes, the encoded copy survives the clean-up, because the resumed run will
    // need it.
    QVERIFY(QFile::exists(encoded));
    const QStringList journals = QDir(Paths::runJournalsFolder()).entryList({u"*.json"_s});
    QCOMPARE(journals.size(), 1);
    session->clearQueues();
}

// Quitting during an upload ends the upload first: a file whose answer comes in the wait
// counts as uploaded in the journal left for the next start, so that its resume does not
// send it again.
void TestAppDelegate::quitWaitsForTheAnswerOfTheFileUnderWay()
{
    QDir(Paths::runJournalsFolder()).removeRecursively();
    launch();
    DataManager *session = m_session->manager.get();
    // Two files, so that the journal can show both outcomes: the first gets its answer during the
    // wait, the second never does.
    const QList<FilePtr> files{RunFiles::makeDocument(u"a.jpg"_s),
                               RunFiles::makeDocument(u"b.jpg"_s)};
    session->startUploadProcessForFiles(files, {}, true);
    QCOMPARE(m_session->server->batches.size(), 1);
    const quint64 batch = m_session->server->batches.first().id;

    m_app->quitAction()->trigger();
    QVERIFY(m_app->quitAlert());
    QTest::mouseClick(button(m_app->quitAlert(), u"Yes"_s), Qt::LeftButton);
    QCOMPARE(m_session->server->stopRequests, 1);
    QCoreApplication::processEvents();
    // The stop has been asked for but the batch has not ended, so the quit is held back even
    // though the user chose Yes.
    QCOMPARE(m_quits, 0);
    // The answer the stop waited for, then the stop's end.
    m_session->serverDelegate()->didFinishUploadingFileInBatch(batch, files.first(), true);
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(u"Operation canceled"_s);
    m_session->serverDelegate()->didFinishUploadingBatch(batch, error, false);
    QTRY_COMPARE(m_quits, 1);
    m_app->applicationWillTerminate();

    const RunJournal::Listing listing = RunJournal::all();
    QCOMPARE(listing.journals.size(), 1);
    const RunJournal &journal = listing.journals.first();
    QCOMPARE(journal.files.size(), 2);
    QCOMPARE(journal.files.at(0).state, u"uploaded"_s);
    // Of the two files a.jpg counts as uploaded, which leaves 2 - 1 = 1 open for the resume:
    // b.jpg.
    QCOMPARE(journal.openCount(), 1);
    session->clearQueues();
}

void TestAppDelegate::helpOpensTheHelpArticle()
{
    // Has to exist before F1 is pressed, or the article would open in a real browser.
    UrlCatcher catcher;
    ServerSettings::setWebsiteAddress(u"https://help.example.org/"_s);
    launch();
    QTest::keyClick(m_app->window(), Qt::Key_F1);
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.first().host(), u"help.example.org"_s);
    // The address is a setting shared by the whole program, so it is cleared again for the tests
    // that follow.
    ServerSettings::setWebsiteAddress(QString());
}

void TestAppDelegate::preferencesOpenANewWindowEachTime()
{
    launch();
    m_app->preferencesAction()->trigger();
    // A QPointer turns null when its window is destroyed; that is how the last check sees that the
    // first window is gone and not just replaced.
    QPointer<PreferencesWindow> first = m_app->pwc();
    QVERIFY(first);
    QTRY_VERIFY(first->isVisible());
    m_app->preferencesAction()->trigger();
    QVERIFY(m_app->pwc());
    QVERIFY(m_app->pwc() != first.data());
    QVERIFY(!first); // the earlier one is let go
}

void TestAppDelegate::aboutNamesVersionAndServer_data()
{
    // The first row needs a real FFmpeg on the machine's PATH, since the test then looks for its
    // version number in the text.
    QTest::addColumn<bool>("ffmpegOnPath");
    QTest::newRow("ffmpeg installed") << true;
    QTest::newRow("no ffmpeg") << false;
}

void TestAppDelegate::aboutNamesVersionAndServer()
{
    QFETCH(bool, ffmpegOnPath);
    const QByteArray path = qgetenv("PATH");
    // As the only entry of PATH, an empty folder makes sure that no ffmpeg is found there.
    QTemporaryDir empty;
    if (!ffmpegOnPath)
        qputenv("PATH", QFile::encodeName(empty.path()));
    // A failing check returns from the test early; the guard puts PATH back on that way out too,
    // so the next row and the later tests find their programs.
    auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    launch(rememberedUser());
    m_app->aboutAction()->trigger();
    auto *about = m_app->window()->findChild<QMessageBox *>();
    QVERIFY(about);
    QTRY_VERIFY(about->isVisible());
    QVERIFY(about->text().contains(u"Pavlex"_s));
    const QString text = about->informativeText();
    QVERIFY2(text.contains(u"Version 1."_s), qPrintable(text));
    QVERIFY(text.contains(u"media.example.com"_s));
    QVERIFY(text.contains(u"All rights reserved"_s));
    QVERIFY(text.contains(u"Qt "_s + QString::fromLatin1(qVersion())));
    QVERIFY(QRegularExpression(u"libcurl \\d+\\.\\d+"_s).match(text).hasMatch());
    // Run from the build tree, the program looks for new versions itself.
    QVERIFY(text.contains(u"looks for new versions"_s));
    // FFmpeg's version comes in later, from a worker.
    QTRY_VERIFY_WITH_TIMEOUT(about->property("ffmpegVersionKnown").toBool(), 10000);
    // The text is read again because the copy taken above dates from before the worker's answer.
    const QString later = about->informativeText();
    if (ffmpegOnPath)
        QVERIFY2(QRegularExpression(u"FFmpeg \\d+\\.\\d+"_s).match(later).hasMatch(),
                 qPrintable(later));
    else
        QVERIFY2(later.contains(u"FFmpeg: not found"_s), qPrintable(later));
    about->accept();
}

// No run has been started: the note before sleep asks the server client to stop regardless,
// exactly once.
void TestAppDelegate::sleepStopsUploads()
{
    launch();
    m_app->receiveSleepNote(u"PrepareForSleep"_s);
    QCOMPARE(m_session->server->stopRequests, 1);
    QCOMPARE(PowerAssertion::heldCount(), 0);
}

// logind's notice before sleep stops the upload under way without failing its run, and the
// notice after waking up sends it again.
void TestAppDelegate::sleepPausesTheRunAndWakingGoesOn()
{
    // With the manual source the test delivers the notices itself: true before sleep, false after
    // waking.
    SleepNotice notice(SleepNotice::Source::Manual);
    launch({}, &notice);
    DataManager *session = m_session->manager.get();
    const FilePtr document = RunFiles::makeDocument(u"brief.pdf"_s);
    session->startUploadProcessForFiles({document}, {}, true);
    QCOMPARE(m_session->server->batches.size(), 1);

    notice.deliver(true);
    QCOMPARE(m_session->server->stopRequests, 1);
    QVERIFY(session->isRunPaused());
    // The stopped upload still reports back, as a failed file and a failed batch. Because the run
    // is paused, neither may count: the run stays in progress and the document is not among the
    // failed files.
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(u"Cancelled"_s);
    m_session->serverDelegate()->didFinishUploadingFileInBatch(0, document, false);
    m_session->serverDelegate()->didFinishUploadingBatch(0, error, false);
    QVERIFY(session->isRunInProgress());
    QVERIFY(session->failedFiles().isEmpty());

    notice.deliver(false);
    QVERIFY(!session->isRunPaused());
    // Waking up makes a second batch out of the same document, and only its success marks the file
    // as uploaded.
    QCOMPARE(m_session->server->batches.size(), 2);
    QCOMPARE(m_session->server->batches[1].files, QList<FilePtr>{document});
    m_session->serverDelegate()->didFinishUploadingFileInBatch(0, document, true);
    m_session->serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    QCOMPARE(session->uploadedFiles(), QList<FilePtr>{document});
}

void TestAppDelegate::pathsWaitForAFormAfterSignIn()
{
    launch(rememberedUser());
    m_app->openPaths({u"/media/a.mov"_s, u"/media/folder"_s});
    // The destination screen is no form: the paths wait.
    QCOMPARE(m_app->pendingPaths().size(), 2);
    auto *selection = m_app->selectionViewController();
    // The access is set before the notification goes out, so whoever reacts to it already finds
    // the new value.
    m_session->manager->setHasMediaLibAccess(true);
    NotificationCenter::defaultCenter().post(kNotificationDidFinishLoadingPermissions);
    QTest::mouseClick(selection->view()->findChild<RoundedButton *>(u"uploadMediaLibraryButton"_s),
                      Qt::LeftButton);
    waitForSlides();
    // The cast gives null for any other screen, so this also proves that the click led to the
    // upload form. Its arrival is what empties the list of waiting paths.
    QVERIFY(qobject_cast<UploadToMediaLibraryViewController *>(
        m_app->navigationViewController()->currentViewController()));
    QVERIFY(m_app->pendingPaths().isEmpty());
    // With a form showing, later paths go straight to it.
    m_app->openPaths({u"/media/b.mov"_s});
    QVERIFY(m_app->pendingPaths().isEmpty());
}

void TestAppDelegate::logOutLetsGoOfTheDestinationScreenMadeAtStart()
{
    launch(rememberedUser());
    // Held weakly, so the test can tell a destroyed screen from one that the delegate merely no
    // longer names.
    QPointer<SelectionViewController> selection = m_app->selectionViewController();
    QVERIFY(selection);
    m_session->manager->logout();
    waitForSlides();
    QCOMPARE(m_app->navigationViewController()->currentViewController(),
             m_app->loginViewController());
    QVERIFY(!m_app->selectionViewController());
    // The object may be deleted a little later than the delegate forgets it, hence the retry here
    // and not in the check before.
    QTRY_VERIFY(!selection);
    // A later permissions answer has no stale screen left to show an alert.
    NotificationCenter::defaultCenter().post(kNotificationDidFinishLoadingPermissions);
    QVERIFY(m_app->window()->findChildren<QMessageBox *>().isEmpty());
}

void TestAppDelegate::updateNoticeArrivesWhileAFormShows()
{
    launch(rememberedUser());
    auto *selection = m_app->selectionViewController();
    QTest::mouseClick(selection->view()->findChild<RoundedButton *>(u"localEncodeButton"_s),
                      Qt::LeftButton);
    waitForSlides();
    QVERIFY(m_app->navigationViewController()->currentViewController() != selection);
    QWidget *notice = selection->view()->findChild<QWidget *>(u"updateNoticeBox"_s);
    // isHidden() looks at the widget's own state. isVisible() would be false in both cases,
    // because the whole destination screen is covered by the form at this point.
    QVERIFY(notice->isHidden());
    NotificationCenter::defaultCenter().post(kNotificationNewVersionAvailable);
    QVERIFY(!notice->isHidden());
    // Each instance asked once, when it first showed.
    QCOMPARE(m_session->server->updateRequests, 1);
    QCOMPARE(m_session->server->quotaRequests, 1);
}

void TestAppDelegate::geometryIsRemembered()
{
    launch();
    m_app->window()->resize(1010, 720);
    // Waits until the new size is real; ending earlier could store the old one.
    QTRY_COMPARE(m_app->window()->size(), QSize(1010, 720));
    m_app->applicationWillTerminate();
    // Ends the first instance completely, so the second can know the size only from what was
    // stored. The stored value survives because init(), not cleanup(), removes it.
    cleanup();
    launch();
    QTRY_COMPARE(m_app->window()->size(), QSize(1010, 720));
}

void TestAppDelegate::reopenRestoresAMinimisedWindow()
{
    launch();
    m_app->window()->showMinimized();
    // Minimising is up to the window system and may take a moment, as does coming back, so both
    // are retried.
    QTRY_VERIFY(m_app->window()->isMinimized());
    QVERIFY(m_app->applicationShouldHandleReopen(false));
    QTRY_VERIFY(!m_app->window()->isMinimized());
    QVERIFY(m_app->window()->isVisible());
}

void TestAppDelegate::fileMenuAddsFilesAndSignsOut()
{
    launch(rememberedUser());
    QMenu *file = m_app->window()->menuBar()->findChild<QMenu *>();
    QVERIFY(file);
    QList<QAction *> entries;
    // Separators are left out: the test fixes which entries there are and their order, not how
    // they are grouped.
    for (QAction *action : file->actions()) {
        if (!action->isSeparator())
            entries << action;
    }
    QCOMPARE(entries,
             (QList<QAction *>{m_app->addFilesAction(),
                               m_app->signOutAction(),
                               m_app->quitAction()}));
    QCOMPARE(m_app->addFilesAction()->text(), u"&Add Files…"_s);
    QCOMPARE(m_app->signOutAction()->text(), u"Sign &Out"_s);
    // The destination screen takes no files.
    QVERIFY(!m_app->addFilesAction()->isEnabled());
    QVERIFY(m_app->signOutAction()->isEnabled());

    m_session->manager->setHasMediaLibAccess(true);
    NotificationCenter::defaultCenter().post(kNotificationDidFinishLoadingPermissions);
    QTest::mouseClick(m_app->selectionViewController()->view()->findChild<RoundedButton *>(
                          u"uploadMediaLibraryButton"_s),
                      Qt::LeftButton);
    waitForSlides();
    auto *form = qobject_cast<UploadToMediaLibraryViewController *>(
        m_app->navigationViewController()->currentViewController());
    QVERIFY(form);
    QVERIFY(m_app->addFilesAction()->isEnabled());
    int panels = 0;
    // Stands in for the file dialog, which would otherwise wait for a user. It counts its calls
    // and answers with an empty choice.
    form->setFilePicker([&](QWidget *, std::function<void(const QStringList &)> done) {
        ++panels;
        done({});
    });
    m_app->addFilesAction()->trigger();
    QCOMPARE(panels, 1);

    // Not while a run of the account is under way.
    NotificationCenter::defaultCenter().post(kNotificationDidStartProcessing);
    QVERIFY(!m_app->signOutAction()->isEnabled());
    // Called directly, past the disabled menu entry: the method itself has to refuse while a run
    // is under way, so the form must still be showing.
    m_app->signOut();
    QCOMPARE(m_app->navigationViewController()->currentViewController(), form);
    NotificationCenter::defaultCenter().post(kNotificationDidFinishProcessing);
    QVERIFY(m_app->signOutAction()->isEnabled());

    // With the run over the same action works: it leads back to the sign-in screen, and with
    // nobody signed in both entries are disabled.
    m_app->signOutAction()->trigger();
    QTRY_COMPARE(m_app->navigationViewController()->currentViewController(),
                 m_app->loginViewController());
    waitForSlides();
    QVERIFY(!m_session->manager->loggedinUser());
    QVERIFY(!m_app->addFilesAction()->isEnabled());
    QVERIFY(!m_app->signOutAction()->isEnabled());
}

// The tests show real widgets and so need a QApplication, which this macro creates.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
