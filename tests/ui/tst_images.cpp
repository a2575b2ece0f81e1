// The image set: every picture the screens name is among the resources, each with an @2x
// variant of twice its size, and the pictures whose size the layouts rely on have it.

#include "views/Images.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks the application's pictures from two sides: by name through the Images functions, as the
// screens ask for them, and by walking the resource folder itself. Two slots run once per table
// row, so a missing picture or a wrong size is reported under its own name. The others cover rules
// that span several pictures, the answers for names that do not exist, and icons that are read
// late. The slots share no state and can run alone or in any order.
class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void namedPicturesExist_data();
    void namedPicturesExist();
    void everyPictureHasATwiceAsLargeVariant();
    void sizesTheLayoutsRelyOn_data();
    void sizesTheLayoutsRelyOn();
    void threePartPiecesShareTheirHeight();
    void unknownNames();
    void iconsAreReadWhenFirstDrawn();
};

void TestImages::namedPicturesExist_data()
{
    QTest::addColumn<QString>("name");
    // A picture that a screen starts to use belongs in this list, and needs its @2x file beside
    // it. One that is renamed has to be renamed here too, or its row fails.
    const char *names[] = {
        "Pavlex-titlebar-logo.png",
        "alert_warning.png",
        "background_button_blue_center_big.png",
        "background_button_blue_center_big_highlighted.png",
        "background_button_blue_center_small.png",
        "background_button_blue_center_small_highlighted.png",
        "background_button_blue_left_big.png",
        "background_button_blue_left_big_highlighted.png",
        "background_button_blue_left_small.png",
        "background_button_blue_left_small_highlighted.png",
        "background_button_blue_right_big.png",
        "background_button_blue_right_big_highlighted.png",
        "background_button_blue_right_small.png",
        "background_button_blue_right_small_highlighted.png",
        "background_button_gray_center_big.png",
        "background_button_gray_center_big_highlighted.png",
        "background_button_gray_center_small.png",
        "background_button_gray_center_small_highlighted.png",
        "background_button_gray_left_big.png",
        "background_button_gray_left_big_highlighted.png",
        "background_button_gray_left_small.png",
        "background_button_gray_left_small_highlighted.png",
        "background_button_gray_right_big.png",
        "background_button_gray_right_big_highlighted.png",
        "background_button_gray_right_small.png",
        "background_button_gray_right_small_highlighted.png",
        "background_button_yellow_center.png",
        "background_button_yellow_center_highlighted.png",
        "background_button_yellow_left.png",
        "background_button_yellow_left_highlighted.png",
        "background_button_yellow_right.png",
        "background_button_yellow_right_highlighted.png",
        "background_combobox_gray_center.png",
        "background_combobox_gray_left.png",
        "background_combobox_gray_right.png",
        "background_combobox_gray_small_center.png",
        "background_combobox_gray_small_left.png",
        "background_combobox_gray_small_right.png",
        "background_progressbar_converted_center.png",
        "background_progressbar_converted_left.png",
        "background_progressbar_converted_right.png",
        "background_progressbar_total_center.png",
        "background_progressbar_total_left.png",
        "background_progressbar_total_right.png",
        "background_progressbar_uploaded_center.png",
        "background_progressbar_uploaded_left.png",
        "background_progressbar_uploaded_right.png",
        "background_textfield_grey_left.png",
        "background_textfield_white_big_bottomedge.png",
        "background_textfield_white_big_bottomleft.png",
        "background_textfield_white_big_bottomright.png",
        "background_textfield_white_big_center.png",
        "background_textfield_white_big_leftedge.png",
        "background_textfield_white_big_rightedge.png",
        "background_textfield_white_big_topedge.png",
        "background_textfield_white_big_topleft.png",
        "background_textfield_white_big_topright.png",
        "background_textfield_white_center.png",
        "background_textfield_white_left.png",
        "background_textfield_white_right.png",
        "background_textfield_white_small_center.png",
        "background_textfield_white_small_left.png",
        "background_textfield_white_small_right.png",
        "button_delete_file.png",
        "button_delete_file_highlighted.png",
        "button_retry.png",
        "button_titlebar_desktop.png",
        "button_titlebar_desktop_selected.png",
        "button_titlebar_media_lib.png",
        "button_titlebar_media_lib_selected.png",
        "button_titlebar_projects.png",
        "button_titlebar_projects_selected.png",
        "checkbox_checked.png",
        "checkbox_unchecked.png",
        "icon_home.png",
        "icon_home_selected.png",
        "icon_user.png",
        "icon_user_selected.png",
        "illustration_delete_tag.png",
        "illustration_desktop_big.png",
        "illustration_media_library2_big.png",
        // Pictures the screens' layouts use besides the named ones.
        "illustration_media_library_big.png",
        "illustration_projects_big.png",
        "illustration_upload_done_big.png",
        "illustration_upload_failed_big.png",
        "placeholder_files.png",
        "legend_converted.png",
        "legend_uploaded.png",
        "pavlex-app-icon.png",
    };
    // The picture's name is also the row's tag, so the test log says which one is missing.
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestImages::namedPicturesExist()
{
    QFETCH(QString, name);
    QVERIFY(Images::exists(name));
    QVERIFY(!Images::icon(name).isNull());
    // The last argument is the device pixel ratio the pixmap is meant for, so these are the plain
    // and the @2x picture of one name.
    const QPixmap one = Images::pixmap(name, 1.0);
    const QPixmap two = Images::pixmap(name, 2.0);
    QVERIFY(!one.isNull());
    // The ratio has to be set on the pixmap itself. Without it the larger picture would be drawn
    // at twice the intended size instead of more sharply.
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QCOMPARE(two.size(), one.size() * 2);
    // For icon_user.png, 26 x 26, the second pixmap has 52 x 52 pixels at ratio 2, which is again
    // 26 x 26 in layout units. A layout therefore comes out the same on both kinds of screen.
    QCOMPARE(two.deviceIndependentSize(), QSizeF(one.size()));
}

// Goes by what is in the folder, so it also covers pictures that the list of names above does not
// mention.
void TestImages::everyPictureHasATwiceAsLargeVariant()
{
    const QDir dir(u":/images"_s);
    const QStringList files = dir.entryList({u"*.png"_s}, QDir::Files);
    // Without this a missing or empty folder would pass, as the loop would have nothing to check.
    // The count includes the @2x files.
    QVERIFY(files.size() > 80);
    for (const QString &file : files) {
        if (file.endsWith("@2x.png"_L1))
            continue;
        const QImage one(dir.filePath(file));
        QImage two(dir.filePath(file.chopped(4) + u"@2x.png"_s));
        // Has to come before the size check: two pictures that both failed to load have size 0 x
        // 0, and 0 x 0 doubled is still equal.
        QVERIFY2(!two.isNull(), qPrintable(file));
        QCOMPARE(two.size(), one.size() * 2);
    }
}

// The sizes are those of the plain pictures, in layout units. Replacing a picture with one of
// another size means changing its row here together with the layouts that count on it. The two
// check box pictures have the same size, so ticking the box does not move what stands beside it.
// The logo's 96 x 24 is also expected by the title bar tests in tst_navigation.cpp.
void TestImages::sizesTheLayoutsRelyOn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << u"Pavlex-titlebar-logo.png"_s << QSize(96, 24);
    QTest::newRow("check box") << u"checkbox_checked.png"_s << QSize(15, 13);
    QTest::newRow("empty check box") << u"checkbox_unchecked.png"_s << QSize(15, 13);
    QTest::newRow("user icon") << u"icon_user.png"_s << QSize(26, 26);
    QTest::newRow("home icon") << u"icon_home_selected.png"_s << QSize(26, 26);
    QTest::newRow("retry") << u"button_retry.png"_s << QSize(26, 26);
    QTest::newRow("tag delete") << u"illustration_delete_tag.png"_s << QSize(12, 12);
    QTest::newRow("media library tab") << u"button_titlebar_media_lib.png"_s << QSize(135, 28);
    QTest::newRow("projects tab") << u"button_titlebar_projects_selected.png"_s << QSize(125, 28);
    QTest::newRow("local tab") << u"button_titlebar_desktop.png"_s << QSize(120, 28);
    QTest::newRow("legend") << u"legend_uploaded.png"_s << QSize(30, 30);
}

void TestImages::sizesTheLayoutsRelyOn()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(Images::size(name), size);
}

// Buttons, fields and bars are drawn from a left end, a centre and a right end set side by side;
// pieces of unequal height would leave a step at the joins.
void TestImages::threePartPiecesShareTheirHeight()
{
    const QStringList stems = {
        u"background_button_blue_%1_big"_s,
        u"background_button_blue_%1_small_highlighted"_s,
        u"background_button_yellow_%1"_s,
        u"background_button_gray_%1_big_highlighted"_s,
        u"background_textfield_white_%1"_s,
        u"background_progressbar_total_%1"_s,
    };
    for (const QString &stem : stems) {
        // The left piece sets the measure for the other two. With the first stem the names become
        // background_button_blue_left_big.png, then the same with "center" and "right".
        const int height = Images::size(stem.arg(u"left"_s) + u".png"_s).height();
        // An unknown name gives an empty size, so three missing pieces would otherwise agree with
        // each other.
        QVERIFY(height > 0);
        QCOMPARE(Images::size(stem.arg(u"center"_s) + u".png"_s).height(), height);
        QCOMPARE(Images::size(stem.arg(u"right"_s) + u".png"_s).height(), height);
        // A centre one pixel wide can be repeated or stretched to any width without distorting a
        // pattern.
        QCOMPARE(Images::size(stem.arg(u"center"_s) + u".png"_s).width(), 1);
    }
}

// An unknown name, or a null one, has to give a null or empty result that the caller can test for.
void TestImages::unknownNames()
{
    QVERIFY(!Images::exists(u"no_such_picture.png"_s));
    QVERIFY(!Images::exists(QString()));
    QVERIFY(Images::pixmap(u"no_such_picture.png"_s, 2.0).isNull());
    QVERIFY(Images::icon(u"no_such_picture.png"_s).isNull());
    QVERIFY(Images::size(u"no_such_picture.png"_s).isEmpty());
}

// A window builds many icons it does not show yet: each is read on first use, once, and
// still offers both resolutions.
void TestImages::iconsAreReadWhenFirstDrawn()
{
    // The function below counts through a reference to this variable, so it is declared before the
    // icons and outlives them.
    int reads = 0;
    const QIcon icon = Images::lazyIcon([&reads] {
        ++reads;
        return Images::icon(u"icon_user.png"_s);
    });
    // Copied before anything is read, to show that a copy neither starts the reading nor later
    // repeats it.
    const QIcon copy = icon; // NOLINT(performance-unnecessary-copy-initialization)
    QCOMPARE(reads, 0);
    // Asking for the sizes is the first thing that needs the picture, and it is asked of the copy.
    const QList<QSize> sizes = copy.availableSizes();
    QCOMPARE(reads, 1);
    QCOMPARE(sizes.size(), 2);
    QCOMPARE(sizes.at(1), sizes.at(0) * 2);
    // Drawn from the original, although the copy did the reading. The count staying at 1 below
    // shows that both use the same loaded picture.
    QVERIFY(!icon.pixmap(sizes.at(0)).isNull());
    QVERIFY(!copy.isNull());
    QCOMPARE(reads, 1);
    // An icon of the set is drawn at the device's ratio from its @2x picture.
    const QPixmap sharp = Images::icon(u"icon_user.png"_s).pixmap(sizes.at(0), 2.0);
    // QIcon does not enlarge a picture, so a result of 52 x 52 pixels for a 26 x 26 request can
    // only come from the @2x file.
    QCOMPARE(sharp.size(), sizes.at(1));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
}

// Pixmaps and icons need a running GUI application, which this macro creates before the slots run.
QTEST_MAIN(TestImages)
#include "tst_images.moc"
