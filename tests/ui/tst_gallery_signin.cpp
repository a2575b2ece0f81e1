// Renders the sign-in screen (empty, filled while signing in, after a refusal), the account
// screen, the About box and the destination screen (permissions loading, none, each one, both, and with the
// update notice) in the application's own window at its minimum size, into PNG files under
// the build folder (tests/gallery), at 1x and 2x. A sheet showing on the window is drawn
// over it where the window system would put it. The pictures are for people to look at;
// the checks here are only that each was drawn.

#include "AppDelegate.h"
#include "GalleryChecks.h"
#include "GalleryPictures.h"
#include "MainWindow.h"
#include "SessionFixture.h"
#include "TestSupport.h"
#include "model/ErrorResponse.h"
#include "model/User.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "screens/LoginViewController.h"
#include "screens/SelectionViewController.h"
#include "views/ButtonWithIcon.h"
#include "views/Checkbox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

// Launches the whole application on a session fixture for each picture, brings it to the wanted
// state with typed keys, clicks and posted notifications, and renders its window to files.
// initTestCase() has to run first because it sets m_out, the folder save() writes to. Each slot
// makes its own session and application, so no slot depends on what another left behind. A check
// that fails inside save() or waitForSlides() returns from that helper alone; the slot that called
// it carries on, with the failure recorded.
class TestGallerySignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signIn();
    void account();
    void about();
    void destination_data();
    void destination();

private:
    std::unique_ptr<AppDelegate> launch(SessionFixture &session);
    void save(AppDelegate &app, const QString &name);
    void waitForSlides(AppDelegate &app);

    QDir m_out;
};

void TestGallerySignIn::initTestCase()
{
    GalleryPictures::openFolder(&m_out);
}

// The application keeps using the session's data manager through the plain pointer set here, so
// the session has to outlive it. The slots declare the session before the application, which
// destroys them in the right order.
std::unique_ptr<AppDelegate> TestGallerySignIn::launch(SessionFixture &session)
{
    AppDelegate::Options options;
    options.dataManager = session.manager.get();
    options.startLogging = false;
    options.watchSleep = false;
    options.checkCrashReports = false;
    auto app = std::make_unique<AppDelegate>(options);
    app->applicationDidFinishLaunching();
    // At the minimum size the labels have the least room, so text that does not fit shows up here
    // first.
    app->window()->resize(app->window()->minimumSize());
    // This is a warning and not a failed check because render() can draw a widget that was never
    // exposed on screen.
    if (!QTest::qWaitForWindowExposed(app->window()))
        qWarning("the window was not exposed");
    return app;
}

void TestGallerySignIn::waitForSlides(AppDelegate &app)
{
    QTRY_VERIFY_WITH_TIMEOUT(!app.window()->navigationView()->isAnimating(), 5000);
}

void TestGallerySignIn::save(AppDelegate &app, const QString &name)
{
    QWidget *window = app.window();
    // Lets pending layout and update events run, so that the picture shows the state the slot has
    // just set.
    QCoreApplication::processEvents();
    // The search goes through the whole window and also returns hidden boxes, hence the visibility
    // test in the loop.
    const QList<QMessageBox *> sheets = window->findChildren<QMessageBox *>();
    for (int scale : {1, 2}) {
        // The image is sized in device pixels while drawing stays in window coordinates: a window
        // of 900 x 638 gives an image of 1800 x 1276 at scale 2, and a point at (10, 10) covers
        // pixels from (20, 20).
        QImage image(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // A new QImage has undefined contents, so it is filled before anything is drawn on it.
        image.fill(Qt::white);
        window->render(&image);
        for (QMessageBox *sheet : sheets) {
            if (!sheet->isVisible())
                continue;
            // A sheet hangs from the top of the content, centred.
            QWidget *strip = app.window()->titleBar();
            // With a window 900 wide and a sheet 420 wide, x is (900 - 420) / 2 = 240; y is the
            // lower edge of the title bar in window coordinates.
            const QPoint at((window->width() - sheet->width()) / 2,
                            strip->mapTo(window, QPoint(0, strip->height())).y());
            QPainter painter(&image);
            painter.fillRect(QRect(QPoint(0, 0), window->size()), QColor(0, 0, 0, 40));
            // The painter has to end first, since the sheet's render() opens its own and an image
            // takes one active painter at a time.
            painter.end();
            sheet->render(&image, at);
        }
        const QString file = m_out.filePath(name + (scale == 2 ? u"@2x.png"_s : u".png"_s));
        QVERIFY2(image.save(file), qPrintable(file));
    }
    // Checked after both files are written, so the pictures are there to look at when this fails.
    const QStringList clipped = GalleryChecks::clippedLabels(window);
    QVERIFY2(clipped.isEmpty(), qPrintable(name + u": text cut off: "_s + clipped.join(u"; "_s)));
}

void TestGallerySignIn::signIn()
{
    SessionFixture session;
    auto app = launch(session);
    LoginViewController *login = app->loginViewController();
    QVERIFY(login);
    save(*app, u"signin_empty"_s);

    QWidget *view = login->view();
    auto *password = view->findChild<QLineEdit *>(u"passwordTextField"_s);
    QTest::keyClicks(view->findChild<QLineEdit *>(u"urlTextField"_s), u"media.example.com"_s);
    QTest::keyClicks(view->findChild<QLineEdit *>(u"usernameTextField"_s), u"alex.morgan"_s);
    QTest::keyClicks(password, u"correct horse"_s);
    view->findChild<Checkbox *>(u"rememberMeCheckbox"_s)->setSelected(true);
    QTest::keyClick(password, Qt::Key_Return);
    // One press of Return must send exactly one login request.
    QCOMPARE(session.server->logins.size(), 1);
    save(*app, u"signin_filled"_s);

    auto error = std::make_shared<ErrorResponse>(u"Invalid username or password."_s);
    // The refusal is posted directly as a notification carrying a shared ErrorResponse, so its
    // text does not depend on the fixture's server.
    NotificationCenter::defaultCenter().post(kNotificationDidFailLoggingIn,
                                             QVariant::fromValue(error));
    QVERIFY(login->alert());
    QTRY_VERIFY(login->alert()->isVisible());
    save(*app, u"signin_failing"_s);
    login->alert()->accept();
}

namespace {

// A session made with this user starts on the destination screen instead of the sign-in form.
UserPtr demoUser()
{
    auto user = std::make_shared<User>();
    user->setID(7);
    user->setUsername(u"alex.morgan"_s);
    user->setPavlexUrl(u"media.example.com"_s);
    user->setApiToken(u"token"_s);
    return user;
}

} // namespace

void TestGallerySignIn::account()
{
    SessionFixture session(demoUser());
    auto app = launch(session);
    SelectionViewController *selection = app->selectionViewController();
    QVERIFY(selection);
    QVERIFY(selection->userButton());
    QTest::mouseClick(selection->userButton(), Qt::LeftButton);
    waitForSlides(*app);
    // The account screen is the same class as the sign-in screen; isLoginScreen() tells the two
    // uses apart.
    auto *account = qobject_cast<LoginViewController *>(
        app->navigationViewController()->currentViewController());
    QVERIFY(account);
    QVERIFY(!account->isLoginScreen());
    save(*app, u"account"_s);
}

void TestGallerySignIn::about()
{
    SessionFixture session(demoUser());
    auto app = launch(session);
    app->aboutAction()->trigger();
    auto *box = app->window()->findChild<QMessageBox *>(u"aboutBox"_s);
    QVERIFY(box);
    // The version becomes known some time after the box opens, and a picture taken earlier would
    // lack it.
    QTRY_VERIFY_WITH_TIMEOUT(box->property("ffmpegVersionKnown").toBool(), 10000);
    save(*app, u"about"_s);
    box->accept();
}

void TestGallerySignIn::destination_data()
{
    QTest::addColumn<int>("state"); // -1 loading, else bit 0 media library, bit 1 projects
    QTest::addColumn<bool>("update");
    QTest::newRow("loading") << -1 << false;
    QTest::newRow("none") << 0 << false;
    QTest::newRow("medialibrary") << 1 << false;
    QTest::newRow("projects") << 2 << false;
    QTest::newRow("both") << 3 << false;
    // Same permissions as "both", so the two pictures differ by the notice alone.
    QTest::newRow("update") << 3 << true;
}

void TestGallerySignIn::destination()
{
    QFETCH(int, state);
    QFETCH(bool, update);
    SessionFixture session(demoUser());
    auto app = launch(session);
    if (state >= 0) {
        // State 2, for example, gives 2 & 1 = 0 (no media library) and 2 & 2 = 2, which converts
        // to true (projects). Both flags are set before the notification, so whoever reacts to it
        // finds the final values.
        session.manager->setHasMediaLibAccess(state & 1);
        session.manager->setHasProjectsAccess(state & 2);
        NotificationCenter::defaultCenter().post(kNotificationDidFinishLoadingPermissions);
    }
    if (update)
        NotificationCenter::defaultCenter().post(kNotificationNewVersionAvailable);
    save(*app, u"destination_"_s + QString::fromLatin1(QTest::currentDataTag()));
    if (QMessageBox *alert = app->selectionViewController()->alert())
        alert->accept();
}

QTEST_MAIN(TestGallerySignIn)
#include "tst_gallery_signin.moc"
