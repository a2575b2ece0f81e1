// The three destination forms on the real widgets. Against pavlex-devserver with real ffmpeg:
// uploads to the Media Library (a category, credits, tags; and none), managed tagging, a
// dropped folder into a nested project folder, and a local encode, each checked by what the
// server stored or what was written. Against the session's fakes: the refusals, the load
// failures, the remembered choices, the category's credits, the title-bar buttons and the
// return from the account screen.

#include "DevServer.h"
#include "DevServerSession.h"
#include "MainWindow.h"
#include "NotificationRecorder.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "encoding/ProfileStore.h"
#include "model/Credit.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/User.h"
#include "model/VideoDetail.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "screens/UploadProgressViewController.h"
#include "server/ServerDelegate.h"
#include "server/ServerSettings.h"
#include "session/DataManager.h"
#include "session/RunModel.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"
#include "views/ButtonWithIcon.h"
#include "views/ButtonWithImage.h"
#include "views/Checkbox.h"
#include "views/CreditsView.h"
#include "views/FileCell.h"
#include "views/FilesTableView.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/InputView.h"
#include "views/PathDisplay.h"
#include "views/PopUpButton.h"
#include "views/RoundedButton.h"
#include "views/TagButton.h"
#include "views/TagsView.h"

#include "ui_UploadProgressViewController.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the three destination forms by clicks and key presses and checks what came of them. A
// test builds its session, either a ServerSession signed in to one of two shared DevServers or a
// SessionFixture, and then stacks the forms in the window that init() made. With a DevServer it
// waits for storedUploads() to grow; with a fixture it posts the answers and delegate calls
// itself. The servers, the notification center and the chosen output folder outlive a test, so
// uploads are counted from a mark taken beforehand and server switches are reset after use.
constexpr int kLongWait = 120000;
constexpr double kMiB = 1024.0 * 1024.0;
// Sizes and quotas are bytes held in doubles, so 25 * kGiB gives 26,843,545,600 exactly, where an
// int would overflow.
constexpr double kGiB = 1024.0 * kMiB;

// Makes the parent folders too and replaces a file that is already there. It returns false when
// the file can't be opened or takes fewer bytes than given, so callers wrap it in QVERIFY.
bool touch(const QString &path, const QByteArray &content = "x"_ba)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file record of a given size, as the list holds it after intake.
FilePtr sized(const QString &path, double size)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setSize(size);
    return file;
}

// Stands in for the file dialog by answering at once, inside the click that asked. The paths are
// captured by value because the form keeps the picker and may call it long after this function has
// returned.
UploadBaseViewController::FilePicker choosing(const QStringList &paths)
{
    return [paths](QWidget *, std::function<void(const QStringList &)> done) { done(paths); };
}

// The visible alert's text, or empty.
QString alertText(BaseViewController *screen)
{
    // An alert that exists but has been closed counts as none, so a test that closes one and waits
    // for the next doesn't read the old text.
    return screen->alert() && screen->alert()->isVisible() ? screen->alert()->text() : QString();
}

void closeAlert(BaseViewController *screen)
{
    if (screen->alert())
        screen->alert()->done(QMessageBox::Ok);
}

// Gives the titles in list order, with an empty first item as an empty string. A null and an empty
// QString compare equal, so tests can write QString() for it.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Chooses the item with the title as a user would by keyboard: typing its first word (the
// pop-up's search), or Home for the empty first item. Typing, not stepping with the arrows,
// so that categories passed on the way are not chosen (each choice loads its lists).
void chooseByKeyboard(QComboBox *box, const QString &title)
{
    // A failed check returns from this helper alone and the calling test runs on. Callers that
    // need the choice for their next steps ask QTest::currentTestFailed() or check the outcome
    // themselves.
    QVERIFY2(box->findText(title) >= 0, qPrintable(title));
    box->setFocus();
    if (title.isEmpty())
        QTest::keyClick(box, Qt::Key_Home);
    else {
        // A fresh search: what was typed into this pop-up a moment ago is forgotten.
        box->view()->keyboardSearch(QString());
        // Only the first word is typed, "Harbour" for "Harbour Lights (feature)", so it has to be
        // enough to tell the item from the others in the list. The comparison below fails when the
        // search stopped at another item.
        QTest::keyClicks(box, title.section(u' ', 0, 0));
    }
    QCOMPARE(box->currentText(), title);
}

void typeInto(QWidget *field, const QString &text)
{
    // The field is not emptied first: the keys go in at its cursor, so typing twice into one field
    // joins the texts.
    field->setFocus();
    QTest::keyClicks(field, text);
}

void addTag(UploadBaseViewController *form, const QString &tag)
{
    // Needs the free tag field. Under managed tagging that field is hidden, and the tests choose
    // from the tag pop-up before they click the same button.
    typeInto(form->tagsView()->tagTextField(), tag);
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
}

// A repeated field is stored as a list, a single one as its text.
QStringList listField(const QJsonObject &fields, const QString &name)
{
    // One tag "sailing" arrives as a string and gives a list of one; two tags arrive as an array
    // and give both in order. A field that is absent gives an empty list, which fails a comparison
    // with the expected tags.
    const QJsonValue value = fields.value(name);
    if (value.isString())
        return {value.toString()};
    return value.toVariant().toStringList();
}

QJsonObject fieldsOf(const QJsonObject &upload)
{
    return upload.value(u"fields"_s).toObject();
}

// A signed-in session against the devserver, with the real encoder.
struct ServerSession
{
    explicit ServerSession(const DevServer &server)
    {
        // Each devserver has its own CA; requests read the trusted one when they are made.
        ServerSettings::setTrustedCAFile(server.caPath());
        // A constructor can't report a failed sign-in, so tests ask signedIn() before they use the
        // manager; it is false both without a manager and without a user.
        manager = DevServerSession::signIn(server.host(),
                                           dir.filePath(u"work"_s),
                                           &profiles,
                                           notifications);
    }
    // The encoder is stopped before the members go, so that no encode is left running when the
    // work folder is removed with dir.
    ~ServerSession()
    {
        if (manager)
            manager->stopEncoding();
    }
    bool signedIn() const { return manager && manager->loggedinUser(); }

    // The order of these members matters. The manager is given the work folder's path, a pointer
    // to profiles, and the notifications, so it is declared last: members are destroyed in
    // reverse, and it goes before what it uses.
    QTemporaryDir dir;
    ProfileStore profiles;
    NotificationRecorder notifications;
    std::unique_ptr<DataManager> manager;
};

QJsonObject freeTaggingData()
{
    // The ids here are what the upload tests look for. Category 3 is Documentaries, and its
    // credits 30 (Director) and 31 (Producer) come back as the fields credits_30 and credits_31.
    // The flag managed_tags is the string "false", not a JSON boolean.
    const QJsonArray permissions{QJsonObject{{u"table"_s, u"media"_s}, {u"access"_s, true}},
                                 QJsonObject{{u"table"_s, u"projects"_s}, {u"access"_s, true}}};
    const auto row = [](int id, const QString &name) {
        return QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {u"status"_s, u"active"_s}};
    };
    // The category argument ties a credit to one media type. Reporter belongs to 1, so choosing
    // Documentaries (3) has to show two credits and not three.
    const auto credit = [](int id, int category, const QString &name, int order) {
        return QJsonObject{{u"id"_s, id},
                           {u"media_type_id"_s, category},
                           {u"attribute_name"_s, name},
                           {u"status"_s, u"active"_s},
                           {u"sort_order"_s, order}};
    };
    return QJsonObject{{u"accounts"_s,
                        QJsonArray{QJsonObject{{u"id"_s, 7},
                                               {u"username"_s, u"demo"_s},
                                               {u"password"_s, u"demo"_s},
                                               {u"permissions"_s, permissions},
                                               {u"quota"_s,
                                                QJsonObject{{u"total"_s, 25}, {u"used"_s, 0}}}}}},
                       {u"tagging_option"_s,
                        QJsonObject{{u"status"_s, u"success"_s}, {u"managed_tags"_s, u"false"_s}}},
                       {u"tables"_s,
                        QJsonObject{{u"media_type"_s,
                                     QJsonArray{row(1, u"News"_s), row(3, u"Documentaries"_s)}},
                                    {u"media_attribute_type"_s,
                                     QJsonArray{credit(10, 1, u"Reporter"_s, 1),
                                                credit(30, 3, u"Director"_s, 1),
                                                credit(31, 3, u"Producer"_s, 2)}}}}};
}

// Catalogue entries (projects, folders) as the server lists them, by name alone.
template<typename Entry>
QList<std::shared_ptr<Entry>> named(const QStringList &names)
{
    // The entries carry no ID, so they suit tests that look at titles, order or depth. A test that
    // checks an ID sent to the server has to set one itself.
    QList<std::shared_ptr<Entry>> entries;
    for (const QString &name : names) {
        auto entry = std::make_shared<Entry>();
        entry->setName(name);
        entries << entry;
    }
    return entries;
}

// Posts a session notification with its object, as the session does when an answer comes.
template<typename Value>
void post(const QString &notification, const Value &value)
{
    // The variant holds exactly the type deduced from the argument, so lists are passed with their
    // full type, such as QList<ProjectPtr>; a bare braced list would not compile. Tests look at
    // the form on the next line, which works because the form handles the notification before
    // post() returns.
    NotificationCenter::defaultCenter().post(notification, QVariant::fromValue(value));
}

// The free-tagging server's documentary: its category, the director's credit and two tags.
void fillInADocumentary(UploadToMediaLibraryViewController *form)
{
    chooseByKeyboard(form->selectCategoryPopupButton(), u"Documentaries"_s);
    // The credit fields are made when the server's answer arrives, some time after the choice.
    // Without this wait, at(0) below would index an empty list.
    QTRY_COMPARE_WITH_TIMEOUT(form->creditsView()->creditInputViews().size(), 2, 30000);
    // The first field is the director's, because its sort order is 1. The producer's stays empty
    // on purpose: the upload test checks that an empty credit is not sent.
    typeInto(form->creditsView()->creditInputViews().at(0)->textField(), u"Jo Marlow"_s);
    addTag(form, u"wildlife"_s);
    addTag(form, u"night shoot"_s);
}

// A screen of the stack below the forms (sign-in, destination, account).
class Filler : public BaseViewController
{
public:
    using BaseViewController::BaseViewController;
};

} // namespace

// init() and cleanup() make and destroy the window and the forms for each test, while the two
// servers and the clips are made once in initTestCase(). The typed pointers name the same forms
// that sit in the navigation stack. A test has to call openForms(), openSignedIn() or makeStack()
// before it uses them, since they are null until then.
class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // against the devserver
    void mediaLibraryUploadWithCategoryCreditsAndTags();
    void mediaLibraryUploadWithoutCategory();
    void managedTaggingOffersOnlyTheCategoryTags();
    void projectUploadOfADroppedFolderIntoANestedFolder();
    void localEncodeIntoAChosenFolder();
    void lateAnswersForAnEarlierCategoryAreIgnored();
    void lateFoldersForAnEarlierProjectAreIgnored();
    void aListIsAskedForOnceWhileItLoads_data();
    void aListIsAskedForOnceWhileItLoads();
    void cancelGivesBackWhatWasNotUploaded();

    // against the fakes
    void mediaLibraryRefusals_data();
    void mediaLibraryRefusals();
    void projectRefusals_data();
    void projectRefusals();
    void localRefusalsAndOutputFolder();
    void loadFailuresShowTheServersMessage_data();
    void loadFailuresShowTheServersMessage();
    void categoryChangeLoadsCreditsAndEmptyCategoryKeepsTags();
    void rememberedProjectAndFolderByTitle();
    void folderTreeByIndentation();
    void inaccessibleDestinationIsSelectedAndInert();
    void switchingFormsAndReturnFromTheAccountScreen();
    void tabRunsThroughEachFormInOrder_data();
    void tabRunsThroughEachFormInOrder();
    void cancelGivesBackTheProjectFormsFields();
    void cancelOfALocalRunGivesBackWhatWasNotEncoded();

private:
    void makeStack(DataManager *session);
    void openForms(DataManager *session, int index);
    QJsonObject uploadPoster(UploadBaseViewController *form, const DevServer &server);
    bool openSignedIn(ServerSession &session, int index);
    NavigationViewController *navigation() const { return m_window->navigationViewController(); }
    void showForm(int index);

    QTemporaryDir m_dir;
    DevServer m_freeServer;    // free tags, two categories
    DevServer m_managedServer; // the demo data: managed tags, projects with folder trees
    std::unique_ptr<MainWindow> m_window;
    std::shared_ptr<UploadToMediaLibraryViewController> m_media;
    std::shared_ptr<UploadToProjectsViewController> m_projects;
    std::shared_ptr<LocalEncodeViewController> m_local;
    int m_accountScreensMade = 0;
};

void TestForms::initTestCase()
{
    // A skip in initTestCase() skips every test of the class, those on the fakes as well.
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()
        || QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
    // Registers the shared file pointer as a meta type, which queued signals need to carry it as
    // an argument.
    qRegisterMetaType<FilePtr>();
    Fonts::installSubstitutions();
    QVERIFY(m_dir.isValid());
    // The data is given before start(), so the server has it from its first request on. The
    // managed server gets no file and runs on its own data.
    QVERIFY(m_freeServer.setDataFile(freeTaggingData()));
    QVERIFY2(m_freeServer.start(), qPrintable(m_freeServer.errorString()));
    QVERIFY2(m_managedServer.start(), qPrintable(m_managedServer.errorString()));
    QCOMPARE(m_freeServer.caPath().isEmpty(), false);
    QVERIFY(TestSupport::makeClip(m_dir.filePath(u"clip.mov"_s)));
    // Shots holds its two files one level down, in day1 and day2, so that dropping it shows
    // whether the relative paths survive the upload.
    QVERIFY(TestSupport::makeClip(m_dir.filePath(u"Shots/day1/take.mov"_s)));
    QVERIFY(touch(m_dir.filePath(u"Shots/day2/x.jpg"_s)));
    QVERIFY(touch(m_dir.filePath(u"poster.jpg"_s)));
}

void TestForms::init()
{
    TestSupport::failOnFaultWarnings();
    m_window = std::make_unique<MainWindow>();
    // The size is fixed because some checks depend on it:
    // categoryChangeLoadsCreditsAndEmptyCategoryKeepsTags() needs a column taller than the scroll
    // area's viewport.
    m_window->resize(900, 638);
    m_window->show();
    // Focus, key presses and isVisible() need a window that is really on screen, so the test waits
    // for it here.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_accountScreensMade = 0;
}

void TestForms::cleanup()
{
    for (BaseViewController *screen : {static_cast<BaseViewController *>(m_media.get()),
                                       static_cast<BaseViewController *>(m_projects.get()),
                                       static_cast<BaseViewController *>(m_local.get())}) {
        // A form is null when the test failed before it built its stack, for instance when signing
        // in did not work. Alerts are closed while their forms still exist.
        if (screen)
            closeAlert(screen);
    }
    // The view lets go of its stack first. After that the pointers below are released, and the
    // window goes last, so the forms are given up while their window is still there.
    if (m_window)
        m_window->navigationView()->setViewController(nullptr);
    m_media.reset();
    m_projects.reset();
    m_local.reset();
    m_window.reset();
}

// The stack as the destination screen builds it: two screens below, then the forms at 2, 3, 4.
void TestForms::makeStack(DataManager *session)
{
    // The session is passed on as a plain pointer; the forms do not own it through this context.
    // All screens get the same shell and factory for the progress screen, so an upload from any of
    // the three opens a real progress screen on this window.
    ScreenContext context;
    context.dataManager = session;
    context.shell = m_window.get();
    context.progressScreenFactory = &UploadProgressViewController::make;
    // The lambda copies the context before the factory is assigned to it. The account screen's own
    // context therefore has the session and the window but no factory for another account screen.
    context.accountScreenFactory = [this, context]() -> ViewControllerPtr {
        ++m_accountScreensMade;
        return BaseViewController::create<Filler>(context);
    };
    // The two fillers take the places 0 and 1, which puts the forms at 2, 3 and 4. The form index
    // constants and the plain numbers in loadFailuresShowTheServersMessage_data() count on these
    // places.
    navigation()->setViewController(BaseViewController::create<Filler>(context));
    navigation()->pushViewController(BaseViewController::create<Filler>(context), false);
    m_media = BaseViewController::create<UploadToMediaLibraryViewController>(context);
    m_projects = BaseViewController::create<UploadToProjectsViewController>(context);
    m_local = BaseViewController::create<LocalEncodeViewController>(context);
    navigation()->insertViewControllerAtIndex(m_media, 2);
    navigation()->insertViewControllerAtIndex(m_projects, 3);
    navigation()->insertViewControllerAtIndex(m_local, 4);
}

void TestForms::showForm(int index)
{
    navigation()->showViewControllerAtIndex(index);
}

// The stack of a session that may use both destinations, with the form at the index shown.
void TestForms::openForms(DataManager *session, int index)
{
    // Access is set before the forms are made and shown. A test about a missing destination has to
    // call makeStack() itself, because this helper grants both.
    session->setHasMediaLibAccess(true);
    session->setHasProjectsAccess(true);
    makeStack(session);
    showForm(index);
}

// Signs the devserver's session in and opens its forms, with room on the server for uploads.
bool TestForms::openSignedIn(ServerSession &session, int index)
{
    // Gives the result back instead of checking it here, so that the QVERIFY around the call ends
    // the test itself and not just this helper.
    if (!session.signedIn())
        return false;
    // Set by hand so that an upload needn't wait for the server's quota answer. With a quota of 0
    // the form refuses the upload with its storage message, as the refusal tests show.
    session.manager->setStorageQuota(25 * kGiB);
    openForms(session.manager.get(), index);
    return true;
}

// Picks the picture, uploads it and gives back the fields the server stored with it; none
// when the form did not take the picture or the server did not store it in time.
QJsonObject TestForms::uploadPoster(UploadBaseViewController *form, const DevServer &server)
{
    // Works on an empty file list: the wait below is for exactly one file, so a form that already
    // holds some would run into the timeout. Tags, credits and folders have to be filled in
    // beforehand, since the click sends them along.
    form->setFilePicker(choosing({m_dir.filePath(u"poster.jpg"_s)}));
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([form] { return form->selectedFiles().size() == 1; }, kLongWait)) {
        qWarning("the form took %d files", int(form->selectedFiles().size()));
        return {};
    }
    // Both servers keep the uploads of earlier tests, so the new one is told apart by the count
    // before the click, and the last entry is then its record.
    const qsizetype before = server.storedUploads().size();
    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return server.storedUploads().size() == before + 1; }, kLongWait)) {
        qWarning("the server stored %d uploads", int(server.storedUploads().size() - before));
        return {};
    }
    return fieldsOf(server.storedUploads().constLast());
}

// --- against the devserver ------------------------------------------------------------------

void TestForms::mediaLibraryUploadWithCategoryCreditsAndTags()
{
    ServerSession session(m_freeServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kMediaLibraryFormIndex));
    UploadToMediaLibraryViewController *form = m_media.get();
    PopUpButton *category = form->selectCategoryPopupButton();
    // The empty item comes first, then the categories in the order of the server's data. It is
    // also what is chosen at the start, so an upload without touching this pop-up has no category.
    QTRY_COMPARE_WITH_TIMEOUT(itemTexts(category),
                              (QStringList{QString(), u"News"_s, u"Documentaries"_s}),
                              30000);
    QCOMPARE(category->currentIndex(), 0);
    QVERIFY(!form->isManagedTagging());
    QVERIFY(!form->tagPopupArrows()->isVisible());

    fillInADocumentary(form);
    // fillInADocumentary() checks inside a helper, and a failure there returns only from it.
    // Without this test the upload would start with half the fields and fail later with a
    // misleading message.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(form->tagsView()->tags(), (QStringList{u"wildlife"_s, u"night shoot"_s}));

    form->setFilePicker(choosing({m_dir.filePath(u"clip.mov"_s), m_dir.filePath(u"poster.jpg"_s)}));
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedFiles().size(), 2, kLongWait);

    const int before = int(m_freeServer.storedUploads().size());
    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    // All of this is checked right after the click with no waiting, so the form has to hand its
    // files over and empty itself before the click returns.
    QVERIFY(!form->alert());
    // The progress screen is on top; the form is cleared and hidden.
    QVERIFY(dynamic_cast<UploadProgressViewController *>(navigation()->currentViewController()));
    QVERIFY(!form->isVisible());
    QVERIFY(form->selectedFiles().isEmpty());
    QVERIFY(form->tagsView()->tags().isEmpty());
    QVERIFY(!form->creditsView()->credits());
    // One entry is left, the empty item: the categories themselves are gone and are loaded again
    // on the next visit.
    QCOMPARE(category->count(), 1);
    QCOMPARE(session.manager->previousCategory(), u"Documentaries"_s);

    // Both files were chosen in one go but are stored one by one, so the count has to reach two
    // more than before. The loop then checks that each carries the full set of fields, not just
    // the first.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_freeServer.storedUploads().size()), before + 2, kLongWait);
    const QList<QJsonObject> uploads = m_freeServer.storedUploads().mid(before);
    for (const QJsonObject &upload : uploads) {
        QCOMPARE(upload.value(u"destination"_s).toString(), u"media_library"_s);
        const QJsonObject fields = fieldsOf(upload);
        // The server gets the category's id as text, "3", and not its title.
        QCOMPARE(fields.value(u"media_type_id"_s).toString(), u"3"_s);
        QCOMPARE(fields.value(u"credits_30"_s).toString(), u"Jo Marlow"_s);
        QVERIFY2(!fields.contains(u"credits_31"_s), "an empty credit is not sent");
        QCOMPARE(fields.value(u"tags[]"_s).toArray(), (QJsonArray{u"wildlife"_s, u"night shoot"_s}));
        QCOMPARE(fields.value(u"username"_s).toString(), u"demo"_s);
    }

    // Back on the form, the category is chosen again and its credits are back.
    showForm(UploadBaseViewController::kMediaLibraryFormIndex);
    QTRY_COMPARE_WITH_TIMEOUT(category->currentText(), u"Documentaries"_s, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(form->creditsView()->creditInputViews().size(), 2, 30000);
    QVERIFY(form->uploadButton()->isEnabled());
}

void TestForms::mediaLibraryUploadWithoutCategory()
{
    ServerSession session(m_freeServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kMediaLibraryFormIndex));
    UploadToMediaLibraryViewController *form = m_media.get();
    // The empty item and two categories make 3. Waiting for them shows that the category is
    // missing because none was chosen, not because the list had yet to load.
    QTRY_COMPARE_WITH_TIMEOUT(form->selectCategoryPopupButton()->count(), 3, 30000);

    const QJsonObject fields = uploadPoster(form, m_freeServer);
    QVERIFY(!fields.isEmpty());
    QVERIFY(!fields.contains(u"media_type_id"_s));
    QVERIFY(!fields.contains(u"tags[]"_s));
    // Looks at the prefix rather than at single names, so that a credit with any id would fail the
    // test.
    for (const QString &name : fields.keys())
        QVERIFY2(!name.startsWith(u"credits_"_s), qPrintable(name));
    QCOMPARE(session.manager->previousCategory(), QString());
}

void TestForms::managedTaggingOffersOnlyTheCategoryTags()
{
    ServerSession session(m_managedServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kMediaLibraryFormIndex));
    UploadToMediaLibraryViewController *form = m_media.get();
    QTRY_VERIFY_WITH_TIMEOUT(form->isManagedTagging(), 30000);
    QVERIFY(form->tagPopupArrows()->isVisible());
    QVERIFY(form->tagsView()->isManagedTagging());
    QVERIFY(!form->tagsView()->tagTextField()->isVisible());
    // The project form keeps its free tag field: projects have no managed tags.
    QVERIFY(!m_projects->tagsView()->isManagedTagging());

    PopUpButton *category = form->selectCategoryPopupButton();
    // Five categories and the empty item.
    QTRY_COMPARE_WITH_TIMEOUT(category->count(), 6, 30000);
    chooseByKeyboard(category, u"News"_s);
    PopUpButton *tags = form->selectTagPopupButton();
    // The tags come in a second answer, after the choice of the category, so the whole list is
    // waited for. An item count alone could be right for another category's tags.
    QTRY_COMPARE_WITH_TIMEOUT(itemTexts(tags),
                              (QStringList{QString(),
                                           u"breaking"_s,
                                           u"interview"_s,
                                           u"local"_s,
                                           u"politics"_s,
                                           u"weather"_s}),
                              30000);
    QCOMPARE(tags->currentIndex(), 0);
    chooseByKeyboard(tags, u"interview"_s);
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    QCOMPARE(form->tagsView()->tags(), QStringList{u"interview"_s});

    // Another category: its own tags, and the tags chosen so far go.
    chooseByKeyboard(category, u"Sports"_s);
    // Checked without waiting: the chosen tags go with the choice itself, before the new
    // category's tags have arrived. Otherwise "interview" could be sent with a Sports upload.
    QVERIFY(form->tagsView()->tags().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(itemTexts(tags),
                              (QStringList{QString(), u"football"_s, u"highlights"_s, u"sailing"_s}),
                              30000);
    chooseByKeyboard(tags, u"sailing"_s);
    QTest::mouseClick(form->addButton(), Qt::LeftButton);

    const QJsonObject fields = uploadPoster(form, m_managedServer);
    QVERIFY(!fields.isEmpty());
    // The id belongs to Sports, the second choice, and the tag list holds sailing alone. Nothing
    // of News may be left in what is sent.
    QCOMPARE(fields.value(u"media_type_id"_s).toString(), u"4"_s);
    QCOMPARE(listField(fields, u"tags[]"_s), QStringList{u"sailing"_s});
}

void TestForms::projectUploadOfADroppedFolderIntoANestedFolder()
{
    ServerSession session(m_managedServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kProjectFormIndex));
    UploadToProjectsViewController *form = m_projects.get();
    PopUpButton *project = form->selectProjectPopupButton();
    QTRY_COMPARE_WITH_TIMEOUT(project->count(), 4, 30000);
    // Unlike the category, a project has no empty first item. With nothing remembered, no item is
    // chosen at all, and the index is -1.
    QCOMPARE(project->currentIndex(), -1);
    chooseByKeyboard(project, u"Harbour Lights (feature)"_s);
    PopUpButton *folder = form->selectFolderPopupButton();
    QTRY_VERIFY_WITH_TIMEOUT(folder->findText(u"Reel 3"_s) >= 0, 30000);
    // Edits > Rough cut > Reel 3: each one step further in.
    const int edits = folder->indentationLevelOfItem(folder->findText(u"Edits"_s));
    // The levels are compared with the one of Edits and not with fixed numbers, so the check holds
    // at whatever depth Edits itself stands.
    QCOMPARE(folder->indentationLevelOfItem(folder->findText(u"Rough cut"_s)), edits + 1);
    QCOMPARE(folder->indentationLevelOfItem(folder->findText(u"Reel 3"_s)), edits + 2);
    chooseByKeyboard(folder, u"Reel 3"_s);
    // Three blanks are typed to show that the description reaches the server as it was entered,
    // neither trimmed nor left out as empty.
    typeInto(form->descriptionTextField(), u"   "_s);
    addTag(form, u"rushes"_s);

    form->dragAndDropFiles({m_dir.filePath(u"Shots"_s)});
    // A dropped folder is looked through in the background, so its contents are not in the list
    // when the call returns.
    QTRY_VERIFY(!form->isExaminingDrop());
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedFiles().size(), 3, kLongWait); // entry and two files
    QVERIFY(form->selectedFiles().constFirst()->isFolderEntry());

    const int before = int(m_managedServer.storedUploads().size());
    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    QVERIFY(!form->alert());
    QVERIFY(dynamic_cast<UploadProgressViewController *>(navigation()->currentViewController()));
    QCOMPARE(session.manager->previousProject(), u"Harbour Lights (feature)"_s);
    QCOMPARE(session.manager->previousFolder(), u"Reel 3"_s);
    // The list shows 3 entries, but the folder entry is no file: two uploads are expected for it.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_managedServer.storedUploads().size()), before + 2, kLongWait);
    // Let a stray third upload (a folder entry) show if there were one.
    QTRY_VERIFY_WITH_TIMEOUT(!session.manager->isRunInProgress(), kLongWait);
    const QList<QJsonObject> uploads = m_managedServer.storedUploads().mid(before);
    QCOMPARE(uploads.size(), 2);
    QStringList relativePaths;
    for (const QJsonObject &upload : uploads) {
        QCOMPARE(upload.value(u"destination"_s).toString(), u"projects"_s);
        const QJsonObject fields = fieldsOf(upload);
        QCOMPARE(fields.value(u"project_id"_s).toString(), u"12"_s);
        QCOMPARE(fields.value(u"folder_id"_s).toString(), u"211"_s);
        QCOMPARE(fields.value(u"description"_s).toString(), u"   "_s);
        QCOMPARE(listField(fields, u"tags[]"_s), QStringList{u"rushes"_s});
        relativePaths << upload.value(u"rel_path"_s).toString();
    }
    // The two uploads may finish in either order, so the paths are sorted before they are
    // compared. Each begins with the dropped folder's own name, Shots.
    relativePaths.sort();
    QCOMPARE(relativePaths, (QStringList{u"Shots/day1/take.mov"_s, u"Shots/day2/x.jpg"_s}));

    // The next visit chooses the project and the folder again.
    showForm(UploadBaseViewController::kProjectFormIndex);
    // Two steps: the project is chosen by its title when the project list arrives, and that choice
    // brings the folder list in which Reel 3 is looked up.
    QTRY_COMPARE_WITH_TIMEOUT(project->currentText(), u"Harbour Lights (feature)"_s, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(folder->currentText(), u"Reel 3"_s, 30000);
    QVERIFY(form->descriptionTextField()->toPlainText().isEmpty());
}

void TestForms::localEncodeIntoAChosenFolder()
{
    ServerSession session(m_freeServer);
    QVERIFY(session.signedIn());
    openForms(session.manager.get(), UploadBaseViewController::kLocalFormIndex);
    LocalEncodeViewController *form = m_local.get();
    // The output folder is static and shared by all local forms. It has its default here whatever
    // earlier tests chose, because making a LocalEncodeViewController sets it back.
    QCOMPARE(LocalEncodeViewController::outputDirectory(),
             QUrl::fromLocalFile(QDir::home().filePath(u"Pavlex NORV Output"_s)));
    QCOMPARE(form->outPathDisplay()->displayedText(), u"Pavlex NORV Output"_s);

    const QString out = m_dir.filePath(u"Chosen output"_s);
    // The parent widget and the text argument are ignored, and the path is answered at once. The
    // lambda holds its own copy of the path because the form keeps the picker.
    form->setFolderPicker(
        [out](QWidget *, const QString &, std::function<void(const QString &)> done) { done(out); });
    QTest::mouseClick(form->selectOutDirButton(), Qt::LeftButton);
    QCOMPARE(LocalEncodeViewController::outputDirectory(), QUrl::fromLocalFile(out));
    QCOMPARE(form->outPathDisplay()->displayedText(), u"Chosen output"_s);
    QCOMPARE(form->outPathDisplay()->toolTip(), QDir::toNativeSeparators(out));

    form->setFilePicker(choosing({m_dir.filePath(u"clip.mov"_s), m_dir.filePath(u"poster.jpg"_s)}));
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    // Two files were picked and one stays: the local form takes the clip and names the picture in
    // an alert. The alert is closed before the next click, which would otherwise meet an open
    // message.
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedFiles().size(), 1, kLongWait);
    // The picture is refused: it is neither video nor audio.
    QTRY_COMPARE(alertText(form), u"File(s) not supported: poster.jpg"_s);
    closeAlert(form);

    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    QVERIFY(dynamic_cast<UploadProgressViewController *>(navigation()->currentViewController()));
    QVERIFY(form->selectedFiles().isEmpty());
    // A file in the folder doesn't mean the run is over, so the second wait is for the encoder to
    // stop. The listing after it then shows all that was written.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(out).entryList(QDir::Files).isEmpty(), kLongWait);
    QTRY_VERIFY_WITH_TIMEOUT(!session.manager->isEncoding(), kLongWait);
    const QStringList written = QDir(out).entryList(QDir::Files);
    QCOMPARE(written.size(), 1);
    // The name is checked by its beginning, leaving the extension open.
    QVERIFY2(written.constFirst().startsWith(u"clip"_s), qPrintable(written.join(u", "_s)));

    // A later form keeps the folder until the form is made again.
    QCOMPARE(LocalEncodeViewController::outputDirectory(), QUrl::fromLocalFile(out));
}

void TestForms::cancelGivesBackWhatWasNotUploaded()
{
    ServerSession session(m_freeServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kMediaLibraryFormIndex));
    UploadToMediaLibraryViewController *form = m_media.get();
    PopUpButton *category = form->selectCategoryPopupButton();
    QTRY_COMPARE_WITH_TIMEOUT(category->count(), 3, 30000);
    fillInADocumentary(form);
    if (QTest::currentTestFailed())
        return;

    // Two pictures that go at once, then two clips that are encoded first.
    const QStringList paths{m_dir.filePath(u"cancel/a.jpg"_s),
                            m_dir.filePath(u"cancel/b.jpg"_s),
                            m_dir.filePath(u"cancel/c.mov"_s),
                            m_dir.filePath(u"cancel/d.mov"_s)};
    QVERIFY(touch(paths.at(0), QByteArray(2000, 'a')));
    QVERIFY(touch(paths.at(1), QByteArray(2000, 'b')));
    // Long enough that a clip's body cannot be handed to the connection whole while the slow
    // link holds it back: a stop after the whole body waits for the server's answer, and the
    // server would then store the file after all.
    QVERIFY(TestSupport::makeClip(paths.at(2), 20));
    QVERIFY(TestSupport::makeClip(paths.at(3), 20));
    form->setFilePicker(choosing(paths));
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedFiles().size(), 4, kLongWait);
    // The records are kept now because the click on Upload empties the form's list. Later the test
    // compares these same pointers, so the form has to give back the very objects with their
    // settings, not new ones for the same paths.
    const FilePtr c = form->selectedFiles().at(2);
    const FilePtr d = form->selectedFiles().at(3);
    // The user's settings of the third file: its original kept as well.
    FileCell *cell = form->filesTableView()->cellForRow(2);
    QVERIFY(cell);
    QTest::mouseClick(cell->preserveOriginalCheckbox(), Qt::LeftButton);
    QVERIFY(c->videoDetail()->preserveOriginal());
    // Remembered so that the comparison after the cancel is with the file's own value, whatever
    // the clip's size made of it.
    const int cWidth = c->videoDetail()->widthToEncode();
    QVERIFY(cWidth > 0);

    // The clips' uploads are held back by a slow link, so that Cancel comes between.
    const int before = int(m_freeServer.storedUploads().size());
    // The link is slowed only after the files have been taken in and the form filled, so the
    // category and credit lists above load at normal speed.
    QVERIFY(m_freeServer.setSwitches({{u"rateLimit"_s, 4000}}));
    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    auto *progress = dynamic_cast<UploadProgressViewController *>(
        navigation()->currentViewController());
    QVERIFY(progress);
    QVERIFY(form->selectedFiles().isEmpty());
    const RunModel *model = session.manager->runModel();
    // The pictures need no encoding and are through first; with two uploaded, Cancel falls while
    // both clips are still to come. Pressing it earlier would change the counts that the label
    // shows below.
    QTRY_COMPARE_WITH_TIMEOUT(model->countIn(RunModel::State::Uploaded), 2, kLongWait);
    QTest::mouseClick(progress->ui()->cancelButton, Qt::LeftButton);

    // The form again, with the two files not stored and everything the user had given.
    QTRY_COMPARE_WITH_TIMEOUT(navigation()->currentViewController(), form, 30000);
    // The files come back only after the run has wound down, so this is waited for separately from
    // the form. They keep their order, c before d.
    QTRY_COMPARE_WITH_TIMEOUT(form->selectedFiles(), (QList<FilePtr>{c, d}), 30000);
    QVERIFY(form->filesTableView()->isVisibleTo(form->view()));
    QVERIFY(c->videoDetail()->preserveOriginal());
    QVERIFY(!d->videoDetail()->preserveOriginal());
    QCOMPARE(c->videoDetail()->widthToEncode(), cWidth);
    // The cell is fetched again: c was in row 2 and is now in row 0, and the old pointer belonged
    // to a row of the emptied list.
    cell = form->filesTableView()->cellForRow(0);
    QVERIFY(cell && cell->file() == c);
    QVERIFY(cell->preserveOriginalCheckbox()->isSelected());
    QVERIFY(form->cancelledRunLabel()->isVisibleTo(form->view()));
    // The count is of the whole run, two pictures stored out of four files, although the list now
    // shows only the other two.
    QCOMPARE(form->cancelledRunLabel()->text(),
             u"2 of 4 files were uploaded before you cancelled."_s);
    QTRY_COMPARE_WITH_TIMEOUT(category->currentText(), u"Documentaries"_s, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(form->creditsView()->creditInputViews().size(), 2, 30000);
    QCOMPARE(form->creditsView()->creditInputViews().at(0)->stringValue(), u"Jo Marlow"_s);
    QCOMPARE(form->creditsView()->creditInputViews().at(1)->stringValue(), QString());
    QCOMPARE(form->tagsView()->tags(), (QStringList{u"wildlife"_s, u"night shoot"_s}));
    QCOMPARE(int(m_freeServer.storedUploads().size()), before + 2);

    // Sent again as they are: the two others arrive with the same fields.
    QVERIFY(m_freeServer.reset());
    QTRY_VERIFY(form->uploadButton()->isEnabled());
    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    // The reset lifts the slow link but keeps what the server stored, so the count goes on from
    // before + 2 to before + 4. mid(before + 2) then takes just the two clips.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_freeServer.storedUploads().size()), before + 4, kLongWait);
    QVERIFY(!form->cancelledRunLabel()->isVisibleTo(form->view()));
    for (const QJsonObject &upload : m_freeServer.storedUploads().mid(before + 2)) {
        const QJsonObject fields = fieldsOf(upload);
        QCOMPARE(fields.value(u"media_type_id"_s).toString(), u"3"_s);
        QCOMPARE(fields.value(u"credits_30"_s).toString(), u"Jo Marlow"_s);
        QCOMPARE(fields.value(u"tags[]"_s).toArray(), (QJsonArray{u"wildlife"_s, u"night shoot"_s}));
    }
}

// --- against the fakes ----------------------------------------------------------------------

void TestForms::lateAnswersForAnEarlierCategoryAreIgnored()
{
    // News's credits and tags come after Commercials was chosen: the form keeps Commercials's
    // and the upload sends only what goes with Commercials.
    QVERIFY(m_managedServer.reset());
    // The switch names two kinds of listing, the credits and the tags of category 1, which is
    // News. Holding them for 1500 ms makes their answers come after those for Commercials, the
    // choice made right after.
    QVERIFY(m_managedServer.setSwitches({{u"delayListings"_s, u"media_type_idEQ1,category_idEQ1"_s},
                                         {u"delayListingsMs"_s, 1500}}));
    ServerSession session(m_managedServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kMediaLibraryFormIndex));
    UploadToMediaLibraryViewController *form = m_media.get();
    PopUpButton *category = form->selectCategoryPopupButton();
    QTRY_COMPARE_WITH_TIMEOUT(category->count(), 6, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(form->isManagedTagging(), 30000);

    chooseByKeyboard(category, u"News"_s);
    chooseByKeyboard(category, u"Commercials"_s);
    // Commercials's answers first, then the held ones for News.
    QTRY_COMPARE_WITH_TIMEOUT(session.notifications.count(
                                  kNotificationDidFinishLoadngCreditsForCategory),
                              2,
                              30000);
    // Both answers of each kind are waited for. With a wait for just the first, the checks below
    // would pass before News's late answer had had its chance to overwrite the form.
    QTRY_COMPARE_WITH_TIMEOUT(session.notifications.count(
                                  kNotificationDidFinishLoadingTagsForCategory),
                              2,
                              30000);
    QCOMPARE(category->currentText(), u"Commercials"_s);
    QStringList labels;
    for (InputView *input : form->creditsView()->creditInputViews())
        labels << input->placeholder();
    QCOMPARE(labels, (QStringList{u"Client"_s, u"Agency"_s, u"Director"_s, u"Producer"_s}));
    QCOMPARE(itemTexts(form->selectTagPopupButton()),
             (QStringList{QString(),
                          u"30 seconds"_s,
                          u"60 seconds"_s,
                          u"automotive"_s,
                          u"cut-down"_s,
                          u"retail"_s}));

    typeInto(form->creditsView()->creditInputViews().at(0)->textField(), u"Harbour Bank"_s);
    chooseByKeyboard(form->selectTagPopupButton(), u"retail"_s);
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    const QJsonObject fields = uploadPoster(form, m_managedServer);
    QVERIFY(!fields.isEmpty());
    QCOMPARE(fields.value(u"media_type_id"_s).toString(), u"2"_s);
    QCOMPARE(fields.value(u"credits_20"_s).toString(), u"Harbour Bank"_s);
    // All credit fields are collected, so that one of News's would show up here as an extra name.
    // Of the four Commercials credits only the client was filled in, and the empty ones are left
    // out.
    QStringList credits;
    for (const QString &name : fields.keys()) {
        if (name.startsWith(u"credits_"_s))
            credits << name;
    }
    QCOMPARE(credits, QStringList{u"credits_20"_s});
    QCOMPARE(listField(fields, u"tags[]"_s), QStringList{u"retail"_s});
    // The server is shared, and the next test has to find its listings without delay.
    QVERIFY(m_managedServer.reset());
}

void TestForms::lateFoldersForAnEarlierProjectAreIgnored()
{
    QVERIFY(m_managedServer.reset());
    // Project 12 is Harbour Lights, the first choice. Its folders are held back for 1500 ms while
    // those of Spring Campaign, 14, come at once.
    QVERIFY(m_managedServer.setSwitches(
        {{u"delayListings"_s, u"project_idEQ12"_s}, {u"delayListingsMs"_s, 1500}}));
    ServerSession session(m_managedServer);
    QVERIFY(openSignedIn(session, UploadBaseViewController::kProjectFormIndex));
    UploadToProjectsViewController *form = m_projects.get();
    PopUpButton *project = form->selectProjectPopupButton();
    QTRY_COMPARE_WITH_TIMEOUT(project->count(), 4, 30000);

    chooseByKeyboard(project, u"Harbour Lights (feature)"_s);
    chooseByKeyboard(project, u"Spring Campaign"_s);
    QTRY_COMPARE_WITH_TIMEOUT(session.notifications.count(
                                  kNotificationDidFinishLoadingFoldersForProject),
                              2,
                              30000);
    PopUpButton *folder = form->selectFolderPopupButton();
    QCOMPARE(project->currentText(), u"Spring Campaign"_s);
    QCOMPARE(itemTexts(folder).size(), 6); // the root and the campaign's five
    QVERIFY(folder->findText(u"Shoot"_s) >= 0);
    // The late folders must neither replace the campaign's nor be added to them; the count of six
    // above covers the second case.
    QCOMPARE(folder->findText(u"Footage"_s), -1);
    chooseByKeyboard(folder, u"Shoot"_s);

    const QJsonObject fields = uploadPoster(form, m_managedServer);
    QVERIFY(!fields.isEmpty());
    // The upload is the real proof: project 14 goes with folder 221, so the two ids belong
    // together and no folder of project 12 was sent.
    QCOMPARE(fields.value(u"project_id"_s).toString(), u"14"_s);
    QCOMPARE(fields.value(u"folder_id"_s).toString(), u"221"_s);
    QVERIFY(m_managedServer.reset());
}

void TestForms::aListIsAskedForOnceWhileItLoads_data()
{
    // The section is used twice: it tells the server which listing to delay, and it picks the same
    // listing out of the server's request log.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("section");
    QTest::newRow("categories") << int(UploadBaseViewController::kMediaLibraryFormIndex)
                                << u"media_type"_s;
    QTest::newRow("projects") << int(UploadBaseViewController::kProjectFormIndex) << u"project"_s;
}

void TestForms::aListIsAskedForOnceWhileItLoads()
{
    // Leaving the form and coming back while its list loads asks for no second list, whose
    // answer would reset the pop-up under the user's choice.
    QFETCH(int, form);
    QFETCH(QString, section);
    QVERIFY(m_managedServer.reset());
    QVERIFY(
        m_managedServer.setSwitches({{u"delayListings"_s, section}, {u"delayListingsMs"_s, 1500}}));
    ServerSession session(m_managedServer);
    QVERIFY(session.signedIn());
    openForms(session.manager.get(), form);
    // The form is left and shown again while its list is still held back, which is the moment when
    // a second request could be made.
    showForm(UploadBaseViewController::kLocalFormIndex);
    showForm(form);
    // Counts the requests for this section that the server marked as delayed. Listings from tests
    // that ran without the delay are not marked so, and stay out of the count.
    const auto listings = [this, &section] {
        int count = 0;
        for (const QJsonValue &request : m_managedServer.requests()) {
            count += request[u"fields"_s][u"section"_s].toString() == section
                             && request[u"fault"_s].toString() == u"delayed"_s
                         ? 1
                         : 0;
        }
        return count;
    };
    const QString finished = form == UploadBaseViewController::kMediaLibraryFormIndex
                                 ? QString::fromLatin1(
                                     kNotificationDidFinishLoadingMediaLibraryCategories)
                                 : QString::fromLatin1(kNotificationDidFinishLoadingProjectList);
    // The notification is recorded once per finished list, so a second request would also show
    // here as a second answer.
    QTRY_COMPARE_WITH_TIMEOUT(session.notifications.count(finished), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(listings(), 1, 30000);
    // Once more with the list already loaded: coming back then asks for nothing either. The short
    // wait lets events that the switch left in the queue run first.
    showForm(UploadBaseViewController::kLocalFormIndex);
    showForm(form);
    QTest::qWait(0);
    QCOMPARE(listings(), 1);
    QVERIFY(m_managedServer.reset());
}

void TestForms::mediaLibraryRefusals_data()
{
    QTest::addColumn<QList<double>>("sizes");
    QTest::addColumn<double>("quota");
    QTest::addColumn<double>("used");
    QTest::addColumn<QString>("message");

    // Every row but the last leaves 10 - 9 = 1 GiB free, so an empty list is refused for its lack
    // of files and not for lack of room.
    QTest::newRow("empty list") << QList<double>{} << 10 * kGiB << 9 * kGiB
                                << u"Please Select a File"_s;
    QTest::newRow("only a folder entry")
        << QList<double>{-1} << 10 * kGiB << 9 * kGiB << u"Please Select a File"_s;
    // Each file alone would fit into 1 GiB. Together they are 1200 MiB against 1024, so the sizes
    // have to be added up.
    QTest::newRow("two of 600 MiB in 1 GiB")
        << QList<double>{600 * kMiB, 600 * kMiB} << 10 * kGiB << 9 * kGiB
        << QString::fromLatin1("Storage limit exceeded. Please contact System Administrator.");
    // The limit itself is allowed: a check with "at least" instead of "more than" would refuse
    // this row. An empty message means that the upload has to start.
    QTest::newRow("exactly 1 GiB in 1 GiB")
        << QList<double>{kGiB} << 10 * kGiB << 9 * kGiB << QString();
    // Before the server's answer, quota and used are both 0. Nothing is free then, and even one
    // byte is refused.
    QTest::newRow("no quota answer yet")
        << QList<double>{1} << 0.0 << 0.0
        << QString::fromLatin1("Storage limit exceeded. Please contact System Administrator.");
}

void TestForms::mediaLibraryRefusals()
{
    QFETCH(QList<double>, sizes);
    QFETCH(double, quota);
    QFETCH(double, used);
    QFETCH(QString, message);

    SessionFixture fixture;
    fixture.manager->setStorageQuota(quota);
    fixture.manager->setStorageUsed(used);
    openForms(fixture.manager.get(), UploadBaseViewController::kMediaLibraryFormIndex);
    UploadToMediaLibraryViewController *form = m_media.get();
    QList<FilePtr> files;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // No such files are on disk. The record alone carries the size, so the test can have 600
        // MiB files for nothing. A size of -1 marks the folder entry, and qMax turns it into 0.
        files << sized(m_dir.filePath(u"f%1.jpg"_s.arg(i)), qMax(0.0, sizes.at(i)));
        files.constLast()->setIsFolderEntry(sizes.at(i) < 0); // -1: a folder entry
    }
    // Put straight into the table, past the form's intake, which would look at the real files. The
    // reload brings the form up to date with the list.
    form->filesTableView()->addFiles(files);
    form->reloadTableView();

    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(!form->alert());
        QVERIFY(dynamic_cast<UploadProgressViewController *>(navigation()->currentViewController()));
        QVERIFY(fixture.manager->isRunInProgress());
        return;
    }
    QCOMPARE(alertText(form), message);
    QVERIFY(form->uploadButton()->isEnabled());
    // A refusal changes nothing: the list keeps its entries and the button works, so the user can
    // correct the form and press it again.
    QCOMPARE(form->selectedFiles().size(), sizes.size());
    QCOMPARE(navigation()->currentViewController(), form);
}

void TestForms::projectRefusals_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<QString>("previousProject");
    QTest::addColumn<bool>("chooseFolder");
    QTest::addColumn<double>("quota");
    QTest::addColumn<QString>("message");

    // Each row lacks something. The first has the project and folder but no file; the quota is
    // ample except in the row about it, so no other row can be refused for storage.
    const double plenty = 10 * kGiB;
    QTest::newRow("empty list") << false << u"Spring"_s << true << plenty
                                << u"Please Select a File"_s;
    // The folder is missing here too, yet the message asks for the project: that check comes
    // first.
    QTest::newRow("no remembered project")
        << true << QString() << false << plenty << u"Please Select a Project"_s;
    // The remembered title is not in the posted list. The form has to leave the project unchosen
    // and not fall back on the first one.
    QTest::newRow("remembered project gone")
        << true << u"Gone"_s << false << plenty << u"Please Select a Project"_s;
    QTest::newRow("no folder") << true << u"Spring"_s << false << plenty
                               << u"Please Select a Folder"_s;
    QTest::newRow("no quota answer yet")
        << true << u"Spring"_s << true << 0.0
        << QString::fromLatin1("Storage limit exceeded. Please contact System Administrator.");
    QTest::newRow("taken") << true << u"Spring"_s << true << plenty << QString();
}

void TestForms::projectRefusals()
{
    QFETCH(bool, withFiles);
    QFETCH(QString, previousProject);
    QFETCH(bool, chooseFolder);
    QFETCH(double, quota);
    QFETCH(QString, message);

    SessionFixture fixture;
    fixture.manager->setStorageQuota(quota);
    fixture.manager->setPreviousProject(previousProject);
    openForms(fixture.manager.get(), UploadBaseViewController::kProjectFormIndex);
    UploadToProjectsViewController *form = m_projects.get();
    // Showing the form asks for the projects. The fixture only counts the request, so the test
    // posts the answer itself.
    QCOMPARE(fixture.server->projectRequests, 1);

    auto spring = std::make_shared<Project>();
    spring->setID(14);
    spring->setName(u"Spring"_s);
    post(kNotificationDidFinishLoadingProjectList, QList<ProjectPtr>{spring});
    QCOMPARE(form->selectProjectPopupButton()->currentText(),
             previousProject == u"Spring"_s ? u"Spring"_s : QString());
    if (form->selectedProject()) {
        // Choosing the remembered project asks for its folders by itself, without a click.
        QCOMPARE(fixture.server->folderRequests, 1);
        auto shoot = std::make_shared<Folder>();
        shoot->setID(221);
        shoot->setName(u"Shoot"_s);
        post(kNotificationDidFinishLoadingFoldersForProject, QList<FolderPtr>{shoot});
        // No folder is remembered, so none is chosen, even though the list has just one. That is
        // what the "no folder" row relies on.
        QCOMPARE(form->selectFolderPopupButton()->currentIndex(), -1);
        if (chooseFolder)
            chooseByKeyboard(form->selectFolderPopupButton(), u"Shoot"_s);
    } else {
        QCOMPARE(form->selectFolderPopupButton()->count(), 0);
    }
    if (withFiles) {
        // The file exists only as a record of 1000 bytes, which is enough for the checks that run
        // before an upload.
        form->filesTableView()->addFiles({sized(m_dir.filePath(u"a.mov"_s), 1000)});
        form->reloadTableView();
    }

    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(!form->alert());
        QVERIFY(dynamic_cast<UploadProgressViewController *>(navigation()->currentViewController()));
        // An accepted upload remembers the folder's title, which the form uses to choose it on the
        // next visit.
        QCOMPARE(fixture.manager->previousFolder(), u"Shoot"_s);
        return;
    }
    QCOMPARE(alertText(form), message);
    QVERIFY(form->uploadButton()->isEnabled());
    QCOMPARE(navigation()->currentViewController(), form);
}

void TestForms::localRefusalsAndOutputFolder()
{
    SessionFixture fixture;
    openForms(fixture.manager.get(), UploadBaseViewController::kLocalFormIndex);
    LocalEncodeViewController *form = m_local.get();
    QCOMPARE(form->uploadButton()->titleString(), u"Encode files"_s);
    // A local run sends nothing to a server, so the form has no tags to show.
    QVERIFY(!form->tagsView()->isVisible());

    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    QCOMPARE(alertText(form), u"Please Select a File"_s);
    QVERIFY(form->uploadButton()->isEnabled());
    closeAlert(form);

    // Cancelling the chooser keeps the folder.
    const QUrl before = LocalEncodeViewController::outputDirectory();
    // An empty path is the picker's way of saying that the user cancelled.
    form->setFolderPicker([](QWidget *, const QString &, std::function<void(const QString &)> done) {
        done(QString());
    });
    QTest::mouseClick(form->selectOutDirButton(), Qt::LeftButton);
    QCOMPARE(LocalEncodeViewController::outputDirectory(), before);

    // A very long folder name is elided in the middle; the tool tip has the whole path.
    const QString longPath = m_dir.filePath(
        u"An output folder with a very long name that goes on and on, ending here"_s);
    form->setFolderPicker(
        [longPath](QWidget *, const QString &, std::function<void(const QString &)> done) {
            done(longPath);
        });
    QTest::mouseClick(form->selectOutDirButton(), Qt::LeftButton);
    // The folder is not made on disk; the form takes the path as given. Both ends of the name have
    // to be readable and U+2026 has to stand between them, so an ellipsis at the end would fail.
    const QString shown = form->outPathDisplay()->displayedText();
    QVERIFY2(shown.startsWith(u"An output"_s) && shown.endsWith(u"ending here"_s)
                 && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QCOMPARE(form->outPathDisplay()->toolTip(), QDir::toNativeSeparators(longPath));

    // The standard chooser: folders only, its title and button.
    form->setFolderPicker(LocalEncodeViewController::standardFolderPicker());
    QTest::mouseClick(form->selectOutDirButton(), Qt::LeftButton);
    QFileDialog *dialog = nullptr;
    // The click returns while the dialog is open, otherwise the test could not go on to inspect
    // it. It is found as a child of the window. The inner brackets mark the assignment as meant.
    QTRY_VERIFY((dialog = m_window->findChild<QFileDialog *>()));
    QCOMPARE(dialog->windowTitle(), u"Select Output Folder"_s);
    QCOMPARE(dialog->labelText(QFileDialog::Accept), u"Select"_s);
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
    QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
    dialog->reject();
    // Closing the standard dialog without a choice keeps the long path chosen before it.
    QCOMPARE(LocalEncodeViewController::outputDirectory(), QUrl::fromLocalFile(longPath));

    // Made again: the default.
    auto again = BaseViewController::create<LocalEncodeViewController>(m_local->context());
    // The folder is static, so making a second form changes what the first one would use as well.
    // This reset is what lets other tests count on the default.
    QCOMPARE(LocalEncodeViewController::outputDirectory(),
             LocalEncodeViewController::defaultOutputDirectory());
}

void TestForms::loadFailuresShowTheServersMessage_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("notification");

    // The numbers are the forms' places in the stack of makeStack(): 2 is the media library and 3
    // the projects.
    QTest::newRow("categories") << 2
                                << QString::fromLatin1(
                                       kNotificationDidFailLoadingMediaLibraryCategories);
    QTest::newRow("credits") << 2
                             << QString::fromLatin1(kNotificationDidFailLoadngCreditsForCategory);
    QTest::newRow("tags") << 2 << QString::fromLatin1(kNotificationDidFailLoadingTagsForCategory);
    QTest::newRow("projects") << 3 << QString::fromLatin1(kNotificationDidFailLoadingProjectList);
    QTest::newRow("folders") << 3
                             << QString::fromLatin1(kNotificationDidFailLoadingFoldersForProject);
}

void TestForms::loadFailuresShowTheServersMessage()
{
    QFETCH(int, form);
    QFETCH(QString, notification);

    SessionFixture fixture;
    openForms(fixture.manager.get(), form);
    BaseViewController *screen = form == 2 ? static_cast<BaseViewController *>(m_media.get())
                                           : static_cast<BaseViewController *>(m_projects.get());
    // The error is posted as a shared pointer, the form in which it is carried in the variant. Its
    // text has to turn up inside the form's own sentence, so the user sees the server's reason.
    post(notification, std::make_shared<ErrorResponse>(u"Table is locked"_s));
    QCOMPARE(alertText(screen),
             u"Cannot connect to the Pavlex server. (Message: Table is locked)"_s);
}

void TestForms::categoryChangeLoadsCreditsAndEmptyCategoryKeepsTags()
{
    SessionFixture fixture;
    fixture.manager->setPreviousCategory(u"Sports"_s);
    openForms(fixture.manager.get(), UploadBaseViewController::kMediaLibraryFormIndex);
    UploadToMediaLibraryViewController *form = m_media.get();
    // Showing the form asks once for the kind of tagging and once for the categories. Later counts
    // build on these, as the fixture answers nothing by itself.
    QCOMPARE(fixture.server->taggingRequests, 1);
    QCOMPARE(fixture.server->categoryRequests, 1);

    QList<MediaLibraryCategoryPtr> categories;
    // Sports stands second on purpose: a form that simply took the first category would choose
    // News and fail.
    for (const auto &[id, name] : {std::pair{1, u"News"_s}, std::pair{4, u"Sports"_s}}) {
        auto category = std::make_shared<MediaLibraryCategory>();
        category->setID(id);
        category->setName(name);
        categories << category;
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Managed tagging is announced before the categories arrive, so that choosing the remembered
    // category asks for its tags as well as its credits.
    center.post(kNotificationIsManagedTagging, {});
    center.post(kNotificationDidFinishLoadingMediaLibraryCategories,
                QVariant::fromValue(categories));
    // The remembered category is chosen, and its credits and tags are asked for.
    QCOMPARE(form->selectCategoryPopupButton()->currentText(), u"Sports"_s);
    QCOMPARE(fixture.server->creditRequests, 1);
    QCOMPARE(fixture.server->tagRequests, 1);

    auto event = std::make_shared<Credit>();
    event->setID(40);
    event->setName(u"Event"_s);
    auto commentator = std::make_shared<Credit>();
    commentator->setID(41);
    commentator->setName(u"Commentator"_s);
    const int tagsTopBefore = form->tagsView()->y();
    center.post(kNotificationDidFinishLoadngCreditsForCategory,
                QVariant::fromValue(QList<CreditPtr>{event, commentator}));
    QCOMPARE(form->creditsView()->creditInputViews().size(), 2);
    // The tags sit 40 below the credits, which grew.
    QCOMPARE(form->tagsView()->y(), form->creditsView()->geometry().bottom() + 1 + 40);
    QVERIFY(form->tagsView()->y() > tagsTopBefore);
    center.post(kNotificationDidFinishLoadingTagsForCategory,
                QVariant::fromValue(QStringList{u"football"_s, u"sailing"_s}));
    QCOMPARE(itemTexts(form->selectTagPopupButton()),
             (QStringList{QString(), u"football"_s, u"sailing"_s}));
    chooseByKeyboard(form->selectTagPopupButton(), u"sailing"_s);
    QTest::mouseClick(form->addButton(), Qt::LeftButton);
    QCOMPARE(form->tagsView()->tags(), QStringList{u"sailing"_s});

    // The empty item: no credits, the tags stay. It is the choice of no category and says
    // so, in the hint colour, while its title stays empty (nothing is sent or remembered).
    chooseByKeyboard(form->selectCategoryPopupButton(), QString());
    QCOMPARE(form->selectCategoryPopupButton()->shownText(), u"No category"_s);
    QCOMPARE(form->selectCategoryPopupButton()->itemData(0, PopUpButton::kPlaceholderRole),
             QVariant(u"No category"_s));
    QCOMPARE(form->selectCategoryPopupButton()->itemData(1, PopUpButton::kPlaceholderRole),
             QVariant());
    QVERIFY(!form->creditsView()->credits());
    QVERIFY(form->creditsView()->creditInputViews().isEmpty());
    QCOMPARE(form->tagsView()->tags(), QStringList{u"sailing"_s});
    // Still the one request from Sports: the empty category has no credits to ask for.
    QCOMPARE(fixture.server->creditRequests, 1);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first one below it.
    // Credits at y 100 with a height of 50 have their bottom at 149, and the tags then start at
    // 190. The gap has to hold for an empty credits view too.
    QCOMPARE(form->tagsView()->y(), form->creditsView()->geometry().bottom() + 1 + 40);

    // The scroll formula: credits + 132 + 40 + tags, taller than what shows scrolls.
    center.post(kNotificationDidFinishLoadngCreditsForCategory,
                QVariant::fromValue(QList<CreditPtr>(12, event)));
    // Twelve credits make the column taller than its viewport. With credits of 600 and tags of
    // 100, the content would be 600 + 132 + 40 + 100 = 872 and the column 897. The check before
    // the last one makes sure that the case with scrolling is what is measured.
    const int content = form->creditsView()->height() + 132 + 40 + form->tagsView()->height();
    QVERIFY(content > form->leftScrollView()->viewport()->height());
    QCOMPARE(form->leftColumn()->height(), content + 25);
}

void TestForms::rememberedProjectAndFolderByTitle()
{
    SessionFixture fixture;
    fixture.manager->setPreviousProject(u"B"_s);
    fixture.manager->setPreviousFolder(u"Two"_s);
    openForms(fixture.manager.get(), UploadBaseViewController::kProjectFormIndex);
    UploadToProjectsViewController *form = m_projects.get();
    // B and Two stand second in their lists, so choosing the first item would not pass. The form
    // remembers titles, which is why entries without ids will do.
    const QList<ProjectPtr> projects = named<Project>({u"A"_s, u"B"_s});
    post(kNotificationDidFinishLoadingProjectList, projects);
    QCOMPARE(form->selectProjectPopupButton()->currentText(), u"B"_s);
    QCOMPARE(fixture.server->folderRequests, 1);
    const QList<FolderPtr> folders = named<Folder>({u"One"_s, u"Two"_s});
    post(kNotificationDidFinishLoadingFoldersForProject, folders);
    QCOMPARE(form->selectFolderPopupButton()->currentText(), u"Two"_s);
}

void TestForms::cancelGivesBackTheProjectFormsFields()
{
    SessionFixture fixture;
    fixture.manager->setStorageQuota(25 * kGiB);
    openForms(fixture.manager.get(), UploadBaseViewController::kProjectFormIndex);
    UploadToProjectsViewController *form = m_projects.get();
    const QList<ProjectPtr> projects = named<Project>({u"Archive"_s, u"Spring Campaign"_s});
    const QList<FolderPtr> folders = named<Folder>({u"Stills"_s, u"Shoot"_s});
    // Projects go first, because the folder list belongs to the project chosen from them. The
    // lambda answers the form's second visit, when it has asked for both lists anew.
    const auto answerLists = [&] {
        post(kNotificationDidFinishLoadingProjectList, projects);
        post(kNotificationDidFinishLoadingFoldersForProject, folders);
    };
    post(kNotificationDidFinishLoadingProjectList, projects);
    chooseByKeyboard(form->selectProjectPopupButton(), u"Spring Campaign"_s);
    post(kNotificationDidFinishLoadingFoldersForProject, folders);
    chooseByKeyboard(form->selectFolderPopupButton(), u"Shoot"_s);
    typeInto(form->descriptionTextField(), u"Day one, main stage"_s);
    addTag(form, u"raw"_s);

    QStringList paths;
    // None of the three is video or audio, so they go to the server together and the fixture sees
    // a single batch.
    for (const QString &name : {u"p1.jpg"_s, u"p2.pdf"_s, u"p3.txt"_s}) {
        paths << m_dir.filePath(u"project-cancel/"_s + name);
        QVERIFY(touch(paths.constLast()));
    }
    form->setFilePicker(choosing(paths));
    QTest::mouseClick(form->selectFilesButton(), Qt::LeftButton);
    QTRY_COMPARE(form->selectedFiles().size(), 3);
    const QList<FilePtr> files = form->selectedFiles();

    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    auto *progress = dynamic_cast<UploadProgressViewController *>(
        navigation()->currentViewController());
    QVERIFY(progress);
    QCOMPARE(fixture.server->batches.size(), 1);
    ServerDelegate *server = fixture.serverDelegate();
    // Reports are given with the id of the batch they belong to, so the test takes it from the
    // recorded batch and doesn't make one up.
    const quint64 batch = fixture.server->batches.constFirst().id;
    server->didFinishUploadingFileInBatch(batch, files.at(0), true);
    QTest::mouseClick(progress->ui()->cancelButton, Qt::LeftButton);

    // The batch is still out: nothing comes back before the run has ended, when the file
    // that was being sent may yet have been stored.
    QTRY_COMPARE(navigation()->currentViewController(), form);
    QVERIFY(form->selectedFiles().isEmpty());
    server->didFinishUploadingFileInBatch(batch, files.at(1), false);
    server->didFinishUploadingBatch(batch, nullptr, false);
    // p1 was stored. p2 was reported as failed and p3 not at all, and both come back, in their old
    // order.
    QCOMPARE(form->selectedFiles(), files.mid(1));
    QCOMPARE(form->cancelledRunLabel()->text(),
             u"1 of 3 files were uploaded before you cancelled."_s);
    QCOMPARE(form->descriptionTextField()->toPlainText(), u"Day one, main stage"_s);
    QCOMPARE(form->tagsView()->tags(), QStringList{u"raw"_s});
    // The project and folder, once their lists are back.
    answerLists();
    QCOMPARE(form->selectProjectPopupButton()->currentText(), u"Spring Campaign"_s);
    QCOMPARE(form->selectFolderPopupButton()->currentText(), u"Shoot"_s);

    // Given back once: the form shown again later keeps what the user made of it since.
    form->tagsView()->clearView();
    // Clearing the tags stands for a change by the user. The form is then left and shown again,
    // each time waiting for the animation to end so that the switch is complete; the raw tag must
    // not return.
    showForm(UploadBaseViewController::kMediaLibraryFormIndex);
    QTRY_VERIFY(!m_window->navigationView()->isAnimating());
    showForm(UploadBaseViewController::kProjectFormIndex);
    QTRY_VERIFY(!m_window->navigationView()->isAnimating());
    QVERIFY(form->tagsView()->tags().isEmpty());
    // The files given back earlier are still there: leaving a form does not empty its list.
    QCOMPARE(form->selectedFiles().size(), 2);
    // The media library form started no run: it has nothing to give back.
    QVERIFY(m_media->selectedFiles().isEmpty());
    QVERIFY(!m_media->cancelledRunLabel()->isVisibleTo(m_media->view()));
}

void TestForms::cancelOfALocalRunGivesBackWhatWasNotEncoded()
{
    SessionFixture fixture;
    openForms(fixture.manager.get(), UploadBaseViewController::kLocalFormIndex);
    LocalEncodeViewController *form = m_local.get();
    QList<FilePtr> files;
    // These clips are records without files. The details a probe would have found are set by hand,
    // and the records go into the table directly, since a local run takes nothing but video and
    // audio.
    for (const QString &name : {u"l1.mov"_s, u"l2.mov"_s, u"l3.mov"_s}) {
        FilePtr file = sized(m_dir.filePath(u"local-cancel/"_s + name), 1000);
        file->setIsVideo(true);
        auto detail = std::make_shared<VideoDetail>();
        detail->setWidth(1920);
        detail->setHeight(1080);
        detail->setDuration(10'000);
        file->setVideoDetail(detail);
        files << file;
    }
    form->filesTableView()->addFiles(files);
    form->reloadTableView();
    QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
    auto *progress = dynamic_cast<UploadProgressViewController *>(
        navigation()->currentViewController());
    QVERIFY(progress);
    QCOMPARE(fixture.encoder->encodeRuns.size(), 1);

    // The first one is encoded and saved; then the user cancels.
    const QString encoded = fixture.manager->workFolder() + u"/job/l1.mp4"_s;
    QVERIFY(touch(encoded, "encoded"_ba));
    // The URL and the success flag come before the report, because the run reads the result from
    // the file's record when it is told that the file is done.
    files.at(0)->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(encoded));
    files.at(0)->videoDetail()->setEncodeSuccess(true);
    fixture.encoderDelegate()->didFinishEncodingVideo(files.at(0), false);
    QTest::mouseClick(progress->ui()->cancelButton, Qt::LeftButton);

    QTRY_COMPARE(navigation()->currentViewController(), form);
    // The first file is finished and stays away; the other two return. The label says "saved" here
    // where the upload forms say "uploaded".
    QCOMPARE(form->selectedFiles(), files.mid(1));
    QCOMPARE(form->cancelledRunLabel()->text(), u"1 of 3 files were saved before you cancelled."_s);
    // The encoding settings are kept through the cancel, so the next run would encode the clip at
    // the same width of 1920.
    QCOMPARE(files.at(1)->videoDetail()->widthToEncode(), 1920);
    // An empty list has nothing of the run left to speak of.
    form->clearFilesTableView();
    QVERIFY(!form->cancelledRunLabel()->isVisibleTo(form->view()));
}

void TestForms::folderTreeByIndentation()
{
    SessionFixture fixture;
    fixture.manager->setHasProjectsAccess(true);
    makeStack(fixture.manager.get());
    showForm(UploadBaseViewController::kProjectFormIndex);
    const QList<FolderPtr> folders = named<Folder>(
        {u"Footage"_s, u"Day 1"_s, u"Morning"_s, u"Cam A"_s});
    // Depths run from 0 for Footage to 3 for Cam A. The tree arrives as a flat list, and the depth
    // of each entry is all that shows its place, so the pop-up has to indent each item by exactly
    // that much.
    for (qsizetype depth = 0; depth < folders.size(); ++depth)
        folders.at(depth)->setDepthIndex(int(depth));
    post(kNotificationDidFinishLoadingFoldersForProject, folders);
    PopUpButton *popup = m_projects->selectFolderPopupButton();
    QCOMPARE(popup->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(popup->indentationLevelOfItem(i), i);
}

void TestForms::inaccessibleDestinationIsSelectedAndInert()
{
    SessionFixture fixture;
    fixture.manager->setHasMediaLibAccess(true);
    // Set before makeStack() and without openForms(), which would grant the access again.
    fixture.manager->setHasProjectsAccess(false);
    makeStack(fixture.manager.get());
    showForm(UploadBaseViewController::kMediaLibraryFormIndex);
    // A destination without access is drawn like the chosen one, so two of the three buttons are
    // selected here: the form's own and the one that can't be used.
    QVERIFY(m_media->projectButton()->isSelected());
    QVERIFY(m_media->mediaLibButton()->isSelected());
    QVERIFY(!m_media->localButton()->isSelected());
    QTest::mouseClick(m_media->projectButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_media.get());
    QVERIFY(m_media->isVisible());
    // The local form shows the same.
    QTest::mouseClick(m_media->localButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_local.get());
    QVERIFY(m_local->projectButton()->isSelected());
    // The media library is open to this user and is not the form shown, so it is the one button
    // left unselected.
    QVERIFY(!m_local->mediaLibButton()->isSelected());
    QVERIFY(m_local->localButton()->isSelected());
}

void TestForms::switchingFormsAndReturnFromTheAccountScreen()
{
    SessionFixture fixture;
    openForms(fixture.manager.get(), UploadBaseViewController::kMediaLibraryFormIndex);
    // The six clicks cover each way from one form to another once, since every form has its own
    // three buttons and any of them could be wired wrongly.
    QTest::mouseClick(m_media->projectButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_projects.get());
    QVERIFY(!m_media->isVisible());
    QTest::mouseClick(m_projects->localButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_local.get());
    QTest::mouseClick(m_local->mediaLibButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_media.get());
    QTest::mouseClick(m_media->localButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_local.get());
    QTest::mouseClick(m_local->projectButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_projects.get());
    QTest::mouseClick(m_projects->mediaLibButton(), Qt::LeftButton);
    QCOMPARE(navigation()->currentViewController(), m_media.get());

    // The user button: the account screen goes on top; coming back removes it.
    for (UploadBaseViewController *form :
         {static_cast<UploadBaseViewController *>(m_media.get()),
          static_cast<UploadBaseViewController *>(m_projects.get())}) {
        // The place is looked up in the stack instead of written down, and showing it first makes
        // the round independent of the form where the last one ended.
        const int index = int(navigation()->indexOfViewController(form));
        showForm(index);
        QVERIFY(form->userButton());
        QTest::mouseClick(form->userButton(), Qt::LeftButton);
        QTRY_COMPARE(navigation()->currentViewController() == form, false);
        const bool media = form == m_media.get();
        // The session notes which form the account screen was opened from. Just the flag of this
        // form is checked here; after the return both have to be off, so that the next round
        // starts from nothing.
        QCOMPARE(media ? fixture.manager->isPreviousViewMediaLib()
                       : fixture.manager->isPreviousViewProjects(),
                 true);
        // The account screen's back: it shows the form, which takes the account screen away.
        showForm(index);
        QCOMPARE(navigation()->currentViewController(), form);
        QVERIFY(!fixture.manager->isPreviousViewMediaLib());
        QVERIFY(!fixture.manager->isPreviousViewProjects());
        // The local form still at 4 and five screens in all mean that the account screen was
        // removed, and not left on top or put between the forms.
        QCOMPARE(navigation()->indexOfViewController(m_local.get()), 4);
        QCOMPARE(m_window->navigationView()->viewStack().size(), 5);
    }
}

// This makes main(). The two functions below it can follow because the class has already declared
// them, while the moc include has to come after the class definition.
QTEST_MAIN(TestForms)
// Tab visits a form's own fields first, then the tag editor, the list and the buttons, then
// the title bar; never the scrolling column or a row's remove button (Return on one would
// take a file out of the list unasked).
void TestForms::tabRunsThroughEachFormInOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("media library") << int(UploadBaseViewController::kMediaLibraryFormIndex);
    QTest::newRow("projects") << int(UploadBaseViewController::kProjectFormIndex);
    QTest::newRow("local") << int(UploadBaseViewController::kLocalFormIndex);
}

void TestForms::tabRunsThroughEachFormInOrder()
{
    QFETCH(int, index);
    SessionFixture fixture;
    openForms(fixture.manager.get(), index);
    // The cast holds because the row's index is that of one of the three forms, and openForms()
    // has just shown it.
    auto *form = static_cast<UploadBaseViewController *>(navigation()->currentViewController());
    NotificationCenter &center = NotificationCenter::defaultCenter();

    QList<QWidget *> expected;
    if (form == m_media.get()) {
        // Managed tags, and credit inputs made after the form was shown.
        auto news = std::make_shared<MediaLibraryCategory>();
        news->setID(1);
        news->setName(u"News"_s);
        // The order follows a real session: the kind of tagging, the categories, the choice, then
        // its credits. The inputs made last still have to come between the category and the tags.
        center.post(kNotificationIsManagedTagging, {});
        center.post(kNotificationDidFinishLoadingMediaLibraryCategories,
                    QVariant::fromValue(QList<MediaLibraryCategoryPtr>{news}));
        chooseByKeyboard(m_media->selectCategoryPopupButton(), u"News"_s);
        auto reporter = std::make_shared<Credit>();
        reporter->setName(u"Reporter"_s);
        auto camera = std::make_shared<Credit>();
        camera->setName(u"Camera"_s);
        center.post(kNotificationDidFinishLoadngCreditsForCategory,
                    QVariant::fromValue(QList<CreditPtr>{reporter, camera}));
        expected << m_media->selectCategoryPopupButton();
        // An InputView passes its focus on to a field inside it, and focusWidget() reports that
        // inner field, so the list has to hold the proxy and not the view.
        for (InputView *input : m_media->creditsView()->creditInputViews())
            expected << input->focusProxy();
        expected << form->tagsView()->managedTagsDropdown();
    } else if (form == m_projects.get()) {
        expected << m_projects->selectProjectPopupButton() << m_projects->selectFolderPopupButton()
                 << m_projects->descriptionTextField() << form->tagsView()->tagTextField();
    } else {
        // The local form has no tags, so its own part is this one button, and the list of files
        // follows directly.
        expected << m_local->selectOutDirButton();
    }
    if (form != m_local.get()) {
        expected << form->addButton();
        // A tag added now (its button is made after the form's activation) follows "Add".
        if (form == m_media.get()) {
            // The managed pop-up is empty until tags arrive, so they have to be posted before one
            // can be chosen.
            center.post(kNotificationDidFinishLoadingTagsForCategory,
                        QVariant::fromValue(QStringList{u"breaking"_s}));
            chooseByKeyboard(form->tagsView()->managedTagsDropdown(), u"breaking"_s);
        } else {
            typeInto(form->tagsView()->tagTextField(), u"rushes"_s);
        }
        QTest::mouseClick(form->addButton(), Qt::LeftButton);
        QCOMPARE(form->tagsView()->tagButtons().size(), 1);
        QCoreApplication::processEvents(); // the order is brought up to date from the loop
        expected << form->tagsView()->tagButtons().constFirst();
    }
    // A clip, as the probe finds it, so that the local form takes it too.
    form->addFilesFromPaths({m_dir.filePath(u"clip.mov"_s)});
    QTRY_VERIFY(!form->isExaminingDrop());
    // The intake hands the clip to the encoder for probing and waits. The fixture only records
    // that request, so the test fills in the record and reports it as done; until then the file is
    // not in the list.
    QCOMPARE(fixture.encoder->backgroundProbes.size(), 1);
    const FilePtr probed = fixture.encoder->backgroundProbes.constFirst();
    probed->setIsVideo(true);
    probed->setVideoDetail(std::make_shared<VideoDetail>());
    fixture.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
    QCOMPARE(form->selectedFiles().size(), 1);
    expected << form->filesTableView() << form->selectFilesButton() << form->uploadButton();
    // The title bar's buttons need not all take focus. Asking the focus policy keeps the list
    // right for each form without naming the exceptions.
    for (QWidget *button : {static_cast<QWidget *>(form->mediaLibButton()),
                            static_cast<QWidget *>(form->projectButton()),
                            static_cast<QWidget *>(form->localButton())}) {
        if (button->focusPolicy() != Qt::NoFocus)
            expected << button;
    }
    expected << form->userButton();

    expected.first()->setFocus(Qt::TabFocusReason);
    // Focus may arrive through the event loop, so it is waited for. Otherwise the first Tab could
    // go to some other widget and shift every step after it.
    QTRY_VERIFY(expected.first()->hasFocus());
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // The key goes to whatever has the focus now, as from a keyboard, so each step starts
        // where the last one really ended. On a mismatch the message gives the step, the class and
        // the accessible name, or "nothing" if the focus was lost.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *reached = QApplication::focusWidget();
        QVERIFY2(reached == expected.at(i),
                 qPrintable(u"step %1: %2 \"%3\""_s.arg(i)
                                .arg(reached
                                         ? QString::fromLatin1(reached->metaObject()->className())
                                         : u"nothing"_s,
                                     reached ? reached->accessibleName() : QString())));
    }
    // Round the whole window once more: still no row control and not the column.
    for (int i = 0; i < 40; ++i) {
        // The longest list above has 13 stops, so 40 presses go round more than once if nothing
        // else takes focus, and also pass through what lies between the last stop and the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *reached = QApplication::focusWidget();
        QVERIFY(reached != form->leftScrollView());
        // The table itself is a proper stop. Its descendants are not, and isAncestorOf() finds
        // them at any depth, so a control nested inside a row's cell is caught too.
        QVERIFY2(reached == form->filesTableView() || !form->filesTableView()->isAncestorOf(reached),
                 qPrintable(reached->accessibleName()));
    }
}

#include "tst_forms.moc"
