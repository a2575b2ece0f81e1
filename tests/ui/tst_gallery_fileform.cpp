// Renders the file selection form into PNG files under the build folder (tests/gallery), at
// 1x and 2x: the empty list with its placeholder, the drop area while a drag hovers, a dropped
// folder (folder entry, files with relative paths, videos with their size menus, audio with
// the preserve-original check box), a long list scrolled half way, and the tag and credit
// editors with several rows, also at the window's minimum size. The checks are only that
// each picture was drawn; the pictures are for people.

#include "GalleryFiles.h"
#include "GalleryPictures.h"
#include "GalleryScreens.h"
#include "MainWindow.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "model/Credit.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "navigation/M3NavigationView.h"
#include "upload/UploadBaseViewController.h"
#include "views/ButtonWithImage.h"
#include "views/Color.h"
#include "views/CreditsView.h"
#include "views/DragAndDropDestinationView.h"
#include "views/FilesTableView.h"
#include "views/Fonts.h"
#include "views/InputView.h"
#include "views/PopUpButton.h"
#include "views/RoundedView.h"
#include "views/TagsView.h"
#include "views/TextFieldGeometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace GalleryFiles;

namespace {

// A form with the left column of the media library form: a category pop-up, the credits of
// the category and the tags.
class GalleryForm : public UploadBaseViewController
{
public:
    using UploadBaseViewController::UploadBaseViewController;

    // Null until initializeView() has run; the left column owns the view.
    CreditsView *credits = nullptr;

protected:
    // The base class has to go first, because the rest uses the table, the left column and the
    // tags view. place() comes last, as it reads the geometry of the credits view.
    void initializeView() override
    {
        UploadBaseViewController::initializeView();
        filesTableView()->setHasDoNotEncode(true);
        filesTableView()->setHasPreserveOriginal(true);

        auto *categoryLabel = new QLabel(u"Category"_s, leftColumn());
        categoryLabel->setFont(Fonts::helveticaNeueBold(13));
        TextFieldGeometry::setTextColor(categoryLabel, Color::colorWithHexString(u"#444444"_s));
        categoryLabel->setGeometry(24, 0, 306, 20);
        auto *background = new RoundedView(14, leftColumn());
        background->setGeometry(24, 24, 306, 28);
        auto *category = new PopUpButton(background);
        category->setGeometry(background->rect());
        // The first item is empty, so index 1 selects "Documentaries".
        category->addItems({QString(), u"Documentaries"_s, u"News"_s});
        category->setCurrentIndex(1);

        credits = new CreditsView(leftColumn());
        credits->setGeometry(24, 72, 306, 40);
        credits->clearView();
        place();
    }

    // The tags view is moved before it is measured, since its bottom edge sets the height of the
    // content. The column takes the larger of content and viewport: content of 700 in a viewport
    // of 560 gives 700 and scrolls, while content of 300 gives 560 and fills the viewport.
    void updateScrollViewFrame() override
    {
        place();
        const int content = tagsView()->geometry().bottom() + 24;
        leftColumn()->resize(leftScrollView()->viewport()->width(),
                             qMax(content, leftScrollView()->viewport()->height()));
    }

public:
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. Credits at y = 72 with
    // a height of 40 have their bottom at 111, so the tags go to 111 + 1 + 40 = 152.
    void place() { moveTagsViewTo(credits->geometry().bottom() + 1 + 40); }
    // Opens the protected layout step to the tests, which call it after changing the rows of the
    // editors.
    void refresh() { updateScrollViewFrame(); }
};

QList<CreditPtr> makeCredits(const QStringList &names)
{
    QList<CreditPtr> credits;
    for (const QString &name : names) {
        auto credit = std::make_shared<Credit>();
        credit->setName(name);
        credits.append(credit);
    }
    return credits;
}

} // namespace

class TestGalleryFileForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyList();
    void dropHighlight();
    void droppedFolder();
    void longList();
    void minimumSize();

private:
    void save(QWidget *widget, const QString &name);
    void fillFolder();
    void fillEditors();

    // Members are destroyed in reverse order, so even without cleanup() the form would go before
    // the window and the window before the session.
    QDir m_out;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<MainWindow> m_window;
    std::shared_ptr<GalleryForm> m_form;
};

void TestGalleryFileForm::initTestCase()
{
    GalleryScreens::prepare(&m_out);
}

// Runs before each test function, so each starts with a new session, window and form. The order is
// fixed: the context is made from the session and the window, and the form from the context.
void TestGalleryFileForm::init()
{
    m_session = GalleryScreens::session();
    // 31.6 GB of the account's 50 GB are free.
    m_session->manager->setStorageQuota(50e9);
    m_session->manager->setStorageUsed(18.4e9);
    m_window = GalleryScreens::window();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ScreenContext context = GalleryScreens::context(*m_session, m_window.get());
    m_form = BaseViewController::create<GalleryForm>(context);
    m_window->navigationView()->setViewController(m_form);
    m_form->activateView();
    m_form->mediaLibButton()->setSelected(true);
    m_form->refresh();
}

// Takes things down in the reverse order of init(). The navigation view lets go of the form first,
// so that the reset below does not leave it holding the controller, and the session goes last
// because the form was built on it.
void TestGalleryFileForm::cleanup()
{
    m_window->navigationView()->setViewController(nullptr);
    m_form.reset();
    m_window.reset();
    m_session.reset();
}

// Pending events are handled first, so that layout and repaints caused by the preceding changes
// are done before the picture is taken.
void TestGalleryFileForm::save(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents();
    GalleryPictures::save(widget, m_out, name);
}

// Index 0 is the folder entry, 1 to 7 are files inside it with their relative paths, and 8 is a
// separate video from elsewhere without one. The code below addresses files by these positions, so
// inserting an entry shifts them all.
void TestGalleryFileForm::fillFolder()
{
    const QString trip = u"/home/alice/Videos/Festival 2026"_s;
    QList<FilePtr> files{
        makeFolderEntry(trip),
        makeVideo(trip + u"/day1/opening-ceremony-main-stage-wide-shot-take-03-final.mov"_s,
                  {1920, 1080},
                  u"Festival 2026/day1/opening-ceremony-main-stage-wide-shot-take-03-final.mov"_s),
        makeVideo(trip + u"/day1/interview-director.mp4"_s,
                  {1280, 720},
                  u"Festival 2026/day1/interview-director.mp4"_s),
        makeAudio(trip + u"/day1/crowd-ambience.wav"_s, u"Festival 2026/day1/crowd-ambience.wav"_s),
        makeVideo(trip + u"/day2/drone-overview.mov"_s,
                  {3840, 2160},
                  u"Festival 2026/day2/drone-overview.mov"_s),
        makeFile(trip + u"/day2/poster.jpg"_s, u"Festival 2026/day2/poster.jpg"_s),
        makeFile(trip + u"/programme.pdf"_s, u"Festival 2026/programme.pdf"_s),
        makeFile(trip + u"/theme-song.mp3"_s, u"Festival 2026/theme-song.mp3"_s),
        makeVideo(u"/home/alice/Desktop/teaser.mov"_s, {1000, 700}),
    };
    // Index 3 is the audio file crowd-ambience.wav, which gets its check box ticked.
    files.at(3)->videoDetail()->setPreserveOriginal(true);
    // Sizes and durations as a day's footage has them, for the rows and the line below.
    const double sizes[] = {0, 2.4e9, 812e6, 31.5e6, 1.6e9, 4.2e6, 380e3, 5.1e6, 96e6};
    // Sizes are matched to files by position, so both lists need the same nine entries. They add
    // up to about 4.95 GB, well within the 31.6 GB left free by init().
    for (qsizetype i = 0; i < files.size(); ++i)
        files.at(i)->setSize(sizes[i]);
    // Only the videos at 1, 2 and 4 get a duration. All details are set before addFiles(), so the
    // table receives finished entries.
    files.at(1)->videoDetail()->setDuration(1'412'000);
    files.at(2)->videoDetail()->setDuration(3'725'000);
    files.at(4)->videoDetail()->setDuration(95'000);
    m_form->filesTableView()->addFiles(files);
    m_form->reloadTableView();
}

void TestGalleryFileForm::fillEditors()
{
    m_form->credits->setCredits(makeCredits({u"Director"_s, u"Camera"_s, u"Editor"_s}));
    // Reading the input views by index relies on setCredits() having made them. "Editor" is left
    // without a value, so the picture shows filled rows and an empty one.
    m_form->credits->creditInputViews().at(0)->setStringValue(u"Jo Marlow"_s);
    m_form->credits->creditInputViews().at(1)->setStringValue(u"Ana Petrova"_s);
    TagsView *tags = m_form->tagsView();
    for (const QString &tag : {u"festival"_s,
                               u"2026"_s,
                               u"interviews"_s,
                               u"main stage"_s,
                               u"drone"_s,
                               u"behind the scenes"_s,
                               u"music"_s}) {
        // Tags go in the way a user adds them: text in the field, then the button's handler. Seven
        // are added like this, while "crowd" below is only typed, so the field is shown in use
        // too.
        tags->tagTextField()->setText(tag);
        tags->addTagsButtonDidTouch();
    }
    tags->tagTextField()->setText(u"crowd"_s);
    // The editors have changed their height by now, so the tags view and the scrolled column are
    // laid out again.
    m_form->refresh();
}

void TestGalleryFileForm::emptyList()
{
    save(m_window.get(), u"fileform_empty"_s);
}

void TestGalleryFileForm::dropHighlight()
{
    DragAndDropDestinationView *area = m_form->dragAndDropDestinationView();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(u"/tmp/clip.mov"_s)});
    // The event keeps only a pointer to the mime data, which therefore has to live until the event
    // has been handled. sendEvent() delivers at once, so the highlight can be checked on the next
    // line.
    QDragEnterEvent enter(area->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(area, &enter);
    QVERIFY(area->isHighlighted());
    save(m_window.get(), u"fileform_drop_highlight"_s);
    // The drag is still hovering while the files go in, so the second picture shows the highlight
    // with a filled list. The leave event then ends the drag that the enter event began.
    fillFolder();
    save(m_window.get(), u"fileform_drop_highlight_list"_s);
    QDragLeaveEvent leave;
    QApplication::sendEvent(area, &leave);
}

void TestGalleryFileForm::droppedFolder()
{
    fillFolder();
    fillEditors();
    m_form->filesTableView()->selectRow(2);
    save(m_window.get(), u"fileform_folder"_s);
    save(m_form->leftScrollView(), u"fileform_editors"_s);
}

void TestGalleryFileForm::longList()
{
    QList<FilePtr> files;
    for (int i = 0; i < 400; ++i) {
        // The number is padded to four digits: 7 gives clip_0007.mov. For audio, chopped(4) drops
        // ".mov" before ".wav" is added. Every third entry from 0 is audio, which makes 134 audio
        // files and 266 videos.
        const QString name = u"/media/card/DCIM/clip_%1.mov"_s.arg(i, 4, 10, QLatin1Char('0'));
        files.append(i % 3 == 0 ? makeAudio(name.chopped(4) + u".wav"_s, u"DCIM/"_s)
                                : makeVideo(name, {1920, 1080}, u"DCIM/"_s));
    }
    m_form->filesTableView()->addFiles(files);
    m_form->reloadTableView();
    QScrollBar *bar = m_form->filesTableView()->verticalScrollBar();
    // A little past the middle: a maximum of 10000 gives 5017. QScrollBar limits the value to its
    // range, so a short list would simply stop at its end.
    bar->setValue(bar->maximum() / 2 + 17);
    save(m_window.get(), u"fileform_long_list"_s);
}

void TestGalleryFileForm::minimumSize()
{
    // The window shrinks before the content goes in, so rows and editors are laid out at the small
    // size from the start.
    m_window->resize(m_window->minimumSize());
    fillFolder();
    fillEditors();
    save(m_window.get(), u"fileform_minimum_size"_s);
}

QTEST_MAIN(TestGalleryFileForm)
#include "tst_gallery_fileform.moc"
