// The styled controls: hexadecimal colours, the centred title rectangle, and the press,
// release, enable and selection rules of the buttons.

#include "views/ButtonWithIcon.h"
#include "views/ButtonWithImage.h"
#include "views/Checkbox.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/ImageView.h"
#include "views/Images.h"
#include "views/RoundedButton.h"
#include "views/RoundedView.h"
#include "views/StyledButton.h"
#include "views/TextFieldGeometry.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Drives the styled controls directly and checks what they show and what they send. Qt Test runs
// the private slots in declaration order, and a slot with a partner ending in _data runs once for
// each row that partner adds. The checks go from pure functions (colour parsing, title geometry,
// button width) through pixel comparisons at 2x to press, release, selection, accessibility and
// keyboard behaviour. Signal spies count clicks cumulatively within a test, so the expected counts
// keep rising from step to step. Each test builds its own controls, and the class holds no state
// that could pass between them.
class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hexColor_data();
    void hexColor();
    void hexColorError_data();
    void hexColorError();
    void hexColorNonHexDigitsCountAsZero();

    void titleRectForBounds_data();
    void titleRectForBounds();

    void roundedViewTypes();
    void threePartStretchesOnlyTheCentreAtTwoX();
    void ninePartKeepsItsCorners();
    void imageViewDrawsTheTwoXPicture();
    void roundedButtonBackgrounds_data();
    void roundedButtonBackgrounds();
    void roundedButtonDisabledShowsPressButSendsNothing();
    void roundedButtonOtherTypeLeavesBackground();

    void buttonWithIconWidth_data();
    void buttonWithIconWidth();
    void buttonWithIconGrowsForItsTitle();
    void buttonWithIconHighlightAndEnable();

    void buttonWithImageToggles();
    void buttonWithImageSelectsOnceWithDisableAfterSelected();
    void buttonWithImageSelectedAndDisabledIsInert();
    void buttonWithImageShowsNewImagesOnlyInTheirState();

    void checkboxTogglesOnRelease();
    void assistiveActionsGoTheWayOfAPress();

    void keyboardOperatesEachButton_data();
    void keyboardOperatesEachButton();
    void disabledAndInertButtonsTakeNoFocus();
    void spaceReleasedAfterFocusLeftSendsNothing();

private:
    // The explicit point keeps the click near the top left corner, inside even the smallest
    // control used with it, 20 by 20. Press and release arrive as two events, so the control goes
    // through its highlighted state as with a real mouse.
    static void click(QWidget *w)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
    }
};

// Qt Test calls this once, before the first test, so the tests that measure titles do so with the
// font substitutions in place.
void TestControls::initTestCase()
{
    Fonts::installSubstitutions();
}

// The accepted lengths, once every # is gone, are 3, 4, 6 and 8 digits. With 4 or 8 digits the
// alpha comes first in the text, while QColor takes it as its last argument.
void TestControls::hexColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("#RRGGBB") << u"#666666"_s << QColor(0x66, 0x66, 0x66);
    QTest::newRow("RRGGBB without #") << u"666666"_s << QColor(0x66, 0x66, 0x66);
    QTest::newRow("lower case") << u"#00a9e8"_s << QColor(0x00, 0xa9, 0xe8);
    // Each digit is repeated to fill a byte: F becomes 0xff, A becomes 0xaa and 3 becomes 0x33.
    QTest::newRow("#RGB doubles digits") << u"#FA3"_s << QColor(0xff, 0xaa, 0x33);
    // The leading 8 is the alpha, doubled to 0x88; the remaining F, 0, 0 give pure red.
    QTest::newRow("#ARGB") << u"#8F00"_s << QColor(0xff, 0x00, 0x00, 0x88);
    QTest::newRow("#AARRGGBB") << u"#80FF0000"_s << QColor(0xff, 0x00, 0x00, 128);
    // The # signs are dropped wherever they stand, which leaves ededed, a plain six-digit colour.
    QTest::newRow("every # removed") << u"##ed#eded"_s << QColor(0xed, 0xed, 0xed);
    QTest::newRow("#dfdfdf") << u"#dfdfdf"_s << QColor(0xdf, 0xdf, 0xdf);
}

void TestControls::hexColor()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    Color::HexColorError error;
    const QColor color = Color::colorWithHexString(text, &error);
    QVERIFY(color.isValid());
    // The comparison is of 8 bits per channel, so a rounding difference in QColor's wider internal
    // components would not matter.
    QCOMPARE(color.rgba(), expected.rgba());
    QCOMPARE(color.spec(), QColor::Rgb);
    // A successful parse must leave the error untouched, since callers can tell success by its
    // empty name.
    QVERIFY(error.name.isEmpty());
}

// The length that counts is the one after the # signs are removed: a lone # is as empty as no text
// at all. Five and seven digits fall between the accepted lengths.
void TestControls::hexColorError_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("five digits") << u"#12345"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("only #") << u"#"_s;
    QTest::newRow("seven digits") << u"1234567"_s;
}

void TestControls::hexColorError()
{
    QFETCH(QString, text);
    Color::HexColorError error;
    QVERIFY(!Color::colorWithHexString(text, &error).isValid());
    QCOMPARE(error.name, u"Invalid color value"_s);
    // The message quotes the text as it was passed in, # signs included, and not the stripped
    // digits. For the empty row nothing stands between the two spaces.
    QCOMPARE(error.reason,
             u"Color value "_s + text
                 + u" is invalid.  It should be a hex value of the form #RBG, #ARGB, #RRGGBB, "
                   u"or #AARRGGBB"_s);
    // Without an error to fill in it still just fails.
    QVERIFY(!Color::colorWithHexString(text).isValid());
}

void TestControls::hexColorNonHexDigitsCountAsZero()
{
    // The arguments are the text, the start and the number of digits; the result is a fraction
    // from 0.0 to 1.0. Digits that are not hexadecimal give zero instead of an error, so only a
    // wrong length makes a colour invalid.
    QCOMPARE(Color::colorComponentFrom(u"ZZ"_s, 0, 2), 0.0);
    QCOMPARE(Color::colorWithHexString(u"#ZZ0000"_s).rgba(), QColor(0, 0, 0).rgba());
    // A single digit is doubled before scaling: F becomes FF, and 255 / 255 is 1.0. Scaled without
    // doubling it would give only 15 / 255.
    QCOMPARE(Color::colorComponentFrom(u"F"_s, 0, 1), 1.0);
}

void TestControls::titleRectForBounds_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QRect>("expected");
    // floor((h - t) * 0.5 - 3.5)
    QTest::newRow("40 high, 19 text") << QRect(0, 0, 200, 40) << 19 << QRect(0, 7, 200, 40);
    // (28 - 15) * 0.5 - 3.5 = 3. Only the y of the rectangle changes; x, width and height are
    // passed through.
    QTest::newRow("28 high, 15 text") << QRect(0, 0, 90, 28) << 15 << QRect(0, 3, 90, 28);
    // (20 - 14) * 0.5 - 3.5 = -0.5, which floor takes to -1, where truncation would give 0. The y
    // of the bounds, 9, is replaced and not added to.
    QTest::newRow("offset bounds") << QRect(5, 9, 50, 20) << 14 << QRect(5, -1, 50, 20);
    // Text taller than its bounds moves up: (10 - 20) * 0.5 - 3.5 = -8.5, and floor gives -9.
    QTest::newRow("text taller than bounds") << QRect(0, 0, 10, 10) << 20 << QRect(0, -9, 10, 10);
}

void TestControls::titleRectForBounds()
{
    QFETCH(QRect, bounds);
    QFETCH(int, textHeight);
    QFETCH(QRect, expected);
    QCOMPARE(TextFieldGeometry::titleRectForBounds(bounds, textHeight), expected);
}

// Walks the whole type range so that a type whose picture is absent fails here by name, instead of
// drawing with a gap later.
void TestControls::roundedViewTypes()
{
    // Every picture a type names is in the resources, for 1x and 2x.
    for (int type = 0; type < RoundedView::TypeCount; ++type) {
        const QStringList parts = RoundedView::partsForType(type);
        // The nine-part type names a 3 by 3 grid of pictures, and the other types a left, centre
        // and right picture.
        QCOMPARE(parts.size(), type == RoundedView::NinePartType ? 9 : 3);
        for (const QString &name : parts) {
            QVERIFY2(Images::exists(name), qPrintable(name));
            const QPixmap one = Images::pixmap(name, 1.0);
            const QPixmap two = Images::pixmap(name, 2.0);
            QCOMPARE(two.devicePixelRatio(), 2.0);
            // The 2x picture has twice the pixels in each direction and a ratio of 2, so both
            // versions take the same space in layout units.
            QCOMPARE(two.size(), one.size() * 2);
        }
    }
    // Numbers past either end of the range give an empty list, so a caller has to check before
    // indexing into it.
    QVERIFY(RoundedView::partsForType(19).isEmpty());
    QVERIFY(RoundedView::partsForType(-1).isEmpty());
    // Type 3 has a left cap of its own name but shares its centre and right pictures with type 1.
    QCOMPARE(RoundedView::partsForType(3).at(0), u"background_textfield_grey_left.png"_s);
    QCOMPARE(RoundedView::partsForType(3).at(1), RoundedView::partsForType(1).at(1));
    QCOMPARE(RoundedView::partsForType(3).at(2), RoundedView::partsForType(1).at(2));

    RoundedView fromLayout;
    QCOMPARE(fromLayout.type(), 0);
    RoundedView inCode(1, nullptr);
    QCOMPARE(inCode.type(), 1);
}

namespace {

// Draws a widget as a screen with the given ratio would show it. The image is sized in device
// pixels, so a 100 by 10 widget at ratio 2 gives 200 by 20, and the ratio set on it makes the
// painter scale to match. The ratio goes back to 1 at the end, so callers work in raw pixels.
QImage renderAt(QWidget *widget, qreal ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // QImage starts with undefined pixels. Since the window background is not drawn either,
    // whatever the widget leaves uncovered stays transparent, as it is in the pictures.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.setDevicePixelRatio(1);
    return image;
}

// Loads the @2x file of a picture directly: the last four characters, .png, are cut off and
// @2x.png is put in their place.
QImage part(const QString &name)
{
    QImage image(Images::resourcePath(name).chopped(4) + u"@2x.png"_s);
    image.setDevicePixelRatio(1);
    // Two QImages of different formats do not compare equal here, so the picture is brought to the
    // same format as the output of renderAt().
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void TestControls::threePartStretchesOnlyTheCentreAtTwoX()
{
    // A progress track 10 high, drawn at 2x: the caps come out pixel for pixel from the @2x
    // pictures, and every column between them is the centre picture's column.
    RoundedView view(16, nullptr);
    view.resize(100, 10);
    const QImage drawn = renderAt(&view, 2.0);
    const QStringList names = RoundedView::partsForType(16);
    const QImage left = part(names.at(0));
    const QImage centre = part(names.at(1));
    const QImage right = part(names.at(2));
    // The caps are as high as the track in device pixels, 10 * 2 = 20, so no vertical scaling
    // blurs the comparison.
    QCOMPARE(left.height(), 20);
    QCOMPARE(drawn.copy(0, 0, left.width(), 20), left);
    QCOMPARE(drawn.copy(200 - right.width(), 0, right.width(), 20), right);
    // Sampling every seventh column is enough to catch a gap or a gradient between the caps. Each
    // sample is compared with column 0 of the centre picture.
    for (int x = left.width(); x < 200 - right.width(); x += 7)
        QCOMPARE(drawn.copy(x, 0, 1, 20), centre.copy(0, 0, 1, 20));
}

void TestControls::ninePartKeepsItsCorners()
{
    RoundedView view(RoundedView::NinePartType, nullptr);
    view.resize(200, 120);
    const QImage drawn = renderAt(&view, 2.0);
    const QStringList names = RoundedView::partsForType(2);
    const QImage topLeft = part(names.at(0));
    const QImage bottomRight = part(names.at(8));
    // The list runs from the top left corner at index 0 to the bottom right one at index 8. The
    // 200 by 120 view is 400 by 240 pixels here, so the last corner is found by measuring back
    // from those edges.
    QCOMPARE(drawn.copy(0, 0, topLeft.width(), topLeft.height()), topLeft);
    QCOMPARE(drawn.copy(400 - bottomRight.width(),
                        240 - bottomRight.height(),
                        bottomRight.width(),
                        bottomRight.height()),
             bottomRight);
    // The middle is the stretched centre: white.
    QCOMPARE(drawn.pixelColor(200, 120), QColor(Qt::white));
}

void TestControls::imageViewDrawsTheTwoXPicture()
{
    ImageView view;
    view.setImageName(u"checkbox_checked.png"_s);
    // 15 by 13 is the picture's size in layout units, so at 2x its 30 by 26 pixels must come out
    // unscaled.
    view.resize(15, 13);
    QCOMPARE(renderAt(&view, 2.0), part(u"checkbox_checked.png"_s));

    ButtonWithImage button;
    button.setNormalImage(Images::icon(u"button_titlebar_projects.png"_s));
    button.resize(125, 28);
    QCOMPARE(renderAt(&button, 2.0), part(u"button_titlebar_projects.png"_s));
}

// Background types come in pairs, the pressed one being the normal one plus 1. They do not follow
// the order of the button types: button type 0 uses 6 and 7, while type 1 uses 4 and 5.
void TestControls::roundedButtonBackgrounds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("0 small blue") << 0 << 6 << 7 << 12;
    QTest::newRow("1 big blue") << 1 << 4 << 5 << 16;
    QTest::newRow("2 yellow") << 2 << 8 << 9 << 16;
    QTest::newRow("3 small grey") << 3 << 10 << 11 << 12;
    QTest::newRow("4 big grey") << 4 << 12 << 13 << 16;
}

void TestControls::roundedButtonBackgrounds()
{
    QFETCH(int, type);
    QFETCH(int, normal);
    QFETCH(int, pressed);
    QFETCH(int, fontSize);

    RoundedButton button;
    button.resize(120, 40);
    button.setType(type);
    button.setTitleString(u"Upload"_s);
    button.show();
    QCOMPARE(button.backgroundView()->type(), normal);
    QCOMPARE(button.backgroundView()->geometry(), button.rect());
    QCOMPARE(button.titleLabel()->font().pixelSize(), fontSize);
    QVERIFY(button.titleLabel()->font().bold());
    QCOMPARE(button.titleLabel()->text(), u"Upload"_s);
    // The expected place comes from the same helper with the label's own metrics, so the check
    // holds whatever fonts the machine has.
    QCOMPARE(button.titleLabel()->geometry(),
             TextFieldGeometry::titleRectForBounds(button.titleLabel(), button.rect()));

    QSignalSpy clicked(&button, &RoundedButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.backgroundView()->type(), pressed);
    QVERIFY(button.isHighlighted());
    // Pressing changes only the look; the click is sent on release.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.backgroundView()->type(), normal);
    QCOMPARE(clicked.count(), 1);

    // The title follows the button's size.
    button.resize(200, 60);
    QCOMPARE(button.backgroundView()->geometry(), button.rect());
    QCOMPARE(button.titleLabel()->geometry(),
             TextFieldGeometry::titleRectForBounds(button.titleLabel(), button.rect()));
}

// A disabled button still shows the press (background 11 for type 3, then back to 10) but sends no
// click. The same spy is used after enabling, so a count of 1 at the end also shows that nothing
// from the disabled press was sent late.
void TestControls::roundedButtonDisabledShowsPressButSendsNothing()
{
    RoundedButton button;
    button.resize(100, 28);
    button.setType(3);
    button.show();
    QCOMPARE(button.titleColor(), QColor(Qt::white));
    QVERIFY(button.isEnabled());
    button.setEnabled(false);
    QVERIFY(!button.isEnabled());

    QSignalSpy clicked(&button, &RoundedButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.backgroundView()->type(), 11);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.backgroundView()->type(), 10);
    QCOMPARE(clicked.count(), 0);

    button.setEnabled(true);
    click(&button);
    QCOMPARE(clicked.count(), 1);
}

void TestControls::roundedButtonOtherTypeLeavesBackground()
{
    RoundedButton button;
    button.setType(1);
    const QFont font = button.titleLabel()->font();
    // 7 is not in the table of button types. The number is stored and returned by type(), but the
    // background stays at 4 and the font is kept from type 1.
    button.setType(7);
    QCOMPARE(button.type(), 7);
    QCOMPARE(button.backgroundView()->type(), 4);
    QCOMPARE(button.titleLabel()->font(), font);
}

// The needed width is 26 for the icon, the text width and 9 for margins; the result is the larger
// of that and the present width. So 26 + 80 + 9 = 115 widens a button of 100, while 26 + 65 + 9 =
// 100 fits exactly.
void TestControls::buttonWithIconWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("expected");
    QTest::newRow("80-wide text grows to 115") << 100 << 80 << 115;
    QTest::newRow("40-wide text stays 100") << 100 << 40 << 100;
    QTest::newRow("exactly fits") << 100 << 65 << 100;
    QTest::newRow("never narrows") << 300 << 10 << 300;
}

void TestControls::buttonWithIconWidth()
{
    QFETCH(int, width);
    QFETCH(int, textWidth);
    QFETCH(int, expected);
    QCOMPARE(ButtonWithIcon::widthForTitle(width, textWidth), expected);
}

void TestControls::buttonWithIconGrowsForItsTitle()
{
    ButtonWithIcon button;
    button.setGeometry(91, 4, 100, 26);
    button.setTitleFont(Fonts::helveticaNeueBold(12));
    // The icon view is a square on the left with the button's height as its side, which is where
    // the 26 in the widths below comes from.
    QCOMPARE(button.iconImageView()->geometry(), QRect(0, 0, 26, 26));

    const QString shortTitle = u"Back"_s;
    button.setTitleString(shortTitle);
    const QSize shortSize = TextFieldGeometry::drawnSize(shortTitle, button.titleFont());
    // Guards the checks that follow: the short title must really fit with the font in use, or the
    // unchanged width would prove nothing.
    QVERIFY(26 + shortSize.width() + 9 <= 100);
    QCOMPARE(button.width(), 100);
    // The 9 of margin is split here: 4 between icon and label (26 + 4 = 30) and 5 of extra label
    // width.
    QCOMPARE(button.titleLabel()->x(), 30);
    QCOMPARE(button.titleLabel()->width(), shortSize.width() + 5);
    QCOMPARE(button.titleLabel()->height(), shortSize.height());

    const QString longTitle = u"someone.with.a.long.name@example.org"_s;
    button.setTitleString(longTitle);
    const QSize longSize = TextFieldGeometry::drawnSize(longTitle, button.titleFont());
    // Over 80 wide, the title needs more than 26 + 80 + 9 = 115, so the button of 100 must grow.
    QVERIFY(longSize.width() > 80);
    QCOMPARE(button.width(), 26 + longSize.width() + 5 + 4);
    QCOMPARE(button.titleLabel()->width(), longSize.width() + 5);
    // Growth goes to the right; the top left corner stays where the layout put it.
    QCOMPARE(button.pos(), QPoint(91, 4));

    // A shorter title afterwards leaves the widened button as it is.
    const int widened = button.width();
    button.setTitleString(shortTitle);
    QCOMPARE(button.width(), widened);
}

void TestControls::buttonWithIconHighlightAndEnable()
{
    ButtonWithIcon button;
    button.resize(100, 26);
    const QIcon icon = Images::icon(u"icon_user.png"_s);
    const QIcon selected = Images::icon(u"icon_user_selected.png"_s);
    QVERIFY(!icon.isNull());
    QVERIFY(!selected.isNull());
    button.setIcon(icon);
    button.setHighlightedIcon(selected);
    button.show();
    QVERIFY(button.isEnabled());
    // QIcon copies share a cache key, so equal keys mean that the very icon handed in is shown,
    // with no pixels compared.
    QCOMPARE(button.iconImageView()->image().cacheKey(), icon.cacheKey());

    QSignalSpy clicked(&button, &ButtonWithIcon::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.iconImageView()->image().cacheKey(), selected.cacheKey());
    // The point lies far outside the 100 by 26 button, and the highlight stays. The release below
    // names no point, so Qt Test places it at the button's centre.
    QTest::mouseMove(&button, QPoint(200, 200));
    QCOMPARE(button.iconImageView()->image().cacheKey(), selected.cacheKey());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.iconImageView()->image().cacheKey(), icon.cacheKey());
    QCOMPARE(clicked.count(), 1);

    button.setEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.iconImageView()->image().cacheKey(), selected.cacheKey());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // A new icon shows at once, also while the button is pressed.
    const QIcon home = Images::icon(u"icon_home.png"_s);
    QTest::mousePress(&button, Qt::LeftButton);
    // The button is still disabled and pressed here. The new icon replaces the highlighted one at
    // once, and the release then leaves it in place.
    button.setIcon(home);
    QCOMPARE(button.iconImageView()->image().cacheKey(), home.cacheKey());
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.iconImageView()->image().cacheKey(), home.cacheKey());
}

namespace {

// A button with a normal picture and one shared by the highlighted and selected states. Because
// those two look the same, tests that use it also ask isHighlighted() and isSelected() to tell a
// press from a selection.
struct ImageButtonFixture
{
    ImageButtonFixture()
    {
        button.resize(135, 28);
        button.setNormalImage(normal);
        button.setHighlightedImage(selected);
        button.setSelectedImage(selected);
        button.show();
    }
    // Members are initialised in this order, before the constructor body runs, so both icons exist
    // when the body hands them to the button.
    QIcon normal = Images::icon(u"button_titlebar_media_lib.png"_s);
    QIcon selected = Images::icon(u"button_titlebar_media_lib_selected.png"_s);
    ButtonWithImage button;
};

} // namespace

// With a selected picture, each completed click flips the selection and sends one signal. The
// picture does not change on the first release, because the highlighted and the selected picture
// are the same.
void TestControls::buttonWithImageToggles()
{
    ImageButtonFixture f;
    QSignalSpy clicked(&f.button, &ButtonWithImage::clicked);
    QCOMPARE(f.button.image().cacheKey(), f.normal.cacheKey());
    QTest::mousePress(&f.button, Qt::LeftButton);
    QVERIFY(f.button.isHighlighted());
    QCOMPARE(f.button.image().cacheKey(), f.selected.cacheKey());
    QTest::mouseRelease(&f.button, Qt::LeftButton);
    QVERIFY(!f.button.isHighlighted());
    QVERIFY(f.button.isSelected());
    QCOMPARE(f.button.image().cacheKey(), f.selected.cacheKey());
    QCOMPARE(clicked.count(), 1);

    click(&f.button);
    QVERIFY(!f.button.isSelected());
    QCOMPARE(f.button.image().cacheKey(), f.normal.cacheKey());
    QCOMPARE(clicked.count(), 2);

    // Without a selected picture there is no selection, only the action.
    ButtonWithImage plain;
    plain.resize(20, 20);
    plain.setNormalImage(f.normal);
    plain.show();
    QSignalSpy plainClicked(&plain, &ButtonWithImage::clicked);
    click(&plain);
    QVERIFY(!plain.isSelected());
    QCOMPARE(plainClicked.count(), 1);
}

// The first click selects and is sent. After that the button behaves like the current destination
// in a navigation bar: a second click neither unselects it nor is sent.
void TestControls::buttonWithImageSelectsOnceWithDisableAfterSelected()
{
    ImageButtonFixture f;
    f.button.setDisableAfterSelected(true);
    QSignalSpy clicked(&f.button, &ButtonWithImage::clicked);
    click(&f.button);
    QVERIFY(f.button.isSelected());
    QCOMPARE(clicked.count(), 1);
    click(&f.button);
    QVERIFY(f.button.isSelected());
    QCOMPARE(clicked.count(), 1);
}

void TestControls::buttonWithImageSelectedAndDisabledIsInert()
{
    ImageButtonFixture f;
    f.button.setDisableAfterSelected(true);
    // Selecting from code makes the button as inert as a click would: the press below does not
    // even highlight it.
    f.button.setSelected(true);
    QCOMPARE(f.button.image().cacheKey(), f.selected.cacheKey());
    QSignalSpy clicked(&f.button, &ButtonWithImage::clicked);

    QTest::mousePress(&f.button, Qt::LeftButton);
    QVERIFY(!f.button.isHighlighted());
    QCOMPARE(f.button.image().cacheKey(), f.selected.cacheKey());
    QTest::mouseMove(&f.button, QPoint(1, 1));
    QTest::mouseRelease(&f.button, Qt::LeftButton);
    QVERIFY(f.button.isSelected());
    QVERIFY(!f.button.isHighlighted());
    QCOMPARE(f.button.image().cacheKey(), f.selected.cacheKey());
    QCOMPARE(clicked.count(), 0);
}

// A setter stores its picture for one state and repaints only if the button is in that state now.
// Setting b as normal while selected therefore shows nothing until the selection is removed, and a
// new highlighted picture appears at once while highlighted.
void TestControls::buttonWithImageShowsNewImagesOnlyInTheirState()
{
    ButtonWithImage button;
    const QIcon a = Images::icon(u"icon_home.png"_s);
    const QIcon b = Images::icon(u"icon_home_selected.png"_s);
    const QIcon c = Images::icon(u"icon_user.png"_s);
    button.setNormalImage(a);
    QCOMPARE(button.image().cacheKey(), a.cacheKey());
    button.setHighlightedImage(b);
    button.setSelectedImage(c);
    QCOMPARE(button.image().cacheKey(), a.cacheKey());
    button.setSelected(true);
    QCOMPARE(button.image().cacheKey(), c.cacheKey());
    button.setNormalImage(b);
    QCOMPARE(button.image().cacheKey(), c.cacheKey());
    button.setSelected(false);
    QCOMPARE(button.image().cacheKey(), b.cacheKey());
    button.setHighlighted(true);
    button.setHighlightedImage(a);
    QCOMPARE(button.image().cacheKey(), a.cacheKey());
}

void TestControls::checkboxTogglesOnRelease()
{
    Checkbox box;
    box.resize(200, 20);
    box.show();
    QVERIFY(!box.isSelected());
    QCOMPARE(box.checkboxImageView()->imageName(), u"checkbox_unchecked.png"_s);
    QCOMPARE(box.checkboxImageView()->size(), QSize(15, 13));
    QCOMPARE(box.checkboxImageView()->x(), 0);
    box.setTitleString(u"Preserve original"_s);
    // The label starts at 20, clear of the 15-wide box, and takes the rest of the width: 200 - 20
    // = 180.
    QCOMPARE(box.titleLabel()->x(), 20);
    QCOMPARE(box.titleLabel()->width(), 180);

    QSignalSpy clicked(&box, &Checkbox::clicked);
    QTest::mousePress(&box, Qt::LeftButton);
    QVERIFY(!box.isSelected());
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(&box, Qt::LeftButton);
    QVERIFY(box.isSelected());
    QCOMPARE(box.checkboxImageView()->imageName(), u"checkbox_checked.png"_s);
    QCOMPARE(clicked.count(), 1);
    click(&box);
    QVERIFY(!box.isSelected());
    QCOMPARE(clicked.count(), 2);
}

// An assistive technology's "Toggle" and "Press", and click() or toggle() from code, change
// the one selection state the screens read, and are announced as that state; an inert
// destination button takes none of them.
void TestControls::assistiveActionsGoTheWayOfAPress()
{
    Checkbox box;
    box.setTitleString(u"Remember me"_s);
    box.resize(200, 20);
    box.show();
    QSignalSpy boxClicked(&box, &Checkbox::clicked);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible && accessible->actionInterface());
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // The action may take effect only once events are processed, so the state is polled instead of
    // read straight away.
    QTRY_VERIFY(box.isSelected());
    QVERIFY(accessible->state().checked);
    QCOMPARE(box.checkboxImageView()->imageName(), u"checkbox_checked.png"_s);
    QCOMPARE(boxClicked.count(), 1);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!box.isSelected());
    QVERIFY(!accessible->state().checked);
    QCOMPARE(boxClicked.count(), 2);
    box.click();
    QVERIFY(box.isSelected());
    box.toggle();
    QVERIFY(!box.isSelected());
    // Four clicks by now: the toggle action, the press action, click() and toggle(). A plain
    // QAbstractButton sends no clicked signal from toggle(), so code that connects to these
    // controls must expect one.
    QCOMPARE(boxClicked.count(), 4);
    // Set by the screen: no click.
    box.setSelected(true);
    QVERIFY(accessible->state().checked);
    QCOMPARE(boxClicked.count(), 4);

    ImageButtonFixture f;
    f.button.setAccessibleName(u"Projects"_s);
    // The button shows only a picture, so a screen reader has no title to read and needs an
    // explicit name.
    f.button.setDisableAfterSelected(true);
    QSignalSpy imageClicked(&f.button, &ButtonWithImage::clicked);
    QAccessibleInterface *image = QAccessible::queryAccessibleInterface(&f.button);
    QVERIFY(image && image->actionInterface());
    QVERIFY(!image->state().checked);
    image->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(imageClicked.count(), 1);
    QVERIFY(f.button.isSelected());
    QVERIFY(image->state().checked);
    QCOMPARE(f.button.image().cacheKey(), f.selected.cacheKey());
    // Selected, it is inert: no action, no click, not even from code.
    QVERIFY(image->actionInterface()->actionNames().isEmpty());
    image->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    f.button.click();
    QTest::qWait(0);
    QCOMPARE(imageClicked.count(), 1);
    QVERIFY(f.button.isSelected());
}

// Supplies a main() with a full QApplication, which widgets need before they can be created. The
// test functions defined after it only have to be declared in the class.
QTEST_MAIN(TestControls)
namespace {

// Makes one control of a kind, titled (or named) "Go", as a screen would set it up.
StyledButton *makeButton(const QString &kind, QWidget *parent)
{
    // The kinds must match the strings in the data table exactly; an unmatched one falls through
    // to the Checkbox at the end. The parent given owns the control, so the caller does not delete
    // it.
    if (kind == u"RoundedButton") {
        auto *b = new RoundedButton(parent);
        b->setType(Theme::ButtonType::BigBlue);
        b->setTitleString(u"Go"_s);
        return b;
    }
    if (kind == u"ButtonWithIcon") {
        auto *b = new ButtonWithIcon(parent);
        b->setTitleString(u"Go"_s);
        return b;
    }
    if (kind == u"ButtonWithImage") {
        auto *b = new ButtonWithImage(parent);
        b->setNormalImage(Images::icon(u"icon_user.png"_s));
        b->setAccessibleName(u"Go"_s);
        return b;
    }
    auto *b = new Checkbox(parent);
    b->setTitleString(u"Go"_s);
    return b;
}

} // namespace

// The role is carried as an int so that the table and the comparison need no metatype for the
// enumeration.
void TestControls::keyboardOperatesEachButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("role");
    QTest::newRow("RoundedButton") << u"RoundedButton"_s << int(QAccessible::Button);
    QTest::newRow("ButtonWithIcon") << u"ButtonWithIcon"_s << int(QAccessible::Button);
    QTest::newRow("ButtonWithImage") << u"ButtonWithImage"_s << int(QAccessible::Button);
    QTest::newRow("Checkbox") << u"Checkbox"_s << int(QAccessible::CheckBox);
}

// Tab reaches the control and shows the ring; Space (on release) and Return each send one
// click; a screen reader finds it by its title; a mouse click focuses it without the ring.
void TestControls::keyboardOperatesEachButton()
{
    QFETCH(QString, kind);
    QFETCH(int, role);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The field is created before the button, and Qt's default tab order follows creation, so one
    // Tab from the field lands on the button.
    auto *field = new QLineEdit(&window);
    layout->addWidget(field);
    StyledButton *button = makeButton(kind, &window);
    button->setMinimumSize(120, 30);
    layout->addWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus(Qt::MouseFocusReason);
    // Focus arrives only once the window system has made the window active, hence the polling.
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClick(&window, Qt::Key_Tab);
    QTRY_VERIFY(button->hasFocus());
    QVERIFY(button->isFocusRingVisible());

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyPress(button, Qt::Key_Space);
    // Space acts like a mouse button, with the click on release, while Return below sends its
    // click at once.
    QCOMPARE(clicked.count(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(clicked.count(), 2);
    if (auto *box = qobject_cast<Checkbox *>(button))
        QVERIFY(!box->isSelected()); // toggled twice

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), u"Go"_s);
    QCOMPARE(int(accessible->role()), role);

    field->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!button->isFocusRingVisible());
    button->setFocus(Qt::MouseFocusReason);
    // The ring depends on the reason for the focus: Tab shows it, a mouse click does not.
    QVERIFY(!button->isFocusRingVisible());
}

// The focus policy follows whether the control can act. Disabling takes it out of the tab order
// and enabling restores StrongFocus, so Tab does not stop on a control that would do nothing.
void TestControls::disabledAndInertButtonsTakeNoFocus()
{
    RoundedButton rounded;
    QCOMPARE(rounded.focusPolicy(), Qt::StrongFocus);
    rounded.setEnabled(false);
    QCOMPARE(rounded.focusPolicy(), Qt::NoFocus);
    rounded.setEnabled(true);
    QCOMPARE(rounded.focusPolicy(), Qt::StrongFocus);

    ButtonWithIcon icon;
    icon.setEnabled(false);
    QCOMPARE(icon.focusPolicy(), Qt::NoFocus);

    ButtonWithImage image;
    image.setSelectedImage(Images::icon(u"icon_user_selected.png"_s));
    image.setDisableAfterSelected(true);
    // The flag alone changes nothing; only together with the selection does it make the button
    // inert and unfocusable.
    QCOMPARE(image.focusPolicy(), Qt::StrongFocus);
    image.setSelected(true);
    QCOMPARE(image.focusPolicy(), Qt::NoFocus);

    // A disabled button still sends nothing from the keyboard.
    RoundedButton off;
    off.setEnabled(false);
    QSignalSpy clicked(&off, &QAbstractButton::clicked);
    QTest::keyClick(&off, Qt::Key_Return);
    QCOMPARE(clicked.count(), 0);
}

// Losing the focus cancels a press begun with Space. Without that the button would stay
// highlighted, because the key release goes to the field that now has the focus and the button
// does not see it.
void TestControls::spaceReleasedAfterFocusLeftSendsNothing()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new RoundedButton(&window);
    button->setType(1);
    button->setMinimumSize(100, 30);
    auto *field = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->isHighlighted());
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!button->isHighlighted());
    QTest::keyRelease(field, Qt::Key_Space);
    QCOMPARE(clicked.count(), 0);
}

#include "tst_controls.moc"
