// The file selection form on the real widgets: selection batches from the open panel (through
// the form's picker) and from drops, the acceptance rules, probing (real ffprobe on lavfi
// clips where the answer matters, the fake encoder where the order of answers does), the
// refusal message, folder entries, the walk of a dropped folder, and the title-bar buttons.

#include "MainWindow.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "encoding/Encoder.h"
#include "encoding/ProfileStore.h"
#include "intake/FileAcceptance.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "navigation/M3NavigationView.h"
#include "notifications/Notifications.h"
#include "platform/Translations.h"
#include "screens/UploadProgressViewController.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"
#include "upload/UploadBaseViewController.h"
#include "views/ButtonWithImage.h"
#include "views/Checkbox.h"
#include "views/DragAndDropDestinationView.h"
#include "views/FileCell.h"
#include "views/FileListModel.h"
#include "views/FilesTableView.h"
#include "views/ImageView.h"
#include "views/PopUpButton.h"
#include "views/RoundedButton.h"
#include "views/Theme.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for waits on the real ffprobe and on the walk of thousands of files.
// The QTRY macros return as soon as their condition holds, so a generous value costs time only
// when a test is about to fail.
constexpr int kProbeWait = 60000;

// A form that takes what the Media Library takes.
class MediaLikeForm : public UploadBaseViewController
{
public:
    using UploadBaseViewController::UploadBaseViewController;

    // Raised by the touch overrides below and public so that titleBarButtons() can tell a click
    // that reached the form from one an inert button swallowed.
    int mediaLibTouches = 0;
    int projectTouches = 0;
    int localTouches = 0;

    void activateView() override
    {
        // The base goes first because activation puts fresh buttons in the title bar.
        // mediaLibButton() asked for earlier would give the button of the previous activation, or
        // none, and the new one would stay unselected.
        UploadBaseViewController::activateView();
        selectDestinationButtons(mediaLibButton());
    }

protected:
    bool canAddFile(const FilePtr &file) const override
    {
        // The kind is passed as the file knows it at the moment of the call. A video has isVideo()
        // set only once its probe has answered, so the same file can be judged differently before
        // and after.
        return FileAcceptance::canAddFile(FileAcceptance::Destination::MediaLibrary,
                                          file->url().toLocalFile(),
                                          file->isVideo(),
                                          file->isAudio());
    }
    void mediaLibButtonDidTouch() override { ++mediaLibTouches; }
    void projectButtonDidTouch() override { ++projectTouches; }
    void localButtonDidTouch() override { ++localTouches; }
};

// A form that takes every file (the base's rule).
class TakesAllForm : public UploadBaseViewController
{
public:
    using UploadBaseViewController::UploadBaseViewController;
};

// A form whose files stay on this computer, as the local encode form's do.
class KeepsLocalForm : public UploadBaseViewController
{
public:
    using UploadBaseViewController::UploadBaseViewController;

protected:
    // With no quota to check, the summary line leaves out the free space and stays in the muted
    // colour, which the end of summaryLineCountsTheBatchAndTheSpaceLeft() relies on.
    bool submitChecksQuota() const override { return false; }
};

// A session around the real Encoder, for the tests in which ffprobe's own answer decides the
// outcome. The order of the members matters: they are destroyed from last to first, so the manager
// goes while the profile store and the temporary folder still exist.
struct RealSession
{
    RealSession()
    {
        auto realEncoder = std::make_unique<Encoder>();
        // Has to happen before the encoder is moved into the dependencies, after which realEncoder
        // is empty. The manager is given the same folder below, so both work in one place that
        // vanishes with dir.
        realEncoder->setWorkFolder(dir.filePath(u"work"_s));
        DataManager::Dependencies parts;
        parts.serverManager = std::make_unique<FakeServer>();
        parts.keychainManager = std::make_shared<MemoryAccountStore>();
        parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
        parts.encoder = std::move(realEncoder);
        // A plain pointer to a member of this struct: the store has to outlive the manager, which
        // the member order sees to.
        parts.profileStore = &profiles;
        parts.workFolder = dir.filePath(u"work"_s);
        manager = std::make_unique<DataManager>(std::move(parts));
        manager->loadProfilesFromBundle();
    }
    // Runs before any member is destroyed, so the encoder is told to stop while its work folder is
    // still on disk.
    ~RealSession() { manager->stopEncoding(); }

    QTemporaryDir dir;
    ProfileStore profiles;
    std::unique_ptr<DataManager> manager;
};

// Creates the missing parent folders, replaces a file already there, and returns true only if the
// file opened and took the whole content. The default content is one byte, which is why
// relativePathFromTheDroppedFolder() expects a size of 1.0. The file is closed on return, before a
// form can look at it.
bool touch(const QString &path, const QByteArray &content = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Reduces a list to last path components so that a test can compare content and order in one step.
// Folder entries get a prefix, so a folder and a file of the same name stay apart.
// QUrl::fileName() is empty for a path ending in a slash, so a "Folder: Trip" in the result also
// proves that the entry's url has no trailing slash.
QStringList names(const QList<FilePtr> &files)
{
    QStringList result;
    for (const FilePtr &file : files)
        result.append(file->isFolderEntry() ? u"Folder: "_s + file->url().fileName()
                                            : file->url().fileName());
    return result;
}

// The picker of a test: "chooses" the given paths as soon as the panel is asked for.
UploadBaseViewController::FilePicker choosing(const QStringList &paths)
{
    // The list is captured by value because the form keeps the picker long after the caller's
    // temporary list is gone. done() is called before the picker returns, so the choice is made
    // inside the click itself. An empty list plays a cancelled panel.
    return [paths](QWidget *, std::function<void(const QStringList &)> done) { done(paths); };
}

} // namespace

// Qt Test finds the tests by name among the private slots and runs them in the order declared. A
// slot ending in _data supplies the rows of the one it is named after, while init() and cleanup()
// frame every test and every data row, so each starts with a new window, a new folder and no form.
class TestFileForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mediaLibraryFormProbesOnlyTheUnknownKind();
    void formThatTakesEverything();
    void fiveRefusedNames();
    void duplicateAddHasNoEffect();
    void selectFilesIsEnabledAgainAfterAMoment();
    void dropIgnoredWhileADroppedBatchWaits();
    void listKeepsTheChosenOrder_data();
    void listKeepsTheChosenOrder();
    void everyChosenFileEndsInTheListOrAMessage_data();
    void everyChosenFileEndsInTheListOrAMessage();
    void answersWhileHiddenWaitForTheFormToReturn();
    void answersForOtherFormsAreLeftAlone();
    void probeToolFailureIsSaidOnce();
    void folderEntryRemovedWithItsFiles_data();
    void folderEntryRemovedWithItsFiles();
    void deleteKeyRemovesTheSelectedRow();
    void spaceAndReturnOnTheCurrentRow();
    void spaceUnticksWhileAlwaysPreserveOriginalIsOn();
    void tabEntersTheListOnARowAndLeavesItInOneStep();
    void hiddenSubfolderContributesNothing();
    void symlinkLoopFinishes();
    void linkOutOfTheDropIsReportedNotFollowed();
    void relativePathFromTheDroppedFolder();
    void missingDroppedPathIsSkipped();
    void realDropOfLocalFiles();
    void thousandsOfFilesInFewUpdates_data();
    void thousandsOfFilesInFewUpdates();
    void filesFromOutsideWaitForAnOpenBatch();
    void titleBarButtons();
    void titleBarCaptionsFollowTheLanguage();
    void addFilesActionFollowsTheFormShowing();
    void summaryLineCountsTheBatchAndTheSpaceLeft();
    void standardPanelFiltersMediaAndStartsWhereItLastChose();

private:
    template<class Form>
    std::shared_ptr<Form> makeForm(DataManager *session);
    // A form that takes everything, with the preserve-original column, holding a.mov once
    // its probe has answered: a 1920 x 1080 video. Returns the video's details.
    std::shared_ptr<VideoDetail> formWithOneVideo(SessionFixture &session,
                                                  std::shared_ptr<TakesAllForm> *form);
    // Kept out of the slots section on purpose: a private slot without parameters would be run by
    // Qt Test as a test of its own.
    void closeAlerts();

    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The form made last, kept until cleanup() when the test's own pointer is already gone. It is
    // held by the base type because the tests use different forms; a second makeForm() in one test
    // replaces it.
    std::shared_ptr<UploadBaseViewController> m_form;
};

void TestFileForm::initTestCase()
{
    // Lets the meta-type system find FilePtr by name. One call before the first test is enough,
    // since a registration lasts for the whole process.
    qRegisterMetaType<FilePtr>();
}

void TestFileForm::init()
{
    // Comes first so that warnings raised while the window is built and shown fall under it as
    // well.
    TestSupport::failOnFaultWarnings();
    m_window = std::make_unique<MainWindow>();
    // The frames compared in titleBarButtons() belong to this width: the last button ends at 760 +
    // 120 = 880, 20 short of the right edge.
    m_window->resize(900, 638);
    m_window->show();
    // Visibility, focus and mouse tests need a window that is really on screen. If this check
    // fails in init(), Qt Test does not run the test function at all.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestFileForm::cleanup()
{
    // The order here is fixed. Alerts are looked up among the window's children, so they are
    // closed while the window exists. The navigation view then gives up the form before m_form
    // lets go of it, the window follows, and the folder with the test's files goes last. The
    // test's session was a local variable and is already destroyed at this point.
    closeAlerts();
    if (m_window)
        m_window->navigationView()->setViewController(nullptr);
    m_form.reset();
    m_window.reset();
    m_dir.reset();
}

void TestFileForm::closeAlerts()
{
    // The boxes are collected before the first is closed, because closing one may change the
    // window's children. An alert that opens in answer to a closed one is therefore not part of
    // this round.
    const QList<QMessageBox *> boxes = QApplication::topLevelWidgets().isEmpty()
                                           ? QList<QMessageBox *>()
                                           : m_window->findChildren<QMessageBox *>();
    for (QMessageBox *box : boxes)
        box->done(QMessageBox::Ok);
}

// Builds the form, puts it in the window and then activates it, in the order a screen goes through
// when it is shown. It returns the concrete type so that a test reaches members such as the touch
// counters. The session is passed as a plain pointer, so it has to live as long as the test uses
// the form.
template<class Form>
std::shared_ptr<Form> TestFileForm::makeForm(DataManager *session)
{
    ScreenContext context;
    context.dataManager = session;
    context.shell = m_window.get();
    context.userNameProvider = [] { return u"alice"_s; };
    context.progressScreenFactory = &UploadProgressViewController::make;
    auto form = BaseViewController::create<Form>(context);
    m_window->navigationView()->setViewController(form);
    form->activateView();
    m_form = form;
    return form;
}

void TestFileForm::mediaLibraryFormProbesOnlyTheUnknownKind()
{
    // ffprobe has to find the video stream for a.mov to be accepted, so this clip is a real one.
    // The other two files hold a single byte, which is enough because they are refused without a
    // probe.
    RealSession session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    QVERIFY(TestSupport::makeClip(a, 1, u"320x240"_s, TestSupport::Sound::None, u"mov"_s));
    QVERIFY(touch(m_dir->filePath(u"b.txt"_s)));
    QVERIFY(touch(m_dir->filePath(u"c.m4a"_s)));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->setFilePicker(choosing({a, m_dir->filePath(u"b.txt"_s), m_dir->filePath(u"c.m4a"_s)}));

    // Set up before the click so that the signal cannot be missed. wait() runs the event loop,
    // which is how the worker's result reaches the form.
    QSignalSpy examined(form.get(), &UploadBaseViewController::selectionExamined);
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    // The chosen files are looked at on a worker, never inside the click.
    QVERIFY(form->isExaminingDrop());
    // The state between examination and answer is checked right after this returns, before the
    // event loop runs again. a.mov is then waiting, the refusals are noted, and neither the list
    // nor the alert has changed yet.
    QVERIFY(examined.wait());
    // Only a.mov went to the probe; the other two were refused at once.
    QCOMPARE(names(form->filesWaitingForDetails()), QStringList{u"a.mov"_s});
    QCOMPARE(form->filesNotSupported(), (QStringList{u"b.txt"_s, u"c.m4a"_s}));
    // True while the list is still empty: a file that is waiting for its probe already counts as a
    // possible video.
    QVERIFY(form->listMayContainVideo());
    QVERIFY(form->selectedFiles().isEmpty());
    QVERIFY(!form->alert());

    QTRY_VERIFY_WITH_TIMEOUT(!form->selectedFiles().isEmpty(), kProbeWait);
    QCOMPARE(names(form->selectedFiles()), QStringList{u"a.mov"_s});
    QVERIFY(form->selectedFiles().constFirst()->isVideo());
    // The refusals were known long before, but the message is held back until the batch is
    // complete, so the user sees the list filled first and one alert for the whole choice.
    QVERIFY(form->alert());
    QCOMPARE(form->alert()->text(), u"File(s) not supported: b.txt, c.m4a"_s);
    QVERIFY(form->filesTableView()->isVisibleTo(form->view()));
    QVERIFY(!form->filesPlaceholder()->isVisibleTo(form->view()));
}

// The same three files as in mediaLibraryFormProbesOnlyTheUnknownKind(), with canAddFile() as the
// only difference. What was refused there is listed here, so the refusals come from the form's
// rule and not from the examination.
void TestFileForm::formThatTakesEverything()
{
    RealSession session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    QVERIFY(TestSupport::makeClip(a, 1, u"320x240"_s, TestSupport::Sound::None, u"mov"_s));
    QVERIFY(touch(m_dir->filePath(u"b.txt"_s)));
    QVERIFY(touch(m_dir->filePath(u"c.m4a"_s)));
    auto form = makeForm<TakesAllForm>(session.manager.get());
    form->setFilePicker(choosing({a, m_dir->filePath(u"b.txt"_s), m_dir->filePath(u"c.m4a"_s)}));
    form->selectFilesButtonDidTouch();
    // Waits for the full count instead of the first row, since a.mov depends on ffprobe while the
    // two others do not.
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedFiles().size(), 3, kProbeWait);
    // In the order chosen, the probed file included.
    QCOMPARE(names(form->selectedFiles()), (QStringList{u"a.mov"_s, u"b.txt"_s, u"c.m4a"_s}));
    QVERIFY(form->filesNotSupported().isEmpty());
    QVERIFY(!form->alert());
}

void TestFileForm::fiveRefusedNames()
{
    SessionFixture session;
    QStringList paths;
    // Five names against the three the message has room for: the first three are written out and
    // "and more" stands for d.txt and e.txt. The capital in A.txt shows that the message puts
    // names in lower case.
    for (const char *name : {"A.txt", "b.nfo", "c.m4a", "d.txt", "e.txt"}) {
        paths.append(m_dir->filePath(QLatin1StringView(name)));
        QVERIFY(touch(paths.constLast()));
    }
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->setFilePicker(choosing(paths));
    form->selectFilesButtonDidTouch();
    QTRY_VERIFY(form->alert());
    // All five are refused by name alone. A request recorded here would mean that time is spent on
    // probing files that can never be added.
    QVERIFY(session.encoder->backgroundProbes.isEmpty());
    QCOMPARE(form->alert()->text(), u"File(s) not supported: a.txt, b.nfo, c.m4a, and more"_s);
    QVERIFY(form->selectedFiles().isEmpty());
    QVERIFY(form->filesPlaceholder()->isVisibleTo(form->view()));
}

void TestFileForm::duplicateAddHasNoEffect()
{
    SessionFixture session;
    const QString x = m_dir->filePath(u"x.jpg"_s);
    QVERIFY(touch(x));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->setFilePicker(choosing({x}));
    form->selectFilesButtonDidTouch();
    QTRY_COMPARE(form->selectedFiles().size(), 1);
    // Without this wait the second press would fall into the button's pause and be ignored, and
    // the test would pass without a second add ever having been tried.
    QTRY_VERIFY(form->selectFilesButton()->isEnabled());
    form->selectFilesButtonDidTouch();
    form->dragAndDropFiles({x});
    // Covers the batch from the panel as well as the drop, so the count below is taken after both
    // had their chance to add x.jpg again. Duplicates are passed over silently, hence no alert.
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(form->selectedFiles().size(), 1);
    QVERIFY(!form->alert());
}

void TestFileForm::selectFilesIsEnabledAgainAfterAMoment()
{
    SessionFixture session;
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    int panels = 0;
    std::function<void(const QStringList &)> pending;
    // Keeps the callback instead of answering, so the panel counts as open until the test calls
    // pending().
    form->setFilePicker([&](QWidget *, std::function<void(const QStringList &)> done) {
        ++panels;
        pending = std::move(done);
    });
    form->selectFilesButtonDidTouch();
    QCOMPARE(panels, 1);
    QVERIFY(!form->selectFilesButton()->isEnabled());
    // While the panel is open, and for a moment after it closed, a second press does nothing.
    form->selectFilesButtonDidTouch();
    QCOMPARE(panels, 1);
    QElapsedTimer closed;
    pending({}); // cancelled
    closed.start();
    QVERIFY(!form->selectFilesButton()->isEnabled());
    form->selectFilesButtonDidTouch();
    QCOMPARE(panels, 1);
    QTRY_VERIFY(form->selectFilesButton()->isEnabled());
    // The clock starts just after the panel was closed and Qt's coarse timers may fire slightly
    // early, so the measured time can fall a little short of the pause. The 20 ms absorb that,
    // while a button that came back at once would still fail.
    QVERIFY(closed.elapsed() >= UploadBaseViewController::kSelectFilesReenableMs - 20);
    form->selectFilesButtonDidTouch();
    QCOMPARE(panels, 2);
}

void TestFileForm::dropIgnoredWhileADroppedBatchWaits()
{
    SessionFixture session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    const QString b = m_dir->filePath(u"b.jpg"_s);
    QVERIFY(touch(a));
    QVERIFY(touch(b));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    QVERIFY(form->dragAndDropEnabled());
    form->dragAndDropFiles({a});
    QTRY_VERIFY(!form->isExaminingDrop());
    // The fake encoder only records what it is asked to probe. a.mov stays unanswered until the
    // test speaks for the encoder, which keeps the batch open for as long as needed.
    QCOMPARE(session.encoder->backgroundProbes.size(), 1);
    QVERIFY(!form->dragAndDropEnabled());

    form->dragAndDropFiles({b}); // ignored entirely
    // Returns at once if the drop was ignored. Had it been taken, this waits for the worker to
    // finish, so that b.jpg would show up in the checks that follow.
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(names(form->filesWaitingForDetails()), QStringList{u"a.mov"_s});
    QVERIFY(form->filesToAdd().isEmpty());

    const FilePtr probed = session.encoder->backgroundProbes.constFirst();
    // The kind and the details have to be on the file before the delegate is called, because the
    // form judges the file inside that call. MediaLikeForm would otherwise see a .mov that is not
    // known to be a video.
    probed->setIsVideo(true);
    probed->setVideoDetail(std::make_shared<VideoDetail>());
    session.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
    QCOMPARE(names(form->selectedFiles()), QStringList{u"a.mov"_s});
    QVERIFY(form->dragAndDropEnabled());

    form->dragAndDropFiles({b});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(names(form->selectedFiles()), (QStringList{u"a.mov"_s, u"b.jpg"_s}));
}

void TestFileForm::everyChosenFileEndsInTheListOrAMessage_data()
{
    QTest::addColumn<bool>("firstDropped");
    QTest::addColumn<bool>("secondCancelled");
    QTest::addColumn<QStringList>("listBeforeAnswers");
    QTest::newRow("panel, then panel") << false << false << QStringList{u"b.jpg"_s};
    QTest::newRow("drop, then panel") << true << false << QStringList{u"b.jpg"_s};
    QTest::newRow("drop, then cancelled panel") << true << true << QStringList();
}

void TestFileForm::everyChosenFileEndsInTheListOrAMessage()
{
    // A second batch while the first still waits for its probes: each batch keeps its own
    // files, and the first one's answers still bring its files in.
    QFETCH(bool, firstDropped);
    QFETCH(bool, secondCancelled);
    QFETCH(QStringList, listBeforeAnswers);
    SessionFixture session;
    QStringList clips;
    for (int i = 0; i < 60; ++i) {
        // Padded to two digits, clip00.mov to clip59.mov, so the names sort in the order in which
        // they are chosen.
        clips << m_dir->filePath(u"clip%1.mov"_s.arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(touch(clips.constLast()));
    }
    const QString b = m_dir->filePath(u"b.jpg"_s);
    const QString refused = m_dir->filePath(u"notes.txt"_s);
    QVERIFY(touch(b));
    QVERIFY(touch(refused));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    QSignalSpy examined(form.get(), &UploadBaseViewController::selectionExamined);
    if (firstDropped) {
        form->dragAndDropFiles(clips + QStringList{refused});
    } else {
        form->setFilePicker(choosing(clips + QStringList{refused}));
        QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    }
    QVERIFY(examined.wait());
    // 61 files were chosen and 60 are probed: notes.txt is refused by its name.
    QCOMPARE(session.encoder->backgroundProbes.size(), 60);
    // After a panel the button pauses for a moment, and a click during that time would be lost.
    // When the first batch was dropped the button was never disabled and this passes immediately.
    QTRY_VERIFY(form->selectFilesButton()->isEnabled());

    form->setFilePicker(choosing(secondCancelled ? QStringList() : QStringList{b}));
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    // A cancelled panel has nothing to examine, so waiting for the signal would only run into the
    // timeout.
    if (!secondCancelled)
        QVERIFY(examined.wait());
    QCOMPARE(names(form->selectedFiles()), listBeforeAnswers);
    QVERIFY(!form->alert());
    // A waiting batch blocks further drops only if it was dropped itself. One chosen in the panel
    // leaves the drop area open.
    QCOMPARE(form->dragAndDropEnabled(), !firstDropped);

    for (const FilePtr &probed : std::as_const(session.encoder->backgroundProbes)) {
        probed->setIsVideo(true);
        probed->setVideoDetail(std::make_shared<VideoDetail>());
        session.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
    }
    // The rows from before the answers stay on top and the clips follow in their chosen order:
    // b.jpg and 60 clips make 61 rows, or 60 after a cancelled panel.
    QStringList expected = listBeforeAnswers;
    for (const QString &clip : std::as_const(clips))
        expected << QFileInfo(clip).fileName();
    QCOMPARE(names(form->selectedFiles()), expected);
    QVERIFY(form->alert());
    QCOMPARE(form->alert()->text(), u"File(s) not supported: notes.txt"_s);
    // An open batch left behind would keep its files from ever being listed or reported, so the
    // count has to be back at zero once the last probe has answered.
    QCOMPARE(form->openSelectionBatches(), 0);
    QVERIFY(form->dragAndDropEnabled());
}

void TestFileForm::answersWhileHiddenWaitForTheFormToReturn()
{
    SessionFixture session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    QVERIFY(touch(a));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->dragAndDropFiles({a});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(session.encoder->backgroundProbes.size(), 1);

    form->setIsVisible(false); // another screen shows
    const FilePtr probed = session.encoder->backgroundProbes.constFirst();
    probed->setIsVideo(true);
    probed->setVideoDetail(std::make_shared<VideoDetail>());
    session.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
    // Proves that the answer was really given while the form was hidden. Without it, the empty
    // list below could also mean that no answer had come.
    QCOMPARE(session.notifications.count(kNotificationDidFinishLoadingDetailsForFile), 1);
    // Nothing entered the list while the form was not showing.
    QVERIFY(form->selectedFiles().isEmpty());
    QCOMPARE(form->filesWaitingForDetails().size(), 1);
    QVERIFY(!form->dragAndDropEnabled());

    // Shown again, the batch is finished, and drops are taken again.
    form->activateView();
    QCOMPARE(names(form->selectedFiles()), QStringList{u"a.mov"_s});
    QVERIFY(form->dragAndDropEnabled());
}

void TestFileForm::answersForOtherFormsAreLeftAlone()
{
    SessionFixture session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    QVERIFY(touch(a));
    // Made by hand because makeForm() would put it in the window. It shares the session with the
    // form that is showing, so both hear of every answer the encoder gives, and only the one whose
    // batch holds the file may act on it.
    auto other = BaseViewController::create<TakesAllForm>(
        ScreenContext{session.manager.get(), m_window.get(), {}, {}, {}, {}, {}});
    auto form = makeForm<TakesAllForm>(session.manager.get());
    other->dragAndDropFiles({a});
    QTRY_VERIFY(!other->isExaminingDrop());
    const FilePtr probed = session.encoder->backgroundProbes.constFirst();
    // No kind or details are set this time: a form with the base's rule lists the file whatever
    // the probe found.
    session.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
    QCOMPARE(other->selectedFiles().size(), 1);
    QVERIFY(form->selectedFiles().isEmpty());
    QVERIFY(form->dragAndDropEnabled());
}

void TestFileForm::probeToolFailureIsSaidOnce()
{
    SessionFixture session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    const QString b = m_dir->filePath(u"b.mkv"_s);
    QVERIFY(touch(a));
    QVERIFY(touch(b));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->dragAndDropFiles({a, b});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(session.encoder->backgroundProbes.size(), 2);
    const QString reason = u"ffprobe could not be started: No such file or directory"_s;
    // Both files fail for the same reason, and each failure is announced before the file is
    // reported as finished. Two announcements must lead to a single alert, and the finished
    // reports must not add the files or a "not supported" message.
    for (const FilePtr &file : std::as_const(session.encoder->backgroundProbes)) {
        // As the encoder marks a file its tool failed on.
        file->setProbeFailure(reason);
        session.encoderDelegate()->didFailToRunTool(file, reason);
        session.encoderDelegate()->didFinishLoadingDetailsForFile(file);
    }
    QVERIFY(form->selectedFiles().isEmpty());
    QVERIFY(form->alert());
    QCOMPARE(form->alert()->text(), reason);
    // The files are not blamed for what the tool did.
    form->alert()->done(QMessageBox::Ok);
    // A second alert waiting its turn would appear after the first is closed, so an alert that
    // stays away shows that the reason was said once.
    QTRY_VERIFY(!form->alert());
}

void TestFileForm::folderEntryRemovedWithItsFiles_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("as dropped") << QString();
    QTest::newRow("with a trailing slash") << u"/"_s;
}

void TestFileForm::folderEntryRemovedWithItsFiles()
{
    QFETCH(QString, suffix);
    SessionFixture session;
    const QString trip = m_dir->filePath(u"Trip"_s);
    QVERIFY(touch(trip + u"/day1/x.jpg"_s));
    QVERIFY(touch(trip + u"/y.png"_s));
    QVERIFY(touch(m_dir->filePath(u"TripNotes/z.jpg"_s))); // shares the name's beginning
    const QString alone = m_dir->filePath(u"alone.pdf"_s);
    QVERIFY(touch(alone));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    // The expected order has the folder entries first, then the files inside the folders in walk
    // order, then the single file. The trailing slash of the second data row must change neither
    // the names nor which files belong to the entry.
    form->dragAndDropFiles({trip + suffix, m_dir->filePath(u"TripNotes"_s), alone});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(names(form->selectedFiles()),
             (QStringList{u"Folder: Trip"_s,
                          u"Folder: TripNotes"_s,
                          u"x.jpg"_s,
                          u"y.png"_s,
                          u"z.jpg"_s,
                          u"alone.pdf"_s}));

    FilesTableView *table = form->filesTableView();
    FileCell *cell = table->cellForRow(0);
    QVERIFY(cell);
    QCOMPARE(cell->filenameText(), u"Folder: Trip"_s);
    // Removing the entry takes the files below Trip/ with it, so six rows become three. z.jpg has
    // to stay: a comparison of bare path beginnings would count TripNotes as part of Trip.
    QTest::mouseClick(cell->removeButton(), Qt::LeftButton);
    QCOMPARE(names(form->selectedFiles()),
             (QStringList{u"Folder: TripNotes"_s, u"z.jpg"_s, u"alone.pdf"_s}));
    QVERIFY(!form->filesPlaceholder()->isVisibleTo(form->view()));

    // Row 0 is asked for again each time because the rows have moved up. The first click takes the
    // TripNotes entry with z.jpg, the second alone.pdf.
    QTest::mouseClick(table->cellForRow(0)->removeButton(), Qt::LeftButton);
    QTest::mouseClick(table->cellForRow(0)->removeButton(), Qt::LeftButton);
    QCOMPARE(form->selectedFiles().size(), 0);
    QVERIFY(form->filesPlaceholder()->isVisibleTo(form->view()));
    QVERIFY(!form->filesTableView()->isVisibleTo(form->view()));
}

void TestFileForm::deleteKeyRemovesTheSelectedRow()
{
    SessionFixture session;
    const QString trip = m_dir->filePath(u"Trip"_s);
    QVERIFY(touch(trip + u"/x.jpg"_s));
    QVERIFY(touch(m_dir->filePath(u"b.pdf"_s)));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->dragAndDropFiles({trip, m_dir->filePath(u"b.pdf"_s)});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(form->selectedFiles().size(), 3);
    FilesTableView *table = form->filesTableView();
    table->setFocus();
    // The rows are the Trip entry, x.jpg and b.pdf. Deleting row 2 removes a plain file; deleting
    // row 0 afterwards takes x.jpg along, as the remove button does.
    table->selectRow(2);
    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(names(form->selectedFiles()), (QStringList{u"Folder: Trip"_s, u"x.jpg"_s}));
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Delete);
    QVERIFY(form->selectedFiles().isEmpty());
    QVERIFY(form->filesPlaceholder()->isVisibleTo(form->view()));
}

// QVERIFY returns without a value and cannot be used here, so failure is told by a null result
// that the caller has to check. The details returned are the same object the file holds, which
// lets a test watch preserveOriginal() change when a key is pressed in the list.
std::shared_ptr<VideoDetail> TestFileForm::formWithOneVideo(SessionFixture &session,
                                                            std::shared_ptr<TakesAllForm> *form)
{
    session.manager->loadProfilesFromBundle();
    const QString a = m_dir->filePath(u"a.mov"_s);
    if (!touch(a))
        return {};
    *form = makeForm<TakesAllForm>(session.manager.get());
    (*form)->filesTableView()->setHasPreserveOriginal(true);
    (*form)->dragAndDropFiles({a});
    // In a helper that returns a value: waited for by hand.
    QElapsedTimer waited;
    waited.start();
    // Gives up after ten seconds. Without event processing the loop could not end, since the
    // worker's result is delivered through the event loop.
    while ((*form)->isExaminingDrop() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if ((*form)->isExaminingDrop())
        return {};
    const FilePtr probed = session.encoder->backgroundProbes.constFirst();
    probed->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setWidth(1920);
    detail->setHeight(1080);
    probed->setVideoDetail(detail);
    session.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
    return detail;
}

void TestFileForm::spaceAndReturnOnTheCurrentRow()
{
    SessionFixture session;
    std::shared_ptr<TakesAllForm> form;
    const std::shared_ptr<VideoDetail> detail = formWithOneVideo(session, &form);
    QVERIFY(detail);
    QCOMPARE(form->selectedFiles().size(), 1);

    FilesTableView *table = form->filesTableView();
    table->setFocus();
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(detail->preserveOriginal());
    // The details and the checkbox are checked separately, because the key has to change the file
    // as well as what the row shows. The cell is fetched anew each time in case the row was given
    // another one.
    QVERIFY(table->cellForRow(0)->preserveOriginalCheckbox()->isSelected());
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(!detail->preserveOriginal());
    QVERIFY(!table->cellForRow(0)->preserveOriginalCheckbox()->isSelected());

    PopUpButton *popup = table->cellForRow(0)->selectFormatPopupButton();
    QTest::keyClick(table, Qt::Key_Return);
    QTRY_VERIFY(popup->view()->isVisible());
    // An open popup takes the keyboard and mouse for itself, so it is closed before the test ends
    // and the window is taken down.
    popup->hidePopup();
}

void TestFileForm::spaceUnticksWhileAlwaysPreserveOriginalIsOn()
{
    // The preference ticks every row as it is filled; unticking one row, by the mouse or by
    // the keyboard, holds until that row is filled again.
    SessionFixture session;
    // Has to be set before the form exists, so that the preference is already on when the row is
    // filled for the first time.
    session.manager->setAlwaysPreserveOriginal(true);
    std::shared_ptr<TakesAllForm> form;
    const std::shared_ptr<VideoDetail> detail = formWithOneVideo(session, &form);
    QVERIFY(detail);

    FilesTableView *table = form->filesTableView();
    QVERIFY(detail->preserveOriginal());
    QVERIFY(table->cellForRow(0)->preserveOriginalCheckbox()->isSelected());
    table->setFocus();
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(!detail->preserveOriginal());
    QVERIFY(!table->cellForRow(0)->preserveOriginalCheckbox()->isSelected());
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(detail->preserveOriginal());
    QVERIFY(table->cellForRow(0)->preserveOriginalCheckbox()->isSelected());
}

void TestFileForm::tabEntersTheListOnARowAndLeavesItInOneStep()
{
    SessionFixture session;
    QStringList paths;
    for (const QString &name : {u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s}) {
        paths.append(m_dir->filePath(name));
        QVERIFY(touch(paths.constLast()));
    }
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->dragAndDropFiles(paths);
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(form->selectedFiles().size(), 3);
    FilesTableView *table = form->filesTableView();
    QVERIFY(!table->currentIndex().isValid());

    // The nearest widget that Tab stops at, before or after the list in the focus chain.
    const auto tabStop = [this, table](bool forward) {
        // The focus chain is a ring through all widgets of the window, including hidden and
        // disabled ones that Tab passes over, so these are skipped. If nothing else qualified, the
        // walk would come round to the table itself.
        QWidget *w = forward ? table->nextInFocusChain() : table->previousInFocusChain();
        while (w
               && !(w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(m_window.get())
                    && w->isEnabled()))
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        return w;
    };

    // Arriving by Tab: the first row is current and shows it, so Delete has a row to take.
    QWidget *before = tabStop(false);
    QVERIFY(before);
    before->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(table->hasFocus());
    QCOMPARE(table->currentIndex().row(), 0);
    QVERIFY(table->selectionModel()->isRowSelected(0, {}));

    // The rows' own buttons are no Tab stops of their own: a whole round of Tab through the
    // window comes back to the list without stopping inside it.
    QWidget *next = table;
    // The limit keeps a broken focus chain from looping forever; the comparison after the loop
    // then fails because Tab never came back to the table. Every key press goes to the widget the
    // previous one moved to.
    for (int step = 0; step < 100; ++step) {
        QTest::keyClick(next, Qt::Key_Tab);
        next = QApplication::focusWidget();
        QVERIFY(next);
        QVERIFY2(next == table || !table->isAncestorOf(next), qPrintable(next->accessibleName()));
        if (next == table)
            break;
    }
    QCOMPARE(next, table);
    QWidget *after = tabStop(true);
    QVERIFY(after);

    // A click on a row is not a keyboard arrival: it selects that row only.
    after->setFocus(Qt::OtherFocusReason);
    // Row 0 is still selected and current from the keyboard part. Clearing both makes the checks
    // below show the effect of the click alone: if it were treated like an arrival by Tab, row 0
    // would be picked as well.
    table->clearSelection();
    table->setCurrentIndex(QModelIndex());
    const QRect second = table->visualRect(table->model()->index(1, 0));
    // visualRect() is in the viewport's coordinates, so the click has to go to the viewport and
    // not to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->currentIndex().row(), 1);
}

void TestFileForm::hiddenSubfolderContributesNothing()
{
    SessionFixture session;
    const QString trip = m_dir->filePath(u"Trip"_s);
    QVERIFY(touch(trip + u"/x.jpg"_s));
    QVERIFY(touch(trip + u"/.cache/y.jpg"_s));
    QVERIFY(touch(trip + u"/.z.jpg"_s));
    QVERIFY(touch(trip + u"/.hidden.mov"_s));
    // This form takes every file, so whatever is absent from the list was left out by the walk and
    // not by an acceptance rule. y.jpg has an ordinary name and is hidden only through the folder
    // it lies in.
    auto form = makeForm<TakesAllForm>(session.manager.get());
    form->dragAndDropFiles({trip});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(names(form->selectedFiles()), (QStringList{u"Folder: Trip"_s, u"x.jpg"_s}));
    // .hidden.mov is of a kind that would be probed, so an empty list of requests shows it was
    // skipped before that stage.
    QVERIFY(session.encoder->backgroundProbes.isEmpty());
}

void TestFileForm::symlinkLoopFinishes()
{
    SessionFixture session;
    const QString trip = m_dir->filePath(u"Trip"_s);
    QVERIFY(touch(trip + u"/inner/x.jpg"_s));
    // Two kinds of loop: one link leads back to the dropped folder, the other to the folder it
    // lies in. Followed, they would give endless paths such as Trip/inner/back/inner/back, and
    // x.jpg would be found over and over.
    QVERIFY(QFile::link(trip, trip + u"/inner/back"_s));
    QVERIFY(QFile::link(trip + u"/inner"_s, trip + u"/inner/self"_s));
    auto form = makeForm<TakesAllForm>(session.manager.get());
    form->dragAndDropFiles({trip});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(names(form->selectedFiles()), (QStringList{u"Folder: Trip"_s, u"x.jpg"_s}));
    QVERIFY(form->dragAndDropEnabled());
}

void TestFileForm::linkOutOfTheDropIsReportedNotFollowed()
{
    SessionFixture session;
    const QString card = m_dir->filePath(u"card"_s);
    const QString secrets = m_dir->filePath(u"secrets"_s);
    QVERIFY(touch(card + u"/A001/clip.jpg"_s));
    QVERIFY(touch(secrets + u"/id_rsa.jpg"_s));
    QVERIFY(touch(m_dir->filePath(u"refused.txt"_s)));
    // The target lies outside the dropped folder. id_rsa.jpg is of an accepted kind, so the only
    // thing that can keep it out of the list is that the link is not followed.
    QVERIFY(QFile::link(secrets, card + u"/A001/keys"_s));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->dragAndDropFiles({card, m_dir->filePath(u"refused.txt"_s)});
    QTRY_VERIFY(!form->isExaminingDrop());
    // The batch is in the list, then the refusals, then what was left out, one alert each.
    QCOMPARE(names(form->selectedFiles()), (QStringList{u"Folder: card"_s, u"clip.jpg"_s}));
    QVERIFY(form->alert());
    QCOMPARE(form->alert()->text(), u"File(s) not supported: refused.txt"_s);
    // The alerts come one after the other: the second appears once the first has been closed. It
    // names the link's own path inside the drop, not the place the link leads to.
    form->alert()->done(QMessageBox::Ok);
    QTRY_VERIFY(form->alert()
                && form->alert()->text().startsWith(u"Some items could not be read"_s));
    QVERIFY2(form->alert()->text().contains(card + u"/A001/keys"_s),
             qPrintable(form->alert()->text()));
    QVERIFY(form->dragAndDropEnabled());
}

void TestFileForm::relativePathFromTheDroppedFolder()
{
    SessionFixture session;
    const QString shots = m_dir->filePath(u"Volumes/Disk/Shots"_s);
    QVERIFY(touch(shots + u"/day2/x.jpg"_s));
    QVERIFY(touch(shots + u"/top.png"_s));
    const QString single = m_dir->filePath(u"single.jpg"_s);
    QVERIFY(touch(single));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->dragAndDropFiles({shots, single});
    QTRY_VERIFY(!form->isExaminingDrop());
    const QList<FilePtr> files = form->selectedFiles();
    QCOMPARE(names(files),
             (QStringList{u"Folder: Shots"_s, u"x.jpg"_s, u"top.png"_s, u"single.jpg"_s}));
    // The path starts with the name of the dropped folder and leaves out everything above it, here
    // Volumes/Disk. A file dropped by itself has no such path.
    QCOMPARE(files.at(1)->relativePath(), u"Shots/day2/x.jpg"_s);
    QCOMPARE(files.at(2)->relativePath(), u"Shots/top.png"_s);
    QVERIFY(files.at(3)->relativePath().isEmpty());
    QVERIFY(files.at(0)->isFolderEntry());
    // An entry stands for its folder in the list and adds nothing to the total, since the files
    // inside are counted one by one.
    QCOMPARE(files.at(0)->size(), 0.0);
    QCOMPARE(files.at(1)->size(), 1.0);
    // A file of the folder keeps the one the walk found, so that another put under its name
    // is never sent in its place.
    struct stat found = {};
    // The device and inode numbers name the file itself and not its path. A different file put
    // under the same name while this one exists has another inode and would not compare equal.
    QCOMPARE(::stat(QFile::encodeName(shots + u"/day2/x.jpg"_s).constData(), &found), 0);
    QCOMPARE(files.at(1)->identity(),
             (FileIdentity{quint64(found.st_dev), quint64(found.st_ino), true}));
    // The row shows the relative path under the name.
    FileCell *cell = form->filesTableView()->cellForRow(1);
    QVERIFY(cell);
    QCOMPARE(cell->relPathLabel()->text(), u"Shots/day2/x.jpg"_s);
}

void TestFileForm::missingDroppedPathIsSkipped()
{
    SessionFixture session;
    const QString real = m_dir->filePath(u"here.jpg"_s);
    QVERIFY(touch(real));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    // The missing path comes first, so the test also shows that it does not stop the ones after
    // it. Unlike a link left out of a folder, it is passed over without an alert.
    form->dragAndDropFiles({m_dir->filePath(u"gone.jpg"_s), real});
    QTRY_VERIFY(!form->isExaminingDrop());
    QCOMPARE(names(form->selectedFiles()), QStringList{u"here.jpg"_s});
    QVERIFY(!form->alert());
}

void TestFileForm::realDropOfLocalFiles()
{
    SessionFixture session;
    const QString real = m_dir->filePath(u"dropped.png"_s);
    QVERIFY(touch(real));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    DragAndDropDestinationView *area = form->dragAndDropDestinationView();
    QMimeData mime;
    // page.png would pass the rule for its kind, so its absence from the list shows that addresses
    // which are not local files are dropped from the batch.
    mime.setUrls({QUrl(u"https://example.org/page.png"_s), QUrl::fromLocalFile(real)});
    const QPoint at = area->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area, &enter);
    QVERIFY(enter.isAccepted());
    // The source offers copy and move. Copy has to be the answer, since a source that is told
    // "move" may delete its own file afterwards.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QVERIFY(area->isHighlighted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(!area->isHighlighted());
    QTRY_COMPARE(names(form->selectedFiles()), QStringList{u"dropped.png"_s});

    // Over the list itself the drag reaches the area all the same.
    const QString second = m_dir->filePath(u"second.pdf"_s);
    QVERIFY(touch(second));
    QWidget *viewport = form->filesTableView()->viewport();
    QVERIFY(viewport->isVisible());
    QMimeData more;
    more.setUrls({QUrl::fromLocalFile(second)});
    QDragEnterEvent enterList(QPoint(20, 20), Qt::CopyAction, &more, Qt::LeftButton, {});
    // Sent to the viewport, the widget that lies under the pointer there. The area is highlighted
    // and receives the drop even though neither event was addressed to it.
    QApplication::sendEvent(viewport, &enterList);
    QVERIFY(enterList.isAccepted());
    QVERIFY(area->isHighlighted());
    QDropEvent dropList(QPointF(20, 20), Qt::CopyAction, &more, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &dropList);
    QTRY_COMPARE(names(form->selectedFiles()), (QStringList{u"dropped.png"_s, u"second.pdf"_s}));
}

void TestFileForm::thousandsOfFilesInFewUpdates_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("updates");
    // The folder entry, then the files by 1,000 to 2,000 rows (or all that are left) per
    // update: between fewest and updates updates.
    QTest::newRow("3,000 files") << 3000 << 3 << 4;
    // The entry takes one update. 12,000 files then need 6 updates of 2,000 or 12 of 1,000, which
    // gives 7 to 13. In the same way 3,000 files need 2 or 3, which gives 3 to 4.
    QTest::newRow("12,000 files") << 12000 << 7 << 13;
}

void TestFileForm::thousandsOfFilesInFewUpdates()
{
    QFETCH(int, files);
    QFETCH(int, fewest);
    QFETCH(int, updates);
    SessionFixture session;
    const QString big = m_dir->filePath(u"Big"_s);
    // Files are spread over ten folders by the last digit, so number 13 becomes sub3/pic00013.jpg.
    // The padding makes the text order within a folder equal to the number order, which the
    // comparison with the sorted list depends on.
    for (int i = 0; i < files; ++i)
        QVERIFY(touch(big + u"/sub%1/pic%2.jpg"_s.arg(i % 10).arg(i, 5, 10, QLatin1Char('0'))));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    // Every emission is one update of the list, however many rows it brings. The spy is attached
    // before the drop so that the entry's own insertion is counted too.
    QSignalSpy inserted(form->filesTableView()->fileListModel(), &QAbstractItemModel::rowsInserted);
    form->dragAndDropFiles({big});
    QTRY_VERIFY_WITH_TIMEOUT(!form->isExaminingDrop(), kProbeWait);
    QCOMPARE(form->selectedFiles().size(), files + 1);
    QVERIFY2(inserted.size() >= fewest && inserted.size() <= updates,
             qPrintable(QString::number(inserted.size())));
    // However many updates, the walk's order (here the relative paths' own order).
    QStringList relative;
    // Starts at index 1 because the folder entry at the top is no file of the walk.
    for (const FilePtr &file : form->selectedFiles().mid(1))
        relative << file->relativePath();
    QStringList sorted = relative;
    sorted.sort();
    QCOMPARE(relative, sorted);
    QVERIFY(form->dragAndDropEnabled());
    // Only the rows in view have cells.
    QVERIFY(form->filesTableView()->visibleCells().size() < 40);
    form->filesTableView()->scrollToBottom();
    // With the entry at row 0, the last file is at row number files. It has a cell only now that
    // the list has been scrolled down to it.
    QVERIFY(form->filesTableView()->cellForRow(files));
}

void TestFileForm::listKeepsTheChosenOrder_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("open panel") << false;
    QTest::newRow("drop") << true;
}

// The probes answer in any order (here the first file's last): the rows come in the order
// the files were chosen, not in the order of the answers.
void TestFileForm::listKeepsTheChosenOrder()
{
    QFETCH(bool, dropped);
    SessionFixture session;
    // The three .mov files need a probe while b.jpg and d.pdf are ready at once. A list filled as
    // answers arrive would start with b.jpg, so the mix makes a wrong order visible.
    const QStringList chosen{u"a.mov"_s, u"b.jpg"_s, u"c.mov"_s, u"d.pdf"_s, u"e.mov"_s};
    QStringList paths;
    for (const QString &name : chosen) {
        paths << m_dir->filePath(name);
        QVERIFY(touch(paths.last()));
    }
    auto form = makeForm<TakesAllForm>(session.manager.get());
    if (dropped) {
        form->dragAndDropFiles(paths);
        // Nothing is looked at inside the call: the paths go to a worker.
        QVERIFY(form->isExaminingDrop());
        QVERIFY(session.encoder->backgroundProbes.isEmpty());
        QTRY_VERIFY(!form->isExaminingDrop());
    } else {
        form->setFilePicker(choosing(paths));
        form->selectFilesButtonDidTouch();
    }
    QTRY_COMPARE(session.encoder->backgroundProbes.size(), 3);
    const QList<FilePtr> probes = session.encoder->backgroundProbes;
    // Answers e.mov, then c.mov, then a.mov. The signed index is needed for the loop to end once
    // it falls below zero.
    for (qsizetype i = probes.size() - 1; i >= 0; --i) {
        probes.at(i)->setIsVideo(true);
        probes.at(i)->setVideoDetail(std::make_shared<VideoDetail>());
        session.encoderDelegate()->didFinishLoadingDetailsForFile(probes.at(i));
    }
    QTRY_COMPARE(names(form->selectedFiles()), chosen);
}

void TestFileForm::filesFromOutsideWaitForAnOpenBatch()
{
    SessionFixture session;
    const QString a = m_dir->filePath(u"a.mov"_s);
    const QString b = m_dir->filePath(u"b.jpg"_s);
    QVERIFY(touch(a));
    QVERIFY(touch(b));
    auto form = makeForm<TakesAllForm>(session.manager.get());
    form->dragAndDropFiles({a});
    QTRY_VERIFY(!form->isExaminingDrop());
    form->addFilesFromPaths({b}); // comes while a.mov is being probed
    QTRY_VERIFY(!form->isExaminingDrop());
    // b.jpg needs no probe and could have been listed straight away. It is still held back,
    // because files from outside wait until the open batch is complete.
    QVERIFY(form->selectedFiles().isEmpty());
    session.encoderDelegate()->didFinishLoadingDetailsForFile(
        session.encoder->backgroundProbes.constFirst());
    // Directly after the answer only the first batch is in the list. The waiting paths are
    // examined on the worker from here on, so b.jpg arrives later, through the event loop.
    QCOMPARE(names(form->selectedFiles()), QStringList{u"a.mov"_s});
    QTRY_COMPARE(names(form->selectedFiles()), (QStringList{u"a.mov"_s, u"b.jpg"_s}));
}

void TestFileForm::titleBarButtons()
{
    SessionFixture session;
    // Access is set before the form is made, because activation decides which of the title-bar
    // buttons are inert.
    session.manager->setHasMediaLibAccess(true);
    session.manager->setHasProjectsAccess(false);
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    QWidget *bar = m_window->titleBarView();
    // The frames join without gaps: 500 + 135 = 635 and 635 + 125 = 760. Changing one width moves
    // every button to its right.
    const struct
    {
        ButtonWithImage *button;
        QRect frame;
    } expected[] = {{form->mediaLibButton(), {500, 5, 135, 28}},
                    {form->projectButton(), {635, 5, 125, 28}},
                    {form->localButton(), {760, 5, 120, 28}}};
    for (const auto &e : expected) {
        QVERIFY(e.button);
        QCOMPARE(e.button->parentWidget(), bar);
        QCOMPARE(e.button->geometry(), e.frame);
        QVERIFY(e.button->disableAfterSelected());
        QVERIFY(!e.button->accessibleName().isEmpty());
    }
    QVERIFY(form->userButton());
    // Its own button and the one of a destination without access are inert.
    QVERIFY(form->mediaLibButton()->isSelected());
    QVERIFY(form->projectButton()->isSelected());
    QVERIFY(!form->localButton()->isSelected());
    QTest::mouseClick(form->mediaLibButton(), Qt::LeftButton);
    QTest::mouseClick(form->projectButton(), Qt::LeftButton);
    QCOMPARE(form->mediaLibTouches, 0);
    QCOMPARE(form->projectTouches, 0);
    QTest::mouseClick(form->localButton(), Qt::LeftButton);
    QCOMPARE(form->localTouches, 1);

    // Activated again: fresh buttons, "Upload files" enabled again.
    form->uploadButton()->setEnabled(false);
    form->activateView();
    QVERIFY(form->uploadButton()->isEnabled());
    // Three and not six: activation has to remove the buttons of the previous one, or they would
    // pile up on top of each other in the bar.
    QCOMPARE(bar->findChildren<ButtonWithImage *>(Qt::FindDirectChildrenOnly).size(), 3);
}

void TestFileForm::titleBarCaptionsFollowTheLanguage()
{
    // The destination switch's words are drawn by the buttons, not baked into their pictures,
    // so they are in the user's language and fit their tabs there too.
    Translations::uninstall();
    Translations::install(QLocale(QLocale::German));
    // Back to the English texts every test of this file starts with.
    const auto restore = qScopeGuard([] {
        // Runs however the test is left, including the early return of a failed check, so that a
        // failure here does not hand German texts to the tests that follow.
        Translations::uninstall();
        Translations::install(QLocale(QLocale::English, QLocale::UnitedStates));
    });
    SessionFixture session;
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    const QFontMetrics metrics(Theme::boldFont(12));
    const struct
    {
        ButtonWithImage *button;
        QString caption;
    } expected[] = {{form->mediaLibButton(), u"Mediathek"_s},
                    {form->projectButton(), u"Projekte"_s},
                    {form->localButton(), u"Lokal"_s}};
    for (const auto &e : expected) {
        QCOMPARE(e.button->captionTitle(), e.caption);
        QCOMPARE(e.button->accessibleName(), e.caption);
        // glyph, gap and insets: what ButtonWithImage leaves for the title
        QVERIFY2(metrics.horizontalAdvance(e.caption) <= e.button->width() - 2 * 8 - 14 - 6,
                 qPrintable(e.caption));
    }
    // The empty list's drop hint is drawn by its view too.
    QCOMPARE(form->filesPlaceholder()->captionTitle(), u"Dateien oder Ordner ablegen"_s);
    QCOMPARE(form->filesPlaceholder()->captionDetail(),
             u"oder \u201eDateien ausw\u00e4hlen\u201c verwenden"_s);
    // The title of the hint has 252 pixels in its 15-point bold font.
    QVERIFY(
        QFontMetrics(Theme::boldFont(15)).horizontalAdvance(form->filesPlaceholder()->captionTitle())
        <= 260 - 8);
}

void TestFileForm::addFilesActionFollowsTheFormShowing()
{
    SessionFixture session;
    QAction *addFiles = m_window->addFilesAction();
    QCOMPARE(addFiles->shortcut(), QKeySequence(QKeySequence::Open));
    // No screen, or one that is no form: nothing to add files to.
    QVERIFY(!addFiles->isEnabled());
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    QVERIFY(addFiles->isEnabled());
    int panels = 0;
    form->setFilePicker([&](QWidget *, std::function<void(const QStringList &)> done) {
        ++panels;
        // Cancels within the call, so the form is left only with the button's short pause, which
        // the test waits out before it tries the action again.
        done({});
    });
    // Shortcuts are matched against the active window, so without this the key sequence might
    // reach nothing.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keySequence(m_window.get(), QKeySequence(QKeySequence::Open));
    QCOMPARE(panels, 1);
    // Once the button is back, the menu's action opens the panel as well.
    QTRY_VERIFY(form->selectFilesButton()->isEnabled());
    addFiles->trigger();
    QCOMPARE(panels, 2);

    ScreenContext context;
    context.shell = m_window.get();
    m_window->navigationView()->pushViewController(BaseViewController::create<BaseViewController>(
                                                       context),
                                                   false);
    QVERIFY(!addFiles->isEnabled());
    // Makes sure the button is ready again. The unchanged count below is then due to the disabled
    // action and not to the pause that follows a panel.
    QTRY_VERIFY(form->selectFilesButton()->isEnabled());
    QTest::keySequence(m_window.get(), QKeySequence(QKeySequence::Open));
    QCOMPARE(panels, 2);
}

void TestFileForm::standardPanelFiltersMediaAndStartsWhereItLastChose()
{
    SessionFixture session;
    // Forgets the folder an earlier run may have left, since the first panel is expected to start
    // in Videos. This has to be the same settings store the standard picker uses, and it is
    // cleared again at the end.
    QSettings(u"Orrindale"_s, u"Pavlex"_s).remove(u"lastFileDialogFolder"_s);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // The folder may not exist for a test user, and a dialog cannot start in a folder that is not
    // there.
    QVERIFY(QDir().mkpath(videos));
    const QString chosen = m_dir->filePath(u"shoot/x.jpg"_s);
    QVERIFY(touch(chosen));
    auto form = makeForm<MediaLikeForm>(session.manager.get());
    form->setFilePicker(UploadBaseViewController::standardFilePicker());

    const auto openPanel = [&]() -> QFileDialog * {
        // A failing QTRY_VERIFY returns without a value, which a function returning a pointer does
        // not allow, so it sits in a small lambda of its own. A failure leaves only that lambda;
        // the caller's check of the pointer catches a dialog that never appeared.
        [&] { QTRY_VERIFY(form->selectFilesButton()->isEnabled()); }();
        form->selectFilesButtonDidTouch();
        QFileDialog *dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = m_window->findChild<QFileDialog *>())); }();
        return dialog;
    };

    QFileDialog *dialog = openPanel();
    QVERIFY(dialog);
    // Nothing keeps the desktop's own dialog out.
    QVERIFY(!dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    const QStringList filters = dialog->nameFilters();
    QCOMPARE(filters.size(), 2);
    QVERIFY2(filters.at(0).startsWith(u"Media files ("_s), qPrintable(filters.at(0)));
    // Takes what follows the first bracket, cuts the closing one and splits at the spaces: "Media
    // files (*.mov *.mp4)" becomes "*.mov" and "*.mp4". Both *.mov and *.MOV are looked for
    // because name patterns can be case-sensitive.
    const QStringList patterns = filters.at(0).section(u'(', 1).chopped(1).split(u' ');
    for (const QString &pattern : {u"*.mov"_s, u"*.MOV"_s, u"*.mp4"_s, u"*.wav"_s, u"*.jpg"_s})
        QVERIFY2(patterns.contains(pattern), qPrintable(pattern));
    QCOMPARE(filters.at(1), u"All files (*)"_s);
    QCOMPARE(dialog->selectedNameFilter(), filters.at(0));
    // Never used before: the user's Videos folder.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(videos).canonicalPath());

    dialog->setDirectory(QFileInfo(chosen).absolutePath());
    dialog->selectFile(QFileInfo(chosen).fileName());
    // As the dialog's Open button does (accept() is the dialog's own).
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QTRY_COMPARE(names(form->selectedFiles()), QStringList{u"x.jpg"_s});

    // The next panel starts where the last one chose.
    dialog = openPanel();
    QVERIFY(dialog);
    // Canonical paths resolve symbolic links, so a temporary folder that is reached through a link
    // still compares equal.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(),
             QDir(QFileInfo(chosen).absolutePath()).canonicalPath());
    dialog->reject();
    QSettings(u"Orrindale"_s, u"Pavlex"_s).remove(u"lastFileDialogFolder"_s);
}

void TestFileForm::summaryLineCountsTheBatchAndTheSpaceLeft()
{
    // The English plurals, whatever an earlier case of this file left installed.
    Translations::uninstall();
    Translations::install(QLocale(QLocale::English, QLocale::UnitedStates));
    SessionFixture session;
    // The sizes are picked for the decimal units of the line: 1,500 + 2,500 = 4,000 bytes read as
    // 4 KB, and the 1,000 of c.pdf bring it to 5 KB.
    QVERIFY(touch(m_dir->filePath(u"a.jpg"_s), QByteArray(1500, 'a')));
    QVERIFY(touch(m_dir->filePath(u"b.png"_s), QByteArray(2500, 'b')));
    QVERIFY(touch(m_dir->filePath(u"Trip/c.pdf"_s), QByteArray(1000, 'c')));
    auto form = makeForm<TakesAllForm>(session.manager.get());
    QLabel *line = form->summaryLabel();
    // Nothing to sum up yet.
    QVERIFY(!line->isVisibleTo(form->view()));

    // The server has not said how much room the account has: no free space is made up.
    form->setFilePicker(choosing({m_dir->filePath(u"a.jpg"_s), m_dir->filePath(u"b.png"_s)}));
    form->selectFilesButtonDidTouch();
    QTRY_VERIFY(line->isVisibleTo(form->view()));
    QCOMPARE(line->text(), u"2 files, 4 KB"_s);

    // Its figures come: 6 MB of 10 MB are left.
    session.manager->setStorageQuota(10'000'000);
    session.manager->setStorageUsed(4'000'000);
    // Emitted by hand after both figures are set, in place of a server's answer. The line is
    // compared right away, so the form has to update within the signal.
    emit session.manager->quotaRequestFinished(true);
    QCOMPARE(line->text(), u"2 files, 4 KB · 6 MB free"_s);
    QCOMPARE(line->palette().color(QPalette::WindowText), Theme::muted());

    // A dropped folder: its entry is no file of the batch.
    form->dragAndDropFiles({m_dir->filePath(u"Trip"_s)});
    // Four rows but three files: a.jpg, b.png, the Trip entry and c.pdf.
    QTRY_COMPARE(form->selectedFiles().size(), 4);
    QCOMPARE(line->text(), u"3 files, 5 KB · 6 MB free"_s);

    // More than fits: the line says so in the failure colour before Upload is pressed.
    session.manager->setStorageUsed(9'997'000);
    // 10,000,000 - 9,997,000 leaves 3,000 bytes for a batch of 5,000, which turns the line to the
    // failure colour.
    emit session.manager->quotaRequestFinished(true);
    QCOMPARE(line->text(), u"3 files, 5 KB · 3 KB free"_s);
    QCOMPARE(line->palette().color(QPalette::WindowText), Theme::danger());

    // One file removed as the user would: the line follows.
    form->filesTableView()->selectRow(1);
    // Row 1 is b.png. Without it 1,500 + 1,000 = 2,500 bytes remain, which is shown rounded as 3
    // KB and fits into the 3,000 that are free, so the colour goes back to muted.
    form->filesTableView()->removeSelectedFiles();
    QCOMPARE(line->text(), u"2 files, 3 KB · 3 KB free"_s);
    QCOMPARE(line->palette().color(QPalette::WindowText), Theme::muted());
    form->clearFilesTableView();
    QVERIFY(!line->isVisibleTo(form->view()));

    // Where nothing is uploaded the account's room does not matter.
    auto local = makeForm<KeepsLocalForm>(session.manager.get());
    local->setFilePicker(choosing({m_dir->filePath(u"a.jpg"_s)}));
    local->selectFilesButtonDidTouch();
    // The session still has its 3 KB of free space, yet the line does not mention it, because
    // KeepsLocalForm checks no quota. The 1,500 bytes are rounded up to 2 KB.
    QTRY_COMPARE(local->summaryLabel()->text(), u"1 file, 2 KB"_s);
    QCOMPARE(local->summaryLabel()->palette().color(QPalette::WindowText), Theme::muted());
}

// Supplies main() with the application object the widgets need. The .moc file has to be included
// below because the test class, with its Q_OBJECT, is defined in a source file and not in a
// header.
QTEST_MAIN(TestFileForm)
#include "tst_fileform.moc"
