// The progress screen and the two results screens on a real stack, driven by the session's
// notifications and by clicks, around a session with a fake server and encoder.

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
#include "screens/RunDetailsDelegate.h"
#include "screens/UploadSpeedEstimator.h"
#include "server/UploadRetry.h"
#include "session/RunModel.h"
#include "views/ButtonWithIcon.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"

#include "ui_FilesLocalEncodedViewController.h"
#include "ui_FilesUploadedViewController.h"
#include "ui_UploadProgressViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Cases compute their expected bar widths from this figure, so one percent is 5 pixels.
// percentTable() first checks it against the real width of totalView: a change to the form fails
// there and not as a puzzling width.
constexpr int kTrackWidth = 500;

// The cases compare labels and widths on the line after a post, with no event loop in between, so
// they count on the screen having reacted before this returns. Without an object the payload is an
// invalid QVariant.
void post(QLatin1StringView name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().post(QString(name), object);
}

// A file that a run sends or copies without encoding it first. The name's ending plays no part in
// that: several cases give a .mov path here and still find the file in a server batch as soon as
// the run starts.
FilePtr plainFile(const QString &path)
{
    return RunFiles::documentAt(path);
}

// A file that a run hands to the encoder before anything else happens to it. Its three figures are
// the same for every clip, so clips in a case differ by path alone.
FilePtr video(const QString &path)
{
    return RunFiles::videoAt(path, 1000, 10'000, 640);
}

// Rounds to the nearest pixel, halves upwards: 3 gives 15, 7.9 gives 39.5 and so 40, 99 gives 495,
// 99.4 gives 497. The screen's own rounding has to agree with this for the exact comparisons to
// hold.
int widthFor(double percent)
{
    return int(std::lround(kTrackWidth * percent / 100.0));
}

// Catches what would go to the web browser or the file manager.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival with repeats, so that two clicks must show as two entries.
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this by its name, given as the string "open" where the handler is
    // set, and calls it through the meta-object system. It has to stay a slot that takes one QUrl;
    // a rename would compile and then catch nothing.
    void open(const QUrl &url) { urls << url; }
};

// Sends a real press and release to the middle of the widget instead of calling click(). Such
// events go the way a user's would, so a disabled button drops them, which matters to the cases
// that press the same button twice.
void clickButton(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
}

} // namespace

// Qt Test runs the private slots as cases, with init() and cleanup() around every data row, so no
// case inherits a session or a stack from another. A case starts a run on the session's manager
// and then plays the server or the encoder by calling the manager's delegates. The progress screen
// follows the notifications this causes; the results screens show what the manager holds once the
// run is over. A _data slot fills the table for the case of the same name, and QFETCH looks its
// columns up by name and exact type.
class TestRunScreens : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), so that the font substitutions are in place before any
    // screen lays out its text.
    void initTestCase() { Fonts::installSubstitutions(); }
    void init();
    void cleanup();

    void percentTable_data();
    void percentTable();
    void endOfRunShowsTheStoredUploadPercent_data();
    void endOfRunShowsTheStoredUploadPercent();
    void notANumberIsIgnored();
    void canvasIsCentredInTheWindow_data();
    void canvasIsCentredInTheWindow();
    void localLayoutHidesTheUploadLegendAndUploadAlerts();
    void localRunThatEncodesNothingShowsNoLegend();
    void detailsBarsShowWhatTheRunDoesToAFile_data();
    void detailsBarsShowWhatTheRunDoesToAFile();
    void alertsAndWhereTheyLead_data();
    void alertsAndWhereTheyLead();
    void encodeAlertsAreEndedWithTheRun();
    void cancelReturnsToTheForm_data();
    void cancelReturnsToTheForm();
    void endOfRunLeadsToTheResults_data();
    void endOfRunLeadsToTheResults();
    void speedAndTimeLeftOnceThereIsAnEstimate();
    void retryAndNetworkWaitShowOnTheSpeedLine();
    void detailsAreClosedByDefaultAndRemembered();

    void resultsWithoutFailedFiles_data();
    void resultsWithoutFailedFiles();
    void failedList_data();
    void failedList();
    void failureReasons_data();
    void failureReasons();
    void copyListPutsNamesAndReasonsOnTheClipboard();
    void returnRetriesFromTheList();
    void failedFilesNamedAlikeShowTwice();
    void backToUploadAfterAProjectUpload();
    void backToEncode();
    void tryAgainTwiceStartsOneRetry();
    void accountOpensTheServersWebPage();
    void showInFileManagerOpensTheOutputFolder();
    void showFolderFallsBackToTheDesktopHandler();
    void resultsByKeyboard();

    void speedEstimates_data();
    void speedEstimates();

private:
    // An upload run through the fake server: every file goes in one batch, the files at the
    // failed indexes fail.
    void finishUploadRun(const QList<int> &failed, int count, bool toMediaLibrary);
    // A local run through the fake encoder: the files at the failed indexes fail to encode,
    // the others need no encoding.
    void finishLocalRun(const QList<int> &failed, int count);
    // T is one of the two results controllers. The definition can stay further down because this
    // file is the only one that instantiates it.
    template<class T>
    std::shared_ptr<T> pushResults();

    // Owns the manager that m_stack receives as a plain pointer. Declared before m_stack, so that
    // even without cleanup() the stack would be destroyed first.
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<RunStack> m_stack;
    // Holds the source files and the "out" folder of local runs. The folder is removed from the
    // disk when this is reset, so paths from one row mean nothing in the next.
    std::unique_ptr<QTemporaryDir> m_files;
};

// The order counts: the stack is built on the session's manager, and the user is logged in before
// any screen exists that could show the name. Called again for every data row, not only once per
// case.
void TestRunScreens::init()
{
    TestSupport::failOnFaultWarnings();
    // The cases follow the screens, not the slides between them.
    M3NavigationView::setSlideDuration(1);
    m_session = std::make_unique<SessionFixture>();
    auto user = std::make_shared<User>();
    user->setUsername(u"alice"_s);
    user->setPavlexUrl(u"pavlex.example.org"_s);
    m_session->manager->setLoggedinUser(user);
    m_stack = std::make_unique<RunStack>(m_session->manager.get());
    // Until the window is shown isVisible() is false for everything in it, and the cases that
    // check visibility would fail or pass for the wrong reason.
    m_stack->show();
    m_files = std::make_unique<QTemporaryDir>();
}

// Runs after a failed row as well. The URL handlers are process-wide, so they are taken back here
// and not at the end of the cases that set them, which a failed check leaves early.
void TestRunScreens::cleanup()
{
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"file"_s);
    // The stack goes before the session, because its screens work on the manager that the session
    // owns.
    m_stack.reset();
    m_session.reset();
    m_files.reset();
    // Screens and alerts given to deleteLater() would otherwise live until some later event loop
    // takes them, and that could be in the middle of the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Usable once per case, since it insists on exactly one batch at the server. A failed check in
// here returns from this helper only, and the calling case goes on. The paths are never created on
// disk, as the fake server reads no contents.
void TestRunScreens::finishUploadRun(const QList<int> &failed, int count, bool toMediaLibrary)
{
    QList<FilePtr> files;
    for (int i = 0; i < count; ++i)
        files << plainFile(m_files->filePath(u"file%1.mov"_s.arg(i)));
    m_session->manager->startUploadProcessForFiles(files, {}, toMediaLibrary);
    QCOMPARE(m_session->server->batches.size(), 1);
    ServerDelegate *delegate = m_session->serverDelegate();
    // The files report one by one before the batch does. A file still unreported when its batch
    // ends in an error would be listed with another reason, as the "transport" scenario of
    // failureReasons() shows.
    for (int i = 0; i < count; ++i)
        delegate->didFinishUploadingFileInBatch(0, files.at(i), !failed.contains(i));
    // No error and true even when single files failed: the batch as a whole went through. An error
    // object here would mean that the transport broke, and files without a report would count as
    // never tried.
    delegate->didFinishUploadingBatch(0, nullptr, true);
    // The run has to be over when this returns, because pushResults() builds its screen from the
    // finished state.
    QVERIFY(!m_session->manager->isRunInProgress());
}

// Plays the encoder's part for every clip in the order given. For a successful one it leaves a
// small output file in the work folder and reports it, for a failed one it only reports the
// problem; the manager is left to put the outputs into the "out" folder.
void TestRunScreens::finishLocalRun(const QList<int> &failed, int count)
{
    QList<FilePtr> files;
    for (int i = 0; i < count; ++i)
        files << video(m_files->filePath(u"clip%1.mov"_s.arg(i)));
    m_session->manager->startLocalEncodeForFiles(files,
                                                 QUrl::fromLocalFile(m_files->filePath(u"out"_s)));
    EncoderDelegate *delegate = m_session->encoderDelegate();
    for (int i = 0; i < count; ++i) {
        const FilePtr &file = files.at(i);
        // This flag is what tells the manager that no more files are coming. It goes with a
        // failure too: in backToEncode() the failing clip is the last of two, and the run must end
        // there as well.
        const bool last = i == count - 1;
        if (failed.contains(i)) {
            delegate->didOccureProblemWhileEncodingFile(file, last);
            continue;
        }
        // The encoder's output, written where it would write it.
        const QString dir = m_session->manager->workFolder() + u"/job-"_s + file->url().fileName();
        // Each clip has a folder of its own, such as job-clip0.mov, and it does not exist until it
        // is made here. The output clip0.mp4 is later expected under that same name in the output
        // folder.
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + u"/clip"_s + QString::number(i) + u".mp4"_s;
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("encoded");
        out.close();
        // The manager is handed just the file and the flag, so path, size and success have to
        // stand in the file's detail before the report below.
        file->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(path));
        // The length of "encoded", the text written above. Keep the two in step.
        file->videoDetail()->setEncodedSize(7);
        file->videoDetail()->setEncodeSuccess(true);
        delegate->didFinishEncodingVideo(file, last);
    }
    QVERIFY(!m_session->manager->isRunInProgress());
}

// Call it after the run has finished. It adds two screens to the five that the stack starts with,
// so the results stand at index 6 as they do in the application. The caller gets a reference of
// its own and can still question the screen after it has been popped.
template<class T>
std::shared_ptr<T> TestRunScreens::pushResults()
{
    // Where the progress screen would be, a plain screen: only the results screen is tested.
    m_stack->nav->pushViewController(BaseViewController::create<PlainScreen>(m_stack->context),
                                     false);
    auto results = BaseViewController::create<T>(m_stack->context);
    m_stack->nav->pushViewController(results, false);
    return results;
}

// --- progress screen ------------------------------------------------------------------------

void TestRunScreens::percentTable_data()
{
    QTest::addColumn<bool>("uploaded");
    QTest::addColumn<double>("previous");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");

    // The bars move at once and show what their texts say: no stub wider than the text's
    // number, no slide that lags behind it, no text left behind where the bar moved on.
    // Encoded bar.
    QTest::newRow("encoded 0.5: empty") << false << 0.0 << 0.5 << 0 << u"0%"_s;
    // From one percent on the bar has its true length, here 15 pixels. Below that it stays empty:
    // 0.5 would come to 3 pixels by widthFor(), yet the row above expects 0, in line with the
    // text's "0%".
    QTest::newRow("encoded 3: three percent") << false << 0.0 << 3.0 << widthFor(3) << u"3%"_s;
    // The text is cut to 7 while the bar rounds 39.5 pixels up to 40.
    QTest::newRow("encoded 7.9 after 3") << false << 3.0 << 7.9 << widthFor(7.9) << u"7%"_s;
    QTest::newRow("encoded 50 after 7.9: at once")
        << false << 7.9 << 50.0 << widthFor(50) << u"50%"_s;
    // A percentage above 100 is possible, and neither the bar nor the text may go past the end of
    // the track.
    QTest::newRow("encoded past 100: full bar")
        << false << 50.0 << 104.0 << kTrackWidth << u"100%"_s;
    // Uploaded bar.
    QTest::newRow("uploaded 0.5: empty") << true << 0.0 << 0.5 << 0 << u"0%"_s;
    QTest::newRow("uploaded 3: three percent") << true << 0.0 << 3.0 << widthFor(3) << u"3%"_s;
    QTest::newRow("uploaded 7.9 after 3") << true << 3.0 << 7.9 << widthFor(7.9) << u"7%"_s;
    // Still below the 99 at which the uploaded bar is held, so the width is the plain 490 pixels.
    QTest::newRow("uploaded 98 after 50: at once")
        << true << 50.0 << 98.0 << widthFor(98) << u"98%"_s;
    // Held at 99 % until the run's end; the text says 99 % too, not the 50 % of before.
    QTest::newRow("uploaded 99.4: 99 %, text along")
        << true << 50.0 << 99.4 << widthFor(99) << u"99%"_s;
}

// One body serves both bars; the uploaded column picks the notification, the bar and the label.
// Nothing waits between the posts and the checks, so a bar that slid to its place would fail.
void TestRunScreens::percentTable()
{
    QFETCH(bool, uploaded);
    QFETCH(double, previous);
    QFETCH(double, percent);
    QFETCH(int, width);
    QFETCH(QString, text);

    auto progress = m_stack->pushProgress();
    Ui::UploadProgressViewController *ui = progress->ui();
    QCOMPARE(ui->totalView->width(), kTrackWidth);
    QCOMPARE(ui->totalView->type(), 16);
    QCOMPARE(ui->convertedProgressView->type(), 18);
    QCOMPARE(ui->uploadedProgressView->type(), 17);
    const QLatin1StringView name = uploaded ? kNotificationDidChangeUploadedPercent
                                            : kNotificationDidChangeEncodedPercent;
    RoundedView *bar = uploaded ? ui->uploadedProgressView : ui->convertedProgressView;
    QLabel *label = uploaded ? ui->uploadedTextField : ui->convertedTextField;

    // Sent as a double while the second value goes as a float, so the screen has to take both
    // number types.
    post(name, previous);
    // The pipeline sends single-precision numbers.
    post(name, float(percent));
    QCOMPARE(bar->width(), width);
    QCOMPARE(label->text(), text);
    QCOMPARE(bar->x(), ui->totalView->x());
    QCOMPARE(bar->height(), ui->totalView->height());
    // The stored percentage is neither held nor clamped: after 104 it is 104, after 99.4 it is
    // 99.4, whatever the bar shows. It is compared with double(float(percent)) because 7.9 loses
    // digits in single precision and no longer equals the double 7.9.
    QCOMPARE(uploaded ? progress->currentUploadPercent() : progress->currentConvertPercent(),
             double(float(percent)));
}

void TestRunScreens::endOfRunShowsTheStoredUploadPercent_data()
{
    QTest::addColumn<bool>("finalHundred");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // While the run goes on 99.4 is held at 495 pixels. The end releases the hold and the bar
    // takes the stored value, 497 pixels; the text still cuts it to 99%.
    QTest::newRow("99.4 at the end") << false << u"99%"_s << widthFor(99.4);
    QTest::newRow("the pipeline's final 100") << true << u"100%"_s << kTrackWidth;
}

// The end of the run is announced by a bare notification, with no run in the manager. That leaves
// the percentage the screen has stored as the only source for what it shows at the end.
void TestRunScreens::endOfRunShowsTheStoredUploadPercent()
{
    QFETCH(bool, finalHundred);
    QFETCH(QString, text);
    QFETCH(int, width);

    auto progress = m_stack->pushProgress();
    Ui::UploadProgressViewController *ui = progress->ui();
    post(kNotificationDidChangeUploadedPercent, 50.0);
    post(kNotificationDidChangeUploadedPercent, 99.4);
    QCOMPARE(ui->uploadedTextField->text(), u"99%"_s);
    QCOMPARE(ui->uploadedProgressView->width(), widthFor(99));
    if (finalHundred)
        post(kNotificationDidChangeUploadedPercent, 100.0f);
    // Counted beforehand, so that the check below means exactly one further announcement and does
    // not depend on what was posted earlier.
    const int processed = m_session->notifications.count(kNotificationDidFinishProcessing);
    post(kNotificationDidFinishUploading);
    QCOMPARE(m_session->notifications.count(kNotificationDidFinishProcessing), processed + 1);
    QCOMPARE(ui->uploadedTextField->text(), text);
    QCOMPARE(ui->uploadedProgressView->width(), width);
}

// Payloads of the wrong type must leave text and stored value as they were. QVariant would gladly
// convert both wrong ones, the string "80" to a number and the number 12 to a string, so the
// screen has to check the type and not merely try a conversion.
void TestRunScreens::notANumberIsIgnored()
{
    auto progress = m_stack->pushProgress();
    post(kNotificationDidChangeEncodedPercent, 40.0);
    post(kNotificationDidChangeEncodedPercent, u"80"_s);
    post(kNotificationDidChangeUploadedBytes, 12);
    QCOMPARE(progress->currentConvertPercent(), 40.0);
    QCOMPARE(progress->ui()->convertedTextField->text(), u"40%"_s);
    QVERIFY(progress->ui()->uploadedBytesTextField->text().isEmpty());
    // The bytes line takes a ready-made string and shows it unchanged.
    post(kNotificationDidChangeUploadedBytes, u"12.5 MB / 80 MB"_s);
    QCOMPARE(progress->ui()->uploadedBytesTextField->text(), u"12.5 MB / 80 MB"_s);
}

void TestRunScreens::canvasIsCentredInTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    // When the window takes its size: before the screen shows, while it shows, or while
    // another screen stands over it (the results, before "Try Again" brings it back).
    QTest::addColumn<QString>("resized");
    QTest::addColumn<bool>("details");
    // The window's smallest size leaves a little less room than the canvas is high: the
    // canvas stands out above and below, what shows of it does not.
    QTest::newRow("smallest") << QSize(900, 600) << u"before"_s << false;
    QTest::newRow("smallest, details open") << QSize(900, 600) << u"before"_s << true;
    QTest::newRow("940 wide") << QSize(940, 638) << u"before"_s << false;
    QTest::newRow("940 wide, resized while shown") << QSize(940, 638) << u"shown"_s << false;
    QTest::newRow("940 wide, resized while covered") << QSize(940, 638) << u"covered"_s << false;
    QTest::newRow("1024 x 700, resized while shown") << QSize(1024, 700) << u"shown"_s << false;
    QTest::newRow("1024 x 700, resized while covered") << QSize(1024, 700) << u"covered"_s << false;
    QTest::newRow("1024 x 700, details open") << QSize(1024, 700) << u"shown"_s << true;
    // 1001 - 900 leaves 101 pixels, which can only split into 50 and 51. This row is the reason
    // why the check below allows a difference of one.
    QTest::newRow("odd width") << QSize(1001, 739) << u"before"_s << false;
    QTest::newRow("large, resized while shown") << QSize(1600, 1000) << u"shown"_s << false;
}

// The canvas keeps its size while the window around it changes. Across, the canvas itself is
// centred; up and down it is what shows of it, so opening the details, which hides the picture,
// shifts the canvas.
void TestRunScreens::canvasIsCentredInTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(QString, resized);
    QFETCH(bool, details);

    if (resized == u"before")
        m_stack->window->resize(window);
    auto progress = m_stack->pushProgress();
    if (resized == u"shown")
        m_stack->window->resize(window);
    if (resized == u"covered") {
        m_stack->nav->pushViewController(BaseViewController::create<PlainScreen>(m_stack->context),
                                         true);
        // The slide has to be over before the resize, or the progress screen would still be partly
        // in view and the row would test the "shown" case again.
        QTRY_VERIFY(m_stack->settled());
        m_stack->window->resize(window);
        // The new width reaches the navigation view through layout events, so it is waited for.
        // Going back earlier would bring the screen up at the old size and then resize it while
        // shown.
        QTRY_COMPARE(m_stack->nav->width(), window.width());
        m_stack->nav->popViewControllerAnimated(true);
        QTRY_VERIFY(m_stack->settled());
        QCOMPARE(m_stack->current(), progress.get());
    }
    Ui::UploadProgressViewController *ui = progress->ui();
    if (details)
        QTest::mouseClick(ui->detailsButton, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(ui->detailsTable->isVisibleTo(ui->canvasView), details);
    // The background gets its new size through events as well. The offsets mean something only
    // once it fills the navigation view.
    QTRY_COMPARE(ui->coloredView->width(), m_stack->nav->width());
    const QWidget *canvas = ui->canvasView;
    // What shows: from the picture (or, with the details open, the headline) to the buttons.
    const auto shown = [&] { return canvas->childrenRect().translated(canvas->pos()); };
    // Text for a failed check, with the same four distances that centred() compares. The - 1 is
    // there because QRect::right() and bottom() name the last pixel inside the rectangle and not
    // the first one beyond it.
    const auto offsets = [&] {
        const QSize room = ui->coloredView->size();
        return u"canvas left %1, right %2; shown top %3, bottom %4"_s.arg(canvas->x())
            .arg(room.width() - canvas->geometry().right() - 1)
            .arg(shown().y())
            .arg(room.height() - shown().bottom() - 1);
    };
    const auto centred = [&] {
        const QSize room = ui->coloredView->size();
        const QRect box = canvas->geometry();
        // Equal offsets, to the point that an odd difference leaves over.
        return qAbs(box.x() - (room.width() - box.right() - 1)) <= 1
               && qAbs(shown().y() - (room.height() - shown().bottom() - 1)) <= 1;
    };
    QTRY_VERIFY2(centred(), qPrintable(offsets()));
    QCOMPARE(canvas->size(), QSize(900, 600));
    // Cancel is the lowest thing that shows, with the details open or closed. If something were
    // placed below it, the distance to the window's edge checked next would no longer be that of
    // the buttons.
    QCOMPARE(shown().bottom(), ui->cancelButton->geometry().translated(canvas->pos()).bottom());
    // Even at the smallest size the buttons keep clear of the window's bottom edge.
    QVERIFY2(ui->coloredView->height() - shown().bottom() - 1 >= 16, qPrintable(offsets()));
}

// The screen starts with the layout of an upload and changes when a local run begins. The label is
// seen visible first, so that its absence afterwards is the work of the run's start.
void TestRunScreens::localLayoutHidesTheUploadLegendAndUploadAlerts()
{
    auto progress = m_stack->pushProgress();
    Ui::UploadProgressViewController *ui = progress->ui();
    QVERIFY(ui->uploadedLabel->isVisible());
    m_session->manager->startLocalEncodeForFiles({video(m_files->filePath(u"a.mov"_s))},
                                                 QUrl::fromLocalFile(m_files->filePath(u"out"_s)));
    QCOMPARE(ui->uploadingText->text(), u"Encoding your files"_s);
    QCOMPARE(ui->uploadingImage->imageName(), u"illustration_desktop_big.png"_s);
    // The casts give the braced list a single element type; with mixed widget classes the compiler
    // could not deduce one.
    for (QWidget *hidden : {static_cast<QWidget *>(ui->uploadedSquare),
                            static_cast<QWidget *>(ui->uploadedTextField),
                            static_cast<QWidget *>(ui->uploadedLabel),
                            static_cast<QWidget *>(ui->uploadedBytesTextField),
                            static_cast<QWidget *>(ui->uploadSpeedTextField)})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    // (410, 175), (448, 179), (407, 148) from the bottom of the 600-high screen.
    QCOMPARE(ui->convertedSquare->geometry(), QRect(410, 395, 30, 30));
    // Positions counted from the bottom become a y from the top as screen height minus position
    // minus own height: 600 - 179 - 22 = 399 here, 600 - 175 - 30 = 395 above and 600 - 148 - 20 =
    // 432 below.
    QCOMPARE(ui->convertedTextField->geometry(), QRect(448, 399, 60, 22));
    QCOMPARE(ui->convertedLabel->geometry(), QRect(407, 432, 78, 20));
    QVERIFY(ui->convertedSquare->isVisible());

    // In a local run an upload failure is none of this screen's business: no alert comes up, and
    // the stack keeps its six screens.
    post(kNotificationDidFailUploading,
         QVariant::fromValue(std::make_shared<ErrorResponse>(u"Cannot connect"_s)));
    QVERIFY(!progress->alert());
    QCOMPARE(m_stack->size(), 6);
    // The run was started and is still open. It is stopped by hand, so that cleanup() does not
    // take the session apart under it.
    m_session->manager->stopEncoding();
    m_session->manager->clearQueues();
}

void TestRunScreens::localRunThatEncodesNothingShowsNoLegend()
{
    auto progress = m_stack->pushProgress();
    Ui::UploadProgressViewController *ui = progress->ui();
    // Nothing of it is encoded: the file is only put into the output folder.
    const QString path = m_files->filePath(u"brief.pdf"_s);
    // Unlike the files of most cases this one really exists, because a run that encodes nothing
    // has to copy its source into the output folder.
    QFile brief(path);
    QVERIFY(brief.open(QIODevice::WriteOnly));
    brief.write("brief");
    brief.close();
    m_session->manager->startLocalEncodeForFiles({plainFile(path)},
                                                 QUrl::fromLocalFile(m_files->filePath(u"out"_s)));
    QCOMPARE(ui->uploadingText->text(), u"Encoding your files"_s);
    for (QWidget *hidden : {static_cast<QWidget *>(ui->convertedSquare),
                            static_cast<QWidget *>(ui->convertedTextField),
                            static_cast<QWidget *>(ui->convertedLabel),
                            static_cast<QWidget *>(ui->convertedProgressView),
                            static_cast<QWidget *>(ui->uploadedSquare),
                            static_cast<QWidget *>(ui->uploadedLabel)})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
}

void TestRunScreens::detailsBarsShowWhatTheRunDoesToAFile_data()
{
    QTest::addColumn<bool>("local");
    // Each step: what happens to the file, then the bar's filling after it.
    QTest::addColumn<QStringList>("steps");
    // Needs one entry per step: the check after step i reads bars.at(i). In the row below, "send
    // 100" gives 99 and not 100, since the bar is full only once the server has confirmed the
    // file.
    QTest::addColumn<QList<int>>("bars");
    // An upload run's bar is the upload: encoding and being encoded leave it empty.
    QTest::newRow("upload run, encoded file")
        << false
        << QStringList{u"encode 40"_s, u"encoded"_s, u"send 25"_s, u"send 100"_s, u"uploaded"_s}
        << QList<int>{0, 0, 25, 99, 100};
    // Without an encode before it the first step already moves the bar, as the upload is all there
    // is.
    QTest::newRow("upload run, sent as it is")
        << false << QStringList{u"send 50"_s, u"uploaded"_s} << QList<int>{50, 100};
    // A failed file keeps the 30 percent it had reached.
    QTest::newRow("upload run, failed on the way")
        << false << QStringList{u"encoded"_s, u"send 30"_s, u"failed"_s} << QList<int>{0, 30, 30};
    // A stopped upload starts over when its turn comes again, so its 60 percent are given up and
    // the bar is empty.
    QTest::newRow("upload run, stopped and waiting again")
        << false << QStringList{u"encoded"_s, u"send 60"_s, u"stopped"_s} << QList<int>{0, 60, 0};
    // A local run only encodes: its bar is the encode.
    QTest::newRow("local run") << true << QStringList{u"encode 40"_s, u"encoded"_s, u"saved"_s}
                               << QList<int>{40, 100, 100};
}

// Works on a RunModel alone, without manager or screen. The steps are small texts turned into the
// calls that a run would make on the model, and the bar is read through the delegate's own
// function after every one.
void TestRunScreens::detailsBarsShowWhatTheRunDoesToAFile()
{
    QFETCH(bool, local);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, bars);

    RunModel model;
    const FilePtr file = video(m_files->filePath(u"clip.mov"_s));
    model.reset({file}, local);
    // The encode's whole length, against which encodingProgress() counts: "encode 40" reports 4000
    // of 10'000 and has to show 40.
    model.setToEncode(file, 10'000);
    constexpr quint64 kUploadSize = 1000;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QStringList step = steps.at(i).split(u' ');
        const QString &what = step.first();
        // Steps such as "encoded" have no second word. value(1) then yields an empty string and
        // the amount is 0, where at(1) would run past the end of the list.
        const int amount = step.value(1).toInt();
        if (what == u"encode") {
            model.encodingProgress(file, 10'000.0 * amount / 100);
        } else if (what == u"encoded") {
            model.setState(file, RunModel::State::Encoded);
        } else if (what == u"send") {
            // Only the first "send" of an upload starts it. Starting it again for the next one
            // would throw off the count of bytes sent so far.
            if (model.row(0).state != RunModel::State::Uploading)
                model.uploadStarted(file, kUploadSize);
            // The steps name a total, but the model adds up portions, so what has been sent is
            // taken off first: "send 25" adds 250 bytes, and "send 100" after it adds the missing
            // 750. Amounts within a row must therefore not fall.
            model.addBytesSent(file, kUploadSize * amount / 100 - model.row(0).bytesSent);
        } else if (what == u"uploaded") {
            model.setState(file, RunModel::State::Uploaded);
        } else if (what == u"failed") {
            model.setState(file, RunModel::State::Failed, u"refused"_s);
        } else if (what == u"stopped") {
            model.uploadStopped(file);
        } else if (what == u"saved") {
            model.setState(file, RunModel::State::Saved);
        }
        QCOMPARE(RunDetailsDelegate::barPercent(model.index(0, RunModel::ProgressColumn)),
                 bars.at(i));
    }
}

// For the failed upload the message column is also the text put into the ErrorResponse, so that
// row checks that the alert shows the text word for word. For the other two the screen composes
// the text itself.
void TestRunScreens::alertsAndWhereTheyLead_data()
{
    QTest::addColumn<QString>("notification");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("leadsToResults");
    QTest::newRow("encode problem: the run goes on")
        << QString(kNotificationDidOccureProblemWhileEncoding)
        << u"Ooops! Something went wrong while encoding video: broken clip.mov. Video will be "
           u"skipped."_s
        << false;
    QTest::newRow("full disk") << QString(kNotificationDidRanOutOfSpaceOnDisk)
                               << u"No space left on device. Upload will be aborted."_s << true;
    QTest::newRow("failed upload")
        << QString(kNotificationDidFailUploading)
        << u"Cannot connect to the Pavlex server. (Message: refused)"_s << true;
}

// Each notification has its own payload: the clip, the error, or nothing for the full disk. The
// clip is given by its whole path, and the alert may show only its file name.
void TestRunScreens::alertsAndWhereTheyLead()
{
    QFETCH(QString, notification);
    QFETCH(QString, message);
    QFETCH(bool, leadsToResults);

    auto progress = m_stack->pushProgress();
    QVariant object;
    if (notification == kNotificationDidOccureProblemWhileEncoding)
        object = QVariant::fromValue(video(u"/some/where/broken clip.mov"_s));
    else if (notification == kNotificationDidFailUploading)
        object = QVariant::fromValue(std::make_shared<ErrorResponse>(message));
    NotificationCenter::defaultCenter().post(notification, object);

    QMessageBox *alert = progress->alert();
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QCOMPARE(alert->text(), message);
    // Modal for its window but not run in a loop of its own: post() has already returned while the
    // alert stands. With exec() the case would hang in the post.
    QCOMPARE(alert->windowModality(), Qt::WindowModal);
    QCOMPARE(m_stack->size(), 6);
    // A run that ended in failure is over for the application too; one that goes on is not.
    QCOMPARE(m_session->notifications.count(kNotificationDidFinishProcessing),
             leadsToResults ? 1 : 0);
    // The results take their place in the stack within this click, without the delay that follows
    // a run's normal end.
    alert->button(QMessageBox::Ok)->click();
    if (leadsToResults) {
        QCOMPARE(m_stack->size(), 7);
        QVERIFY(dynamic_cast<FilesUploadedViewController *>(m_stack->at(6)));
        QVERIFY(!progress->isVisible());
    } else {
        // Nothing takes the progress screen's place, not even after the results' delay (a
        // change ends the wait at once).
        QVERIFY(!QTest::qWaitFor([this] { return m_stack->size() != 6; },
                                 UploadProgressViewController::kResultsDelayMs + 100));
        QCOMPARE(m_stack->size(), 6);
        QCOMPARE(m_stack->current(), progress.get());
    }
}

// progress->alert() gives the latest alert only, so the first one is remembered before the second
// arrives.
void TestRunScreens::encodeAlertsAreEndedWithTheRun()
{
    // Two clips fail to encode, then the run ends: the results take the place of every
    // alert, not only of the latest one.
    auto progress = m_stack->pushProgress();
    post(kNotificationDidOccureProblemWhileEncoding, QVariant::fromValue(video(u"/a/first.mov"_s)));
    // A QPointer, because a closed alert may be deleted at any time. It then turns null, and the
    // checks at the end count that as gone.
    const QPointer<QMessageBox> first = progress->alert();
    QVERIFY(first);
    post(kNotificationDidOccureProblemWhileEncoding, QVariant::fromValue(video(u"/a/second.mov"_s)));
    const QPointer<QMessageBox> second = progress->alert();
    QVERIFY(second);
    QTRY_VERIFY(second->isVisible());
    post(kNotificationDidFinishUploading);
    // Nobody presses OK here: the open alerts must not hold the results back.
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->size(), 7, 3000);
    QTRY_VERIFY(!second || !second->isVisible());
    QTRY_VERIFY(!first || !first->isVisible());
}

void TestRunScreens::cancelReturnsToTheForm_data()
{
    QTest::addColumn<int>("kind"); // 0 media library, 1 project, 2 local
    // Five entries stay in the stack whichever form the run came from, so the size alone does not
    // tell where the user ends up. This is the index of the entry that has to be the current one.
    QTest::addColumn<int>("formIndex");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("media library") << 0 << 2 << false;
    QTest::newRow("media library, Escape") << 0 << 2 << true;
    QTest::newRow("project") << 1 << 3 << false;
    QTest::newRow("local") << 2 << 4 << false;
    QTest::newRow("local, Escape") << 2 << 4 << true;
}

// Everything but the slide happens within the press itself: the stop requests, the announcement
// that processing has finished, and the removal of the screen.
void TestRunScreens::cancelReturnsToTheForm()
{
    QFETCH(int, kind);
    QFETCH(int, formIndex);
    QFETCH(bool, byEscape);

    auto progress = m_stack->pushProgress();
    const FilePtr clip = video(m_files->filePath(u"a.mov"_s));
    const FilePtr other = plainFile(m_files->filePath(u"b.pdf"_s));
    // The upload kinds mix a clip and a document, so that encoder and server both have work when
    // the press comes.
    if (kind == 2)
        m_session->manager->startLocalEncodeForFiles({clip},
                                                     QUrl::fromLocalFile(m_files->filePath(u"o"_s)));
    else
        m_session->manager->startUploadProcessForFiles({clip, other}, {}, kind == 0);
    QVERIFY(m_session->manager->isRunInProgress());
    const int processed = m_session->notifications.count(kNotificationDidFinishProcessing);

    QVERIFY(progress->ui()->cancelButton->isEnabled());
    if (byEscape) {
        // Key presses reach their shortcuts only in the active window, so activation is awaited
        // before Escape is sent.
        m_stack->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_stack->window.get()));
        QTest::keyClick(m_stack->window.get(), Qt::Key_Escape);
    } else {
        clickButton(progress->ui()->cancelButton);
    }
    QVERIFY(progress->isCanceling());
    // The encoder is asked to stop once in upload runs as well, since a clip of such a run may
    // still be encoding. The server is asked only where there is an upload.
    QCOMPARE(m_session->encoder->stopRequests, 1);
    QCOMPARE(m_session->notifications.count(kNotificationDidFinishProcessing), processed + 1);
    if (kind != 2) {
        QCOMPARE(m_session->server->stopRequests, 1);
        // The failure that stopping brings shows nothing.
        m_session->serverDelegate()->didFinishUploadingBatch(0,
                                                             std::make_shared<ErrorResponse>(
                                                                 u"Operation canceled"_s),
                                                             false);
        QVERIFY(!progress->alert());
    }
    // The screen leaves the stack at once, while the slide takes a moment longer. That is why the
    // size is checked directly and the current screen only after settling.
    QCOMPARE(m_stack->size(), 5);
    QTRY_VERIFY(m_stack->settled());
    QCOMPARE(m_stack->current(), m_stack->at(formIndex));
    QVERIFY(!m_session->manager->isRunInProgress());
    // A second press (or Escape) while it slides away does nothing more.
    clickButton(progress->ui()->cancelButton);
    QCOMPARE(m_stack->size(), 5);
}

void TestRunScreens::endOfRunLeadsToTheResults_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("upload run") << false;
    QTest::newRow("local run") << true;
}

// Uses the real progress screen and a whole run through the manager, so it also covers the
// manager's own announcements, which other cases post by hand.
void TestRunScreens::endOfRunLeadsToTheResults()
{
    QFETCH(bool, local);
    auto progress = m_stack->pushProgress();
    if (local)
        finishLocalRun({}, 2);
    else
        finishUploadRun({}, 2, true);
    if (!local)
        QCOMPARE(progress->ui()->uploadingImage->imageName(),
                 u"illustration_media_library2_big.png"_s);
    // Manager and progress screen both take part in ending a run, and still the end is announced
    // just once.
    QCOMPARE(m_session->notifications.count(kNotificationDidFinishProcessing), 1);
    // Half a second to see the full bars, then the results.
    QCOMPARE(m_stack->size(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->size(), 7, 3000);
    if (local)
        QVERIFY(dynamic_cast<FilesLocalEncodedViewController *>(m_stack->at(6)));
    else
        QVERIFY(dynamic_cast<FilesUploadedViewController *>(m_stack->at(6)));
    QVERIFY(!progress->isVisible());
    QTRY_VERIFY(m_stack->settled());
    QCOMPARE(m_stack->current(), m_stack->at(6));
}

void TestRunScreens::speedAndTimeLeftOnceThereIsAnEstimate()
{
    auto progress = m_stack->pushProgress();
    QLabel *speed = progress->ui()->uploadSpeedTextField;
    QList<FilePtr> files;
    for (int i = 0; i < 2; ++i) {
        files << plainFile(m_files->filePath(u"big%1.mov"_s.arg(i)));
        // The size is set on the object alone; there is no file of 400 MB on the disk. Two of them
        // make the 800 MB total of the estimate.
        files.last()->setSize(400'000'000);
    }
    m_session->manager->startUploadProcessForFiles(files, {}, true);
    // With no bytes reported there is nothing to estimate from, and the line stays empty instead
    // of showing a zero speed.
    QVERIFY(speed->text().isEmpty());
    // 4 MB every half second for a few seconds: 8 MB/s, 800 MB in all.
    QElapsedTimer clock;
    clock.start();
    QTimer feed;
    // Every call reports the bytes of one more portion and not the total so far.
    connect(&feed, &QTimer::timeout, this, [this] {
        m_session->serverDelegate()->didWriteBytesInBatch(0, 4'000'000);
    });
    feed.start(500);
    QTRY_VERIFY_WITH_TIMEOUT(!speed->text().isEmpty(), 10000);
    feed.stop();
    // The clock started before the first bytes, so an estimate that shows sooner than the minimum
    // span was made from too few samples.
    QVERIFY(clock.elapsed() >= UploadSpeedEstimator::kMinimumSpanMs);
    // The number itself is left open, since a real timer drifts a little. At about 8 MB/s some 780
    // MB take close to 100 s, which reads as minutes and not as seconds.
    QVERIFY2(speed->text().contains(u"MB/s, about "_s), qPrintable(speed->text()));
    QVERIFY2(speed->text().endsWith(u" min left"_s), qPrintable(speed->text()));
    QVERIFY(speed->isVisible());
    // A finished batch takes the line away even though most of the bytes were never reported.
    m_session->serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    QVERIFY(speed->text().isEmpty());
}

// The line under the bytes tells of a file sent again after a failure, and of a wait for the
// network; the speed comes back when the upload goes on.
void TestRunScreens::retryAndNetworkWaitShowOnTheSpeedLine()
{
    auto progress = m_stack->pushProgress();
    QLabel *line = progress->ui()->uploadSpeedTextField;
    const FilePtr file = plainFile(m_files->filePath(u"clip.mov"_s));
    m_session->manager->startUploadProcessForFiles({file}, {}, true);
    ServerDelegate *delegate = m_session->serverDelegate();
    // Asked for and not assumed, because reports with another batch's number are ignored; the last
    // step uses exactly that.
    const quint64 batch = delegate->currentUploadBatchId();

    // The notice carries the reason, the number of the coming attempt, how many there are and the
    // wait: 2, 3 and 60'000 ms become "attempt 2 of 3" and "60 s".
    delegate->willRetryUploadingFileInBatch(batch,
                                            file,
                                            UploadRetryNotice{u"Connection lost."_s,
                                                              2,
                                                              3,
                                                              std::chrono::milliseconds(60000)});
    QCOMPARE(line->text(), u"Connection lost. Trying again in 60 s (attempt 2 of 3)"_s);
    // Counting down while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(line->text().contains(u"Trying again in 59 s"_s), 5000);

    // The wait for the network takes the line over from the countdown. When it ends the line is
    // empty and the countdown does not come back; no bytes have been sent, so there is no speed to
    // show either.
    delegate->didChangeNetworkWaitInBatch(batch, true);
    QCOMPARE(line->text(), u"Waiting for the network…"_s);
    delegate->didChangeNetworkWaitInBatch(batch, false);
    QVERIFY(line->text().isEmpty());
    // A report of a batch that is not the run's changes nothing.
    delegate->didChangeNetworkWaitInBatch(batch + 100, true);
    QVERIFY(line->text().isEmpty());
}

void TestRunScreens::detailsAreClosedByDefaultAndRemembered()
{
    auto progress = m_stack->pushProgress();
    Ui::UploadProgressViewController *ui = progress->ui();
    QVERIFY(!progress->isDetailsOpen());
    QVERIFY(!ui->detailsTable->isVisible());
    QVERIFY(ui->uploadingImage->isVisible());
    QCOMPARE(ui->detailsTable->model(), m_session->manager->runModel());
    QCOMPARE(ui->detailsButton->accessibleName(), u"Details"_s);
    // Kept from the closed state, to measure the upward shift by and to check that closing brings
    // the headline back to the very same place.
    const int headline = ui->uploadingText->y();
    const int track = ui->totalView->y();
    // Gives the bar a length of 200 pixels, so that a move of the track which forgot the bar, or
    // reset it, would show.
    post(kNotificationDidChangeUploadedPercent, 40.0);

    // By the keyboard: from Cancel, Tab reaches Pause beside it, then the disclosure; Space
    // opens it.
    m_stack->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_stack->window.get()));
    // The focus is set with the reason a Tab press would give. The Tabs after it go to whatever
    // has the focus at that moment, so the check runs along the real tab order.
    ui->cancelButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui->pauseButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui->detailsButton));
    QTest::keyClick(ui->detailsButton, Qt::Key_Space);
    QVERIFY(progress->isDetailsOpen());
    QVERIFY(ui->detailsTable->isVisible());
    // The picture makes room; the headline and the bars move up, the bar keeps its length.
    QVERIFY(!ui->uploadingImage->isVisible());
    QCOMPARE(ui->uploadingText->y(), headline - UploadProgressViewController::kDetailsShift);
    QCOMPARE(ui->totalView->y(), track - UploadProgressViewController::kDetailsShift);
    QCOMPARE(ui->uploadedProgressView->y(), ui->totalView->y());
    QCOMPARE(ui->uploadedProgressView->width(), widthFor(40));
    QVERIFY(ui->detailsTable->geometry().top() > ui->uploadSpeedTextField->geometry().bottom());
    QVERIFY(ui->detailsTable->geometry().bottom() < ui->cancelButton->geometry().top());
    QVERIFY(m_session->manager->userDefaultsManager()->showsRunDetails());

    // Remembered: the next run's screen opens with them.
    auto next = BaseViewController::create<UploadProgressViewController>(m_stack->context);
    QVERIFY(next->isDetailsOpen());
    // Closing writes the setting back too. Without that the details would open in every later run.
    clickButton(ui->detailsButton);
    QVERIFY(!progress->isDetailsOpen());
    QVERIFY(!ui->detailsTable->isVisible());
    QCOMPARE(ui->uploadingText->y(), headline);
    QVERIFY(!m_session->manager->userDefaultsManager()->showsRunDetails());
}

// --- results screens --------------------------------------------------------------------------

void TestRunScreens::resultsWithoutFailedFiles_data()
{
    QTest::addColumn<bool>("local");
    QTest::newRow("upload") << false;
    QTest::newRow("local") << true;
}

void TestRunScreens::resultsWithoutFailedFiles()
{
    QFETCH(bool, local);
    // The base class is enough here, as both screens offer the same fields(). One set of checks
    // covers them, and only the wording depends on the kind of run.
    std::shared_ptr<ResultsViewController> results;
    if (local) {
        finishLocalRun({}, 3);
        results = pushResults<FilesLocalEncodedViewController>();
    } else {
        finishUploadRun({}, 3, true);
        results = pushResults<FilesUploadedViewController>();
    }
    const ResultsViewController::Fields &f = results->fields();
    QCOMPARE(f.uploadCountLabel->text(), local ? u"3 files encoded"_s : u"3 files uploaded"_s);
    QVERIFY(!f.scrollView->isVisible());
    QVERIFY(!f.notUploadedLabel->isVisible());
    QVERIFY(!f.tryAgainButton->isVisible());
    QVERIFY(results->failedFileRows().isEmpty());
    QCOMPARE(f.homeButton->titleString(), local ? u"Back to encode"_s : u"Back to upload"_s);
    QCOMPARE(f.accountButton->titleString(),
             local ? u"Show in File Manager"_s : u"Pavlex account"_s);
    QCOMPARE(f.homeButton->type(), 4);
    QCOMPARE(f.accountButton->type(), 1);
    // The titles draw in their own colours, not the button text colour of the desktop.
    const auto drawnColour = [](const QLabel *label) {
        return label->palette().color(label->foregroundRole());
    };
    QCOMPARE(drawnColour(f.homeButton->titleLabel()), QColor(0x66, 0x66, 0x66));
    QCOMPARE(drawnColour(f.accountButton->titleLabel()), QColor(Qt::white));
    // Stacked: buttons at the bottom, 22 above them the count, 48 above that the picture.
    QCOMPARE(f.homeButton->geometry().bottom() + 1, f.componentsView->height());
    QCOMPARE(f.homeButton->y() - (f.uploadCountLabel->geometry().bottom() + 1), 22);
    QCOMPARE(f.uploadCountLabel->y() - (f.imageView->geometry().bottom() + 1), 48);
    QCOMPARE(f.imageView->y(), 0);
    // Centred in the background.
    const QRect box = f.componentsView->geometry();
    QVERIFY(qAbs(box.center().y() - f.coloredView->rect().center().y()) <= 1);
    // The title bar has the user button.
    QVERIFY(results->userButton());
    QCOMPARE(results->userButton()->titleString(), u"alice"_s);
}

void TestRunScreens::failedList_data()
{
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("listHeight");
    QTest::addColumn<bool>("scrolls");
    // A row is 42 high (name and reason); past four rows the list is four and a half rows
    // high and scrolls.
    QTest::newRow("one") << 1 << 42 << false;
    QTest::newRow("three") << 3 << 126 << false;
    QTest::newRow("four") << 4 << 168 << false;
    // Four and a half rows of 42 are 189. From here on the height no longer depends on the number
    // of files, as the next row shows with six.
    QTest::newRow("five") << 5 << 189 << true;
    QTest::newRow("six") << 6 << 189 << true;
}

// The list area and its contents are measured apart: logView grows with every file, 42 a row,
// while scrollView stops at its limit. The difference between them is what can be scrolled.
void TestRunScreens::failedList()
{
    QFETCH(int, failed);
    QFETCH(int, listHeight);
    QFETCH(bool, scrolls);

    // Takes indexes 1 to n out of n + 2 files, so the first and the last one succeed. That makes
    // the count "2 files uploaded" in every row and file1.mov the first name in the list.
    QList<int> failedIndexes;
    for (int i = 0; i < failed; ++i)
        failedIndexes << i + 1;
    finishUploadRun(failedIndexes, failed + 2, false);
    auto results = pushResults<FilesUploadedViewController>();
    const ResultsViewController::Fields &f = results->fields();

    QCOMPARE(f.uploadCountLabel->text(), u"2 files uploaded"_s);
    QVERIFY(f.scrollView->isVisible());
    QVERIFY(f.notUploadedLabel->isVisible());
    QCOMPARE(f.notUploadedLabel->text(),
             failed == 1 ? u"1 file could not be uploaded:"_s
                         : u"%1 files could not be uploaded:"_s.arg(failed));
    QVERIFY(f.tryAgainButton->isVisible());
    QVERIFY(f.copyListButton->isVisible());
    QCOMPARE(f.scrollView->height(), listHeight);
    QCOMPARE(f.logView->height(), failed * 42);
    QCOMPARE(f.scrollView->verticalScrollBar()->maximum() > 0, scrolls);
    // Only a list with names out of view takes the keyboard, whose arrows then scroll it.
    QCOMPARE(f.scrollView->focusPolicy() != Qt::NoFocus, scrolls);
    if (scrolls) {
        // The list starts at its top, with the first failed files in view.
        QScrollBar *bar = f.scrollView->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(f.scrollView, Qt::Key_Down);
        QVERIFY(bar->value() > 0);
    }

    const QList<QLabel *> rows = results->failedFileRows();
    const QList<QLabel *> reasons = results->reasonRows();
    QCOMPARE(rows.size(), failed);
    QCOMPARE(reasons.size(), failed);
    for (int i = 0; i < failed; ++i) {
        QCOMPARE(rows.at(i)->text(), u"file%1.mov"_s.arg(i + 1));
        QCOMPARE(rows.at(i)->height(), 20);
        QCOMPARE(rows.at(i)->width(), f.logView->width());
        // In run order from the top, the reason in grey right below its name.
        QCOMPARE(rows.at(i)->y(), 42 * i);
        QCOMPARE(reasons.at(i)->y(), rows.at(i)->geometry().bottom() + 1);
        // The general wording for a file that failed without a reason from the server;
        // finishUploadRun() gives none. With a reason that text stands here instead, as
        // failureReasons() checks.
        QCOMPARE(reasons.at(i)->text(), u"The server did not accept the file."_s);
        QCOMPARE(reasons.at(i)->palette().color(reasons.at(i)->foregroundRole()),
                 QColor(0x99, 0x99, 0x99));
        QVERIFY(!(rows.at(i)->textInteractionFlags() & Qt::TextSelectableByMouse));
    }
    // The stacking gaps, bottom up: 14, 22, 3, 0, 48.
    QCOMPARE(f.homeButton->y() - (f.tryAgainButton->geometry().bottom() + 1), 14);
    QCOMPARE(f.tryAgainButton->y() - (f.scrollView->geometry().bottom() + 1), 22);
    QCOMPARE(f.scrollView->y() - (f.notUploadedLabel->geometry().bottom() + 1), 3);
    QCOMPARE(f.notUploadedLabel->y(), f.uploadCountLabel->geometry().bottom() + 1);
    QCOMPARE(f.uploadCountLabel->y() - (f.imageView->geometry().bottom() + 1), 48);
    QCOMPARE(f.imageView->y(), 0);
    QCOMPARE(f.homeButton->geometry().bottom() + 1, f.componentsView->height());
    QVERIFY(f.componentsView->y() >= 0);
}

void TestRunScreens::failureReasons_data()
{
    // The name selects a branch in the case below; any name but the first two ends up in the mixed
    // one.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("reasons");
    QTest::newRow("the server's message") << u"refused"_s << QStringList{u"a.mov"_s}
                                          << QStringList{u"The file could not be stored."_s};
    QTest::newRow("the transport's, then the files never tried")
        << u"transport"_s << QStringList{u"b.mov"_s, u"c.mov"_s}
        << QStringList{u"Could not connect to the server."_s, u"Not attempted: the run stopped"_s};
    // The upload fails first, the encode of the file before it later: the list keeps the
    // order the files were given in.
    QTest::newRow("run order across encode and upload")
        << u"mixed"_s << QStringList{u"a.mov"_s, u"b.mov"_s}
        << QStringList{u"The file could not be stored."_s, u"The file could not be encoded."_s};
}

// The scenarios play the server directly, because finishUploadRun() passes on neither refusals nor
// transport errors. The reasons are then read from the screen in its own order.
void TestRunScreens::failureReasons()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, names);
    QFETCH(QStringList, reasons);

    ServerDelegate *server = m_session->serverDelegate();
    if (scenario == u"refused"_s) {
        const FilePtr a = plainFile(m_files->filePath(u"a.mov"_s));
        m_session->manager->startUploadProcessForFiles({a}, {}, true);
        // A refusal brings only the reason. That the file failed is told by the report after it,
        // so the two come in this order.
        server->didRefuseUploadingFile(a, u"The file could not be stored."_s);
        server->didFinishUploadingFileInBatch(0, a, false);
        server->didFinishUploadingBatch(0, nullptr, true);
    } else if (scenario == u"transport"_s) {
        QList<FilePtr> files;
        for (const QString &name : {u"a.mov"_s, u"b.mov"_s, u"c.mov"_s})
            files << plainFile(m_files->filePath(name));
        m_session->manager->startUploadProcessForFiles(files, {}, true);
        // The first file is through before the connection breaks and does not appear in the list.
        // Of the two without a report, the next in line gets the transport's message and the one
        // after it counts as not attempted.
        server->didFinishUploadingFileInBatch(0, files.at(0), true);
        server->didFinishUploadingBatch(0,
                                        std::make_shared<ErrorResponse>(
                                            u"Could not connect to the server."_s),
                                        false);
    } else {
        const FilePtr video1 = video(m_files->filePath(u"b.mov"_s));
        const FilePtr plain = plainFile(m_files->filePath(u"a.mov"_s));
        // The document goes to the server at once while the clip is with the encoder. The batch is
        // finished first, yet the run stays open until the encoder's report, which is therefore
        // the last call.
        m_session->manager->startUploadProcessForFiles({plain, video1}, {}, true);
        server->didRefuseUploadingFile(plain, u"The file could not be stored."_s);
        server->didFinishUploadingFileInBatch(0, plain, false);
        server->didFinishUploadingBatch(0, nullptr, true);
        m_session->encoderDelegate()->didOccureProblemWhileEncodingFile(video1, true);
    }
    QVERIFY(!m_session->manager->isRunInProgress());

    auto results = pushResults<FilesUploadedViewController>();
    QStringList shownNames;
    QStringList shownReasons;
    for (QLabel *row : results->failedFileRows())
        shownNames << row->text();
    for (QLabel *row : results->reasonRows())
        shownReasons << row->text();
    QCOMPARE(shownNames, names);
    QCOMPARE(shownReasons, reasons);
    QCOMPARE(results->fields().notUploadedLabel->text(),
             names.size() == 1 ? u"1 file could not be uploaded:"_s
                               : u"%1 files could not be uploaded:"_s.arg(names.size()));
}

// The list has one line per failed file, name and reason parted by a tab, with a line break after
// the last one too. The file that went through is left out.
void TestRunScreens::copyListPutsNamesAndReasonsOnTheClipboard()
{
    const FilePtr a = plainFile(m_files->filePath(u"a.mov"_s));
    const FilePtr b = plainFile(m_files->filePath(u"b.mov"_s));
    const FilePtr c = plainFile(m_files->filePath(u"c.mov"_s));
    m_session->manager->startUploadProcessForFiles({a, b, c}, {}, true);
    ServerDelegate *server = m_session->serverDelegate();
    // A reason with a tab and a line break in it stays on its file's line.
    server->didRefuseUploadingFile(a, u"Refused:\tquota\nexceeded"_s);
    server->didFinishUploadingFileInBatch(0, a, false);
    server->didFinishUploadingFileInBatch(0, b, true);
    server->didFinishUploadingFileInBatch(0, c, false);
    server->didFinishUploadingBatch(0, nullptr, true);
    auto results = pushResults<FilesUploadedViewController>();
    // Emptied first, so that text left from elsewhere cannot pass for the copied list.
    QGuiApplication::clipboard()->clear();
    RoundedButton *copy = results->fields().copyListButton;
    QCOMPARE(copy->titleString(), u"Copy List"_s);
    clickButton(copy);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             u"a.mov\tRefused: quota exceeded\nc.mov\tThe server did not accept the file.\n"_s);
    // The screen stays, for a second copy or the retry.
    QCOMPARE(m_stack->current(), results.get());
}

// Six failures are needed, as only a list longer than four rows takes the focus at all.
void TestRunScreens::returnRetriesFromTheList()
{
    QList<int> failedIndexes{0, 1, 2, 3, 4, 5};
    finishUploadRun(failedIndexes, 6, true);
    m_stack->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_stack->window.get()));
    auto results = pushResults<FilesUploadedViewController>();
    QScrollArea *list = results->fields().scrollView;
    QVERIFY(list->focusPolicy() != Qt::NoFocus);
    list->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    // "Try Again" is the default: Return from the list retries.
    const int starts = m_session->notifications.count(kNotificationDidStartProcessing);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_session->notifications.count(kNotificationDidStartProcessing), starts + 1);
    // One batch from the first run and one from the retry. The retry sends the six files together,
    // within the key press.
    QCOMPARE(m_session->server->batches.size(), 2);
    QCOMPARE(m_session->server->batches.last().files.size(), 6);
    QVERIFY(!results->fields().tryAgainButton->isEnabled());
}

// Two files of the same name in different folders are two failures. A list that went by name would
// merge them and report one too few.
void TestRunScreens::failedFilesNamedAlikeShowTwice()
{
    QVERIFY(QDir(m_files->path()).mkpath(u"a"_s));
    QVERIFY(QDir(m_files->path()).mkpath(u"b"_s));
    const FilePtr first = plainFile(m_files->filePath(u"a/clip.mov"_s));
    const FilePtr second = plainFile(m_files->filePath(u"b/clip.mov"_s));
    m_session->manager->startUploadProcessForFiles({first, second}, {}, true);
    m_session->serverDelegate()->didFinishUploadingFileInBatch(0, first, false);
    m_session->serverDelegate()->didFinishUploadingFileInBatch(0, second, false);
    m_session->serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    auto results = pushResults<FilesUploadedViewController>();
    const QList<QLabel *> rows = results->failedFileRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)->text(), u"clip.mov"_s);
    QCOMPARE(rows.at(1)->text(), u"clip.mov"_s);
    QCOMPARE(results->fields().uploadCountLabel->text(), u"0 files uploaded"_s);
}

// The run went to a project, so Back has to find the project form at index 3 and not the media
// library's at index 2.
void TestRunScreens::backToUploadAfterAProjectUpload()
{
    finishUploadRun({0}, 2, false);
    auto results = pushResults<FilesUploadedViewController>();
    QCOMPARE(m_stack->size(), 7);
    clickButton(results->fields().homeButton);
    // Results and the screen under them leave together, and at once; a second press during the
    // slide meets a disabled button.
    QCOMPARE(m_stack->size(), 5);
    QVERIFY(!results->isVisible());
    QVERIFY(!results->fields().homeButton->isEnabled());
    QTRY_VERIFY(m_stack->settled());
    QCOMPARE(m_stack->current(), m_stack->at(3));
    QVERIFY(dynamic_cast<UploadToProjectsViewController *>(m_stack->current()));
}

void TestRunScreens::backToEncode()
{
    finishLocalRun({1}, 2);
    auto results = pushResults<FilesLocalEncodedViewController>();
    clickButton(results->fields().homeButton);
    QCOMPARE(m_stack->size(), 5);
    QTRY_VERIFY(m_stack->settled());
    QCOMPARE(m_stack->current(), m_stack->at(4));
    QVERIFY(dynamic_cast<LocalEncodeViewController *>(m_stack->current()));
}

// Uses the real progress screen in place of pushResults(), because the retry has to return to that
// very object and be followed by it to a second set of results.
void TestRunScreens::tryAgainTwiceStartsOneRetry()
{
    auto progress = m_stack->pushProgress();
    finishUploadRun({1, 2}, 3, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->size(), 7, 3000);
    auto *results = dynamic_cast<FilesUploadedViewController *>(m_stack->at(6));
    QVERIFY(results);
    QTRY_VERIFY(m_stack->settled());
    // Follows the first results screen past its possible deletion, so the check further down can
    // tell a new screen from the old one without touching freed memory.
    const QPointer<BaseViewController> first(results);
    // Taken before the retry, which starts a run of its own and changes what the manager holds as
    // failed. The second batch must have the same files in the same order.
    const QList<FilePtr> failed = m_session->manager->failedFiles();
    QCOMPARE(failed.size(), 2);
    const int starts = m_session->notifications.count(kNotificationDidStartProcessing);

    ButtonWithIcon *tryAgain = results->fields().tryAgainButton;
    clickButton(tryAgain);
    clickButton(tryAgain);
    QCOMPARE(m_session->notifications.count(kNotificationDidStartProcessing), starts + 1);
    QCOMPARE(m_session->server->batches.size(), 2);
    QCOMPARE(m_session->server->batches.last().files, failed);
    QVERIFY(!tryAgain->isEnabled());
    // Back to the same progress screen, which follows the retry from zero.
    QCOMPARE(m_stack->size(), 6);
    QTRY_VERIFY(m_stack->settled());
    QCOMPARE(m_stack->current(), progress.get());
    // Without a reset at the start of the retry the text would still show the first run's
    // percentage.
    QCOMPARE(progress->ui()->uploadedTextField->text(), u"0%"_s);
    m_session->serverDelegate()->didFinishUploadingFileInBatch(0, failed.at(0), true);
    m_session->serverDelegate()->didFinishUploadingFileInBatch(0, failed.at(1), true);
    m_session->serverDelegate()->didFinishUploadingBatch(0, nullptr, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_stack->size(), 7, 3000);
    auto *second = dynamic_cast<FilesUploadedViewController *>(m_stack->at(6));
    QVERIFY(second);
    QVERIFY(!first || first.data() != second);
    // Counts the retried files alone: the one that went through in the first run is not added to
    // the two.
    QCOMPARE(second->fields().uploadCountLabel->text(), u"2 files uploaded"_s);
    QVERIFY(!second->fields().tryAgainButton->isVisible());
}

// Pressed twice, since leaving the application for the web page must not use the button up, as
// "Try Again" does.
void TestRunScreens::accountOpensTheServersWebPage()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    finishUploadRun({}, 1, true);
    auto results = pushResults<FilesUploadedViewController>();
    RoundedButton *account = results->fields().accountButton;
    clickButton(account);
    clickButton(account);
    QCOMPARE(catcher.urls,
             (QList<QUrl>{QUrl(u"https://pavlex.example.org"_s),
                          QUrl(u"https://pavlex.example.org"_s)}));
    QVERIFY(account->isEnabled());
    QCOMPARE(m_stack->size(), 7);
    QCOMPARE(m_stack->current(), results.get());
}

void TestRunScreens::showInFileManagerOpensTheOutputFolder()
{
    // The second of three fails: the two others are what the run wrote.
    finishLocalRun({1}, 3);
    auto results = pushResults<FilesLocalEncodedViewController>();
    QList<QUrl> opened;
    QList<QList<QUrl>> selected;
    // Replaces the step that would open a real file manager and records what it would have been
    // given, one entry per click.
    results->setFolderOpener([&](const QUrl &folder, const QList<QUrl> &files) {
        opened << folder;
        selected << files;
    });
    clickButton(results->fields().accountButton);
    clickButton(results->fields().accountButton);
    const QUrl output = QUrl::fromLocalFile(m_files->filePath(u"out"_s));
    QCOMPARE(opened, (QList<QUrl>{output, output}));
    // The encoder wrote these into separate job folders; by the end of the run they stand side by
    // side in the output folder. clip1 failed and must not be among the files to select.
    const QList<QUrl> written{QUrl::fromLocalFile(m_files->filePath(u"out/clip0.mp4"_s)),
                              QUrl::fromLocalFile(m_files->filePath(u"out/clip2.mp4"_s))};
    QCOMPARE(selected, (QList<QList<QUrl>>{written, written}));
    QVERIFY(results->fields().accountButton->isEnabled());
    QCOMPARE(m_stack->size(), 7);
    QCOMPARE(m_stack->current(), results.get());
}

void TestRunScreens::showFolderFallsBackToTheDesktopHandler()
{
    // With a session bus the folder would be passed on over D-Bus and the handler set below would
    // get nothing, so the case only makes sense without one.
    if (QDBusConnection::sessionBus().isConnected())
        QSKIP("a session bus is there: the folder would go to its file manager");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    const QUrl folder = QUrl::fromLocalFile(m_files->path());
    RunDestinations::showFolder(folder);
    QCOMPARE(catcher.urls, QList<QUrl>{folder});
}

// One failed file of two: enough for "Try Again" and "Copy List" to appear, too few for the list
// to scroll and become a stop in the tab order.
void TestRunScreens::resultsByKeyboard()
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    finishUploadRun({0}, 2, true);
    // Activated before the screen is pushed. Without an active window focusWidget() is null, and
    // the first focus could not be seen.
    m_stack->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_stack->window.get()));
    auto results = pushResults<FilesUploadedViewController>();
    const ResultsViewController::Fields &f = results->fields();
    // The retry first, then the copy and the two ways on.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.tryAgainButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.copyListButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.homeButton));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.accountButton));
    // Return belongs to the focused button even though "Try Again" is the default; the caught
    // address shows that the account button acted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(u"https://pavlex.example.org"_s)});
    // On through the title bar's user button and back to the retry: a list that shows every
    // name is no stop of its own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(results->userButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.tryAgainButton));
    QCOMPARE(f.accountButton->accessibleName(), u"Pavlex account"_s);
    QCOMPARE(f.tryAgainButton->accessibleName(), u"Try Again"_s);
}

// --- the estimate -------------------------------------------------------------------------------

void TestRunScreens::speedEstimates_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<qint64>>("written");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");

    QTest::newRow("too short to tell")
        << QList<qint64>{0, 500, 1000} << QList<qint64>{0, 1, 2} << qint64(10) << QString();
    // The span is long enough but no byte has moved. A time left would need a division by zero
    // speed, so there is no text at all.
    QTest::newRow("nothing moves")
        << QList<qint64>{0, 1000, 2000, 3000} << QList<qint64>{500, 500, 500, 500} << qint64(1000)
        << QString();
    // 16 MB in 2 s are 8 MB/s, with a megabyte taken as a million bytes. The 800 MB left need 100
    // s, which is told as about 2 minutes.
    QTest::newRow("8 MB/s, 100 s left")
        << QList<qint64>{0, 1000, 2000} << QList<qint64>{0, 8'000'000, 16'000'000}
        << qint64(816'000'000) << u"8 MB/s, about 2 min left"_s;
    // What is sent can exceed the sum of the file sizes. The rest must then count as nothing: the
    // amounts are unsigned, and a plain subtraction would wrap to an enormous time left.
    QTest::newRow("framing bytes past the total")
        << QList<qint64>{0, 2000} << QList<qint64>{0, 2'000'000} << qint64(1'000'000)
        << u"1 MB/s, a few seconds left"_s;
    // Only the last six seconds count: a stall long ago does not slow the estimate.
    QTest::newRow("old stall forgotten")
        << QList<qint64>{0, 10000, 11000, 12000, 13000, 14000, 15000, 16000, 17000}
        << QList<qint64>{0,
                         0,
                         1'000'000,
                         2'000'000,
                         3'000'000,
                         4'000'000,
                         5'000'000,
                         6'000'000,
                         7'000'000}
        << qint64(37'000'000) << u"1 MB/s, about 30 s left"_s;
}

// The text is asked for once, after the last sample. In the row with the old stall only 11 s to 17
// s count: 6 MB in 6 s are 1 MB/s, and the 30 MB left take 30 s. Counted from the start it would
// be 7 MB in 17 s, well under half that speed.
void TestRunScreens::speedEstimates()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<qint64>, written);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    UploadSpeedEstimator estimator;
    for (qsizetype i = 0; i < times.size(); ++i)
        estimator.addSample(times.at(i), quint64(written.at(i)), quint64(total));
    QCOMPARE(estimator.text(), text);
}

// Provides main() with a QApplication, which the widgets need. The classes with Q_OBJECT are
// defined in this source file and not in a header, so their generated code has to be included
// after it.
QTEST_MAIN(TestRunScreens)
#include "tst_runscreens.moc"
