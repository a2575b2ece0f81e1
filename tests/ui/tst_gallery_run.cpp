// Renders the run screens into PNG files under the build folder (tests/gallery), at 1x and
// 2x: the progress screen mid-run in both layouts, each results screen with and without
// failed files, and both tabs of the preferences window. The pictures are for people; the
// checks are only that each was drawn.

#include "GalleryPictures.h"
#include "GalleryScreens.h"
#include "RunFiles.h"
#include "RunStack.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/User.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "screens/FilesLocalEncodedViewController.h"
#include "screens/FilesUploadedViewController.h"
#include "screens/PreferencesWindowController.h"
#include "screens/UploadSpeedEstimator.h"
#include "views/Fonts.h"

#include "ui_PreferencesWindowController.h"
#include "ui_UploadProgressViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Sends a notification by its Latin-1 name. Without a second argument the object is an invalid
// QVariant, which suits notifications that carry no data.
void post(QLatin1StringView name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().post(QString(name), object);
}

// The tests index this array directly, so its six entries set a limit: the file loop in
// progressDetails() and the highest failed count in results_data() are both 6. A larger number
// there needs more names here.
const char *const kNames[] = {"Harbour interview, take 3.mov",
                              "drone-pass-02.mp4",
                              "Opening titles (final).mov",
                              "B-roll market 0417.mxf",
                              "voice over EN.wav",
                              "sunset timelapse.mov"};

} // namespace

// The tests play the part of the server and the encoder: they start runs on the session's manager,
// then call its delegates by hand to report progress, failures and ends. The order of those calls
// matters, as the screens show the state they lead to. Data tags double as picture names, so a
// renamed row also renames its file.
class TestGalleryRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progress_data();
    void progress();
    void progressDetails_data();
    void progressDetails();
    void results_data();
    void results();
    void preferences_data();
    void preferences();

private:
    void save(QWidget *widget, const QString &name);
    void settleBars(UploadProgressViewController *progress);

    QDir m_out;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<RunStack> m_stack;
    std::unique_ptr<QTemporaryDir> m_files;
};

void TestGalleryRun::initTestCase()
{
    GalleryScreens::prepare(&m_out);
}

void TestGalleryRun::init()
{
    m_session = std::make_unique<SessionFixture>();
    auto user = std::make_shared<User>();
    user->setUsername(u"alice@example.org"_s);
    user->setPavlexUrl(u"pavlex.example.org"_s);
    // The user is logged in and the profiles are loaded before the screens are built on this
    // manager.
    m_session->manager->setLoggedinUser(user);
    m_session->manager->loadProfilesFromBundle();
    // The stack gets a plain pointer to the manager, which the session owns. cleanup() therefore
    // destroys the stack before the session.
    m_stack = std::make_unique<RunStack>(m_session->manager.get());
    // A fixed name is supplied before the window is shown, so the pictures do not depend on a real
    // account.
    m_stack->context.userNameProvider = [] { return u"alice@example.org"_s; };
    m_stack->show();
    m_files = std::make_unique<QTemporaryDir>();
}

void TestGalleryRun::cleanup()
{
    m_stack.reset();
    m_session.reset();
    // Deletes the temporary folder with the source files last, once the session that worked on
    // them is gone.
    m_files.reset();
}

void TestGalleryRun::save(QWidget *widget, const QString &name)
{
    GalleryPictures::save(widget, m_out, name);
}

// Waits until both bars have reached their target widths, for up to three seconds each. The widths
// change over time after a percentage arrives, so a picture taken at once would show them too
// short.
void TestGalleryRun::settleBars(UploadProgressViewController *progress)
{
    for (RoundedView *bar :
         {progress->ui()->convertedProgressView, progress->ui()->uploadedProgressView})
        QTRY_COMPARE_WITH_TIMEOUT(bar->width(), progress->targetWidthOfBar(bar), 3000);
}

void TestGalleryRun::progress_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("smallest");
    QTest::addColumn<bool>("paused");
    QTest::newRow("progress_media_library") << false << false << false;
    QTest::newRow("progress_local") << true << false << false;
    // The window at its minimum size leaves the screen a little less than 600 high.
    QTest::newRow("progress_media_library_smallest_window") << false << true << false;
    QTest::newRow("progress_paused") << false << false << true;
}

void TestGalleryRun::progress()
{
    QFETCH(bool, local);
    QFETCH(bool, smallest);
    QFETCH(bool, paused);
    if (smallest) {
        // The resize comes before the screen is pushed, so the screen is laid out at the small
        // size from the start. The size is then polled, because the window system may apply it
        // later.
        m_stack->window->resize(m_stack->window->minimumSize());
        QTRY_COMPARE(m_stack->window->size(), m_stack->window->minimumSize());
    }
    // The screen has to exist before anything is posted below, since notifications sent earlier
    // would not reach it.
    auto progress = m_stack->pushProgress();
    if (paused) {
        // A run of its own, sending a file, so that the session has something to pause.
        FilePtr file = RunFiles::videoAt(m_files->filePath(QLatin1StringView(kNames[0])),
                                         40'000'000,
                                         60'000);
        // A file marked this way skips encoding and goes straight to the upload, which gives the
        // pause something to stop.
        file->videoDetail()->setDoNotEncode(true);
        m_session->manager->startUploadProcessForFiles({file}, {}, true);
    }
    if (local) {
        post(kNotificationIsLocalEncode);
        post(kNotificationDidChangeEncodedPercent, 48.0f);
    } else {
        post(kNotificationIsMediaLibraryUpload);
        post(kNotificationDidChangeEncodedPercent, 10.0f);
        post(kNotificationDidChangeEncodedPercent, 62.0f);
        post(kNotificationDidChangeUploadedPercent, 10.0f);
        post(kNotificationDidChangeUploadedPercent, 35.0f);
        post(kNotificationDidChangeUploadedBytes, u"140.2 MB / 400 MB"_s);
        // Speed and time left are written into the label directly, so that the picture does not
        // depend on how fast the test runs.
        progress->ui()->uploadSpeedTextField->setText(
            UploadSpeedEstimator::textForEstimate({8.4e6, 110}));
    }
    if (paused) {
        // Part of the file is out when the pause cuts it off; the picture shows the pause
        // once its stop has come through.
        m_session->serverDelegate()->didWriteBytesInBatch(0, 14'000'000);
        // The bytes just reported, 14 million of 40 million, make 35 percent and so agree with the
        // percentage posted above. The pause is asked for first, and the cancelled batch is
        // reported after it, as a transfer stops a little later than the request.
        QVERIFY(m_session->manager->pauseRun());
        m_session->serverDelegate()->didFinishUploadingBatch(0,
                                                             std::make_shared<ErrorResponse>(
                                                                 u"Operation canceled"_s),
                                                             false);
        // The expected text goes through the same translation context as the screen, so the
        // comparison also holds when a translation is loaded.
        QCOMPARE(progress->ui()->uploadingText->text(),
                 QCoreApplication::translate("UploadProgressViewController", "Upload paused"));
    }
    settleBars(progress.get());
    save(m_stack->window.get(), QString::fromLatin1(QTest::currentDataTag()));
}

void TestGalleryRun::progressDetails_data()
{
    QTest::addColumn<bool>("smallest");
    QTest::newRow("progress_details") << false;
    QTest::newRow("progress_details_smallest_window") << true;
}

void TestGalleryRun::progressDetails()
{
    QFETCH(bool, smallest);
    if (smallest) {
        m_stack->window->resize(m_stack->window->minimumSize());
        QTRY_COMPARE(m_stack->window->size(), m_stack->window->minimumSize());
    }
    auto progress = m_stack->pushProgress();
    // The details are opened before the run starts, so the list is already in place when the
    // reports arrive.
    progress->setDetailsOpen(true);
    // A run part way: two files sent as they are (one stored, one refused), four to encode,
    // the first of them under way.
    QList<FilePtr> files;
    for (int i = 0; i < 6; ++i) {
        FilePtr file = RunFiles::videoAt(m_files->filePath(QLatin1StringView(kNames[i])),
                                         40'000'000,
                                         60'000);
        // True for files 0 and 1, which are sent unchanged; files 2 to 5 have to be encoded first.
        file->videoDetail()->setDoNotEncode(i < 2);
        files << file;
    }
    m_session->manager->startUploadProcessForFiles(files, {}, true);
    ServerDelegate *server = m_session->serverDelegate();
    // The reports follow the order of a transfer: bytes, then the result for that file. For the
    // refused file the reason comes before the result, and the batch itself still ends as
    // successful because the refusal concerns one file.
    server->didWriteBytesInBatch(0, 40'000'000);
    server->didFinishUploadingFileInBatch(0, files.at(0), true);
    server->didWriteBytesInBatch(0, 12'000'000);
    server->didRefuseUploadingFile(files.at(1), u"HTTP 413: Request Entity Too Large"_s);
    server->didFinishUploadingFileInBatch(0, files.at(1), false);
    server->didFinishUploadingBatch(0, nullptr, true);
    m_session->encoderDelegate()->didChangeEncodedState(27'000);
    // The upload batch has ended, yet four files still wait for the encoder, so the run must count
    // as unfinished. This check makes sure that the picture really shows a run part way.
    QVERIFY(m_session->manager->isRunInProgress());
    settleBars(progress.get());
    QCoreApplication::processEvents();
    save(m_stack->window.get(), QString::fromLatin1(QTest::currentDataTag()));
}

void TestGalleryRun::results_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("failed");
    QTest::newRow("results_uploaded_all_done") << false << 0;
    QTest::newRow("results_uploaded_failed") << false << 2;
    QTest::newRow("results_uploaded_failed_scrolling") << false << 6;
    QTest::newRow("results_local_all_done") << true << 0;
    QTest::newRow("results_local_failed") << true << 3;
    QTest::newRow("results_local_failed_smallest_window") << true << 6;
}

void TestGalleryRun::results()
{
    QFETCH(bool, local);
    QFETCH(int, failed);
    if (QByteArray(QTest::currentDataTag()).endsWith("smallest_window")) {
        m_stack->window->resize(m_stack->window->minimumSize());
        QTRY_COMPARE(m_stack->window->size(), m_stack->window->minimumSize());
    }
    const int done = 4;
    QList<FilePtr> files;
    for (int i = 0; i < done + failed; ++i) {
        // The files that will fail come first and take their names from the array. With two
        // failures out of six files, 0 and 1 get those names and the rest are done2.mov to
        // done5.mov.
        const QString name = i < failed ? QLatin1StringView(kNames[i]) : u"done%1.mov"_s.arg(i);
        files << RunFiles::videoAt(m_files->filePath(name), 1000, 10'000, 640);
    }
    if (local) {
        m_session->manager->startLocalEncodeForFiles(files,
                                                     QUrl::fromLocalFile(
                                                         m_files->filePath(u"out"_s)));
        for (int i = 0; i < files.size(); ++i) {
            const FilePtr &file = files.at(i);
            // The encoder delegate is told which report is the final one. As four files succeed in
            // every row and come after the failures, the final report is a success: with three
            // failures it is file 6 of 0 to 6.
            const bool last = i == files.size() - 1;
            if (i < failed) {
                m_session->encoderDelegate()->didOccureProblemWhileEncodingFile(file, last);
                continue;
            }
            // A real file is put into the manager's work folder under the name the video detail
            // will point to, so that the manager finds an output when the success is reported. The
            // folder is asked for after the run has started.
            const QString path = m_session->manager->workFolder() + u"/done%1.mp4"_s.arg(i);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("encoded");
            out.close();
            file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
            // Matches the seven bytes of "encoded" written above. The address, size and success
            // mark are set before the delegate call, which hands the finished file over.
            file->videoDetail()->setEncodedSize(7);
            file->videoDetail()->setEncodeSuccess(true);
            m_session->encoderDelegate()->didFinishEncodingVideo(file, last);
        }
    } else {
        // None of the files needs encoding, so the upload reports alone bring the run to its end.
        for (const FilePtr &file : std::as_const(files))
            file->videoDetail()->setDoNotEncode(true);
        m_session->manager->startUploadProcessForFiles(files, {}, true);
        // The kinds of reasons a user meets: the server's words, its status, the transport's.
        const QString reasons[] = {u"The file could not be stored."_s,
                                   u"HTTP 413: Request Entity Too Large"_s,
                                   u"The file changed while it was being uploaded."_s,
                                   u"Connection timed out after 30 s without progress."_s};
        for (int i = 0; i < files.size(); ++i) {
            // Gives the reason first, then the failed result below. The index wraps round the four
            // reasons: with six failures, files 4 and 5 repeat reasons 0 and 1.
            if (i < failed)
                m_session->serverDelegate()->didRefuseUploadingFile(files.at(i), reasons[i % 4]);
            m_session->serverDelegate()->didFinishUploadingFileInBatch(0, files.at(i), i >= failed);
        }
        // The batch ends without an error even when files were refused, since those failures were
        // already reported one by one.
        m_session->serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    }
    // Both checks come before the results screen is made: the run must be over and the manager
    // must have counted exactly the failures of this row.
    QVERIFY(!m_session->manager->isRunInProgress());
    QCOMPARE(m_session->manager->failedFiles().size(), failed);

    // Puts an ordinary screen under the results, so that they are pushed on top of an earlier
    // screen as they would be after a run.
    m_stack->nav->pushViewController(BaseViewController::create<PlainScreen>(m_stack->context),
                                     false);
    ViewControllerPtr results;
    if (local)
        results = BaseViewController::create<FilesLocalEncodedViewController>(m_stack->context);
    else
        results = BaseViewController::create<FilesUploadedViewController>(m_stack->context);
    m_stack->nav->pushViewController(results, false);
    QCoreApplication::processEvents();
    save(m_stack->window.get(), QString::fromLatin1(QTest::currentDataTag()));
}

void TestGalleryRun::preferences_data()
{
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QRect>("area");
    const QRect large(0, 0, 1920, 1200);
    QTest::newRow("preferences_video") << u"video"_s << large;
    QTest::newRow("preferences_audio") << u"audio"_s << large;
    QTest::newRow("preferences_network") << u"network"_s << large;
    // Small screens with a desktop panel at the top: the Video page scrolls there.
    QTest::newRow("preferences_video_1280x900") << u"video"_s << QRect(0, 27, 1280, 873);
    // The top 27 pixels belong to the panel, and 27 + 673 = 700 brings the usable area down to the
    // bottom edge of the screen.
    QTest::newRow("preferences_video_1024x700") << u"video"_s << QRect(0, 27, 1024, 673);
}

void TestGalleryRun::preferences()
{
    QFETCH(QString, pane);
    QFETCH(QRect, area);
    // The main window is not needed here and goes away first. The session stays, because the
    // preferences window uses its manager. cleanup() resets the stack again, which does nothing on
    // an empty pointer.
    m_stack.reset();
    PreferencesWindowController window(m_session->manager.get());
    // Must be set before the window is shown, so that it fits itself to the area of this row and
    // not to the real screen of the machine. The area is captured by value.
    window.setAvailableAreaProvider([area] { return area; });
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSize wanted = PreferencesWindowController::kVideoTabSize;
    if (pane == u"audio"_s) {
        window.audioTabSelected();
        wanted = PreferencesWindowController::kAudioTabSize;
    } else if (pane == u"network"_s) {
        window.networkTabSelected();
        // The network page has no fixed size constant like the other two, so the window is asked
        // for it once the page is selected.
        wanted = window.networkTabSize();
    } else {
        window.videoTabSelected();
    }
    // Measures the title bar and borders as the distance between the outer and inner rectangles on
    // each side. The margins are 0 where the platform draws no frame.
    const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                         window.geometry().top() - window.frameGeometry().top(),
                         window.frameGeometry().right() - window.geometry().right(),
                         window.frameGeometry().bottom() - window.geometry().bottom());
    // The frame has to fit on the screen too, so it is taken off the area first, and then the
    // smaller value wins for width and height separately. With borders of 4 and a title bar of 25,
    // an area of 1024 by 673 leaves at most 1016 by 644.
    wanted = wanted.boundedTo(area.size().shrunkBy(frame));
    // The size is polled for up to three seconds, as the window may take a while to reach it after
    // a change of page.
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), wanted, 3000);
    save(&window, QString::fromLatin1(QTest::currentDataTag()));
}

QTEST_MAIN(TestGalleryRun)
#include "tst_gallery_run.moc"
