// Renders the three destination forms into PNG files under the build folder (tests/gallery),
// at 1x and 2x: each empty, and filled (a dropped folder tree, a chosen category with its
// credits, several tags, a nested project folder, a chosen output folder), the media library
// form with managed tags, and each at the window's minimum size. The checks are only that each
// picture was drawn; the pictures are for people.

#include "GalleryFiles.h"
#include "GalleryPictures.h"
#include "GalleryScreens.h"
#include "MainWindow.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "model/Credit.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/VideoDetail.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "screens/UploadProgressViewController.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"
#include "views/CreditsView.h"
#include "views/FilesTableView.h"
#include "views/Fonts.h"
#include "views/InputView.h"
#include "views/PopUpButton.h"
#include "views/TagsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace GalleryFiles;

namespace {

// Builds the sample drop: the folder entry first, then files below it, each with its full path and
// a path relative to the folder's parent. With mediaOnly true the list has five entries (the
// folder, three videos, one sound file). With false, a picture and a PDF make it seven, and
// projects() relies on that count when it builds the cancelled run text.
QList<FilePtr> folderTree(bool mediaOnly)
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
    };
    if (!mediaOnly) {
        files << makeFile(trip + u"/day2/poster.jpg"_s, u"Festival 2026/day2/poster.jpg"_s)
              << makeFile(trip + u"/programme.pdf"_s, u"Festival 2026/programme.pdf"_s);
    }
    return files;
}

// Enters tags as a user would: the text goes into the field and the add button's handler is called
// once per tag, so each one passes through the view's own handling instead of being set from
// outside.
void addTags(TagsView *tags, const QStringList &names)
{
    for (const QString &tag : names) {
        tags->tagTextField()->setText(tag);
        tags->addTagsButtonDidTouch();
    }
}

// A screen of the stack below the forms (sign-in, destination, account).
class Filler : public BaseViewController
{
public:
    using BaseViewController::BaseViewController;
};

} // namespace

// Each test starts with a new session and window from init(), brings one form to the front with
// show(), saves it empty, fills it and saves it again. The fill methods post the notifications
// that would otherwise bring data from the server, then drive the controls. Posts have to come
// before the selections that depend on them, because the pop-ups and credit rows are built from
// what was posted.
class TestGalleryForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mediaLibrary();
    void mediaLibraryManagedTags();
    void projects();
    void local();

private:
    void save(const QString &name);
    // The pop-up's menu, open, at 1x and 2x.
    void saveMenu(PopUpButton *popup, const QString &name);
    void show(int index);
    void fillMediaLibrary();
    void fillProjects();

    QDir m_out;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<MainWindow> m_window;
    // The forms are kept here as well as in the navigation stack so that the tests can reach their
    // controls. cleanup() must let go of them before the window and the session they were created
    // with.
    std::shared_ptr<UploadToMediaLibraryViewController> m_media;
    std::shared_ptr<UploadToProjectsViewController> m_projects;
    std::shared_ptr<LocalEncodeViewController> m_local;
};

void TestGalleryForms::initTestCase()
{
    GalleryScreens::prepare(&m_out);
}

void TestGalleryForms::init()
{
    // The session and the window come first because the context handed to each screen is made from
    // both.
    m_session = GalleryScreens::session();
    m_window = GalleryScreens::window();
    // Waits until the window is on screen, so that layout and drawing have a real window to work
    // with.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ScreenContext context = GalleryScreens::context(*m_session, m_window.get());
    context.progressScreenFactory = &UploadProgressViewController::make;
    NavigationViewController *navigation = m_window->navigationViewController();
    // Two empty screens take positions 0 and 1, which puts the forms at 2, 3 and 4. show() finds
    // the forms through the index constants of UploadBaseViewController, so the positions here
    // have to agree with those constants.
    navigation->setViewController(BaseViewController::create<Filler>(context));
    navigation->pushViewController(BaseViewController::create<Filler>(context), false);
    m_media = BaseViewController::create<UploadToMediaLibraryViewController>(context);
    m_projects = BaseViewController::create<UploadToProjectsViewController>(context);
    m_local = BaseViewController::create<LocalEncodeViewController>(context);
    navigation->insertViewControllerAtIndex(m_media, 2);
    navigation->insertViewControllerAtIndex(m_projects, 3);
    navigation->insertViewControllerAtIndex(m_local, 4);
}

void TestGalleryForms::cleanup()
{
    // Takes things down in the reverse of the order in which init() built them: the view drops its
    // screen, then the forms go, then the window, and the session last.
    m_window->navigationView()->setViewController(nullptr);
    m_media.reset();
    m_projects.reset();
    m_local.reset();
    m_window.reset();
    m_session.reset();
}

void TestGalleryForms::show(int index)
{
    m_window->navigationViewController()->showViewControllerAtIndex(index);
    // Runs the event loop until the change of screen has ended. A picture taken earlier could
    // catch the form part way through its move.
    QTRY_VERIFY(!m_window->navigationView()->isAnimating());
}

void TestGalleryForms::save(const QString &name)
{
    // Takes the normal size first, under the plain name, then the window's minimum size with a
    // suffix: forms_local_empty is followed by forms_local_empty_minimum.
    for (const bool minimum : {false, true}) {
        m_window->resize(minimum ? m_window->minimumSize() : QSize(900, 638));
        // Lets the pending resize and layout events run before the window is drawn.
        QCoreApplication::processEvents();
        GalleryPictures::save(m_window.get(), m_out, name + (minimum ? u"_minimum"_s : QString()));
    }
    // The loop ends at the minimum size, so the normal size is put back for the steps that follow
    // in the same test.
    m_window->resize(900, 638);
}

void TestGalleryForms::fillMediaLibrary()
{
    QList<MediaLibraryCategoryPtr> categories;
    int id = 1;
    for (const QString &name : {u"News"_s, u"Commercials"_s, u"Documentaries"_s, u"Sports"_s}) {
        auto category = std::make_shared<MediaLibraryCategory>();
        // Numbers the categories from 1 in list order: News is 1 and Sports is 4.
        category->setID(id++);
        category->setName(name);
        categories << category;
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Fills the category pop-up as a finished load would. It has to come before the selection
    // below, which needs the entries to exist.
    center.post(kNotificationDidFinishLoadingMediaLibraryCategories,
                QVariant::fromValue(categories));
    // Entry 0 stands for no category, so the posted names start at 1 and entry 3 is Documentaries.
    m_media->selectCategoryPopupButton()->setCurrentIndex(3);
    // The form's handler is called directly, so the form acts on the new choice as it would after
    // a click.
    m_media->popupButtonSelectionChanged(m_media->selectCategoryPopupButton());
    QList<CreditPtr> credits;
    for (const QString &name : {u"Director"_s, u"Producer"_s, u"Narrator"_s, u"Music"_s}) {
        auto credit = std::make_shared<Credit>();
        credit->setName(name);
        credits << credit;
    }
    // The credits belong to the chosen category, so they are posted after the choice. The rows
    // must exist when this call returns, since the next line already reads them by position.
    center.post(kNotificationDidFinishLoadngCreditsForCategory, QVariant::fromValue(credits));
    // Fills Director (0) and Narrator (2) and leaves Producer and Music blank, so one picture
    // shows both filled and empty rows.
    m_media->creditsView()->creditInputViews().at(0)->setStringValue(u"Jo Marlow"_s);
    m_media->creditsView()->creditInputViews().at(2)->setStringValue(u"Ana Petrova"_s);
}

void TestGalleryForms::mediaLibrary()
{
    show(UploadBaseViewController::kMediaLibraryFormIndex);
    save(u"forms_media_library_empty"_s);
    fillMediaLibrary();
    addTags(m_media->tagsView(),
            {u"festival"_s,
             u"2026"_s,
             u"interviews"_s,
             u"main stage"_s,
             u"drone"_s,
             u"behind the scenes"_s,
             u"music"_s});
    // Hands the files straight to the table, without a drag and drop. The reload that follows
    // brings the form up to date with them.
    m_media->filesTableView()->addFiles(folderTree(true));
    m_media->reloadTableView();
    save(u"forms_media_library_filled"_s);
    // The category menu open: its first entry is the choice of no category.
    saveMenu(m_media->selectCategoryPopupButton(), u"forms_media_library_category_menu"_s);
    // Goes back to the entry for no category, again followed by the handler, so that the next
    // picture shows the form after the choice is withdrawn.
    m_media->selectCategoryPopupButton()->setCurrentIndex(0);
    m_media->popupButtonSelectionChanged(m_media->selectCategoryPopupButton());
    save(u"forms_media_library_no_category"_s);
}

void TestGalleryForms::mediaLibraryManagedTags()
{
    show(UploadBaseViewController::kMediaLibraryFormIndex);
    // Switches the form to managed tags before the category is chosen, so the mode is already set
    // when the tags for that category arrive.
    NotificationCenter::defaultCenter().post(kNotificationIsManagedTagging, {});
    fillMediaLibrary();
    NotificationCenter::defaultCenter().post(kNotificationDidFinishLoadingTagsForCategory,
                                             QVariant::fromValue(QStringList{u"wildlife"_s,
                                                                             u"history"_s,
                                                                             u"b-roll"_s,
                                                                             u"aerial"_s}));
    PopUpButton *tags = m_media->selectTagPopupButton();
    // Here the tag comes from the pop-up and no text is typed, unlike in addTags(). The button's
    // handler is the same one.
    for (int index : {1, 3}) {
        tags->setCurrentIndex(index);
        m_media->tagsView()->addTagsButtonDidTouch();
    }
    save(u"forms_media_library_managed"_s);
}

void TestGalleryForms::fillProjects()
{
    QList<ProjectPtr> projects;
    for (const QString &name :
         {u"Harbour Lights (feature)"_s, u"Spring Campaign"_s, u"Northern Rivers, series 2"_s}) {
        auto project = std::make_shared<Project>();
        project->setName(name);
        projects << project;
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The projects are posted before one is selected, and the folders after that, since a folder
    // list belongs to a project.
    center.post(kNotificationDidFinishLoadingProjectList, QVariant::fromValue(projects));
    m_projects->selectProjectPopupButton()->setCurrentIndex(0);
    QList<FolderPtr> folders;
    // The tree is a flat list in display order, and the depth alone gives the nesting: Rough cut
    // (1) follows Edits (0) and so lies in it, and Reel 3 (2) lies in Rough cut. Moving a row can
    // therefore change its parent.
    const QList<std::pair<QString, int>> tree{{u"Footage"_s, 0},
                                              {u"Day 1"_s, 1},
                                              {u"Day 2"_s, 1},
                                              {u"Drone"_s, 1},
                                              {u"Sound"_s, 0},
                                              {u"Edits"_s, 0},
                                              {u"Rough cut"_s, 1},
                                              {u"Reel 3"_s, 2}};
    for (const auto &[name, depth] : tree) {
        auto folder = std::make_shared<Folder>();
        folder->setName(name);
        folder->setDepthIndex(depth);
        folders << folder;
    }
    center.post(kNotificationDidFinishLoadingFoldersForProject, QVariant::fromValue(folders));
    // Counted from 0, position 7 in the list above is Reel 3, the deepest folder, so the picture
    // shows how a nested choice looks.
    m_projects->selectFolderPopupButton()->setCurrentIndex(7);
    m_projects->descriptionTextField()->setPlainText(
        u"Second day of the festival: the main stage from the drone and the crowd."_s);
}

void TestGalleryForms::projects()
{
    show(UploadBaseViewController::kProjectFormIndex);
    save(u"forms_projects_empty"_s);
    fillProjects();
    addTags(m_projects->tagsView(), {u"rushes"_s, u"day 2"_s, u"drone"_s, u"needs grade"_s});
    // Passes false so that the picture and the PDF are included with the media files.
    m_projects->filesTableView()->addFiles(folderTree(false));
    m_projects->reloadTableView();
    save(u"forms_projects_filled"_s);
    // Back after a cancelled run: the line above the list says what was stored.
    m_projects->cancelledRunLabel()->setText(
        UploadBaseViewController::cancelledRunText(2, 4 + int(folderTree(false).size()), false));
    // No run took place in this test, so the label is filled and shown by hand. Its text is made
    // from 2 and 4 + 7 = 11, as folderTree(false) returns seven entries.
    m_projects->cancelledRunLabel()->show();
    save(u"forms_projects_after_cancel"_s);
    m_projects->cancelledRunLabel()->hide();
    // The folder menu open, showing the tree.
    saveMenu(m_projects->selectFolderPopupButton(), u"forms_projects_folder_menu"_s);
}

// Draws the open menu by itself. A pop-up list lives in a top-level window of its own, so a
// picture of the main window would not contain it.
void TestGalleryForms::saveMenu(PopUpButton *popup, const QString &name)
{
    popup->showPopup();
    QCoreApplication::processEvents();
    // Takes the whole window around the list, including any border, and not just the list. It is
    // looked up after the menu has been opened.
    QWidget *menu = popup->view()->window();
    for (int scale : {1, 2}) {
        // The image is sized in real pixels and the ratio maps the menu's own coordinates onto it.
        // A menu of 200 by 300 at scale 2 gives an image of 400 by 600, drawn with finer detail
        // and not merely enlarged.
        QImage image(menu->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // A new QImage holds undefined pixels, so it is filled before drawing. White also shows
        // through wherever the menu is transparent.
        image.fill(Qt::white);
        menu->render(&image);
        QVERIFY(image.save(m_out.filePath(name + (scale == 2 ? u"@2x.png"_s : u".png"_s))));
    }
    popup->hidePopup();
}

void TestGalleryForms::local()
{
    show(UploadBaseViewController::kLocalFormIndex);
    save(u"forms_local_empty"_s);
    // Replaces the folder dialog with a function that answers at once with a fixed path. It must
    // be set before the button's handler runs, or the test would wait on a real dialog.
    m_local->setFolderPicker(
        [](QWidget *, const QString &, std::function<void(const QString &)> done) {
            done(u"/home/alice/Videos/Festival 2026 encoded for the review screening"_s);
        });
    m_local->selectOutDirButtonDidTouch();
    m_local->filesTableView()->addFiles(folderTree(true));
    m_local->reloadTableView();
    save(u"forms_local_filled"_s);
}

QTEST_MAIN(TestGalleryForms)
#include "tst_gallery_forms.moc"
