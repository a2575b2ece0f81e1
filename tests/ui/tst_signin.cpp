// The sign-in, account and destination screens in the application's own window, driven by
// clicks and typing, against pavlex-devserver.

#include "AppDelegate.h"
#include "DevServer.h"
#include "FakeEncoder.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "encoding/ProfileStore.h"
#include "model/User.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "platform/Logging.h"
#include "screens/CaCertificateChooser.h"
#include "screens/LoginViewController.h"
#include "screens/PreferencesWindowController.h"
#include "screens/SelectionViewController.h"
#include "server/ServerManagerHTTP.h"
#include "server/ServerSettings.h"
#include "session/AccountStore.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"
#include "ui_PreferencesWindowController.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"
#include "views/ActivityIndicator.h"
#include "views/ButtonWithIcon.h"
#include "views/ButtonWithImage.h"
#include "views/Checkbox.h"
#include "views/Color.h"
#include "views/PopUpButton.h"
#include "views/RoundedButton.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Finds a widget of the screen by object name. Both the name and the type must match, so the right
// name with the wrong T gives null just as an unknown name does. Many callers use the result
// without a check; when a test crashes, the warning printed here names the widget that was asked
// for.
template<class T>
T *child(BaseViewController *screen, const char *name)
{
    // A null screen gives null here instead of a crash, which covers a failed cast in the caller,
    // such as currentLogin() on another kind of screen.
    T *widget = screen ? screen->view()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!widget)
        qWarning("no %s in the screen", name);
    return widget;
}

// Catches the addresses the screens open in the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // The handler table belongs to the whole process and calls the slot by its name, so "open"
    // must stay a slot that takes one QUrl. Only https addresses are caught; another scheme would
    // still go to the desktop.
    UrlCatcher() { QDesktopServices::setUrlHandler(u"https"_s, this, "open"); }
    // The table holds a plain pointer to this object, so the entry has to go before the object
    // does.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(u"https"_s); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// Builds one account entry of the server's data file. The account named "demo" has the password
// "demo", every other name has "secret"; the tests that sign in as somebody else rely on this.
QJsonObject account(const char *name, bool media, bool projects)
{
    QJsonArray permissions;
    permissions.append(QJsonObject{{u"table"_s, u"media"_s}, {u"access"_s, media}});
    permissions.append(QJsonObject{{u"table"_s, u"projects"_s}, {u"access"_s, projects}});
    // The ID follows from the two rights: nobody gets 7, librarian 8, producer 9 and demo 10. Two
    // accounts with the same rights would share an ID.
    return QJsonObject{{u"id"_s, 7 + int(media) + 2 * int(projects)},
                       {u"username"_s, QString::fromLatin1(name)},
                       {u"password"_s, qstrcmp(name, "demo") == 0 ? u"demo"_s : u"secret"_s},
                       {u"permissions"_s, permissions}};
}

// A keychain that cannot keep the account, and says why.
class RefusingAccountStore final : public AccountStore
{
public:
    // No account to start from, so a launch() with this store begins on the sign-in screen.
    UserPtr rememberedUser() override { return {}; }
    void saveUserInfoForUser(const UserPtr &) override {}
    void deleteDataSavedInKeychain() override {}
    // Answers before it returns, so the caller's callback runs inside the call. The counter goes
    // up first, and a test can tell from it how often the session tried to store the account.
    void storeUserInfoForUser(const UserPtr &, StoreHandler done) override
    {
        ++stores;
        done(false);
    }
    // This text is looked for word for word in the notice shown to the user and in the argument of
    // accountNotRemembered.
    QString lastStoreFailure() const override { return u"the secret service is locked"_s; }
    int stores = 0;
};

// The file dialog of the CA choice, answering with `path` from the event loop.
void pickCaFile(const QString &path)
{
    // The picker is set for the whole process and stays until cleanup() takes it away. An empty
    // path plays the user who cancels the dialog.
    CaCertificateChooser::setFilePicker(
        [path](QWidget *, std::function<void(const QString &)> done) {
            // The answer comes only after the picker function has returned, as a dialog's would.
            // The path and the callback are captured by value because the references are gone by
            // the time the timer fires.
            QTimer::singleShot(0, [path, done] { done(path); });
        });
}

// The CA choice's box showing now, if any.
QMessageBox *caBoxShowing()
{
    // Looks once and does not wait, so it can be used to check that no box is showing. The box is
    // searched among the top-level windows by its object name, which the confirmation and the
    // refusal share.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->objectName() == u"caCertificateBox"_s)
            return box;
    }
    return nullptr;
}

// The CA choice's own box (its confirmation or its refusal) once it shows.
QMessageBox *waitForCaBox()
{
    // Runs the event loop for up to ten seconds until a box shows. In contrast to waitForAlert() a
    // timeout does not end the program: the result is null and the caller has to check it.
    QMessageBox *found = nullptr;
    (void) QTest::qWaitFor(
        [&found] {
            // The confirmation and the refusal both match here, so the caller has to tell them
            // apart by their text or buttons.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(window);
                if (box && box->isVisible() && box->objectName() == u"caCertificateBox"_s)
                    found = box;
            }
            return found != nullptr;
        },
        10000);
    return found;
}

} // namespace

// Each test builds its own session and window with launch(), drives the widgets with synthetic
// input and reads the result from the widgets, the session and the server's list of requests. One
// server runs for the whole class. cleanup() tears down what launch() built, in the reverse order
// of its dependencies.
class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnTheSignInScreenWithTheFocusInTheServerField();
    void signInPushesTheDestinationScreen();
    void returnOnRememberMeSignsInAndSpaceToggles();
    void refusedSignInShowsTheServersMessage();
    void signInRetriesOnTheSecondVersionOfTheApi();
    void emptyFieldsAreRefusedWithoutARequest_data();
    void emptyFieldsAreRefusedWithoutARequest();
    void spacesAreSentAsTyped();
    void plainHttpIsRefusedAsTheCommandLineRefusesIt();
    void httpsPrefixNamesTheSameHost();
    void certificateHintOnlyWhereACaCanHelp_data();
    void certificateHintOnlyWhereACaCanHelp();
    void signInNotificationsAreIgnoredWhileNotShowing();
    void rememberedAccountStartsOnTheDestinationScreen();
    void logOutReturnsToTheSignInScreen();
    void logOutForgetsWhichFormOpenedTheAccountScreen();
    void failedChangeOfAccountStaysOnTheAccountScreen();
    void changeOfAccountReturnsToTheDestinationAndReloadsPermissions();
    void changeToAnotherServerLoadsItsOwnCatalogue();
    void backFromTheAccountScreen_data();
    void backFromTheAccountScreen();
    void permissionsThatFailToLoadShowTheMessage();
    void logLinesNameEachOutcomeButNeverThePassword();
    void permissions_data();
    void permissions();
    void updateNoticeOpensTheDownloadPage();
    void certificateFailureOffersTheCaChoice_data();
    void certificateFailureOffersTheCaChoice();
    void networkPaneRemovesAndChoosesTheCa();
    void filesHandedOverLeaveTheFocusInTheAlert();
    void accountThatCannotBeRememberedIsToldOnce();
    void textFieldsShowAFocusBorder();
    void formsStandInOrderAndAreReused_data();
    void formsStandInOrderAndAreReused();

private:
    // A session over the real server client, with the remembered account given.
    void launch(UserPtr remembered = {});
    // Signs in through the window once and hands back the user, to be given to a second launch()
    // as the remembered account.
    UserPtr signedInDemoUser();
    void waitForSlides();
    BaseViewController *current() const;
    // The positions on the stack are fixed and used as bare numbers below: 0 sign-in, 1
    // destination, 2 Media Library, 3 Projects, 4 local encoding. The account screen goes on top
    // of whatever is there.
    const QList<ViewControllerPtr> &stack() const;
    // The sign-in screen and the account screen are the same class, so a result that is not null
    // does not say which one is showing; isLoginScreen() does. Null when another kind of screen is
    // on top.
    LoginViewController *currentLogin() const
    {
        return qobject_cast<LoginViewController *>(current());
    }
    void typeCredentials(BaseViewController *screen,
                         const QString &server,
                         const QString &user,
                         const QString &password);
    QMessageBox *waitForAlert(BaseViewController *screen);
    int requestsTo(const QString &pathPart);

    DevServer m_server;
    // Handed to the sessions by address, and shared by all the tests of the class.
    ProfileStore m_profiles;
    // The folder the session works in; it is removed from the disk when this is reset, so the
    // session has to be gone by then.
    std::unique_ptr<QTemporaryDir> m_work;
    // The window's delegate holds a plain pointer to this session.
    std::unique_ptr<DataManager> m_session;
    // The account store of the next launch(); a memory store when unset.
    std::shared_ptr<AccountStore> m_accounts;
    // Declared last, so that it is also destroyed first, before the session it points to.
    std::unique_ptr<AppDelegate> m_app;
};

// Runs once before all tests. A failed check here makes Qt Test skip every test of the class.
void TestSignIn::initTestCase()
{
    // The cases follow the screens, not the slides between them.
    M3NavigationView::setSlideDuration(1);
    // The four accounts cover every combination of the two rights, which is what permissions()
    // goes through row by row.
    QJsonObject data{{u"accounts"_s,
                      QJsonArray{account("demo", true, true),
                                 account("nobody", false, false),
                                 account("librarian", true, false),
                                 account("producer", false, true)}}};
    // The data goes in before the server starts.
    QVERIFY(m_server.setDataFile(data));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // Both settings are static and reach every session started later. A test that changes the
    // trusted CA gets it back in cleanup().
    ServerSettings::setTrustedCAFile(m_server.caPath());
    // The update check and the download page use this address, so that their requests also end at
    // the test server and can be counted.
    ServerSettings::setWebsiteAddress(m_server.baseUrl());
}

void TestSignIn::init()
{
    // Set anew before each test.
    TestSupport::failOnFaultWarnings();
    // The tests count requests from zero and set server switches without undoing them, so each has
    // to begin with a freshly reset server.
    QVERIFY(m_server.reset());
}

// Runs after each test, also after a failed one, and once more in the middle of a test when
// signedInDemoUser() is used. It therefore has to cope with members that are already empty.
void TestSignIn::cleanup()
{
    // Sheets left open by a failed check would outlive the window otherwise.
    if (m_app && m_app->window()) {
        // findChildren() returns its own list, so closing a box does not disturb the loop.
        for (QMessageBox *box : m_app->window()->findChildren<QMessageBox *>())
            box->done(0);
    }
    // The order matters: the delegate uses the session through a plain pointer, and the session
    // works in the folder of m_work. Each is dropped before what it depends on.
    m_app.reset();
    m_session.reset();
    m_work.reset();
    m_accounts.reset();
    // Takes away the picker of pickCaFile(), which would otherwise answer in the next test too.
    CaCertificateChooser::setFilePicker(nullptr);
    // Some tests clear the trusted CA or point it at another file; without this the next sign-in
    // against m_server would fail on its certificate.
    ServerSettings::setTrustedCAFile(m_server.caPath());
    // Only a failed test prints the server's log, and only its last 3000 characters.
    if (QTest::currentTestFailed())
        qInfo().noquote() << m_server.serverLog().right(3000);
}

// Starts the application as a user would find it. With a null user it opens on the sign-in screen,
// with a signed-in one on the destination screen. It may be called a second time in a test only
// after cleanup(), because a new session would replace the one a living delegate still points to.
void TestSignIn::launch(UserPtr remembered)
{
    m_work = std::make_unique<QTemporaryDir>();
    DataManager::Dependencies parts;
    parts.serverManager = std::make_unique<ServerManagerHTTP>();
    // A store set by the test wins, and the remembered user given to launch() is then not used at
    // all.
    parts.keychainManager = m_accounts
                                ? m_accounts
                                : std::make_shared<MemoryAccountStore>(std::move(remembered));
    parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
    parts.encoder = std::make_unique<FakeEncoder>();
    parts.profileStore = &m_profiles;
    // A path inside the temporary folder; the folder itself is not created here.
    parts.workFolder = m_work->filePath(u"work"_s);
    m_session = std::make_unique<DataManager>(std::move(parts));

    AppDelegate::Options options;
    options.dataManager = m_session.get();
    // Logging stays off here; the one test that reads log lines starts it by itself.
    options.startLogging = false;
    options.watchSleep = false;
    options.checkCrashReports = false;
    m_app = std::make_unique<AppDelegate>(options);
    // Called directly rather than from the application's start, so that every test gets a first
    // launch of its own.
    m_app->applicationDidFinishLaunching();
    // A failed check in a helper leaves only the helper. The calling test goes on, although Qt
    // Test has already marked it as failed.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

// Leaves nothing running: the window and session used for the sign-in are gone on return, and the
// caller starts its own with launch().
UserPtr TestSignIn::signedInDemoUser()
{
    // A real token, as a remembered account holds one.
    launch();
    typeCredentials(current(), m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    (void) QTest::qWaitFor([this] { return m_session->loggedinUser() != nullptr; }, 15000);
    // Taken before cleanup() drops the session, so that the user outlives it in this pointer.
    // After a timeout it is null.
    UserPtr user = m_session->loggedinUser();
    if (!user)
        qWarning("the demo account could not sign in");
    // Ends the first run, so that the caller's launch() meets empty members.
    cleanup();
    // Clears the requests of this sign-in from the counts. The callers go on to load permissions
    // with the same user, so its token has to stay good across the reset.
    m_server.reset();
    return user;
}

// To be called right after the step that starts a slide. It returns at once when nothing is
// moving, and a slide that takes more than five seconds fails the test without leaving it.
void TestSignIn::waitForSlides()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->window()->navigationView()->isAnimating(), 5000);
}

BaseViewController *TestSignIn::current() const
{
    return m_app->navigationViewController()->currentViewController();
}

// A reference to the live list, not a copy, so every call shows the stack as it is at that moment.
const QList<ViewControllerPtr> &TestSignIn::stack() const
{
    return m_app->window()->navigationView()->viewStack();
}

// Types as a user would, key by key. An empty string types nothing and leaves the field empty,
// which is how the tests for missing fields get their input.
void TestSignIn::typeCredentials(BaseViewController *screen,
                                 const QString &server,
                                 const QString &user,
                                 const QString &password)
{
    auto *url = child<QLineEdit>(screen, "urlTextField");
    auto *name = child<QLineEdit>(screen, "usernameTextField");
    // The account screen comes filled with the server and user name, and new text would otherwise
    // be added to the old.
    url->clear();
    name->clear();
    QTest::keyClicks(url, server);
    QTest::keyClicks(name, user);
    // This field is not cleared first. After a refused sign-in it still holds the old password:
    // "demo" typed after "wrong" would read "wrongdemo". A test that tries again on the same
    // screen has to clear it.
    QTest::keyClicks(child<QLineEdit>(screen, "passwordTextField"), password);
}

// Waits up to 15 seconds, enough for a round trip to the server. The result is never null.
QMessageBox *TestSignIn::waitForAlert(BaseViewController *screen)
{
    (void) QTest::qWaitFor([screen] { return screen->alert() && screen->alert()->isVisible(); },
                           15000);
    // Ends the whole run rather than the one test: a QVERIFY could not return from a function with
    // a result, and the callers use the pointer unchecked.
    if (!screen->alert())
        qFatal("no alert showed");
    return screen->alert();
}

// Counts the requests since the last reset whose path contains the text. "get_token" thus counts
// the calls of both versions of the API, "/v2/api/pavlex/get_token/" only those of the second.
int TestSignIn::requestsTo(const QString &pathPart)
{
    int count = 0;
    for (const QJsonValue &request : m_server.requests())
        count += request[u"path"_s].toString().contains(pathPart) ? 1 : 0;
    return count;
}

// --- sign-in mode ------------------------------------------------------------------------

void TestSignIn::startsOnTheSignInScreenWithTheFocusInTheServerField()
{
    launch();
    // Without a remembered account nothing is pushed above the sign-in screen.
    QCOMPARE(stack().size(), 1);
    LoginViewController *login = currentLogin();
    QVERIFY(login && login->isLoginScreen());
    QVERIFY(child<RoundedButton>(login, "loginButton")->isVisible());
    QVERIFY(!child<RoundedButton>(login, "logoutButton")->isVisible());
    QVERIFY(!child<RoundedButton>(login, "changeAccountButton")->isVisible());
    QVERIFY(!child<Checkbox>(login, "rememberMeCheckbox")->isSelected());
    QVERIFY(child<QLabel>(login, "versionTextField")->text().startsWith(u'v'));

    auto *url = child<QLineEdit>(login, "urlTextField");
    auto *name = child<QLineEdit>(login, "usernameTextField");
    auto *password = child<QLineEdit>(login, "passwordTextField");
    // The focus arrives with the activation of the window, which may come some time after launch()
    // returns, so it is waited for. The later focus checks follow a key press and need no wait.
    QTRY_COMPARE(QApplication::focusWidget(), url);
    QCOMPARE(url->placeholderText(), u"media.example.com"_s);
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    // Tab: server, user name, password, then "Remember me" and "Log In" once they take focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), password);
    QList<QWidget *> after;
    // Qt passes over a widget whose focus policy does not take Tab, so only those that do are
    // expected. If both do, the two further presses lead to the check box and then to the button.
    for (const char *n : {"rememberMeCheckbox", "loginButton"}) {
        auto *w = child<QWidget>(login, n);
        if (w->focusPolicy() & Qt::TabFocus)
            after << w;
    }
    for (QWidget *expected : after) {
        // Each press goes to the widget that has the focus now, so one wrong step shows at once
        // and not at the end of the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void TestSignIn::signInPushesTheDestinationScreen()
{
    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, m_server.host(), u"demo"_s, u"demo"_s);
    // Return in the password field signs in.
    QTest::keyClick(child<QLineEdit>(login, "passwordTextField"), Qt::Key_Return);
    // No event loop has run since the key press, so the reply cannot be in yet. The button has to
    // be disabled by the key handler itself, which also keeps a second press from starting a
    // second sign-in.
    QVERIFY(!child<RoundedButton>(login, "loginButton")->isEnabled());
    QVERIFY(child<ActivityIndicator>(login, "progressIndicator")->isAnimating());

    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    // The sign-in screen stays beneath the destination screen; logging out goes back to this same
    // object.
    QCOMPARE(stack().size(), 2);
    QCOMPARE(stack().at(0).get(), login);
    QCOMPARE(login->selectionViewController(), current());
    QVERIFY(!login->isVisible());
    // The hidden screen must not go on animating below the new one.
    QVERIFY(!child<ActivityIndicator>(login, "progressIndicator")->isAnimating());
    // The password is never kept on the screen it was typed into.
    QVERIFY(child<QLineEdit>(login, "passwordTextField")->text().isEmpty());
    QCOMPARE(m_session->loggedinUser()->username(), u"demo"_s);
    // The destination screen loads the permissions and enables what the account may use.
    auto *media = child<RoundedButton>(current(), "uploadMediaLibraryButton");
    // The buttons stay disabled until the reply with the permissions is in, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(media->isEnabled(), 15000);
    QVERIFY(child<RoundedButton>(current(), "uploadProjectsButton")->isEnabled());
    QVERIFY(current()->userButton());
    // The user button carries the name of the account as its title.
    QCOMPARE(current()->userButton()->titleString(), u"demo"_s);
}

void TestSignIn::returnOnRememberMeSignsInAndSpaceToggles()
{
    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, m_server.host(), u"demo"_s, u"demo"_s);
    auto *remember = child<Checkbox>(login, "rememberMeCheckbox");
    // The keys are sent to the check box, but it must also have the focus, as it would for a user
    // who got there with Tab.
    remember->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(remember->hasFocus());
    // Space ticks the box and Return must leave it alone: if Return toggled it as well, the check
    // after it would find the box empty again.
    QTest::keyClick(remember, Qt::Key_Space);
    QVERIFY(remember->isSelected());
    QTest::keyClick(remember, Qt::Key_Return);
    // Still ticked: Return signed in.
    QVERIFY(remember->isSelected());
    // A disabled button is the sign that the attempt has begun, the same as after a click.
    QVERIFY(!child<RoundedButton>(login, "loginButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    QVERIFY(m_session->shouldRememberUser());
}

void TestSignIn::refusedSignInShowsTheServersMessage()
{
    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, m_server.host(), u"demo"_s, u"wrong"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QMessageBox *alert = waitForAlert(login);
    QVERIFY2(alert->text().startsWith(u"Cannot connect to the Pavlex server. (Message: "_s),
             qPrintable(alert->text()));
    // The opening words are 47 characters long, so more than 50 needs at least four characters
    // after them.
    QVERIFY2(alert->text().size() > 50, qPrintable(alert->text())); // the server's message
    // Enabled again without a wait: by the time the alert shows, the screen has to be ready for
    // another attempt.
    QVERIFY(child<RoundedButton>(login, "loginButton")->isEnabled());
    QVERIFY(!child<ActivityIndicator>(login, "progressIndicator")->isAnimating());
    // The fields keep what was typed; the screen stays.
    QCOMPARE(child<QLineEdit>(login, "usernameTextField")->text(), u"demo"_s);
    QCOMPARE(child<QLineEdit>(login, "passwordTextField")->text(), u"wrong"_s);
    QCOMPARE(stack().size(), 1);
    // Return presses the alert's default button, and alert() goes back to null once the box is
    // gone.
    QTest::keyClick(alert, Qt::Key_Return);
    QTRY_VERIFY(!login->alert());
}

void TestSignIn::signInRetriesOnTheSecondVersionOfTheApi()
{
    // Set before launch(), so that the very first request of the session already meets a server
    // that speaks only the second version.
    QVERIFY(m_server.setSwitches({{u"v2Only"_s, true}}));
    launch();
    typeCredentials(current(), m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    QVERIFY(m_session->isUsingV2());
    // The path names the version, so the attempt on the first version is not counted. Exactly one
    // means that the retry was not repeated.
    QCOMPARE(requestsTo(u"/v2/api/pavlex/get_token/"_s), 1);
    // The calls after the sign-in have to use the second version too, or the permissions would
    // never arrive.
    QTRY_VERIFY_WITH_TIMEOUT(child<RoundedButton>(current(), "uploadMediaLibraryButton")->isEnabled(),
                             15000);
}

// One field is missing in each row and the other two are filled, so each of the three checks is
// reached alone. The name "host" is never contacted.
void TestSignIn::emptyFieldsAreRefusedWithoutARequest_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("server") << QString() << u"demo"_s << u"demo"_s;
    QTest::newRow("user name") << u"host"_s << QString() << u"demo"_s;
    QTest::newRow("password") << u"host"_s << u"demo"_s << QString();
}

void TestSignIn::emptyFieldsAreRefusedWithoutARequest()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, server, user, password);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QMessageBox *alert = waitForAlert(login);
    QCOMPARE(alert->text(), u"Please fill out all the fields"_s);
    QVERIFY(child<RoundedButton>(login, "loginButton")->isEnabled());
    // A refused attempt must not leave the typed password behind in the session.
    QVERIFY(!m_session->hasTempPwd());
    // Counts both versions of the token call, so neither was tried.
    QCOMPARE(requestsTo(u"get_token"_s), 0);
}

void TestSignIn::spacesAreSentAsTyped()
{
    launch();
    LoginViewController *login = currentLogin();
    // A single space is not an empty field, so the request goes out. No account has that name, and
    // the server's refusal ends the wait below.
    typeCredentials(login, m_server.host(), u" "_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    waitForAlert(login);
    bool sent = false;
    for (const QJsonValue &request : m_server.requests()) {
        // The session may ask more than one version of the API, so every token request in the list
        // is checked, not just the first.
        if (request[u"path"_s].toString().endsWith(u"get_token/"_s)) {
            QCOMPARE(request[u"fields"_s][u"connect_un"_s].toString(), u" "_s);
            // The password never reaches the server's log in clear.
            QVERIFY(request[u"fields"_s][u"connect_pw"_s].toString() != u"demo"_s);
            sent = true;
        }
    }
    // Without this the test would also pass if no token request had been made, because the loop
    // would then check nothing.
    QVERIFY(sent);
}

// The client speaks HTTPS only: "http://host" is not a host named "http".
void TestSignIn::plainHttpIsRefusedAsTheCommandLineRefusesIt()
{
    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, u"http://"_s + m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QMessageBox *alert = waitForAlert(login);
    QCOMPARE(alert->text(),
             u"the Pavlex client speaks HTTPS only; give the host name (or https://HOST)"_s);
    QVERIFY(child<RoundedButton>(login, "loginButton")->isEnabled());
    // The address is refused before the password is taken over and before anything is sent.
    QVERIFY(!m_session->hasTempPwd());
    QCOMPARE(requestsTo(u"get_token"_s), 0);
}

void TestSignIn::httpsPrefixNamesTheSameHost()
{
    launch();
    LoginViewController *login = currentLogin();
    // Both the prefix and the slash at the end have to go: with either of them left, the address
    // kept for the account would differ from host().
    typeCredentials(login, u"https://"_s + m_server.host() + u'/', u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    QCOMPARE(m_session->loggedinUser()->pavlexUrl(), m_server.host());
}

// The two rows without a hint trust the CA, so the expiry or the host name is the one thing left
// to complain about. The first row has a sound certificate and lacks only the trust.
void TestSignIn::certificateHintOnlyWhereACaCanHelp_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustItsCa");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("hint");
    QTest::newRow("unknown issuer") << u"valid"_s << false << u"issuer"_s << true;
    QTest::newRow("expired") << u"expired"_s << true << u"expired"_s << false;
    QTest::newRow("another host") << u"other-host"_s << true << u"host name"_s << false;
}

// Naming a CA file mends only a certificate whose issuer is unknown; for an expired one or
// one of another host the hint would send the user the wrong way.
void TestSignIn::certificateHintOnlyWhereACaCanHelp()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trustItsCa);
    QFETCH(QString, fault);
    QFETCH(bool, hint);
    // A server of its own for each row, because the certificate is chosen when the server starts.
    DevServer other;
    QVERIFY2(other.start({u"--certificate"_s, certificate}), qPrintable(other.errorString()));
    if (trustItsCa)
        ServerSettings::setTrustedCAFile(other.caPath());
    // Runs when the function is left in any way, also by a failed check. It is declared after the
    // server, so the setting leaves the other CA's file before that server goes away.
    const auto restore = qScopeGuard(
        [this] { ServerSettings::setTrustedCAFile(m_server.caPath()); });

    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, other.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QMessageBox *alert = waitForAlert(login);
    const QString text = alert->text();
    QVERIFY2(text.contains(u"The server's certificate could not be verified ("_s), qPrintable(text));
    // The wording around the fault is left open; only the word that names it has to be there, in
    // upper or lower case.
    QVERIFY2(text.contains(fault, Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(text.contains(u"name its certificate file in the trusted CA setting"_s), hint);
    // The CA choice is offered where it can help, and only there.
    QCOMPARE(alert->findChild<QPushButton *>(u"chooseCaCertificateButton"_s) != nullptr, hint);
    // "OK" alone, or "OK" and the choice of a CA file.
    QCOMPARE(alert->buttons().size(), hint ? 2 : 1);
    QCOMPARE(stack().size(), 1);
}

void TestSignIn::signInNotificationsAreIgnoredWhileNotShowing()
{
    launch();
    LoginViewController *login = currentLogin();
    // Only marks the screen as not showing; it stays in the window, so the typing and the click
    // below still reach it. The sign-in succeeds, but the screen must not act on the news.
    login->setIsVisible(false);
    typeCredentials(login, m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->loggedinUser() != nullptr, 15000);
    // The session posts its notification synchronously as the user is set: it has been
    // delivered (and ignored) by now.
    QCOMPARE(stack().size(), 1);
    // Neither pushed nor prepared: the ignored notification left no destination screen behind.
    QVERIFY(!login->selectionViewController());
}

// --- a remembered account, the account screen ---------------------------------------------

void TestSignIn::rememberedAccountStartsOnTheDestinationScreen()
{
    const UserPtr user = signedInDemoUser();
    QVERIFY(user);
    launch(user);
    // Both screens are there when launch() returns, with no slide to wait for.
    QCOMPARE(stack().size(), 2);
    QVERIFY(qobject_cast<LoginViewController *>(stack().at(0).get()));
    QCOMPARE(stack().at(1).get(), m_app->selectionViewController());
    QCOMPARE(current(), m_app->selectionViewController());
    QVERIFY(!m_app->loginViewController()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(child<RoundedButton>(current(), "uploadProjectsButton")->isEnabled(),
                             15000);
    // One request from this run only, since signedInDemoUser() reset the server after its own.
    QCOMPARE(requestsTo(u"get_permissions"_s), 1);
}

void TestSignIn::logOutReturnsToTheSignInScreen()
{
    // The argument is worked out first, so the helper's own window and session are gone before
    // this launch() begins.
    launch(signedInDemoUser());
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    LoginViewController *account = currentLogin();
    QVERIFY(account && !account->isLoginScreen());
    // Sign-in, destination, account.
    QCOMPARE(stack().size(), 3);
    // The account screen is filled from the signed-in user, except for the password, which has to
    // be typed again.
    QCOMPARE(child<QLineEdit>(account, "urlTextField")->text(), m_server.host());
    QCOMPARE(child<QLineEdit>(account, "usernameTextField")->text(), u"demo"_s);
    QVERIFY(child<QLineEdit>(account, "passwordTextField")->text().isEmpty());
    QVERIFY(account->backButton());
    QVERIFY(!child<RoundedButton>(account, "loginButton")->isVisible());

    QTest::mouseClick(child<RoundedButton>(account, "logoutButton"), Qt::LeftButton);
    waitForSlides();
    // Log Out does not go back by one screen but down to the first, whatever lies between.
    QCOMPARE(stack().size(), 1);
    QCOMPARE(current(), m_app->loginViewController());
    QVERIFY(!m_session->loggedinUser());
    // The next user must not find the address of the account that has just left.
    QVERIFY(child<QLineEdit>(current(), "urlTextField")->text().isEmpty());
    QVERIFY(child<RoundedButton>(current(), "loginButton")->isVisible());
}

// The session notes which form opened the account screen, and Back goes there. If the note "Media
// Library" outlived the log-out, Back would lead to position 2 in the second half, where the
// account screen was opened from Projects at position 3.
void TestSignIn::logOutForgetsWhichFormOpenedTheAccountScreen()
{
    launch(signedInDemoUser());
    auto *selection = m_app->selectionViewController();
    QTRY_VERIFY_WITH_TIMEOUT(child<RoundedButton>(selection, "uploadProjectsButton")->isEnabled(),
                             15000);
    QTest::mouseClick(child<RoundedButton>(selection, "uploadMediaLibraryButton"), Qt::LeftButton);
    waitForSlides();
    QVERIFY(qobject_cast<UploadToMediaLibraryViewController *>(current()));
    // The Media Library form's user button, then Log Out.
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    // Logs out from the account screen without using its Back button, so nothing but the log-out
    // itself can clear the note.
    QTest::mouseClick(child<RoundedButton>(currentLogin(), "logoutButton"), Qt::LeftButton);
    waitForSlides();
    QCOMPARE(stack().size(), 1);

    // Same session object, second sign-in; the forms are built anew because the first ones left
    // the stack with the log-out.
    typeCredentials(current(), m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    auto *projectsButton = child<RoundedButton>(current(), "uploadProjectsButton");
    QTRY_VERIFY_WITH_TIMEOUT(projectsButton->isEnabled(), 15000);
    QTest::mouseClick(projectsButton, Qt::LeftButton);
    waitForSlides();
    auto *projects = qobject_cast<UploadToProjectsViewController *>(current());
    QVERIFY(projects);
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    LoginViewController *account = currentLogin();
    QVERIFY(account && !account->isLoginScreen());
    QTest::mouseClick(account->backButton(), Qt::LeftButton);
    waitForSlides();
    // Back leads to the form the account screen was opened from, and the forms all stay.
    QCOMPARE(current(), projects);
    // The first two screens and the three forms; only the account screen has left the stack.
    QCOMPARE(stack().size(), 5);
    // The forms must also still work: this button of the Projects form leads to its neighbour on
    // the stack.
    QTest::mouseClick(projects->localButton(), Qt::LeftButton);
    waitForSlides();
    QVERIFY(qobject_cast<LocalEncodeViewController *>(current()));
}

void TestSignIn::failedChangeOfAccountStaysOnTheAccountScreen()
{
    launch(signedInDemoUser());
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    LoginViewController *account = currentLogin();
    // The server and user name are already in their fields, so the password is all that is
    // missing.
    QTest::keyClicks(child<QLineEdit>(account, "passwordTextField"), u"wrong"_s);
    auto *change = child<RoundedButton>(account, "changeAccountButton");
    QTest::mouseClick(change, Qt::LeftButton);
    // As with the sign-in button, it is disabled within the click, before any reply can be there.
    QVERIFY(!change->isEnabled());
    QMessageBox *alert = waitForAlert(account);
    QVERIFY(alert->text().startsWith(u"Cannot connect to the Pavlex server. (Message: "_s));
    // Ready for another attempt once the alert shows.
    QVERIFY(change->isEnabled());
    QCOMPARE(current(), account);
    // Only the account screen answered: the sign-in screen beneath stayed silent.
    QVERIFY(!m_app->loginViewController()->alert());
}

void TestSignIn::changeOfAccountReturnsToTheDestinationAndReloadsPermissions()
{
    launch(signedInDemoUser());
    // Waits for the first account's permissions, so that the count of two further down means one
    // request for each account.
    QTRY_VERIFY_WITH_TIMEOUT(child<RoundedButton>(current(), "uploadProjectsButton")->isEnabled(),
                             15000);
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    LoginViewController *account = currentLogin();
    typeCredentials(account, m_server.host(), u"librarian"_s, u"secret"_s);
    // In this mode Return in the password field changes the account instead of signing in.
    QTest::keyClick(child<QLineEdit>(account, "passwordTextField"), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(current(), m_app->selectionViewController(), 15000);
    // The account screen is popped, and the destination screen is the same object as before, now
    // with other rights to show.
    QCOMPARE(stack().size(), 2);
    QCOMPARE(m_session->loggedinUser()->username(), u"librarian"_s);
    // The permissions of the new account: media library only.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"get_permissions"_s), 2, 15000);
    auto *media = child<RoundedButton>(current(), "uploadMediaLibraryButton");
    auto *projects = child<RoundedButton>(current(), "uploadProjectsButton");
    QTRY_VERIFY_WITH_TIMEOUT(media->isEnabled(), 15000);
    // The button was enabled for the first account. It has to be switched off again, not merely
    // left as it was.
    QVERIFY(!projects->isEnabled());
    QCOMPARE(current()->userButton()->titleString(), u"librarian"_s);
}

namespace {

// The entries in the order in which the box shows them, so that a comparison checks the sorting as
// well as the content.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A second server whose catalogue differs from the demo data's, with a project of the same
// name and one of the same ID as the demo's.
QJsonObject otherServerData()
{
    // Both rights are given, so that both forms can be opened on this server too.
    const QJsonArray permissions{QJsonObject{{u"table"_s, u"media"_s}, {u"access"_s, true}},
                                 QJsonObject{{u"table"_s, u"projects"_s}, {u"access"_s, true}}};
    // Each value is read back by the test: the quota of 3 as 3 GiB, the single media type "Radio",
    // and the folder "Cutting room", which belongs to project 14 and so must appear only once
    // "Winter Reels" is chosen.
    return QJsonObject{
        {u"accounts"_s,
         QJsonArray{QJsonObject{{u"id"_s, 7},
                                {u"username"_s, u"demo"_s},
                                {u"password"_s, u"demo"_s},
                                {u"permissions"_s, permissions},
                                {u"quota"_s, QJsonObject{{u"total"_s, 3}, {u"used"_s, 0}}}}}},
        {u"tagging_option"_s,
         QJsonObject{{u"status"_s, u"success"_s}, {u"managed_tags"_s, u"false"_s}}},
        {u"tables"_s,
         QJsonObject{{u"media_type"_s,
                      QJsonArray{QJsonObject{{u"id"_s, 1},
                                             {u"name"_s, u"Radio"_s},
                                             {u"status"_s, u"active"_s}}}},
                     {u"project"_s,
                      QJsonArray{QJsonObject{{u"id"_s, 14}, {u"project_name"_s, u"Winter Reels"_s}},
                                 QJsonObject{{u"id"_s, 40},
                                             {u"project_name"_s, u"Spring Campaign"_s}}}},
                     {u"project_category"_s,
                      QJsonArray{QJsonObject{{u"id"_s, 300},
                                             {u"project_id"_s, 14},
                                             {u"name"_s, u"Cutting room"_s},
                                             {u"parent"_s, QJsonValue()},
                                             {u"sort_order"_s, 1}}}}}}};
}

// Like TestSignIn::requestsTo(), for any server. With a section given, only requests whose form
// field "section" equals it count; an empty section counts them all.
int requestsOf(DevServer &server, const QString &pathPart, const QString &section = {})
{
    int count = 0;
    for (const QJsonValue &request : server.requests()) {
        count += request[u"path"_s].toString().contains(pathPart)
                         && (section.isEmpty()
                             || request[u"fields"_s][u"section"_s].toString() == section)
                     ? 1
                     : 0;
    }
    return count;
}

} // namespace

void TestSignIn::changeToAnotherServerLoadsItsOwnCatalogue()
{
    // Neither is m_server: the test needs two servers at once, and each brings its own CA.
    DevServer first; // the demo data
    DevServer second;
    QVERIFY(second.setDataFile(otherServerData()));
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    // The client takes one file of trusted CAs. A PEM file can hold several certificates one after
    // the other, so the two are written into one and both servers verify.
    QTemporaryDir trust;
    QFile both(trust.filePath(u"both.pem"_s));
    QVERIFY(both.open(QIODevice::WriteOnly));
    for (const QString &path : {first.caPath(), second.caPath()}) {
        QFile ca(path);
        QVERIFY(ca.open(QIODevice::ReadOnly));
        both.write(ca.readAll());
    }
    // Closing writes out what is still in the buffer; the client reads the file by its name.
    both.close();
    ServerSettings::setTrustedCAFile(both.fileName());
    // Declared after the folder and so run before it is removed: the setting never names a file
    // that is gone.
    const auto restoreTrust = qScopeGuard(
        [this] { ServerSettings::setTrustedCAFile(m_server.caPath()); });

    launch();
    typeCredentials(current(), first.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    // Kept to check later that the same screens are used again, and so have to refresh what they
    // show.
    BaseViewController *selection = current();
    auto *mediaButton = child<RoundedButton>(selection, "uploadMediaLibraryButton");
    auto *projectsButton = child<RoundedButton>(selection, "uploadProjectsButton");
    QTRY_VERIFY_WITH_TIMEOUT(projectsButton->isEnabled(), 15000);
    // As an upload to it would remember it.
    m_session->setPreviousProject(u"Spring Campaign"_s);

    QTest::mouseClick(mediaButton, Qt::LeftButton);
    waitForSlides();
    auto *media = qobject_cast<UploadToMediaLibraryViewController *>(current());
    QVERIFY(media);
    // Six entries come from the first server. Waiting for them makes sure there is an old list
    // that could wrongly be kept.
    QTRY_COMPARE_WITH_TIMEOUT(media->selectCategoryPopupButton()->count(), 6, 15000);
    // Goes from one form to the other by the form's own button, so both are loaded before the
    // change of account.
    QTest::mouseClick(media->projectButton(), Qt::LeftButton);
    waitForSlides();
    auto *projects = qobject_cast<UploadToProjectsViewController *>(current());
    QVERIFY(projects);
    PopUpButton *project = projects->selectProjectPopupButton();
    PopUpButton *folder = projects->selectFolderPopupButton();
    QTRY_COMPARE_WITH_TIMEOUT(project->count(), 4, 15000);
    // The remembered project is chosen by itself on the server it was used on, and its folders
    // follow.
    QCOMPARE(project->currentText(), u"Spring Campaign"_s);
    QTRY_VERIFY_WITH_TIMEOUT(folder->findText(u"Shoot"_s) >= 0, 15000);

    // Change Account to the same user name on the other server.
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    LoginViewController *account = currentLogin();
    QVERIFY(account && !account->isLoginScreen());
    typeCredentials(account, second.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(account, "changeAccountButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(current(), selection, 15000);
    // The permissions belong to the new server by now; the forms are opened only after that.
    QTRY_VERIFY_WITH_TIMEOUT(projectsButton->isEnabled(), 15000);
    // The other server's quota: 3 GiB.
    QTRY_COMPARE_WITH_TIMEOUT(requestsOf(second, u"get_quota"_s), 1, 15000);
    // The server answers 3 and the session keeps bytes: 3 * 1024 * 1024 * 1024 = 3221225472. The
    // value changes only when the reply has been read, hence the wait after the request was
    // already seen.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->storageQuota(), 3.0 * 1024 * 1024 * 1024, 15000);

    QTest::mouseClick(projectsButton, Qt::LeftButton);
    waitForSlides();
    // The form is the old object, so an outdated list would show here.
    QCOMPARE(current(), projects);
    // The data names "Winter Reels" first; the box shows the names in alphabetical order.
    QTRY_COMPARE_WITH_TIMEOUT(itemTexts(project),
                              (QStringList{u"Spring Campaign"_s, u"Winter Reels"_s}),
                              15000);
    // The list was asked for once, not once for the change and again for the showing.
    QCOMPARE(requestsOf(second, u"select_all"_s, u"project"_s), 1);
    // The first server's remembered project is not chosen on this one, nor its folders kept.
    QCOMPARE(project->currentIndex(), -1);
    QCOMPARE(folder->count(), 0);
    // Typing in a closed combo box picks the entry that begins with the letters, here "Winter
    // Reels", and that loads its folders.
    project->setFocus();
    QTest::keyClicks(project, u"Winter"_s);
    QTRY_VERIFY_WITH_TIMEOUT(folder->findText(u"Cutting room"_s) >= 0, 15000);
    // Only the folders of the new project: the first server's "Shoot" must not come back with
    // them.
    QCOMPARE(folder->findText(u"Shoot"_s), -1);

    QTest::mouseClick(projects->mediaLibButton(), Qt::LeftButton);
    waitForSlides();
    QCOMPARE(current(), media);
    // An empty entry stands first, followed by the one media type of this server. The six of the
    // first server are gone.
    QTRY_COMPARE_WITH_TIMEOUT(itemTexts(media->selectCategoryPopupButton()),
                              (QStringList{QString(), u"Radio"_s}),
                              15000);
    QCOMPARE(requestsOf(second, u"select_all"_s, u"media_type"_s), 1);
}

// The numbers are positions on the stack: 1 destination, 2 Media Library, 3 Projects.
void TestSignIn::backFromTheAccountScreen_data()
{
    QTest::addColumn<int>("form");     // the form the account screen was opened from
    QTest::addColumn<int>("expected"); // where back leads
    QTest::newRow("media library") << 2 << 2;
    QTest::newRow("projects") << 3 << 3;
    QTest::newRow("destination screen") << 1 << 1;
}

void TestSignIn::backFromTheAccountScreen()
{
    QFETCH(int, form);
    QFETCH(int, expected);
    launch(signedInDemoUser());
    auto *selection = m_app->selectionViewController();
    QTRY_VERIFY_WITH_TIMEOUT(child<RoundedButton>(selection, "uploadMediaLibraryButton")->isEnabled(),
                             15000);
    BaseViewController *from = selection;
    // Opening any form puts all three on the stack, so the Media Library button also serves the
    // Projects row.
    if (form > 1) {
        QTest::mouseClick(child<RoundedButton>(selection, "uploadMediaLibraryButton"),
                          Qt::LeftButton);
        waitForSlides();
        QCOMPARE(stack().size(), 5);
        if (form == 3) {
            // Moves to the Projects form by its position, without a button.
            current()->showViewControllerAtIndex(3);
            waitForSlides();
        }
        from = stack().at(form).get();
        QCOMPARE(current(), from);
    }
    // What a form does with its user button: push the account screen, then say where from.
    from->showSettings();
    // At most one of the two is true. For the destination screen both are false, and Back has to
    // lead to position 1.
    m_session->setIsPreviousViewMediaLib(form == 2);
    m_session->setIsPreviousViewProjects(form == 3);
    waitForSlides();
    LoginViewController *account = currentLogin();
    QVERIFY(account && !account->isLoginScreen());
    if (form == 1) // Escape is the back button
        QTest::keyClick(child<QLineEdit>(account, "usernameTextField"), Qt::Key_Escape);
    else
        QTest::mouseClick(account->backButton(), Qt::LeftButton);
    waitForSlides();
    // Looked up only after the account screen has gone, and compared by object rather than by
    // type.
    QCOMPARE(current(), stack().at(expected).get());
}

// --- the destination screen --------------------------------------------------------------

void TestSignIn::permissionsThatFailToLoadShowTheMessage()
{
    // Only the permissions call fails, with status 500. The sign-in before it has to succeed, or
    // the destination screen would never be reached.
    QVERIFY(m_server.setSwitches({{u"forceStatus"_s, 500}, {u"faultOnly"_s, u"get_permissions"_s}}));
    launch();
    typeCredentials(current(), m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    BaseViewController *selection = current();
    QMessageBox *alert = waitForAlert(selection);
    QVERIFY2(alert->text().startsWith(u"Cannot connect to the Pavlex server. (Message: "_s),
             qPrintable(alert->text()));
    QVERIFY(!child<ActivityIndicator>(selection, "progressIndicator")->isAnimating());
    // Without permissions nothing may be offered that needs the server, while local encoding,
    // which does not ask for any, stays available.
    QVERIFY(!child<RoundedButton>(selection, "uploadMediaLibraryButton")->isEnabled());
    QVERIFY(!child<RoundedButton>(selection, "uploadProjectsButton")->isEnabled());
    QVERIFY(child<RoundedButton>(selection, "localEncodeButton")->isEnabled());
}

void TestSignIn::logLinesNameEachOutcomeButNeverThePassword()
{
    QTemporaryDir logs;
    Logging::Options options;
    options.folder = logs.path();
    // Started before launch(), which itself leaves logging off, so that the lines of the whole run
    // are caught.
    QVERIFY(Logging::start(options));
    // The files are complete only after a shutdown. It is therefore stopped, read, and started
    // again, so that lines written later would still be kept.
    auto logText = [&] {
        Logging::shutdown(); // writes out what is queued
        QString text;
        for (const QString &name : QDir(logs.path()).entryList({u"log-*.txt"_s}, QDir::Files)) {
            QFile file(QDir(logs.path()).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        Logging::start(options);
        return text;
    };
    // Used as the wrong password in both modes. The right one would be useless for the search:
    // "demo" is the user name too and may well stand in the log.
    const QString secret = u"Sup3r-S3cret-Pw"_s;

    launch();
    typeCredentials(current(), m_server.host(), u"demo"_s, secret);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    waitForAlert(current())->accept();
    // A refused password stays in the field, so it has to go before the right one is typed.
    child<QLineEdit>(current(), "passwordTextField")->clear();
    QTest::keyClicks(child<QLineEdit>(current(), "passwordTextField"), u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    // The second half repeats the failure and the success on the account screen, which logs them
    // under other names.
    QTest::mouseClick(current()->userButton(), Qt::LeftButton);
    waitForSlides();
    QTest::keyClicks(child<QLineEdit>(current(), "passwordTextField"), secret);
    QTest::mouseClick(child<RoundedButton>(current(), "changeAccountButton"), Qt::LeftButton);
    waitForAlert(current())->accept();
    child<QLineEdit>(current(), "passwordTextField")->clear();
    QTest::keyClicks(child<QLineEdit>(current(), "passwordTextField"), u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "changeAccountButton"), Qt::LeftButton);
    // Position 1 is the destination screen; arriving there means that the change has gone through
    // and been logged.
    QTRY_COMPARE_WITH_TIMEOUT(current(), stack().at(1).get(), 15000);

    const QString text = logText();
    // logText() has started logging again. It is stopped here, before the temporary folder is
    // removed.
    Logging::shutdown();
    // The two spaces are part of the search, so that an outcome is not found inside a longer word.
    for (const QString &line : {u"  LoginFailed"_s,
                                u"  LoginSuccess"_s,
                                u"  UploadTypeSelectionScreen"_s,
                                u"  AccountChangeFailed"_s,
                                u"  AccountChanged"_s}) {
        QVERIFY2(text.contains(line), qPrintable(line));
    }
    // Compares the first place of each: the refused attempt must have been logged before the one
    // that went through.
    QVERIFY(text.indexOf(u"  LoginFailed"_s) < text.indexOf(u"  LoginSuccess"_s));
    QVERIFY2(!text.contains(secret), "a password reached the log");
}

void TestSignIn::permissions_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("projects");
    QTest::newRow("none") << u"nobody"_s << false << false;
    QTest::newRow("media library") << u"librarian"_s << true << false;
    QTest::newRow("projects") << u"producer"_s << false << true;
    QTest::newRow("both") << u"demo"_s << true << true;
}

void TestSignIn::permissions()
{
    QFETCH(QString, user);
    QFETCH(bool, media);
    QFETCH(bool, projects);
    launch();
    // Follows account(): only demo's password equals its name.
    typeCredentials(current(), m_server.host(), user, user == u"demo"_s ? u"demo"_s : u"secret"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    auto *selection = qobject_cast<SelectionViewController *>(current());
    // The request first, then the end of the animation. The indicator alone would not do, because
    // it also stands still before loading begins.
    QTRY_COMPARE_WITH_TIMEOUT(requestsTo(u"get_permissions"_s), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!child<ActivityIndicator>(selection, "progressIndicator")->isAnimating(),
                             15000);

    const QColor grey = Color::colorWithHexString(u"#666666"_s);
    const struct
    {
        const char *name;
        bool enabled;
    } buttons[] = {{"uploadMediaLibraryButton", media}, {"uploadProjectsButton", projects}};
    for (const auto &b : buttons) {
        auto *button = child<RoundedButton>(selection, b.name);
        QCOMPARE(button->isEnabled(), b.enabled);
        // Type 1 is the look of a button that can be used, 4 that of a disabled one. Both the look
        // and the state have to follow the permission.
        QCOMPARE(button->type(), b.enabled ? 1 : 4);
        QCOMPARE(button->titleColor(), b.enabled ? QColor(Qt::white) : grey);
        // ... and the title is drawn in it.
        QLabel *title = button->titleLabel();
        QCOMPARE(title->palette().color(title->foregroundRole()), button->titleColor());
    }
    auto *encode = child<RoundedButton>(selection, "localEncodeButton");
    // Local encoding needs no permission, so it is open to every account, also to "nobody".
    QVERIFY(encode->isEnabled());
    QCOMPARE(encode->type(), 1);
    if (!media && !projects) {
        // An account without either right gets an explanation and not just two grey buttons.
        QCOMPARE(waitForAlert(selection)->text(),
                 u"Sorry, you don't have permission to access this feature."_s);
    } else {
        // The alert would have come from the handler that stopped the indicator.
        QVERIFY(!selection->alert());
    }
}

void TestSignIn::updateNoticeOpensTheDownloadPage()
{
    // A version far above the client's own, so that the notice has to appear.
    QVERIFY(m_server.setSwitches({{u"versionLinux"_s, u"99.0"_s}}));
    // Has to live until the click on the download button, or the address would go to a real
    // browser.
    UrlCatcher catcher;
    launch();
    typeCredentials(current(), m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(current(), "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
    auto *selection = current();
    auto *notice = child<QWidget>(selection, "updateNoticeBox");
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 15000);
    QCOMPARE(requestsTo(u"version.json"_s), 1);
    QCOMPARE(requestsTo(u"get_quota"_s), 1);
    QTest::mouseClick(child<RoundedButton>(selection, "updateNoticeDownloadButton"), Qt::LeftButton);
    // The page is built on the address set in initTestCase(). Comparing the whole list also shows
    // that it was opened only once.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(m_server.baseUrl() + u"/download/norv/linux"_s)});

    // Shown again, the screen checks nothing twice and the notice stays.
    QTest::mouseClick(child<RoundedButton>(selection, "localEncodeButton"), Qt::LeftButton);
    waitForSlides();
    // Pops back to position 1, the destination screen, past all three forms.
    current()->popToViewControllerWithIndex(1, true);
    waitForSlides();
    QCOMPARE(current(), selection);
    QVERIFY(notice->isVisible());
    // The three counts are still one: showing the screen again does not ask the server again.
    QCOMPARE(requestsTo(u"version.json"_s), 1);
    QCOMPARE(requestsTo(u"get_quota"_s), 1);
    QCOMPARE(requestsTo(u"get_permissions"_s), 1);
}

// "picked" is the position on the stack at which the button's form has to be on top.
void TestSignIn::formsStandInOrderAndAreReused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("picked");
    QTest::newRow("media library") << u"uploadMediaLibraryButton"_s << 2;
    QTest::newRow("projects") << u"uploadProjectsButton"_s << 3;
    QTest::newRow("local encode") << u"localEncodeButton"_s << 4;
}

void TestSignIn::formsStandInOrderAndAreReused()
{
    QFETCH(QString, button);
    QFETCH(int, picked);
    launch(signedInDemoUser());
    auto *selection = m_app->selectionViewController();
    // The Latin-1 copy lives until the end of this statement, and child() needs the name no longer
    // than that.
    auto *press = child<RoundedButton>(selection, button.toLatin1().constData());
    // The permissions are in (the local destination is offered before they are).
    QTRY_VERIFY_WITH_TIMEOUT(child<RoundedButton>(selection, "uploadProjectsButton")->isEnabled(),
                             15000);

    QList<BaseViewController *> first;
    // The second round opens the forms from the same button again, to compare them with those of
    // the first.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(press, Qt::LeftButton);
        waitForSlides();
        // Whichever button is pressed, all three forms go onto the stack in a fixed order, and
        // only the one on top differs.
        QCOMPARE(stack().size(), 5);
        QVERIFY(qobject_cast<UploadToMediaLibraryViewController *>(stack().at(2).get()));
        QVERIFY(qobject_cast<UploadToProjectsViewController *>(stack().at(3).get()));
        QVERIFY(qobject_cast<LocalEncodeViewController *>(stack().at(4).get()));
        QCOMPARE(current(), stack().at(picked).get());
        QVERIFY(!selection->isVisible());
        // The buttons of the screen beneath are switched off while a form is showing.
        QVERIFY(!child<RoundedButton>(selection, "uploadMediaLibraryButton")->isEnabled());
        QList<BaseViewController *> forms;
        for (int i = 2; i < 5; ++i)
            forms << stack().at(i).get();
        // The first round only notes the objects. The second has to find the same three pointers,
        // so the forms keep their state between visits.
        if (round == 0)
            first = forms;
        else
            QCOMPARE(forms, first);
        // Back to the destination screen, which enables the buttons from what it knows.
        current()->popToViewControllerWithIndex(1, true);
        waitForSlides();
        QCOMPARE(current(), selection);
        QTRY_VERIFY(press->isEnabled());
    }
    // Coming back twice enabled the buttons from the permissions already known, without a new
    // request.
    QCOMPARE(requestsTo(u"get_permissions"_s), 1);
}

void TestSignIn::certificateFailureOffersTheCaChoice_data()
{
    QTest::addColumn<QString>("pick"); // "ca", "text" or "" (the dialog cancelled)
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("signsIn");
    // Only this row ends signed in. In the other three the trusted CA has to stay empty and no new
    // sign-in may go out.
    QTest::newRow("CA chosen and trusted") << u"ca"_s << true << true;
    QTest::newRow("CA chosen, confirmation cancelled") << u"ca"_s << false << false;
    QTest::newRow("file without a certificate") << u"text"_s << false << false;
    QTest::newRow("file dialog cancelled") << QString() << false << false;
}

void TestSignIn::certificateFailureOffersTheCaChoice()
{
    QFETCH(QString, pick);
    QFETCH(bool, confirm);
    QFETCH(bool, signsIn);
    // A server whose CA this client does not trust yet.
    ServerSettings::setTrustedCAFile(QString());
    QTemporaryDir files;
    const QString text = files.filePath(u"notes.pem"_s);
    {
        // The braces close the file, so its content is on the disk before the client reads it.
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a certificate\n");
    }
    // The empty path of the last row is what a cancelled dialog gives.
    pickCaFile(pick == u"ca"_s ? m_server.caPath() : pick == u"text"_s ? text : QString());

    launch();
    LoginViewController *login = currentLogin();
    typeCredentials(login, m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QMessageBox *alert = waitForAlert(login);
    QVERIFY2(alert->text().contains(u"certificate could not be verified"_s),
             qPrintable(alert->text()));
    // "OK" and the choice; nothing that would go on without verifying.
    QCOMPARE(alert->buttons().size(), 2);
    auto *choose = alert->findChild<QPushButton *>(u"chooseCaCertificateButton"_s);
    QVERIFY(choose);
    QCOMPARE(choose->text(), u"Choose CA Certificate…"_s);
    // The failed attempt may already have left requests, so the check at the end compares with
    // this count and not with zero.
    const int loginsBefore = requestsTo(u"login"_s);
    QTest::mouseClick(choose, Qt::LeftButton);
    // The alert has to be gone before the next box can be answered.
    QTRY_VERIFY(!login->alert());

    // A cancelled file dialog shows no further box, so there is nothing to wait for in that row.
    if (!pick.isEmpty()) {
        QMessageBox *box = waitForCaBox();
        QVERIFY(box);
        if (pick == u"ca"_s) {
            // The certificate's subject and fingerprint, for the user to compare.
            const QSslCertificate ca = m_server.caCertificates().constFirst();
            const QString digest = QString::fromLatin1(
                ca.digest(QCryptographicHash::Sha256).toHex().toUpper());
            // A copy, because remove() further down changes the string itself.
            QString shown = box->informativeText();
            QVERIFY2(shown.contains(ca.subjectInfo(QSslCertificate::CommonName).constFirst()),
                     qPrintable(shown));
            // The box may show the fingerprint in pairs with colons; without them "AB:CD" becomes
            // "ABCD" and can be compared with the plain hex digest. The common name is checked
            // before this, since the colons go from the whole text.
            QVERIFY2(shown.remove(u':').contains(digest), qPrintable(box->informativeText()));
            auto *button = box->findChild<QPushButton *>(confirm ? u"trustButton"_s
                                                                 : u"cancelButton"_s);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QVERIFY2(box->text().startsWith(u"No certificate found in "_s), qPrintable(box->text()));
            // The refusal has a single way out, so Return is enough.
            QTest::keyClick(box, Qt::Key_Return);
        }
    }
    if (signsIn) {
        // Nobody presses "Log In" again: once the CA is trusted, the sign-in that failed is
        // repeated by itself.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
        // The setting keeps the absolute path, so that it holds whatever the working folder is.
        QCOMPARE(ServerSettings::trustedCAFile(), QFileInfo(m_server.caPath()).absoluteFilePath());
        return;
    }
    // Nothing stored, no new sign-in: the screen waits for the user.
    QTRY_VERIFY(!caBoxShowing());
    QCOMPARE(ServerSettings::trustedCAFile(), QString());
    // Equal to the count before the choice, so nothing was sent after the user had declined.
    QCOMPARE(requestsTo(u"login"_s), loginsBefore);
    QCOMPARE(current(), login);
    QVERIFY(child<RoundedButton>(login, "loginButton")->isEnabled());
}

void TestSignIn::networkPaneRemovesAndChoosesTheCa()
{
    launch();
    m_app->openPreferences();
    PreferencesWindowController *prefs = m_app->pwc();
    QVERIFY(prefs);
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    Ui::PreferencesWindowController *ui = prefs->ui();
    // Switches to the pane as its toolbar entry would.
    ui->NetworkTabIdentifier->trigger();
    const QSslCertificate ca = m_server.caCertificates().constFirst();
    const QString commonName = ca.subjectInfo(QSslCertificate::CommonName).constFirst();
    QVERIFY2(ui->trustedCaDescription->text().contains(commonName),
             qPrintable(ui->trustedCaDescription->text()));
    QVERIFY(ui->trustedCaDescription->text().contains(CaCertificateChooser::fingerprint(ca)));

    // Removed: the next sign-in, without a restart, no longer trusts the server.
    QTest::mouseClick(ui->removeCaButton, Qt::LeftButton);
    // Checked without a wait: removing takes effect within the click and asks nothing.
    QCOMPARE(ServerSettings::trustedCAFile(), QString());
    QVERIFY(ui->trustedCaDescription->text().startsWith(u"None"_s));
    QVERIFY(!ui->removeCaButton->isEnabled());
    prefs->close();
    LoginViewController *login = currentLogin();
    typeCredentials(login, m_server.host(), u"demo"_s, u"demo"_s);
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QMessageBox *alert = waitForAlert(login);
    QVERIFY2(alert->text().contains(u"certificate could not be verified"_s),
             qPrintable(alert->text()));
    QTest::keyClick(alert, Qt::Key_Return);
    QTRY_VERIFY(!login->alert());

    // Chosen again in the pane: the next sign-in goes through.
    pickCaFile(m_server.caPath());
    // The same window is shown again, which is why the pointers to it and to its widgets are still
    // good.
    prefs->showWindow();
    QTest::mouseClick(ui->chooseCaButton, Qt::LeftButton);
    QMessageBox *box = waitForCaBox();
    QVERIFY(box);
    QTest::mouseClick(box->findChild<QPushButton *>(u"trustButton"_s), Qt::LeftButton);
    // The file is picked and confirmed through the event loop, so the setting and the text follow
    // some time after the click.
    QTRY_COMPARE(ServerSettings::trustedCAFile(), QFileInfo(m_server.caPath()).absoluteFilePath());
    QTRY_VERIFY(ui->trustedCaDescription->text().contains(commonName));
    QVERIFY(ui->removeCaButton->isEnabled());
    prefs->close();
    // No typing is needed: after the failure the fields still hold the server, the name and the
    // password.
    QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
}

// A second start hands its files to the form showing; an alert open on it keeps the focus,
// so that Return still answers it.
void TestSignIn::filesHandedOverLeaveTheFocusInTheAlert()
{
    launch(signedInDemoUser());
    BaseViewController *selection = current();
    auto *encode = child<RoundedButton>(selection, "localEncodeButton");
    QTRY_VERIFY_WITH_TIMEOUT(encode->isEnabled(), 15000);
    QTest::mouseClick(encode, Qt::LeftButton);
    waitForSlides();
    auto *form = qobject_cast<LocalEncodeViewController *>(current());
    QVERIFY(form);
    m_app->window()->activateWindow();
    // Qt gives the focus only within the active window, so the checks of focusWidget() below need
    // this first.
    QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
    form->showAlertWithMessage(u"Something to answer"_s);
    // Becomes null when the box is deleted, which is how the last line sees that Return answered
    // it.
    QPointer<QMessageBox> alert = form->alert();
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QTRY_VERIFY(alert->isAncestorOf(QApplication::focusWidget()));

    QTemporaryDir files;
    const QString clip = files.filePath(u"clip.mov"_s);
    {
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not really a film");
    }
    // What the running copy does when a second start hands it paths.
    m_app->applicationShouldHandleReopen(true);
    m_app->openPaths({clip});
    // The new file may still be waiting for its details or be on the list already; either shows
    // that the form has taken it.
    QTRY_VERIFY(!form->filesWaitingForDetails().isEmpty() || !form->filesToAdd().isEmpty());
    // Lets a change of focus that is still queued take place, so that the check after it would
    // notice.
    QApplication::processEvents();
    QVERIFY2(alert->isAncestorOf(QApplication::focusWidget()),
             QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                         : "nothing has the focus");
    // Sent to whatever has the focus, not to the alert directly: only then does it show that the
    // user's key still reaches the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!alert);
}

// Text fields show where the keyboard is: a border in the focus colour around the field's
// background, as long as the field has the focus.
void TestSignIn::textFieldsShowAFocusBorder()
{
    launch();
    LoginViewController *login = currentLogin();
    m_app->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
    // Looks only among the direct children of the field's background, so the border of another
    // field cannot be found by mistake.
    const auto borderOf = [login](const char *background) {
        auto *frame = child<QWidget>(login, background);
        return frame ? frame->findChild<QWidget *>(u"focusBorder"_s, Qt::FindDirectChildrenOnly)
                     : nullptr;
    };
    const std::pair<const char *, const char *> fields[] = {
        {"urlTextField", "urlTextFieldBackgroundView"},
        {"usernameTextField", "usernameTextFieldBackgroundView"},
        {"passwordTextField", "passwordTextFieldBackgroundView"},
    };
    // Each field takes the focus in turn, and all three borders are looked at each time: nine
    // checks, of which three expect a visible border.
    for (const auto &[field, background] : fields) {
        child<QLineEdit>(login, field)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(child<QLineEdit>(login, field)->hasFocus());
        for (const auto &[other, otherBackground] : fields) {
            QWidget *border = borderOf(otherBackground);
            QVERIFY2(border, otherBackground);
            // Both names come from the same array, so comparing the pointers is enough to tell
            // whether it is the same field.
            QCOMPARE(border->isVisible(), other == field);
        }
    }
}

// "Remember me" with a keychain that cannot keep the account: the sign-in goes on, and the
// user hears once in the run that the account was not remembered, and why.
void TestSignIn::accountThatCannotBeRememberedIsToldOnce()
{
    // Held here as well as by the session, so that the test can read the counter while the session
    // uses the store.
    auto store = std::make_shared<RefusingAccountStore>();
    // Has to be set before launch(), which reads it when it builds the session.
    m_accounts = store;
    launch();
    // The session exists only after launch(), so the spy cannot be set up earlier.
    QSignalSpy notRemembered(m_session.get(), &DataManager::accountNotRemembered);
    // Only visible boxes count: one that has been answered may stay a child of the window until it
    // is deleted.
    const auto notices = [this] {
        QList<QMessageBox *> found;
        for (QMessageBox *box : m_app->window()->findChildren<QMessageBox *>()) {
            if (box->isVisible() && box->text().contains(u"could not be remembered"_s))
                found << box;
        }
        return found;
    };
    // Both attempts run in one session and one window, because "once" is meant for the whole run
    // of the application.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        LoginViewController *login = currentLogin();
        QVERIFY(login);
        typeCredentials(login, m_server.host(), u"demo"_s, u"demo"_s);
        auto *remember = child<Checkbox>(login, "rememberMeCheckbox");
        // The box may still be ticked from the first attempt, and a click would then clear it.
        if (!remember->isSelected())
            QTest::mouseClick(remember, Qt::LeftButton);
        QVERIFY(remember->isSelected());
        QTest::mouseClick(child<RoundedButton>(login, "loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectionViewController *>(current()), 15000);
        // The session tries to store the account on every sign-in, even after it has failed
        // before.
        QCOMPARE(store->stores, attempt);
        if (attempt == 1) {
            QTRY_COMPARE(notices().size(), 1);
            QMessageBox *notice = notices().constFirst();
            QVERIFY2(notice->text().contains(u"the secret service is locked"_s),
                     qPrintable(notice->text()));
            QTest::keyClick(notice, Qt::Key_Return);
            QTRY_VERIFY(notices().isEmpty());
            QCOMPARE(notRemembered.size(), 1);
            QCOMPARE(notRemembered.constFirst().constFirst().toString(),
                     u"the secret service is locked"_s);
            // Logs out in the session itself, without the account screen. The window has to follow
            // and return to the sign-in screen.
            m_session->logout();
            waitForSlides();
            QTRY_COMPARE(current(), static_cast<BaseViewController *>(m_app->loginViewController()));
        } else {
            // Said once: the second sign-in of the run goes on without it (the session still
            // reports it).
            QVERIFY(notices().isEmpty());
            QCOMPARE(notRemembered.size(), 2);
        }
    }
}

// Supplies main() with a QApplication and runs the private slots in order. The include after it is
// needed because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
