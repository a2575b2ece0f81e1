// The screen stack, its slides and clean-up, the title-bar buttons and the sheet alerts.

#include "MainWindow.h"
#include "SessionFixture.h"
#include "model/User.h"
#include "navigation/BaseViewController.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "views/ButtonWithIcon.h"
#include "views/Fonts.h"
#include "views/ImageView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A screen that counts the calls it gets from the navigation view, so that a test can check when
// and how often each one came.
class TestScreen : public BaseViewController
{
public:
    TestScreen(ScreenContext context, int number)
        : BaseViewController(std::move(context))
        , number(number)
    {
        // The name tells the screens' views apart when widgets are printed, for example "screen3".
        view()->setObjectName(u"screen%1"_s.arg(number));
    }

    void willStartAnimating() override { ++willStart; }
    void activateView() override
    {
        // The base class has to run as well: it clears the title bar for the new screen, which one
        // of the tests below checks.
        BaseViewController::activateView();
        ++activated;
    }
    void didFinishAnimating() override { ++didFinish; }

    int number;
    int willStart = 0;
    int activated = 0;
    int didFinish = 0;
};

using ScreenPtr = std::shared_ptr<TestScreen>;

// Gives the views that are children of the navigation view at this moment, including one that
// stands outside its visible area. Widgets inside a screen are left out, so one entry is one
// screen.
QList<QWidget *> shownViews(const M3NavigationView *nav)
{
    return nav->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

} // namespace

// Drives the navigation view inside a real main window and checks the stack, the positions of the
// views, the calls each screen gets and how long screens live. init() makes a new window for every
// test and cleanup() takes it down again. Screens come from screen(), which uses m_context, so a
// test changes m_context before it makes the screen. The tests hold their screens by shared
// pointer, which keeps popped ones alive for inspection; the tests about release drop theirs
// first.
class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setViewControllerShowsAtOnceWithoutActivating();
    void pushActivatesWhenTheSlideStarts();
    void popOnOneScreenDoesNothing();
    void popToIndexOneOfSix();
    void showAtIndexDirections();
    void pushAfterShowAtIndexGoesOnTop();
    void removeLastNeverChangesWhatIsShown();
    void onlyTheCurrentViewIsLeftAfterASlide();
    void unanimatedPushAndPop();
    void poppedScreenIsReleasedWithoutASlide();
    void refusedIndexes();
    void insertAndIndexOf();
    void screenThatPopsItselfSurvivesItsHandler();

    void titleBarButtons();
    void userButtonNamesTheSignedInUser();
    void disabledTitleBarButtonIgnoresSecondPress();
    void activatingAScreenClearsTheTitleBarButKeepsTheLogo();
    void screenMadeWithAContextUsesItsOwnParts();

    void plainAlertIsAWindowModalSheet();
    void delegatedAlertEndsThePreviousOneAndReportsOk();

    void logoPosition_data();
    void logoPosition();

private:
    // Made with m_context as it is at that moment.
    ScreenPtr screen(int n) { return BaseViewController::create<TestScreen>(m_context, n); }
    QList<ScreenPtr> screens(int count);
    void waitForSlides();
    // [0..count-1] built without slides, the last one current.
    QList<ScreenPtr> stackOf(int count);

    std::unique_ptr<MainWindow> m_window;
    // Belongs to m_window and is valid from init() to cleanup().
    M3NavigationView *m_nav = nullptr;
    // The parts of the screens a test makes with screen().
    ScreenContext m_context;
};

void TestNavigation::initTestCase()
{
    Fonts::installSubstitutions();
}

void TestNavigation::init()
{
    m_window = std::make_unique<MainWindow>();
    // 638 is the title bar's 38 plus 600 for the screens. The checks below confirm this split
    // first, because the tests compare exact positions that follow from it.
    m_window->resize(900, 638);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_nav = m_window->navigationView();
    QCOMPARE(m_window->titleBar()->height(), 38);
    QCOMPARE(m_nav->size(), QSize(900, 600));
}

void TestNavigation::cleanup()
{
    // The functions in the context may refer to local variables of the test that has just ended,
    // such as its counters, so they are dropped before the window is taken down.
    m_context = ScreenContext();
    m_window.reset();
    m_nav = nullptr;
}

QList<ScreenPtr> TestNavigation::screens(int count)
{
    QList<ScreenPtr> result;
    for (int i = 0; i < count; ++i)
        result << screen(i);
    return result;
}

// Needs a count of at least 1. Setting the first screen does not activate it, while each push
// does: after stackOf(3) the activation counts are 0, 1 and 1, and screen 2 is current.
QList<ScreenPtr> TestNavigation::stackOf(int count)
{
    const QList<ScreenPtr> s = screens(count);
    m_nav->setViewController(s.at(0));
    for (int i = 1; i < count; ++i)
        m_nav->pushViewController(s.at(i), false);
    return s;
}

void TestNavigation::waitForSlides()
{
    // The macro keeps the event loop running while it waits, which the slides need in order to
    // move.
    QTRY_VERIFY_WITH_TIMEOUT(!m_nav->isAnimating(), 10000);
}

void TestNavigation::setViewControllerShowsAtOnceWithoutActivating()
{
    const ScreenPtr first = screen(0);
    m_nav->setViewController(first);
    QCOMPARE(m_nav->viewStack().size(), 1);
    QCOMPARE(m_nav->currentViewController(), first.get());
    // Setting a screen shows it without the calls that go with a transition; a caller that needs
    // activateView() has to see to it.
    QCOMPARE(first->activated, 0);
    QCOMPARE(first->willStart, 0);
    QVERIFY(!m_nav->isAnimating());
    QCOMPARE(first->view()->parentWidget(), m_nav);
    QCOMPARE(first->view()->geometry(), m_nav->rect());
    QVERIFY(first->isVisible());

    // A second set keeps the views shown before: nothing slid, so nothing was cleaned up.
    const ScreenPtr second = screen(1);
    m_nav->setViewController(second);
    // Setting replaces the whole stack, so the count is still 1 and not 2.
    QCOMPARE(m_nav->viewStack().size(), 1);
    QCOMPARE(m_nav->currentViewController(), second.get());
    QCOMPARE(second->activated, 0);
    QCOMPARE(shownViews(m_nav).size(), 2);

    // The view follows the navigation view's size.
    m_window->resize(1000, 700);
    // The new size reaches the view through events, so the check is repeated until it holds.
    QTRY_COMPARE(second->view()->geometry(), m_nav->rect());
}

void TestNavigation::pushActivatesWhenTheSlideStarts()
{
    const ScreenPtr first = screen(0);
    const ScreenPtr second = screen(1);
    m_nav->setViewController(first);
    // The spy has to exist before the push, or a signal could be missed.
    QSignalSpy finished(m_nav, &M3NavigationView::slideFinished);

    m_nav->pushViewController(second, true);
    QVERIFY(m_nav->isAnimating());
    // Activation happens inside the push call, before the view has moved, so a screen can fill
    // itself while it slides in.
    QCOMPARE(second->activated, 1);
    QCOMPARE(first->willStart, 1);
    QCOMPARE(second->willStart, 1);
    QCOMPARE(second->didFinish, 0);
    QCOMPARE(m_nav->currentViewController(), second.get());
    QCOMPARE(m_nav->prevViewController(), first.get());
    // The new view starts just outside the right edge, at x 900 in a view 900 wide.
    QCOMPARE(second->view()->pos(), QPoint(m_nav->width(), 0));
    QCOMPARE(shownViews(m_nav).size(), 2);

    waitForSlides();
    // Both views had a slide of their own, so the end is reported for each.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(second->view()->pos(), QPoint(0, 0));
    QCOMPARE(first->view()->pos(), QPoint(-m_nav->width(), 0));
    QCOMPARE(first->didFinish, 1);
    // The current screen hears both ends and the one that left hears one, so a screen's
    // didFinishAnimating() must bear being called twice for one transition.
    QCOMPARE(second->didFinish, 2);
    // The previous screen is remembered just for the length of the slide. Its place on the stack
    // is a separate matter: the first screen is still there, as the next check shows.
    QCOMPARE(m_nav->prevViewController(), nullptr);
    QCOMPARE(m_nav->viewStack().size(), 2);
}

// The stack keeps its last screen: with nothing below to go back to, either form of pop leaves the
// screen, its activation count and its position alone.
void TestNavigation::popOnOneScreenDoesNothing()
{
    const ScreenPtr only = screen(0);
    m_nav->setViewController(only);
    m_nav->popViewControllerAnimated(true);
    m_nav->popViewControllerAnimated(false);
    QCOMPARE(m_nav->viewStack().size(), 1);
    QCOMPARE(m_nav->currentViewController(), only.get());
    QCOMPARE(only->activated, 0);
    QVERIFY(!m_nav->isAnimating());
}

void TestNavigation::popToIndexOneOfSix()
{
    const QList<ScreenPtr> s = stackOf(6);
    // Noted before the pop, to show afterwards that the screens between the two ends never moved.
    QList<QPoint> middle;
    for (int i = 2; i <= 4; ++i)
        middle << s.at(i)->view()->pos();
    const int w = m_nav->width();

    // The index names the screen to end on, which stays on the stack: of 0 to 5, screens 0 and 1
    // remain.
    m_nav->popToViewControllerWithIndex(1, true);
    QCOMPARE(m_nav->viewStack().size(), 2);
    QCOMPARE(m_nav->currentViewController(), s.at(1).get());
    // The previous screen is the one that was showing, number 5, and not the next one up from the
    // target.
    QCOMPARE(m_nav->prevViewController(), s.at(5).get());
    QCOMPARE(s.at(1)->activated, 2); // once when pushed, once now
    // The sixth slides out to the right while screen 1 comes in from the left.
    QCOMPARE(s.at(5)->view()->pos(), QPoint(0, 0));
    QCOMPARE(s.at(1)->view()->pos(), QPoint(-w, 0));
    // Both views have to be seen on their way at the same moment, which shows that they slide
    // together and do not jump.
    QTRY_VERIFY(s.at(5)->view()->x() > 0 && s.at(1)->view()->x() > -w);
    waitForSlides();
    QCOMPARE(s.at(5)->view()->pos(), QPoint(w, 0));
    QCOMPARE(s.at(1)->view()->pos(), QPoint(0, 0));
    for (int i = 2; i <= 4; ++i)
        QCOMPARE(s.at(i)->view()->pos(), middle.at(i - 2));
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(1)->view()});
}

// Moving to another index changes which screen is shown and keeps the whole stack. The side a
// screen comes in from depends on whether its index is above or below the current one.
void TestNavigation::showAtIndexDirections()
{
    const QList<ScreenPtr> s = screens(5);
    m_nav->setViewController(s.at(0));
    m_nav->pushViewController(s.at(1), false);
    m_nav->pushViewController(s.at(2), false);
    // Inserting puts a screen on the stack without showing it, so screen 2 stays current with 3
    // and 4 waiting above it.
    m_nav->insertViewController(s.at(3), 3);
    m_nav->insertViewController(s.at(4), 4);
    const int w = m_nav->width();

    m_nav->showViewControllerAtIndex(3);
    QCOMPARE(m_nav->viewStack().size(), 5);
    QCOMPARE(m_nav->currentViewController(), s.at(3).get());
    // One activation in all: the insertion made none, the move to the screen made this one.
    QCOMPARE(s.at(3)->activated, 1);
    QCOMPARE(s.at(3)->view()->pos(), QPoint(w, 0)); // in from the right
    QVERIFY(m_nav->isAnimating());
    waitForSlides();
    QCOMPARE(s.at(3)->view()->pos(), QPoint(0, 0));
    QCOMPARE(s.at(2)->view()->pos(), QPoint(-w, 0));

    // From 3 down to 2. Screen 2 was left at -w by the move before and comes back from there,
    // while 3 leaves to the right.
    m_nav->showViewControllerAtIndex(2);
    QCOMPARE(s.at(2)->view()->pos(), QPoint(-w, 0)); // in from the left
    QCOMPARE(m_nav->viewStack().size(), 5);
    waitForSlides();
    QCOMPARE(s.at(2)->view()->pos(), QPoint(0, 0));
    QCOMPARE(s.at(3)->view()->pos(), QPoint(w, 0));
    QCOMPARE(m_nav->viewStack().size(), 5);
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(2)->view()});
}

void TestNavigation::pushAfterShowAtIndexGoesOnTop()
{
    const QList<ScreenPtr> s = stackOf(5);
    // Leaves screen 3 current while screen 4 is still the top, so that current and top differ for
    // the push.
    m_nav->showViewControllerAtIndex(3);
    waitForSlides();
    const ScreenPtr progress = screen(5);
    m_nav->pushViewController(progress, true);
    QCOMPARE(m_nav->viewStack().size(), 6);
    // The new screen goes above the top, index 4, and not straight above the current one, where it
    // would have had index 4 and moved the old top up.
    QCOMPARE(m_nav->indexOfViewController(progress.get()), 5);
    QCOMPARE(m_nav->indexOfViewController(s.at(4).get()), 4);
    waitForSlides();
    QCOMPARE(m_nav->currentViewController(), progress.get());
}

void TestNavigation::removeLastNeverChangesWhatIsShown()
{
    const QList<ScreenPtr> s = stackOf(5);
    waitForSlides();
    const QList<QWidget *> before = shownViews(m_nav);
    // Takes the top off the stack and leaves the display alone. Here the top is also the screen
    // being shown, so afterwards the current screen is no longer on the stack; code that looks up
    // its index has to allow for that.
    m_nav->removeLastViewController();
    QCOMPARE(m_nav->viewStack().size(), 4);
    QCOMPARE(m_nav->currentViewController(), s.at(4).get());
    QCOMPARE(shownViews(m_nav), before);
    QCOMPARE(s.at(4)->view()->pos(), QPoint(0, 0));
    QVERIFY(!m_nav->isAnimating());

    // A current screen below the top stays current too.
    m_nav->showViewControllerAtIndex(2);
    waitForSlides();
    // The stack holds 0 to 3 with 2 showing. This drops 3, which makes the current screen the top.
    m_nav->removeLastViewController();
    QCOMPARE(m_nav->viewStack().size(), 3);
    QCOMPARE(m_nav->currentViewController(), s.at(2).get());
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(2)->view()});
}

void TestNavigation::onlyTheCurrentViewIsLeftAfterASlide()
{
    const QList<ScreenPtr> s = screens(3);
    m_nav->setViewController(s.at(0));
    m_nav->pushViewController(s.at(1), true);
    // A second transition while the first still runs.
    m_nav->pushViewController(s.at(2), true);
    // Just a lower bound, since what the interrupted slide leaves behind at this moment is not
    // fixed. What counts is the state once the slides are over.
    QVERIFY(shownViews(m_nav).size() >= 2);
    waitForSlides();
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(2)->view()});
    QCOMPARE(s.at(2)->view()->pos(), QPoint(0, 0));

    m_nav->popViewControllerAnimated(true);
    waitForSlides();
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(1)->view()});
    // Screen 1 had been taken out of the view, so the pop has to put it back at the full size.
    QCOMPARE(s.at(1)->view()->geometry(), m_nav->rect());
}

void TestNavigation::unanimatedPushAndPop()
{
    const QList<ScreenPtr> s = screens(2);
    m_nav->setViewController(s.at(0));
    m_nav->pushViewController(s.at(1), false);
    QVERIFY(!m_nav->isAnimating());
    QCOMPARE(s.at(0)->willStart, 0);
    QCOMPARE(s.at(1)->willStart, 0);
    // Activation belongs to the push and not to the slide; willStartAnimating() is the call left
    // out when nothing moves.
    QCOMPARE(s.at(1)->activated, 1);
    QCOMPARE(s.at(1)->view()->pos(), QPoint(0, 0));
    // The views end where a slide would have left them, so a later animated move starts from the
    // same positions either way.
    QCOMPARE(s.at(0)->view()->pos(), QPoint(-m_nav->width(), 0));
    // No slide to wait for: the screen that left is out of the view and let go at once.
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(1)->view()});
    QCOMPARE(m_nav->prevViewController(), nullptr);

    m_nav->popViewControllerAnimated(false);
    QVERIFY(!m_nav->isAnimating());
    QCOMPARE(m_nav->viewStack().size(), 1);
    // Its first activation: being set as the first screen did not count as one.
    QCOMPARE(s.at(0)->activated, 1);
    QCOMPARE(s.at(0)->view()->pos(), QPoint(0, 0));
    QCOMPARE(s.at(1)->view()->pos(), QPoint(m_nav->width(), 0));
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(0)->view()});
}

void TestNavigation::poppedScreenIsReleasedWithoutASlide()
{
    // Watches the screen without keeping it alive.
    QPointer<QObject> popped;
    {
        // The inner block ends the test's own shared pointers, so the navigation view is then the
        // one holding the screens.
        const QList<ScreenPtr> s = stackOf(2);
        popped = s.at(1).get();
    }
    m_nav->popViewControllerAnimated(false);
    // Retried, because the screen may be let go through the event loop and not inside the pop
    // itself.
    QTRY_VERIFY(popped.isNull());
}

// With three screens the indexes run from 0 to 2. Showing 3 or -1 and popping to 5 or -1 are out
// of range, and popping to 2 has nothing to remove because it is already the top. Each call has to
// leave the stack, the current screen and the display as they were.
void TestNavigation::refusedIndexes()
{
    const QList<ScreenPtr> s = stackOf(3);
    m_nav->showViewControllerAtIndex(3);
    m_nav->showViewControllerAtIndex(-1);
    m_nav->popToViewControllerWithIndex(2, true);
    m_nav->popToViewControllerWithIndex(5, true);
    m_nav->popToViewControllerWithIndex(-1, true);
    QCOMPARE(m_nav->viewStack().size(), 3);
    QCOMPARE(m_nav->currentViewController(), s.at(2).get());
    QVERIFY(!m_nav->isAnimating());
}

void TestNavigation::insertAndIndexOf()
{
    const QList<ScreenPtr> s = screens(3);
    // Goes through the controller here, to check that its calls reach the same stack as the view's
    // own.
    NavigationViewController *nav = m_window->navigationViewController();
    nav->setViewController(s.at(1));
    // Inserting below the current screen moves that screen from index 0 to 1 and leaves it
    // current.
    nav->insertViewControllerAtIndex(s.at(0), 0);
    QCOMPARE(nav->indexOfViewController(s.at(0).get()), 0);
    QCOMPARE(nav->indexOfViewController(s.at(1).get()), 1);
    QCOMPARE(nav->indexOfViewController(s.at(2).get()), -1);
    QCOMPARE(nav->currentViewController(), s.at(1).get());
    QCOMPARE(s.at(0)->view()->parentWidget(), nullptr); // inserted, not shown

    // The inserted screen comes in on a pop, and the popped one is let go once it has slid out.
    std::weak_ptr<TestScreen> top = s.at(1);
    nav->popToViewControllerWithIndex(0, true);
    QCOMPARE(nav->currentViewController(), s.at(0).get());
    waitForSlides();
    QCOMPARE(shownViews(m_nav), QList<QWidget *>{s.at(0)->view()});
}

// The back button's handler takes its own screen off the stack. The screen still has to exist
// until the handler has returned and the slide is over, and has to go after that.
void TestNavigation::screenThatPopsItselfSurvivesItsHandler()
{
    std::weak_ptr<TestScreen> watched;
    {
        const QList<ScreenPtr> s = stackOf(2);
        // Only a weak pointer leaves the block, so the test itself does not keep the screen alive
        // during the click.
        watched = s.at(1);
        s.at(1)->addBackButton();
    }
    QPointer<QObject> screenObject = watched.lock().get();
    ButtonWithIcon *back = watched.lock()->backButton();
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_nav->viewStack().size(), 1);
    waitForSlides();
    // Off the stack, out of the view, nobody else holds it: it goes.
    QTRY_VERIFY(screenObject.isNull());
}

void TestNavigation::titleBarButtons()
{
    // Set before the screen is made, since a screen gets the context as it stands at its creation.
    m_context.userNameProvider = [] { return u"alice"_s; };
    const ScreenPtr s = screen(0);
    m_nav->setViewController(s);
    s->setHasUserButton(true);
    QVERIFY(s->hasUserButton());
    ButtonWithIcon *user = s->userButton();
    QVERIFY(user);
    QCOMPARE(user->parentWidget(), m_window->titleBarView());
    QCOMPARE(user->geometry(), QRect(91, 4, 100, 26));
    QCOMPARE(user->titleString(), u"alice"_s);
    QCOMPARE(user->titleColor(), QColor(0x99, 0x99, 0x99));
    QCOMPARE(user->titleFont().pixelSize(), 12);
    QVERIFY(user->titleFont().bold());
    QVERIFY(user->isEnabled());

    // Adding again replaces the button with a fresh one.
    s->addUserButton();
    QVERIFY(s->userButton() != user || !user->isVisible());
    // Counted in the title bar itself: a second button left lying under the new one would be found
    // here.
    QCOMPARE(m_window->titleBarView()->findChildren<ButtonWithIcon *>().size(), 1);

    s->setHasUserButton(false);
    // The pointer is cleared at once, while the widget may go a little later, so the next check
    // waits.
    QCOMPARE(s->userButton(), nullptr);
    QTRY_COMPARE(m_window->titleBarView()->findChildren<ButtonWithIcon *>().size(), 0);

    s->addBackButton();
    // The back button takes the same place as the user button.
    QCOMPARE(s->backButton()->geometry(), QRect(91, 4, 100, 26));
    QCOMPARE(s->backButton()->titleString(), u"Back"_s);
    s->removeBackButton();
    QCOMPARE(s->backButton(), nullptr);
}

void TestNavigation::userButtonNamesTheSignedInUser()
{
    SessionFixture session;
    auto user = std::make_shared<User>();
    user->setUsername(u"bob"_s);
    session.manager->setLoggedinUser(user);
    m_context.dataManager = session.manager.get();
    // With no provider function the name comes from the user signed in at the data manager.
    m_context.userNameProvider = nullptr;

    const ScreenPtr s = screen(0);
    QCOMPARE(s->dataManager(), session.manager.get());
    s->setHasUserButton(true);
    QCOMPARE(s->userButton()->titleString(), u"bob"_s);
}

void TestNavigation::disabledTitleBarButtonIgnoresSecondPress()
{
    int made = 0;
    // Makes screens numbered 11, 12 and so on, and counts them, so an account screen opened twice
    // would show.
    m_context.accountScreenFactory = [&made, this]() -> ViewControllerPtr {
        ++made;
        return screen(10 + made);
    };
    const QList<ScreenPtr> s = stackOf(3);
    s.at(2)->addBackButton();
    ButtonWithIcon *back = s.at(2)->backButton();
    QTest::mouseClick(back, Qt::LeftButton);
    // The first press disables the button for the time of the slide.
    QVERIFY(!back->isEnabled());
    QCOMPARE(m_nav->viewStack().size(), 2);
    QTest::mouseClick(back, Qt::LeftButton);
    // A second press that got through would pop again and leave 1 screen instead of 2.
    QCOMPARE(m_nav->viewStack().size(), 2);
    waitForSlides();

    s.at(1)->setHasUserButton(true);
    // The same rule for the user button, with the count going up: 2 screens and one account screen
    // make 3.
    ButtonWithIcon *user = s.at(1)->userButton();
    QTest::mouseClick(user, Qt::LeftButton);
    QVERIFY(!user->isEnabled());
    QTest::mouseClick(user, Qt::LeftButton);
    QCOMPARE(made, 1);
    QCOMPARE(m_nav->viewStack().size(), 3);
    waitForSlides();
}

void TestNavigation::screenMadeWithAContextUsesItsOwnParts()
{
    // What the test's other screens are made with; this one has parts of its own.
    m_context.userNameProvider = [] { return u"standard"_s; };
    int made = 0;
    ScreenContext context;
    context.userNameProvider = [] { return u"bob"_s; };
    context.accountScreenFactory = [&made, this]() -> ViewControllerPtr {
        ++made;
        return screen(20);
    };
    // Made directly and not through screen(), which would have given it m_context.
    const auto own = BaseViewController::create<TestScreen>(context, 7);
    m_nav->setViewController(own);
    own->setHasUserButton(true);
    QCOMPARE(own->userButton()->titleString(), u"bob"_s);
    QTest::mouseClick(own->userButton(), Qt::LeftButton);
    // Shows that the click used the factory of the screen's own context.
    QCOMPARE(made, 1);
    waitForSlides();
}

void TestNavigation::activatingAScreenClearsTheTitleBarButKeepsTheLogo()
{
    const ScreenPtr first = screen(0);
    // Buttons can be put in the title bar by a screen that is not on the stack, so no navigation
    // is needed here.
    first->setHasUserButton(true);
    auto *extra = new QLabel(u"extra"_s);
    first->addSubviewToTitleBar(extra);
    QCOMPARE(m_window->titleBarView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(),
             2);
    // Screens are made ahead of being shown: making one leaves the current title bar alone.
    const ScreenPtr second = screen(1);
    QCOMPARE(m_window->titleBarView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(),
             2);
    // Activation clears whatever the title bar's button strip holds, including parts another
    // screen put there. A screen therefore has to add its own parts after the base activateView()
    // has run.
    second->activateView();
    QCOMPARE(m_window->titleBarView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(),
             0);
    QTRY_COMPARE(first->userButton(), nullptr); // it is deleted with the clearing
    ImageView *logo = m_window->titleBar()->logo();
    // The logo is a child of the title bar and not of the button strip that is cleared, which is
    // why it stays.
    QCOMPARE(logo->parentWidget(), m_window->titleBar());
    QCOMPARE(logo->imageName(), u"Pavlex-titlebar-logo.png"_s);
    QCOMPARE(logo->size(), QSize(96, 24));
    QCOMPARE(logo->pos(), TitleBar::logoPosition(m_window->titleBar()->size()));
    QCOMPARE(m_window->titleBarView()->geometry(),
             TitleBar::buttonArea(m_window->titleBar()->size()));
}

namespace {

// A desktop whose style puts icons on dialog buttons, as several Linux desktops do.
class IconButtonsStyle final : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the style it is given and passes on to it what is not
    // overridden here.
    IconButtonsStyle()
        : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
    {}
    int styleHint(StyleHint hint,
                  const QStyleOption *option,
                  const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Just this one hint is changed; the dialogs otherwise look and measure as in Fusion.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void TestNavigation::plainAlertIsAWindowModalSheet()
{
    // The alert's "OK" is a plain text button like every other button of the application,
    // whatever the desktop's style puts on dialog buttons.
    QApplication::setStyle(new IconButtonsStyle);
    // A failed check returns from the test at once, so the style is put back by a guard and not by
    // a last line that might not be reached. The tests that follow then run with plain Fusion
    // again.
    const auto restoreStyle = qScopeGuard(
        [] { QApplication::setStyle(QStyleFactory::create(u"Fusion"_s)); });
    const ScreenPtr s = screen(0);
    m_nav->setViewController(s);
    s->showAlertWithMessage(u"Cannot connect."_s);
    QMessageBox *first = s->alert();
    QVERIFY(first);
    QTRY_VERIFY(first->isVisible());
    // Window modality blocks the main window under the sheet and leaves other windows usable.
    QCOMPARE(first->windowModality(), Qt::WindowModal);
    QCOMPARE(first->parentWidget(), m_window.get());
    QCOMPARE(first->text(), u"Cannot connect."_s);
    QCOMPARE(first->icon(), QMessageBox::Warning);
    QCOMPARE(first->buttons().size(), 1);
    QCOMPARE(first->buttons().at(0)->text(), u"OK"_s);
    // Under the style set above, a standard OK button would carry an icon unless it is taken off.
    QVERIFY(first->buttons().at(0)->icon().isNull());

    // The plain form leaves a sheet that is showing alone.
    QPointer<QMessageBox> firstGuard = first;
    s->showAlertWithMessage(u"Second"_s);
    // alert() gives the newest sheet, although the first is still open; a caller that needs the
    // older one has to keep its own pointer.
    QVERIFY(s->alert() != first);
    QVERIFY(firstGuard && firstGuard->isVisible());
    firstGuard->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(firstGuard.isNull());
    s->alert()->button(QMessageBox::Ok)->click();
}

void TestNavigation::delegatedAlertEndsThePreviousOneAndReportsOk()
{
    const ScreenPtr s = screen(0);
    m_nav->setViewController(s);
    QObject delegate;
    QList<int> codes;
    QList<QMessageBox *> ended;
    // Records both arguments, so the test can tell which sheet was answered and how often.
    auto didEnd = [&](QMessageBox *alert, int code) {
        ended << alert;
        codes << code;
    };
    // In this form the delegate object decides whether the function may still be called, and a
    // sheet already showing is ended first, unlike in the plain form.
    s->showAlertWithMessage(u"No space left on device. Upload will be aborted."_s,
                            &delegate,
                            didEnd);
    QPointer<QMessageBox> first = s->alert();
    QTRY_VERIFY(first->isVisible());

    s->showAlertWithMessage(u"Upload failed"_s, &delegate, didEnd);
    QMessageBox *second = s->alert();
    QVERIFY(second != first.data());
    // Either outcome will do: the old sheet may be deleted by now or just hidden.
    QTRY_VERIFY(first.isNull() || !first->isVisible());
    QVERIFY(codes.isEmpty()); // ending it is not an answer

    second->button(QMessageBox::Ok)->click();
    // OK is reported as the first-button code of BaseViewController and not as QMessageBox::Ok,
    // and it comes exactly once.
    QCOMPARE(codes, QList<int>{BaseViewController::kAlertFirstButtonReturn});
    QCOMPARE(ended, QList<QMessageBox *>{second});

    // A delegate that is gone is not called.
    {
        QObject shortLived;
        // The delegate dies at the end of this block while the sheet is still open.
        s->showAlertWithMessage(u"Third"_s, &shortLived, didEnd);
    }
    s->alert()->button(QMessageBox::Ok)->click();
    // Still the single answer from the second sheet.
    QCOMPARE(codes.size(), 1);
}

// The logo, 96 x 24, is centred on the whole bar: x is (600 - 96) / 2 = 252 and y is (38 - 24) / 2
// = 7. At 601 wide the half pixel, 252.5, goes up to 253. The button strip fills bars up to 900
// wide; beyond that it stays 900 wide and is centred, so 1200 gives x (1200 - 900) / 2 = 150, and
// 1201 gives 150.5, rounded up to 151.
void TestNavigation::logoPosition_data()
{
    QTest::addColumn<QSize>("titleBar");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<QRect>("buttonArea");
    QTest::newRow("600 wide") << QSize(600, 38) << QPoint(252, 7) << QRect(0, 0, 600, 38);
    QTest::newRow("odd width rounds half up")
        << QSize(601, 38) << QPoint(253, 7) << QRect(0, 0, 601, 38);
    QTest::newRow("900 wide") << QSize(900, 38) << QPoint(402, 7) << QRect(0, 0, 900, 38);
    // A wider bar centres the logo and the 900-wide strip of buttons alike.
    QTest::newRow("1200 wide") << QSize(1200, 38) << QPoint(552, 7) << QRect(150, 0, 900, 38);
    QTest::newRow("1201 wide") << QSize(1201, 38) << QPoint(553, 7) << QRect(151, 0, 900, 38);
    QTest::newRow("1920 wide") << QSize(1920, 38) << QPoint(912, 7) << QRect(510, 0, 900, 38);
}

// In the wide bars the logo ends 2 pixels before the destination buttons: at 900 it ends at 402 +
// 96 = 498 against 500, at 1201 at 553 + 96 = 649 against 151 + 500 = 651. The gap holds for odd
// widths because logo and strip are rounded the same way.
void TestNavigation::logoPosition()
{
    QFETCH(QSize, titleBar);
    QFETCH(QPoint, expected);
    QFETCH(QRect, buttonArea);
    QCOMPARE(TitleBar::logoPosition(titleBar), expected);
    QCOMPARE(TitleBar::buttonArea(titleBar), buttonArea);
    // The forms' destination buttons start at x 500 of the strip: the logo never reaches
    // them.
    if (titleBar.width() >= 900)
        QVERIFY(expected.x() + TitleBar::kLogoSize.width() <= buttonArea.x() + 500);
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
