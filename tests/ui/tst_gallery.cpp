// Renders every styled control in each of its states, and the main window with a screen
// sliding in and at rest, into PNG files under the build folder (tests/gallery), at 1x and
// 2x, so that the look can be reviewed without running the application. The checks here are
// only that each picture was drawn; the pictures themselves are for people.

#include "GalleryPictures.h"
#include "GalleryScreens.h"
#include "MainWindow.h"
#include "TestSupport.h"
#include "navigation/BaseViewController.h"
#include "navigation/M3NavigationView.h"
#include "views/ButtonWithIcon.h"
#include "views/ButtonWithImage.h"
#include "views/Checkbox.h"
#include "views/Color.h"
#include "views/ColoredView.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/StyledButton.h"

#include "ui_tst_gallery_form.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes an ASCII literal such as "#f7f8f9"; QLatin1StringView wraps the literal without copying
// it, so the text must outlive the call, which a literal does.
QColor hex(const char *text)
{
    return Color::colorWithHexString(QLatin1StringView(text));
}

// Bold captions serve as dark headings and the others as lighter small print, so one flag picks
// both font and colour. WindowText is the palette role a QLabel draws its text with. The frame is
// in the parent's coordinates, and the parent owns the label, so callers may ignore the result.
QLabel *caption(QWidget *parent, const QString &text, QRect frame, int size = 12, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setFont(bold ? Fonts::helveticaNeueBold(size) : Fonts::helveticaNeue(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hex(bold ? "#444444" : "#999999"));
    label->setPalette(palette);
    label->setGeometry(frame);
    return label;
}

// The home screen: three destinations, each an illustration and a button.
class HomeScreen : public BaseViewController
{
public:
    // The content is built in the constructor at fixed coordinates for a 900 by 600 area, so it is
    // there before activateView() runs. Each control is a child of the background, which is itself
    // a child of view(), and goes away with it.
    explicit HomeScreen(ScreenContext context)
        : BaseViewController(std::move(context))
    {
        auto *background = new ColoredView(view());
        background->setBackgroundColor(Qt::white);
        background->setGeometry(0, 0, 900, 600);
        const struct
        {
            const char *image;
            const char *title;
            int buttonType;
            const char *button;
        } destinations[] = {
            {"illustration_media_library_big.png", "Media Library", 1, "Upload"},
            {"illustration_projects_big.png", "Projects", 4, "Upload"},
            {"illustration_desktop_big.png", "Local Folder", 1, "Encode"},
        };
        // Columns start at x = 90, 340 and 590, each 200 wide with a gap of 50. The button is
        // inset by 30 on both sides of its column: 30 + 140 + 30 = 200.
        int x = 90;
        for (const auto &d : destinations) {
            auto *image = new ImageView(background);
            image->setImageName(QLatin1StringView(d.image));
            image->setGeometry(x, 150, 200, 150);
            auto *title = caption(background,
                                  QLatin1StringView(d.title),
                                  {x, 310, 200, 24},
                                  18,
                                  true);
            title->setAlignment(Qt::AlignCenter);
            auto *button = new RoundedButton(background);
            button->setGeometry(x + 30, 350, 140, 40);
            button->setType(d.buttonType);
            button->setTitleString(QLatin1StringView(d.button));
            // Type 4 marks the destination shown as unavailable: "Projects" gets a grey title and
            // a disabled button, while the two others stay enabled.
            if (d.buttonType == 4) {
                button->setTitleColor(hex("#666666"));
                button->setEnabled(false);
            }
            x += 250;
        }
    }

    // The base class activates first, then the title bar is emptied before the user button goes
    // in, so activating the screen again does not pile up buttons.
    void activateView() override
    {
        BaseViewController::activateView();
        removeViewsFromTitleBar();
        addUserButton();
    }
};

// A file form from a Designer layout with promoted controls, with the destination switch.
class FormScreen : public BaseViewController
{
public:
    explicit FormScreen(ScreenContext context = {})
        : BaseViewController(std::move(context))
    {
        // Creates the Designer controls as children of view(). It has to come first, because the
        // ui pointers used below are unset until it has run.
        ui.setupUi(view());
        const QList<QLabel *> labels = {ui.categoryLabel, ui.descriptionLabel, ui.tagsLabel};
        for (QLabel *label : labels)
            label->setFont(Fonts::helveticaNeueBold(13));
        ui.categoryValue->setFont(Fonts::helveticaNeue(13));
        // Starting out selected means that the keyboard test sees the box go from selected to
        // unselected when Space is pressed.
        ui.preserveOriginalCheckbox->setSelected(true);
        // Tab leaves the description for the next control, as in every other field.
        ui.descriptionField->setTabChangesFocus(true);
    }

    void activateView() override
    {
        BaseViewController::activateView();
        removeViewsFromTitleBar();
        // The tabs touch without gaps: 500 + 135 = 635 and 635 + 125 = 760, the last ending at
        // 880. When a width changes, the x of every tab after it must change too.
        const struct
        {
            int x;
            int width;
            const char *name;
            const char *title;
        } tabs[] = {{500, 135, "media_lib", "Media Library"},
                    {635, 125, "projects", "Projects"},
                    {760, 120, "desktop", "Local Folder"}};
        for (const auto &tab : tabs) {
            auto *button = new ButtonWithImage;
            button->setGeometry(tab.x, 5, tab.width, 28);
            // For "media_lib" the stem gives button_titlebar_media_lib.png and
            // button_titlebar_media_lib_selected.png. Highlighted and selected share the second
            // picture.
            const QString stem = u"button_titlebar_"_s + QLatin1StringView(tab.name);
            button->setNormalImage(Images::icon(stem + u".png"_s));
            button->setHighlightedImage(Images::icon(stem + u"_selected.png"_s));
            button->setSelectedImage(Images::icon(stem + u"_selected.png"_s));
            button->setDisableAfterSelected(true);
            // The x position doubles as the key for the current tab: just the one at 500, "Media
            // Library", is selected. Moving that tab means changing this comparison as well.
            button->setSelected(tab.x == 500);
            // The button is given pictures but no text, so the title is set as its accessible name
            // for screen readers.
            button->setAccessibleName(QLatin1StringView(tab.title));
            addSubviewToTitleBar(button);
        }
        addBackButton();
    }

    // Public so that formIsOperableByKeyboard() can reach the fields and the check box directly.
    Ui::GalleryForm ui;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before the
// others. A Q_OBJECT class defined in a .cpp file needs the matching .moc include at the end of
// that file.
class TestGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controls();
    void window();
    void formIsOperableByKeyboard();

private:
    void save(QWidget *widget, const QString &name);

    // Set up once by initTestCase() and then used by each save(), so no picture can be written
    // before it.
    QDir m_out;
};

void TestGallery::initTestCase()
{
    GalleryScreens::prepare(&m_out);
}

void TestGallery::save(QWidget *widget, const QString &name)
{
    GalleryPictures::save(widget, m_out, name);
}

// Builds one tall sheet from top to bottom. y is the running top edge of the next section: each
// section draws at y and then moves it down by its own height plus a gap, and the final y becomes
// the height of the sheet. The sheet lives on the stack and owns the controls.
void TestGallery::controls()
{
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette palette = sheet.palette();
    palette.setColor(QPalette::Window, hex("#f7f8f9"));
    sheet.setPalette(palette);

    int y = 16;
    caption(&sheet, u"RoundedView types 0-18"_s, {16, y, 400, 20}, 14, true);
    y += 28;
    // Indexed by type, so the order matters. A type added without a height here would be given 0
    // and draw nothing.
    const int heights[RoundedView::TypeCount] = {
        24, 30, 60, 30, 40, 40, 28, 28, 40, 40, 28, 28, 40, 40, 28, 22, 10, 10, 10};
    int x = 16;
    int rowHeight = 0;
    for (int type = 0; type < RoundedView::TypeCount; ++type) {
        // Steps of 176 from 16 put views at 16, 192, 368, 544 and 720. The next x, 896, fails the
        // test because 896 + 170 exceeds 900, so a row holds five views.
        if (x + 170 > 900) {
            x = 16;
            y += rowHeight + 30;
            rowHeight = 0;
        }
        auto *view = new RoundedView(type, &sheet);
        view->setGeometry(x, y + 18, 160, heights[type]);
        caption(&sheet, QString::number(type), {x, y, 160, 16}, 11);
        // The 18 is the room for the number above each view. In the first row the tallest view is
        // 60 high, so rowHeight becomes 78 and the second row starts 108 below the first.
        rowHeight = qMax(rowHeight, heights[type] + 18);
        x += 176;
    }
    // The wrap inside the loop only moves y past finished rows, so the last row has to be added
    // here.
    y += rowHeight + 30;

    caption(&sheet,
            u"RoundedButton types 0-4: normal, pressed, disabled, keyboard focus"_s,
            {16, y, 600, 20},
            14,
            true);
    y += 28;
    const char *titles[] = {"Add", "Encode", "Upload files", "Select files", "Cancel"};
    // Remembers the type 1 button in the fourth column. It can only be given the focus once the
    // sheet is on screen, so this is left to the end of the function.
    RoundedButton *focused = nullptr;
    for (int type = 0; type < 5; ++type) {
        const bool small = type == 0 || type == 3;
        // States 0 to 2 are normal, pressed and disabled. Only type 1 gets a fourth button, for
        // the focus ring, since one window can have just one focused widget.
        for (int state = 0; state < (type == 1 ? 4 : 3); ++state) {
            auto *button = new RoundedButton(&sheet);
            button->setGeometry(16 + state * 190, y, small ? 110 : 170, small ? 28 : 40);
            button->setType(type);
            if (type >= 3)
                button->setTitleColor(hex("#666666"));
            button->setTitleString(QLatin1StringView(titles[type]));
            if (state == 1)
                button->setHighlighted(true);
            if (state == 2)
                button->setEnabled(false);
            if (state == 3)
                focused = button;
        }
        y += (small ? 28 : 40) + 10;
    }
    y += 14;

    caption(&sheet, u"Progress: track, encoded, uploaded"_s, {16, y, 600, 20}, 14, true);
    y += 28;
    // The three bars share an origin and overlap. Qt stacks later siblings on top, so the creation
    // order must stay track, encoded, uploaded, or a longer bar would hide a shorter one.
    auto *track = new RoundedView(16, &sheet);
    track->setGeometry(16, y, 560, 10);
    auto *converted = new RoundedView(18, &sheet);
    // Multiplying before dividing keeps the integer result close: 560 * 62 / 100 is 347, whereas
    // 62 / 100 on its own would be 0. The uploaded bar comes to 196 in the same way.
    converted->setGeometry(16, y, 560 * 62 / 100, 10);
    auto *uploaded = new RoundedView(17, &sheet);
    uploaded->setGeometry(16, y, 560 * 35 / 100, 10);
    auto *legendConverted = new ImageView(&sheet);
    legendConverted->setImageName(u"legend_converted.png"_s);
    // Starting 10 above the bar centres the 30 high picture on the 10 high bar: both have their
    // middle at y + 5.
    legendConverted->setGeometry(600, y - 10, 30, 30);
    auto *legendUploaded = new ImageView(&sheet);
    legendUploaded->setImageName(u"legend_uploaded.png"_s);
    legendUploaded->setGeometry(640, y - 10, 30, 30);
    y += 34;

    caption(&sheet, u"Checkbox, ButtonWithImage, ButtonWithIcon"_s, {16, y, 600, 20}, 14, true);
    y += 28;
    for (int selected = 0; selected < 2; ++selected) {
        auto *box = new Checkbox(&sheet);
        box->setGeometry(16 + selected * 220, y, 200, 20);
        box->setTitleString(u"Always preserve original"_s);
        box->setSelected(selected == 1);
    }
    y += 34;
    const struct
    {
        int width;
        const char *name;
    } tabs[] = {{135, "media_lib"}, {125, "projects"}, {120, "desktop"}};
    for (int row = 0; row < 2; ++row) {
        int tx = 16;
        for (int i = 0; i < 3; ++i) {
            auto *button = new ButtonWithImage(&sheet);
            button->setGeometry(tx, y, tabs[i].width, 28);
            const QString stem = u"button_titlebar_"_s + QLatin1StringView(tabs[i].name);
            button->setNormalImage(Images::icon(stem + u".png"_s));
            button->setSelectedImage(Images::icon(stem + u"_selected.png"_s));
            // The first row has its first tab selected and the second row its last, so selected
            // and normal pictures are seen side by side at both ends.
            button->setSelected(row == 0 ? i == 0 : i == 2);
            tx += tabs[i].width;
        }
        y += 38;
    }
    const struct
    {
        const char *icon;
        const char *highlighted;
        const char *title;
        const char *color;
        int size;
    } iconButtons[] = {
        {"icon_user.png", "icon_user_selected.png", "alice", "#999999", 12},
        {"icon_home.png", "icon_home_selected.png", "Back", "#999999", 12},
        {"button_retry.png", "button_retry.png", "Try Again", "#00a9e8", 14},
    };
    x = 16;
    for (const auto &b : iconButtons) {
        // Each icon button is drawn twice, normal and then highlighted, in steps of 120. The six
        // run from x = 16 to 716.
        for (int highlighted = 0; highlighted < 2; ++highlighted) {
            auto *button = new ButtonWithIcon(&sheet);
            button->setGeometry(x, y, 100, 26);
            button->setIcon(Images::icon(QLatin1StringView(b.icon)));
            button->setHighlightedIcon(Images::icon(QLatin1StringView(b.highlighted)));
            button->setTitleColor(hex(b.color));
            button->setTitleFont(Fonts::helveticaNeueBold(b.size));
            button->setTitleString(QLatin1StringView(b.title));
            button->setHighlighted(highlighted == 1);
            x += button->width() + 20;
        }
    }
    y += 40;

    caption(&sheet, u"Pictures"_s, {16, y, 600, 20}, 14, true);
    y += 28;
    x = 16;
    const char *pictures[] = {"illustration_media_library_big.png",
                              "illustration_media_library2_big.png",
                              "illustration_projects_big.png",
                              "illustration_desktop_big.png",
                              "illustration_upload_done_big.png",
                              "illustration_upload_failed_big.png"};
    for (const char *name : pictures) {
        auto *image = new ImageView(&sheet);
        image->setImageName(QLatin1StringView(name));
        image->setGeometry(x, y, 140, 110);
        x += 146;
    }
    y += 120;
    auto *placeholder = new ImageView(&sheet);
    placeholder->setImageName(u"placeholder_files.png"_s);
    placeholder->setGeometry(16, y, 260, 170);
    x = 300;
    const char *small[] = {"Pavlex-titlebar-logo.png",
                           "button_delete_file.png",
                           "button_delete_file_highlighted.png",
                           "illustration_delete_tag.png",
                           "icon_user.png",
                           "icon_user_selected.png",
                           "icon_home.png",
                           "icon_home_selected.png",
                           "button_retry.png",
                           "pavlex-app-icon.png"};
    for (const char *name : small) {
        auto *image = new ImageView(&sheet);
        image->setImageName(QLatin1StringView(name));
        // Width and height are each capped at 64, and the cell is at least 32 wide. A picture 200
        // wide takes 64 and moves x on by 78; one 20 wide takes 32 and moves x on by 46.
        const QSize size = Images::size(QLatin1StringView(name)).boundedTo(QSize(64, 64));
        image->setGeometry(x, y + 20, qMax(size.width(), 32), 64);
        x += qMax(size.width(), 32) + 14;
    }
    y += 190;

    // Sizing and showing come after all children exist, because a child added to a visible parent
    // stays hidden until it is shown itself.
    sheet.resize(900, y);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // A widget only receives the keyboard focus in an active window, so activation comes before
    // setFocus(). The ring is then waited for, since activation may arrive later through the event
    // loop, and the picture must not be taken before it.
    sheet.activateWindow();
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->isFocusRingVisible());
    save(&sheet, u"controls"_s);
    QVERIFY(QFile::exists(m_out.filePath(u"controls@2x.png"_s)));
}

// Takes three pictures of one window: the home screen, the form half way through its slide, and
// the form at rest. Each step depends on the state left by the one before.
void TestGallery::window()
{
    ScreenContext context;
    context.userNameProvider = [] { return u"alice@example.org"_s; };
    MainWindow window;
    window.resize(900, 638);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    M3NavigationView *nav = window.navigationView();

    auto home = BaseViewController::create<HomeScreen>(context);
    nav->setViewController(home);
    home->activateView();
    save(&window, u"window_home"_s);

    auto form = BaseViewController::create<FormScreen>(context);
    nav->pushViewController(form, true);
    // The running animations are found as children of the navigation view. Exactly two are
    // expected, so a change in how the slide is built fails here and not as a strange picture.
    const QList<QPropertyAnimation *> slides = nav->findChildren<QPropertyAnimation *>();
    QCOMPARE(slides.size(), 2);
    // Jumping to half the duration puts the views in the middle of the slide however slow the
    // machine is, so the picture does not depend on timing.
    for (QPropertyAnimation *slide : slides)
        slide->setCurrentTime(M3NavigationView::kSlideDurationMs / 2);
    // Strictly between the edges means that the pushed view is partly in: neither still outside on
    // the right nor already at its final place.
    QVERIFY(form->view()->x() > 0 && form->view()->x() < nav->width());
    save(&window, u"window_mid_slide"_s);

    // The slide carries on from the middle by itself as the event loop runs. The timeout is
    // generous for slow machines; the wait ends as soon as the animation does.
    QTRY_VERIFY_WITH_TIMEOUT(!nav->isAnimating(), 10000);
    QCOMPARE(form->view()->pos(), QPoint(0, 0));
    save(&window, u"window_at_rest"_s);
}

// Provides main() with a QApplication. The test function defined below still runs, because Qt Test
// finds it through the declaration in the class.
QTEST_MAIN(TestGallery)
// Every button of the form is reached with Tab alone, works with Space, and is announced
// by name.
void TestGallery::formIsOperableByKeyboard()
{
    // The form is used without a main window or navigation view: its view is shown as a window of
    // its own, so Tab moves among the form's controls only.
    const auto form = BaseViewController::create<FormScreen>();
    QWidget *view = form->view();
    view->resize(900, 562);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));

    const QList<StyledButton *> buttons = view->findChildren<StyledButton *>();
    // Guards the loop further down, which would pass without checking anything if no buttons were
    // found.
    QVERIFY(buttons.size() >= 4);
    QSet<QWidget *> reached;
    form->ui.tagsField->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(form->ui.tagsField->hasFocus());
    // Each Tab goes to whatever has the focus at that moment, and the set ignores repeated visits.
    // Tab wraps round at the end of the chain, so 20 presses must be enough for one full turn;
    // raise the number if the form grows beyond that. A field that kept Tab for itself would trap
    // the focus here.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    for (StyledButton *button : buttons) {
        QVERIFY2(reached.contains(button), qPrintable(button->objectName()));
        // The interface is tested for null before its name is read. The object name in the failure
        // message tells which button is at fault.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                 qPrintable(button->objectName()));
    }

    auto *box = form->ui.preserveOriginalCheckbox;
    box->setFocus(Qt::TabFocusReason);
    const bool selected = box->isSelected();
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(box->isSelected(), !selected);
}

#include "tst_gallery.moc"
