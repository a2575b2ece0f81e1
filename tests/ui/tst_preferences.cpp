// The preferences window: its tabs and sizes, the profile menu and summary, the check box and
// the audio menu, each change going through the session to the stored preferences.

#include "SessionFixture.h"
#include "TestSupport.h"

#include "encoding/EncodingSettings.h"
#include "encoding/FFmpegUtilities.h"
#include "screens/PreferencesWindowController.h"
#include "server/ServerSettings.h"
#include "views/Checkbox.h"
#include "views/Fonts.h"

#include "ui_PreferencesWindowController.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMoveEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Higher than the 880 of the Video tab, so tests on this screen see each tab at its full size. It
// is the default for open().
const QRect kLargeScreen(0, 0, 1920, 1080);
// A small laptop screen (1366 x 768 at 125 %), less a desktop panel at the top.
const QRect kLaptopScreen(0, 28, 1093, 586);

} // namespace

// Checks the preferences window against a session made afresh for each test. Most tests get a
// shown window from open(), which swaps the real screen for a fixed rectangle; a few build the
// window directly, where being shown does not matter or the frame has to be controlled. They act
// on the generated ui's widgets and actions, then read the result back from the session, the
// stored preferences or the static settings. Several finish by making a second window, which can
// know the earlier choice only from what was stored. Sizes are polled, since a change of tab may
// take a moment to settle.
class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::installSubstitutions(); }
    void init();
    // Runs after each test function. The windows are locals of the tests, so they are gone before
    // the manager they point to.
    void cleanup() { m_session.reset(); }

    void opensOnTheVideoTabByDefault();
    void audioShrinksKeepingTheTopEdge();
    void reopeningAfterAudioOpensOnAudio();
    void unknownPaneOpensOnVideo();
    void profileChangeTakesEffectAtOnce();
    void summaryFindsItsStyleSheet();
    void summaryLinesUpWithTheMenu();
    void preserveOriginalIsStored();
    // Qt Test does not run a slot ending in _data as a test; it calls it for the rows, then runs
    // the slot of the same name once for each row.
    void audioFormatIsStored_data();
    void audioFormatIsStored();
    void tallWindowFitsTheScreenAndScrolls();
    void fittedGeometry_data();
    void fittedGeometry();
    void fitsTheScreenWhenTheFrameComesLate_data();
    void fitsTheScreenWhenTheFrameComesLate();
    void keyboard();
    void networkPaneIsSizedToItsContents();
    void networkPaneStoresEachSettingForTheNextRun();

private:
    // Returns null if the window does not get exposed, so callers check the result before using
    // it.
    std::unique_ptr<PreferencesWindowController> open(QRect area = kLargeScreen);

    std::unique_ptr<SessionFixture> m_session;
};

// Runs before each test function. A failure here keeps that test from running.
void TestPreferences::init()
{
    TestSupport::failOnFaultWarnings();
    m_session = std::make_unique<SessionFixture>();
    m_session->manager->loadProfilesFromBundle();
    // The test that changes the profile needs a second one to move to.
    QVERIFY(m_session->manager->getProfileNames().size() >= 2);
}

std::unique_ptr<PreferencesWindowController> TestPreferences::open(QRect area)
{
    auto window = std::make_unique<PreferencesWindowController>(m_session->manager.get());
    // The area is captured by value, because the window goes on asking for it after open() has
    // returned.
    window->setAvailableAreaProvider([area] { return area; });
    // The first sizing happened when it was made, against the real screen: redo it as the
    // application would see this screen.
    if (window->ui()->tabView->currentWidget() == window->ui()->prefsAudioTab)
        window->audioTabSelected();
    else if (window->ui()->tabView->currentWidget() == window->ui()->prefsNetworkTab)
        window->networkTabSelected();
    else
        window->videoTabSelected();
    window->showWindow();
    // Returning here destroys the window too, as the unique_ptr still owns it.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return {};
    return window;
}

void TestPreferences::opensOnTheVideoTabByDefault()
{
    // Read before any window exists, so this is the preferences' own default and not something the
    // window wrote.
    QCOMPARE(m_session->preferences->lastPrefsPane(), u"prefsVideoTab"_s);
    auto window = open();
    QVERIFY(window);
    Ui::PreferencesWindowController *ui = window->ui();
    QCOMPARE(ui->tabView->currentWidget()->objectName(), u"prefsVideoTab"_s);
    QCOMPARE(ui->tabView->currentIndex(), 0);
    QCOMPARE(ui->tabView->widget(1)->objectName(), u"prefsAudioTab"_s);
    QVERIFY(ui->VideoTabIdentifier->isChecked());
    QVERIFY(!ui->AudioTabIdentifier->isChecked());
    QCOMPARE(ui->VideoTabIdentifier->objectName(), u"VideoTabIdentifier"_s);
    QCOMPARE(PreferencesWindowController::toolbarSelectableItemIdentifiers(),
             (QStringList{u"VideoTabIdentifier"_s,
                          u"AudioTabIdentifier"_s,
                          u"NetworkTabIdentifier"_s}));
    // Centring at this size, with no frame: the left edge is at 660 and the right at 1259, so the
    // centre is 959, the same as that of a screen from 0 to 1919. The pixel of tolerance below
    // allows for rounding.
    QTRY_COMPARE(window->size(), QSize(600, 880));
    // Centred on the screen.
    QVERIFY(qAbs(window->frameGeometry().center().x() - kLargeScreen.center().x()) <= 1);
    // The menu holds one entry per profile and starts on the session's current one.
    QCOMPARE(ui->encodingProfileMenu->currentText(), m_session->manager->selectedProfile());
    QCOMPARE(ui->encodingProfileMenu->count(), m_session->manager->getProfileNames().size());
    QVERIFY(!ui->preserveOriginalCheckbox->isSelected());
}

void TestPreferences::audioShrinksKeepingTheTopEdge()
{
    auto window = open();
    QVERIFY(window);
    // Wait for the first sizing to settle, or the corner noted next could still move for reasons
    // unrelated to the tab.
    QTRY_COMPARE(window->size(), QSize(600, 880));
    const QPoint topLeft = window->geometry().topLeft();

    window->ui()->AudioTabIdentifier->trigger();
    QCOMPARE(window->ui()->tabView->currentWidget(), window->ui()->prefsAudioTab);
    QVERIFY(window->ui()->AudioTabIdentifier->isChecked());
    QVERIFY(!window->ui()->VideoTabIdentifier->isChecked());
    // The pane is recorded as soon as the tab is chosen, without closing the window.
    QCOMPARE(m_session->preferences->lastPrefsPane(), u"prefsAudioTab"_s);
    QCOMPARE(m_session->manager->lastPrefsPane(), u"prefsAudioTab"_s);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(600, 150), 3000);
    // The height drops from 880 to 150 with the top left corner in place, so the window shrinks
    // from its bottom edge.
    QCOMPARE(window->geometry().topLeft(), topLeft);

    // Choosing the selected tab again keeps it selected.
    window->ui()->AudioTabIdentifier->trigger();
    // A second trigger would by default uncheck a checkable action, leaving no tab marked.
    QVERIFY(window->ui()->AudioTabIdentifier->isChecked());

    window->ui()->VideoTabIdentifier->trigger();
    QCOMPARE(m_session->preferences->lastPrefsPane(), u"prefsVideoTab"_s);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(600, 880), 3000);
    QCOMPARE(window->geometry().topLeft(), topLeft);
}

void TestPreferences::reopeningAfterAudioOpensOnAudio()
{
    {
        // The inner block destroys the first window before the second is made, so the tab can
        // carry over only through the stored pane.
        auto window = open();
        QVERIFY(window);
        window->ui()->AudioTabIdentifier->trigger();
    }
    auto again = open();
    QVERIFY(again);
    QCOMPARE(again->ui()->tabView->currentWidget(), again->ui()->prefsAudioTab);
    QVERIFY(again->ui()->AudioTabIdentifier->isChecked());
    QTRY_COMPARE(again->size(), QSize(600, 150));
}

void TestPreferences::unknownPaneOpensOnVideo()
{
    // Stored before the window is made, as the constructor picks the tab. The window is not shown
    // here: the choice does not depend on it.
    m_session->manager->setLastPrefsPane(u"prefsSomethingElse"_s);
    PreferencesWindowController window(m_session->manager.get());
    QCOMPARE(window.ui()->tabView->currentWidget(), window.ui()->prefsVideoTab);
    QVERIFY(window.ui()->VideoTabIdentifier->isChecked());
}

void TestPreferences::profileChangeTakesEffectAtOnce()
{
    auto window = open();
    QVERIFY(window);
    Ui::PreferencesWindowController *ui = window->ui();
    DataManager *session = m_session->manager.get();
    const QString before = session->selectedProfile();
    QVERIFY(ui->profileSummaryView->toPlainText().contains(u"Profile: "_s + before));
    const QSizeF hd(1920, 1080);
    // Taken as proof that the change reaches the encoding and not just the text: the same size and
    // flag are used before and after, so a difference comes from the profile.
    const auto optionsBefore = FFmpegUtilities::resolutionsBySize(*session->getSelectedProfile(),
                                                                  hd,
                                                                  false);

    // The keyboard way through the menu: the next profile.
    ui->encodingProfileMenu->setFocus();
    const int index = ui->encodingProfileMenu->currentIndex();
    QTest::keyClick(ui->encodingProfileMenu, Qt::Key_Down);
    // Down moves one entry, so the session's starting profile must not be the last in the menu.
    QCOMPARE(ui->encodingProfileMenu->currentIndex(), index + 1);
    const QString after = ui->encodingProfileMenu->currentText();
    QVERIFY(after != before);
    // The menu, the session and the stored preferences agree right after the key press, with no
    // separate step to save.
    QCOMPARE(session->selectedProfile(), after);
    QCOMPARE(m_session->preferences->selectedProfile(), after);
    QVERIFY(ui->profileSummaryView->toPlainText().contains(u"Profile: "_s + after));
    const auto optionsAfter = FFmpegUtilities::resolutionsBySize(*session->getSelectedProfile(),
                                                                 hd,
                                                                 false);
    QVERIFY(optionsAfter != optionsBefore);
}

void TestPreferences::summaryFindsItsStyleSheet()
{
    PreferencesWindowController window(m_session->manager.get());
    QTextDocument *document = window.ui()->profileSummaryView->document();
    // Asked for by the relative name, as a style sheet link in the summary's HTML would be. The
    // resource may come back as a string or as bytes, so both forms are searched below.
    const QVariant css = document->resource(QTextDocument::StyleSheetResource,
                                            QUrl(u"profileSummary.css"_s));
    QVERIFY(css.toString().contains(u"font-family"_s) || css.toByteArray().contains("font-family"));
    // With its background unfilled, the summary shows the window behind it.
    QVERIFY(!window.ui()->profileSummaryView->viewport()->autoFillBackground());
}

void TestPreferences::summaryLinesUpWithTheMenu()
{
    auto window = open();
    QVERIFY(window);
    Ui::PreferencesWindowController *ui = window->ui();
    QTextBrowser *summary = ui->profileSummaryView;
    // Found by object name: the edges are compared with the background widget around the menu, not
    // with the menu itself.
    auto *menu = window->findChild<QWidget *>(u"encodingProfileMenuBackground"_s);
    QVERIFY(menu);
    QTRY_VERIFY(summary->isVisible());
    // Where the summary's text and tables start and end, in window coordinates.
    const qreal margin = summary->document()->documentMargin();
    const int left = summary->viewport()->mapTo(window.get(), QPoint(int(margin), 0)).x();
    const int right = summary->viewport()
                          ->mapTo(window.get(),
                                  QPoint(summary->viewport()->width() - int(margin), 0))
                          .x();
    QCOMPARE(left, menu->mapTo(window.get(), QPoint(0, 0)).x());
    QCOMPARE(left, ui->encodingProfileLabel->mapTo(window.get(), QPoint(0, 0)).x());
    // Both sides use the width as an offset, which is one past the last pixel, so the two right
    // edges compare like with like.
    QCOMPARE(right, menu->mapTo(window.get(), QPoint(menu->width(), 0)).x());
    // Still as tall as its text: nothing of it hides behind a scroll bar of its own.
    QCOMPARE(summary->verticalScrollBar()->maximum(), 0);
}

void TestPreferences::preserveOriginalIsStored()
{
    auto window = open();
    QVERIFY(window);
    Checkbox *box = window->ui()->preserveOriginalCheckbox;
    // Clicks near the left end at half height instead of the widget's centre, which is where
    // mouseClick goes when given no position.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(box->isSelected());
    QVERIFY(m_session->manager->alwaysPreserveOriginal());
    QVERIFY(m_session->preferences->alwaysPreserveOriginal());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QVERIFY(!m_session->manager->alwaysPreserveOriginal());
    QVERIFY(!m_session->preferences->alwaysPreserveOriginal());

    // A new window shows the stored choice.
    m_session->manager->setAlwaysPreserveOriginal(true);
    // The state is read when the window is made, so it need not be shown.
    PreferencesWindowController again(m_session->manager.get());
    QVERIFY(again.ui()->preserveOriginalCheckbox->isSelected());
}

void TestPreferences::audioFormatIsStored_data()
{
    QTest::addColumn<bool>("startMP3");
    QTest::newRow("M4A to MP3") << false;
    QTest::newRow("MP3 to M4A") << true;
}

void TestPreferences::audioFormatIsStored()
{
    QFETCH(bool, startMP3);
    // Set before the window opens, so that the menu has to start on the stored format.
    m_session->manager->setAudioFormat(startMP3 ? u"mp3"_s : u"m4a"_s);
    auto window = open();
    QVERIFY(window);
    window->ui()->AudioTabIdentifier->trigger();
    QComboBox *menu = window->ui()->audioFormatMenu;
    QCOMPARE(menu->currentText(), startMP3 ? u"MP3"_s : u"M4A"_s);
    menu->setFocus();
    // MP3 stands above M4A in the menu: Down leads from MP3 to M4A, and Up leads back.
    QTest::keyClick(menu, startMP3 ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(menu->currentText(), startMP3 ? u"M4A"_s : u"MP3"_s);
    // Each row ends on the other format, so the stored flag must be the opposite of the one it
    // started with.
    QCOMPARE(m_session->manager->shouldEncodeAudioFilesAsMP3(), !startMP3);
    QCOMPARE(m_session->preferences->audioMP3(), !startMP3);
}

void TestPreferences::tallWindowFitsTheScreenAndScrolls()
{
    auto window = open(kLaptopScreen);
    QVERIFY(window);
    // The tab wants 880 but the area is 586 high, so the window has to give way.
    QTRY_VERIFY(window->height() <= kLaptopScreen.height());
    // It should still use most of the height it has, not collapse to some small minimum.
    QVERIFY(window->height() > 500);
    QVERIFY(window->frameGeometry().top() >= kLaptopScreen.top());
    // QRect's bottom is the last row inside it: 28 + 586 - 1 = 613.
    QVERIFY(window->frameGeometry().bottom() <= kLaptopScreen.bottom());
    QTRY_VERIFY(window->ui()->videoScrollArea->verticalScrollBar()->maximum() > 0);
    // A page that scrolls takes the keyboard too, whose arrows then scroll it.
    QVERIFY(window->ui()->videoScrollArea->focusPolicy() & Qt::TabFocus);
    // The audio tab fits as it is.
    window->ui()->AudioTabIdentifier->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), QSize(600, 150), 3000);
}

void TestPreferences::keyboard()
{
    auto window = open();
    QVERIFY(window);
    // Without an active window, QApplication has no focus widget and the key presses below would
    // have no target.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The keyboard starts on the tab's menu; Tab goes on to the check box.
    QTRY_COMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(window->ui()->encodingProfileMenu));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(),
             static_cast<QWidget *>(window->ui()->preserveOriginalCheckbox));
    // The three tabs are stops too; the page itself has nothing to scroll here, so Tab comes
    // round to the menu again after them.
    QList<QWidget *> visited;
    // Three tabs and then the menu make four steps; the limit of five ends the loop even if the
    // focus does not come round.
    for (int step = 0; step < 5; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == window->ui()->encodingProfileMenu)
            break;
        visited << QApplication::focusWidget();
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window->ui()->encodingProfileMenu));
    auto *audioButton = qobject_cast<QToolButton *>(
        window->ui()->toolbar->widgetForAction(window->ui()->AudioTabIdentifier));
    auto *videoButton = qobject_cast<QToolButton *>(
        window->ui()->toolbar->widgetForAction(window->ui()->VideoTabIdentifier));
    auto *networkButton = qobject_cast<QToolButton *>(
        window->ui()->toolbar->widgetForAction(window->ui()->NetworkTabIdentifier));
    QCOMPARE(visited.size(), 3);
    // Only membership is checked, so the order of the three buttons is left open.
    QVERIFY(visited.contains(audioButton) && visited.contains(videoButton)
            && visited.contains(networkButton));
    // Space on a tab chooses it.
    audioButton->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(audioButton->hasFocus());
    QTest::keyClick(audioButton, Qt::Key_Space);
    QTRY_COMPARE(window->ui()->tabView->currentWidget(), window->ui()->prefsAudioTab);
    // Goes back to Video first, so that the Ctrl+2 that follows has a tab to change.
    QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
    // Ctrl+1 and Ctrl+2 choose the tabs, each starting on its menu; Escape closes the window.
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(window->ui()->tabView->currentWidget(), window->ui()->prefsAudioTab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window->ui()->audioFormatMenu));
    QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(window->ui()->tabView->currentWidget(), window->ui()->prefsVideoTab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window->ui()->encodingProfileMenu));
    for (QAction *tab : {window->ui()->VideoTabIdentifier,
                         window->ui()->AudioTabIdentifier,
                         window->ui()->NetworkTabIdentifier}) {
        // The buttons are made by the toolbar from the actions, so each is looked up through its
        // action to check that it is announced by the tab's text.
        auto *button = qobject_cast<QToolButton *>(window->ui()->toolbar->widgetForAction(tab));
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), tab->text());
    }
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!window->isVisible());
}

// Each row gives the size wanted, the corner asked for, the screen area and the geometry expected,
// which leaves the frame out. For 1280x900 the area is 873 high, and 873 - 30 - 1 leaves 842; the
// content starts at 27 + 30 = 57, although 20 was asked for.
void TestPreferences::fittedGeometry_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    // A title bar of 30 and a border of 1 around the rest.
    const QSize video = PreferencesWindowController::kVideoTabSize;
    const QRect large(0, 0, 1920, 1200);
    // With its frame it spans 70 to 981 of 1200 rows, so nothing is moved or cut.
    QTest::newRow("fits as it is")
        << video << QPoint(660, 100) << large << QRect(660, 100, 600, 880);
    // 1280 x 900 and 1024 x 700 less a panel of 27 at the top: the frame's share comes off
    // the height, and the title bar starts at the panel.
    QTest::newRow("1280x900") << video << QPoint(340, 20) << QRect(0, 27, 1280, 873)
                              << QRect(340, 57, 600, 842);
    // The height becomes 673 - 31 = 642. The corner asked for is already at 57, so it stays.
    QTest::newRow("1024x700") << video << QPoint(212, 57) << QRect(0, 27, 1024, 673)
                              << QRect(212, 57, 600, 642);
    // 400 + 880 + 1 is 1281, past the 1200 of the screen. The height fits, so the window moves up
    // to 319 and keeps its size.
    QTest::newRow("bottom would leave the screen")
        << video << QPoint(100, 400) << large << QRect(100, 1200 - 1 - 880, 600, 880);
    // 1800 + 600 + 1 is 2401, past 1920, so the window moves left to 1319.
    QTest::newRow("right edge would leave the screen")
        << PreferencesWindowController::kAudioTabSize << QPoint(1800, 100) << large
        << QRect(1920 - 1 - 600, 100, 600, 150);
    // With a null area there is nothing to fit into, and the wanted size and corner come back
    // unchanged.
    QTest::newRow("no screen") << video << QPoint(5, 5) << QRect() << QRect(5, 5, 600, 880);
}

void TestPreferences::fittedGeometry()
{
    QFETCH(QSize, wanted);
    QFETCH(QPoint, topLeft);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    // QMargins takes left, top, right, bottom, so the 30 is the title bar.
    const QMargins frame(1, 30, 1, 1);
    const QRect fitted = PreferencesWindowController::fittedGeometry(wanted, topLeft, frame, area);
    QCOMPARE(fitted, expected);
    // An invalid area contains no rectangle, so the row without a screen is left out of this
    // check.
    if (area.isValid())
        QVERIFY(area.contains(fitted.marginsAdded(frame)));
}

void TestPreferences::fitsTheScreenWhenTheFrameComesLate_data()
{
    // Both areas are lower than 880, so the window fills them until its frame appears.
    QTest::addColumn<QRect>("area");
    QTest::newRow("1280x900") << QRect(0, 27, 1280, 873);
    QTest::newRow("1024x700") << QRect(0, 27, 1024, 673);
}

// The window is first fitted with no frame and then has to fit itself again once there is one, or
// the title bar and border would push it off the screen.
void TestPreferences::fitsTheScreenWhenTheFrameComesLate()
{
    QFETCH(QRect, area);
    // A window manager frames a window after it is shown: until then there is no frame.
    QMargins frame;
    PreferencesWindowController window(m_session->manager.get());
    window.setAvailableAreaProvider([area] { return area; });
    // Captured by reference, unlike the area: the assignment further down must be seen by the
    // window. The variable is declared before the window and so outlives it.
    window.setFrameMarginsProvider([&frame] { return frame; });
    window.videoTabSelected();
    window.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No margins to take off yet, so the window is as high as the whole area, 873 or 673.
    QTRY_COMPARE(window.height(), area.height());

    frame = QMargins(1, 30, 1, 1);
    // The old and new positions are equal, so the window has to look at its frame again on the
    // event itself, not on a change of place.
    QMoveEvent framed(window.pos(), window.pos());
    QApplication::sendEvent(&window, &framed);
    QTRY_VERIFY2(area.contains(window.geometry().marginsAdded(frame)),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())));
    // The frame takes 30 above and 1 below, leaving 842 or 642. The width had room and stays at
    // 600.
    QCOMPARE(window.size(), QSize(600, area.height() - 31));
    // The page scrolls down to its last line.
    QScrollBar *bar = window.ui()->videoScrollArea->verticalScrollBar();
    // The mark is 880 - 100 = 780. At 642 the page must scroll; at 842 its contents may fit
    // without it, so no scroll range is demanded.
    if (area.height() < PreferencesWindowController::kVideoTabSize.height() - 100)
        QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QWidget *last = window.ui()->preserveOriginalHint;
    // Taken after scrolling to the end and in window coordinates, so it tells whether the last
    // hint can really be brought into view.
    const QRect shown = QRect(last->mapTo(&window, QPoint()), last->size());
    // The hint wraps, so it needs the height its text takes at this width; less would cut off
    // lines.
    QVERIFY(last->height() >= last->heightForWidth(last->width()));
    QVERIFY2(shown.bottom() < window.height(), qPrintable(QString::number(shown.bottom())));

    // The Audio tab keeps its size inside the same frame.
    window.ui()->AudioTabIdentifier->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), PreferencesWindowController::kAudioTabSize, 3000);
    QVERIFY(area.contains(window.geometry().marginsAdded(frame)));
}

// This pane's size comes from networkTabSize() and not from a constant, so the test compares with
// that and then bounds it: 600 wide, and higher than 150 but lower than 880.
void TestPreferences::networkPaneIsSizedToItsContents()
{
    auto window = open();
    QVERIFY(window);
    Ui::PreferencesWindowController *ui = window->ui();
    ui->NetworkTabIdentifier->trigger();
    QCOMPARE(ui->tabView->currentWidget(), ui->prefsNetworkTab);
    QVERIFY(ui->NetworkTabIdentifier->isChecked());
    QVERIFY(!ui->VideoTabIdentifier->isChecked() && !ui->AudioTabIdentifier->isChecked());
    QCOMPARE(m_session->manager->lastPrefsPane(), u"prefsNetworkTab"_s);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), window->networkTabSize(), 3000);
    QCOMPARE(window->width(), 600);
    // Smaller than the Video pane, larger than the Audio one, and everything on it shows.
    QVERIFY(window->height() < PreferencesWindowController::kVideoTabSize.height());
    QVERIFY(window->height() > PreferencesWindowController::kAudioTabSize.height());
    for (QWidget *control : QList<QWidget *>{ui->limitUploadSpeedCheckbox,
                                             ui->uploadSpeedLimitField,
                                             ui->retryAttemptsField,
                                             ui->networkWaitLimitField,
                                             ui->parallelEncodesField,
                                             ui->trustedCaDescription,
                                             ui->chooseCaButton,
                                             ui->removeCaButton}) {
        QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        // A control can count as visible while lying partly outside the window, so its rectangle
        // is checked as well.
        const QRect where(control->mapTo(window.get(), QPoint()), control->size());
        QVERIFY2(window->rect().contains(where), qPrintable(control->objectName()));
    }
    auto *tab = qobject_cast<QToolButton *>(ui->toolbar->widgetForAction(ui->NetworkTabIdentifier));
    QVERIFY(tab);
    QCOMPARE(tab->accessibleName(), u"Network"_s);
    // The other two keep their sizes.
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), PreferencesWindowController::kAudioTabSize, 3000);
    // Leaves Network as the last pane chosen, which the window opened below then has to start on.
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(ui->tabView->currentWidget(), ui->prefsNetworkTab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui->limitUploadSpeedCheckbox));
    window.reset();

    auto again = open();
    QVERIFY(again);
    QCOMPARE(again->ui()->tabView->currentWidget(), again->ui()->prefsNetworkTab);
    QTRY_COMPARE(again->size(), again->networkTabSize());
}

void TestPreferences::networkPaneStoresEachSettingForTheNextRun()
{
    // These settings are static and not held by the fixture, so they are put back by hand. The
    // guard also runs when a check fails and returns early, and being declared first it runs after
    // the windows are gone.
    const auto restore = qScopeGuard([] {
        ServerSettings::setLimitUploadSpeed(false);
        ServerSettings::setUploadSpeedLimit(ServerSettings::kDefaultUploadSpeedLimit);
        ServerSettings::setRetryAttempts(ServerSettings::kDefaultRetryAttempts);
        ServerSettings::setNetworkWaitLimitSeconds(ServerSettings::kDefaultNetworkWaitLimitSeconds);
        EncodingSettings::setParallelEncodes(EncodingSettings::kDefaultParallelEncodes);
    });
    // Opens straight on the Network pane, where open() then repeats the sizing for that tab.
    m_session->manager->setLastPrefsPane(u"prefsNetworkTab"_s);
    auto window = open();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    Ui::PreferencesWindowController *ui = window->ui();
    // As stored: nothing yet, the defaults.
    QVERIFY(!ui->limitUploadSpeedCheckbox->isSelected());
    // The speed field can be edited only while the limit is on.
    QVERIFY(!ui->uploadSpeedLimitField->isEnabled());
    QCOMPARE(ui->uploadSpeedLimitField->value(), ServerSettings::kDefaultUploadSpeedLimit);
    QCOMPARE(ui->retryAttemptsField->value(), ServerSettings::kDefaultRetryAttempts);
    QCOMPARE(ui->networkWaitLimitField->value(), ServerSettings::kDefaultNetworkWaitLimitSeconds);
    QCOMPARE(ui->parallelEncodesField->value(), EncodingSettings::kDefaultParallelEncodes);
    // Zero stands for no cap, whatever figure the field holds.
    QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), 0);

    // By keyboard, down the page: Space turns the limit on, each number is typed and taken
    // with Return; the readers the next run asks see each value at once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ui->limitUploadSpeedCheckbox));
    QTest::keyClick(ui->limitUploadSpeedCheckbox, Qt::Key_Space);
    QVERIFY(ui->limitUploadSpeedCheckbox->isSelected());
    QVERIFY(ServerSettings::limitUploadSpeed());
    QVERIFY(ui->uploadSpeedLimitField->isEnabled());
    // Tab is pressed from wherever the focus is, so the calls must follow the page's tab order,
    // and each one checks that it arrived. Selecting all first makes the typed text replace the
    // old value instead of joining it.
    const auto type = [](QAbstractSpinBox *field, const QString &text) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    type(ui->uploadSpeedLimitField, u"2.5"_s);
    // The field counts in millions of bytes per second: 2.5 becomes 2,500,000.
    QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), 2'500'000);
    type(ui->retryAttemptsField, u"0"_s);
    QCOMPARE(ServerSettings::retryAttempts(), 0);
    // Zero is a valid number of retries, and the field shows it as a word.
    QCOMPARE(ui->retryAttemptsField->text(), u"Off"_s);
    type(ui->networkWaitLimitField, u"45"_s);
    QCOMPARE(ServerSettings::networkWaitLimitSeconds(), 45);
    type(ui->parallelEncodesField, u"4"_s);
    QCOMPARE(EncodingSettings::parallelEncodes(), 4);
    // The limit off again: no cap, but the figure is kept for the next time.
    QTest::mouseClick(ui->limitUploadSpeedCheckbox, Qt::LeftButton);
    QVERIFY(!ServerSettings::limitUploadSpeed());
    QCOMPARE(ServerSettings::uploadSpeedLimitBytesPerSecond(), 0);
    QVERIFY(!ui->uploadSpeedLimitField->isEnabled());
    // The first window goes before the next is made, so the values below come from the settings.
    window.reset();

    // A new window shows what was stored.
    auto again = open();
    QVERIFY(again);
    QVERIFY(!again->ui()->limitUploadSpeedCheckbox->isSelected());
    // Kept although the limit was turned off before the window closed.
    QCOMPARE(again->ui()->uploadSpeedLimitField->value(), 2.5);
    QCOMPARE(again->ui()->retryAttemptsField->value(), 0);
    QCOMPARE(again->ui()->networkWaitLimitField->value(), 45);
    QCOMPARE(again->ui()->parallelEncodesField->value(), 4);
}

// Supplies main() with an application object and runs the private slots in the order they are
// declared. The .moc include below is needed because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
