// A run killed under the window's feet is offered at the next start on the destination
// screen: Resume sends what the server did not confirm (real ffmpeg, pavlex-devserver, the
// copies a killed pavlex-cli encoded), Discard forgets it.

#include "DevServer.h"
#include "DevServerSession.h"
#include "GalleryChecks.h"
#include "NotificationRecorder.h"
#include "TestSupport.h"

#include "MainWindow.h"
#include "encoding/ProfileStore.h"
#include "navigation/M3NavigationView.h"
#include "notifications/Notifications.h"
#include "platform/Paths.h"
#include "screens/FilesUploadedViewController.h"
#include "screens/SelectionViewController.h"
#include "screens/UploadProgressViewController.h"
#include "session/DataManager.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"
#include "views/ButtonWithImage.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"

#include "ui_SelectionViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds, so two minutes. It bounds the waits that span real encoding and sending. Those
// waits poll and return as soon as their condition holds, so the size of the figure costs time
// only when a test fails.
constexpr int kLongWait = 120000;

// An empty screen for the bottom of the navigation stack, so that the destination screen is pushed
// on top of something, as it is after sign-in. The inherited constructors are what let
// BaseViewController::create build it from a context.
class PlainScreen : public BaseViewController
{
public:
    using BaseViewController::BaseViewController;
};

// The names here are repeated elsewhere and must change together: killedUpload() passes the
// account, "Spring Campaign" and "Shoot" on the command line, and the resume label is compared
// with "Spring Campaign / Shoot". Category 221 belongs to the project through its project_id of
// 14.
QJsonObject serverData()
{
    return QJsonDocument::fromJson(R"json({
  "accounts": [ { "id": 7, "username": "demo", "password": "demo", "name": "Demo",
                  "permissions": [ { "table": "projects", "access": true },
                                   { "table": "media", "access": true } ],
                  "quota": { "total": 25, "used": 0 } } ],
  "tagging_option": { "status": "success", "managed_tags": "false" },
  "tables": {
    "media_type": [ { "id": 1, "name": "News", "status": "active" } ],
    "media_attribute_type": [], "media_tags": [],
    "project": [ { "id": 14, "project_name": "Spring Campaign" } ],
    "project_category": [
      { "id": 221, "project_id": 14, "name": "Shoot", "parent": null, "sort_order": 1 } ]
  }
})json")
        .object();
}

// Gives bare file names, not paths, which is why filesIn() joins the folder on again. A folder
// that does not exist gives an empty list, so this works right after init() has removed it.
QStringList journals()
{
    return QDir(Paths::runJournalsFolder()).entryList({u"*.json"_s}, QDir::Files);
}

// Counts the entries of the journal's "files" array whose "state" equals the given text. It is
// polled while another process writes the journal: text that does not parse yields an empty array
// and so 0, and the next poll simply reads again.
int filesIn(const QString &name, const QString &state)
{
    QFile file(QDir(Paths::runJournalsFolder()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QJsonValue &entry :
         QJsonDocument::fromJson(file.readAll()).object().value(u"files"_s).toArray())
        count += entry[u"state"_s].toString() == state ? 1 : 0;
    return count;
}

} // namespace

// Each test first lets killedUpload() leave a journal on disk, then signs in a new session and
// builds the destination screen over it with showDestinationScreen(). The server, folder, profiles
// and clips are shared by the tests, and init() resets the server and removes the journals before
// each one, so a test meets only the run it killed itself.
class TestResumeOffer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void killedRunIsResumedFromTheDestinationScreen();
    void discardForgetsTheRun();

private:
    // A pavlex-cli upload of the clips, killed once `confirmed` of them are on the server.
    bool killedUpload(int confirmed);
    std::unique_ptr<DataManager> signedInSession(NotificationRecorder &notifications);
    // The window as at a start: sign-in, then the destination screen, shown.
    struct Window
    {
        // Members are destroyed in reverse order, so the screen reference and the context, which
        // holds a plain pointer to this window as its shell, go before the window does.
        std::unique_ptr<MainWindow> window;
        ScreenContext context;
        std::shared_ptr<SelectionViewController> selection;
    };
    std::unique_ptr<Window> showDestinationScreen(DataManager *session);
    QHash<QString, int> stored() const;

    DevServer m_server;
    QTemporaryDir m_dir;
    ProfileStore m_profiles;
    QStringList m_clips;
};

void TestResumeOffer::initTestCase()
{
    // A skip in initTestCase() skips the whole test program, so the tests themselves need no check
    // of their own.
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
    Fonts::installSubstitutions();
    QVERIFY(m_dir.isValid());
    QVERIFY(DevServerSession::startTrusted(m_server, serverData()));
    for (const char *name : {"alpha", "bravo", "charlie"}) {
        // The base names are what stored() counts by, and the resume test looks up the same three
        // words.
        m_clips << m_dir.filePath(QLatin1StringView(name) + u".mov"_s);
        QVERIFY(TestSupport::makeClip(m_clips.last(), 1, u"640x360"_s));
    }
}

void TestResumeOffer::init()
{
    TestSupport::failOnFaultWarnings();
    QVERIFY(m_server.reset());
    // killedUpload() waits until there is exactly one journal. One left by an earlier test would
    // make two, and the wait would run to its time limit.
    QDir(Paths::runJournalsFolder()).removeRecursively();
}

// Returns true only when at least `confirmed` files were marked as uploaded before the kill and
// the rate limit could be lifted again. The tests must check it, since without a journal there is
// nothing to offer.
bool TestResumeOffer::killedUpload(int confirmed)
{
    // At 10000 bytes per second the uploads are slow enough for the kill to land while files are
    // still to be sent.
    if (!m_server.setSwitches({{u"rateLimit"_s, 10000}}))
        return false;
    QProcess cli;
    cli.start(QStringLiteral(PAVLEX_CLI),
              QStringList{u"--server"_s,
                          m_server.host(),
                          u"--user"_s,
                          u"demo"_s,
                          u"--password-stdin"_s,
                          u"--ca-file"_s,
                          m_server.caPath(),
                          u"upload"_s,
                          u"--project"_s,
                          u"Spring Campaign"_s,
                          u"--folder"_s,
                          u"Shoot"_s,
                          u"--size"_s,
                          u"640"_s}
                  + m_clips);
    if (!cli.waitForStarted(30000))
        return false;
    cli.write("demo\n");
    // Closing the channel gives the reader an end of input after the password line.
    cli.closeWriteChannel();
    // The count of journals is tested first because first() must not be called on an empty list.
    // The comparison is >= since the polling may skip past the exact number.
    const bool reached = QTest::qWaitFor(
        [&] {
            return journals().size() == 1
                   && filesIn(journals().first(), u"uploaded"_s) >= confirmed;
        },
        kLongWait);
    ::kill(pid_t(cli.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the process has no chance to tidy its journal away. Waiting for
    // the exit here makes sure that nothing writes to the journal any more when a session reads
    // it.
    cli.waitForFinished(30000);
    return reached && m_server.setSwitches({{u"rateLimit"_s, 0}});
}

std::unique_ptr<DataManager> TestResumeOffer::signedInSession(NotificationRecorder &notifications)
{
    return DevServerSession::signIn(m_server.host(),
                                    m_dir.filePath(u"work"_s),
                                    &m_profiles,
                                    notifications);
}

// The session is held as a plain pointer in the context, so the caller must keep it alive longer
// than the returned window. Both tests do so by declaring the session first. An empty pointer
// means that the window was not exposed in time.
std::unique_ptr<TestResumeOffer::Window> TestResumeOffer::showDestinationScreen(DataManager *session)
{
    auto w = std::make_unique<Window>();
    w->window = std::make_unique<MainWindow>();
    w->window->resize(900, 638);
    // The context is filled in before the screens are created, since each of them is created from
    // it.
    w->context.dataManager = session;
    w->context.shell = w->window.get();
    w->context.userNameProvider = [] { return u"demo"_s; };
    w->context.progressScreenFactory = &UploadProgressViewController::make;
    M3NavigationView *nav = w->window->navigationView();
    nav->setViewController(BaseViewController::create<PlainScreen>(w->context));
    w->selection = BaseViewController::create<SelectionViewController>(w->context);
    nav->pushViewController(w->selection, false);
    // isVisible() on a child widget is true only when its window is shown too, so the checks on
    // the resume box depend on this call.
    w->window->show();
    if (!QTest::qWaitForWindowExposed(w->window.get()))
        return {};
    return w;
}

// Counts over all uploads how often each clip reached the server. The suffix is dropped, so an
// encoded copy counts for its clip whatever its extension: "alpha.mov" and "alpha.mp4" both add to
// "alpha".
QHash<QString, int> TestResumeOffer::stored() const
{
    QHash<QString, int> count;
    for (const QJsonObject &upload : m_server.storedUploads()) {
        for (const QJsonValue &file : upload.value(u"files"_s).toArray())
            ++count[QFileInfo(file[u"filename"_s].toString()).completeBaseName()];
    }
    return count;
}

void TestResumeOffer::killedRunIsResumedFromTheDestinationScreen()
{
    QVERIFY(killedUpload(1));
    NotificationRecorder notifications;
    const std::unique_ptr<DataManager> session = signedInSession(notifications);
    QVERIFY(session);
    const auto w = showDestinationScreen(session.get());
    QVERIFY(w);
    const Ui::SelectionViewController &ui = w->selection->ui();
    QTRY_VERIFY(ui.resumeBox->isVisible());
    // The label counts the whole run: it says 3 although at least one file was confirmed before
    // the kill.
    QCOMPARE(ui.resumeLabel->text(),
             u"An upload of 3 files to Spring Campaign / Shoot did not finish."_s);
    QVERIFY(ui.resumeButton->hasFocus());
    // A picture of the offer for the gallery, with nothing cut off.
    QVERIFY(QDir().mkpath(TestSupport::galleryFolder()));
    QImage picture(w->window->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    w->window->render(&picture);
    QVERIFY(picture.save(TestSupport::galleryFolder() + u"/destination_resume_offer.png"_s));
    QCOMPARE(GalleryChecks::clippedLabels(w->window.get()), QStringList());

    QTest::mouseClick(ui.resumeButton, Qt::LeftButton, {}, QPoint(10, 10));
    // Checked without waiting, so the offer must be gone by the time the click returns. That
    // leaves no moment for a second click to start the run again.
    QVERIFY(!ui.resumeBox->isVisible());
    // The form, its progress screen, then the results.
    M3NavigationView *nav = w->window->navigationView();
    // The cast gives null for any other screen, so the wait passes over the form and the progress
    // screen until the results are on top.
    QTRY_VERIFY_WITH_TIMEOUT(dynamic_cast<FilesUploadedViewController *>(
                                 nav->currentViewController()),
                             kLongWait);
    QVERIFY(session->failedFiles().isEmpty());
    const QHash<QString, int> count = stored();
    // The upload under way at the kill may have reached the server without the journal knowing,
    // and is then sent again. So counts of 1, 2, 1 pass with twice = 1, while 2, 2, 1 gives 2 and
    // fails, because a confirmed file was sent again. A count of 0 means a lost file.
    int twice = 0;
    for (const char *name : {"alpha", "bravo", "charlie"}) {
        const int n = count.value(QLatin1StringView(name));
        QVERIFY2(n == 1 || n == 2, name);
        twice += n - 1;
    }
    QVERIFY(twice <= 1);
    // A journal left behind by a finished resume would be offered again at the next start.
    QCOMPARE(journals(), QStringList());

    // Back on the form the run came from, the title bar's destinations open their forms, as
    // after a run started from the form itself.
    // With the account's permissions, as a sign-in through the window loads them.
    session->loadPermissions();
    QTRY_VERIFY(session->hasProjectsAccess() && session->hasMediaLibAccess());
    auto *results = dynamic_cast<FilesUploadedViewController *>(nav->currentViewController());
    QTest::mouseClick(results->fields().homeButton, Qt::LeftButton, {}, QPoint(10, 10));
    auto *projects = dynamic_cast<UploadToProjectsViewController *>(nav->currentViewController());
    QVERIFY(projects);
    // The new screen is current as soon as the click returns, but the animation still runs. Each
    // later click waits for it to end.
    QTRY_VERIFY(!nav->isAnimating());
    QTest::mouseClick(projects->localButton(), Qt::LeftButton, {}, QPoint(10, 10));
    auto *local = dynamic_cast<LocalEncodeViewController *>(nav->currentViewController());
    QVERIFY(local);
    QTRY_VERIFY(!nav->isAnimating());
    QTest::mouseClick(local->projectButton(), Qt::LeftButton, {}, QPoint(10, 10));
    // The same pointer must come back, not just the same kind of screen: a second form would lose
    // what the first one holds. The cast is there because QCOMPARE wants both sides of one type.
    QCOMPARE(nav->currentViewController(), static_cast<BaseViewController *>(projects));
    QTRY_VERIFY(!nav->isAnimating());
    QTest::mouseClick(projects->localButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(nav->currentViewController(), static_cast<BaseViewController *>(local));
    QTRY_VERIFY(!nav->isAnimating());
    QTest::mouseClick(local->mediaLibButton(), Qt::LeftButton, {}, QPoint(10, 10));
    auto *mediaLibrary = dynamic_cast<UploadToMediaLibraryViewController *>(
        nav->currentViewController());
    QVERIFY(mediaLibrary);
    QTRY_VERIFY(!nav->isAnimating());
    QTest::mouseClick(mediaLibrary->localButton(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(nav->currentViewController(), static_cast<BaseViewController *>(local));
    // The five are the plain screen, the destination screen and the projects, local and media
    // library forms. Opening a form a second time must not add an entry, and the progress and
    // results screens must be gone.
    QCOMPARE(nav->viewStack().size(), 5);
}

void TestResumeOffer::discardForgetsTheRun()
{
    QVERIFY(killedUpload(1));
    NotificationRecorder notifications;
    const std::unique_ptr<DataManager> session = signedInSession(notifications);
    QVERIFY(session);
    // Taken after the kill, as the killed run has already stored files. The comparison below then
    // shows that discarding sends nothing.
    const qsizetype before = m_server.storedUploads().size();
    const auto w = showDestinationScreen(session.get());
    QVERIFY(w);
    const Ui::SelectionViewController &ui = w->selection->ui();
    QTRY_VERIFY(ui.resumeBox->isVisible());
    QTest::mouseClick(ui.discardButton, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!ui.resumeBox->isVisible());
    // Read straight after the click, so the journal must be deleted within the click's own
    // handling and not at some later time.
    QCOMPARE(journals(), QStringList());
    QCOMPARE(m_server.storedUploads().size(), before);
    // Offered once: showing the screen again offers nothing.
    w->selection->activateView();
    QVERIFY(!ui.resumeBox->isVisible());
}

QTEST_MAIN(TestResumeOffer)
#include "tst_resumeoffer.moc"
