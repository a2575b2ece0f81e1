// The components of the file forms on their own: a file list row and its size menu and check
// box, the file list model, the tag editor's layout rules, the credits editor and the drop
// area's refusal of drags that carry no files.

#include "SessionFixture.h"

#include "encoding/FFmpegUtilities.h"
#include "model/Credit.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "upload/UploadBaseViewController.h"
#include "views/ButtonWithImage.h"
#include "views/Checkbox.h"
#include "views/CreditsView.h"
#include "views/DragAndDropDestinationView.h"
#include "views/DragAndDropDestinationViewDelegate.h"
#include "views/FileCell.h"
#include "views/FileCellDelegate.h"
#include "views/FileListModel.h"
#include "views/FileRowRules.h"
#include "views/Fonts.h"
#include "views/InputView.h"
#include "views/PopUpButton.h"
#include "views/RoundedView.h"
#include "views/TagButton.h"
#include "views/TagsView.h"
#include "views/TagsViewDelegate.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds the record by hand, with no media file opened or probed: only the address, the video flag
// and the frame size are set. Duration and file size are left alone, so a test that needs them
// sets them itself, as rowShowsSizeAndDurationBesideThePath does.
FilePtr makeVideo(QSize size, const QString &name = u"/clips/a.mov"_s)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(name));
    file->setIsVideo(true);
    auto detail = std::make_shared<VideoDetail>();
    detail->setWidth(size.width());
    detail->setHeight(size.height());
    file->setVideoDetail(detail);
    return file;
}

// An audio file gets a VideoDetail too, without width or height. The preserve-original flag and
// the duration are kept in that record, so tests of the check box and the details text need it
// although there is no picture.
FilePtr makeAudio()
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(u"/clips/tone.wav"_s));
    file->setIsAudio(true);
    file->setVideoDetail(std::make_shared<VideoDetail>());
    return file;
}

// Reads the menu in its display order, so a test can check the first and last entry as well as
// whether one is present.
QStringList items(const PopUpButton *popup)
{
    QStringList result;
    for (int i = 0; i < popup->count(); ++i)
        result.append(popup->itemText(i));
    return result;
}

// Stands in for the table that owns the rows and keeps what a cell reports. The cell is held as a
// bare pointer, good only for comparison while the test's cell lives; the shared FilePtr keeps the
// file itself alive.
struct RemovalRecorder : FileCellDelegate
{
    void fileCell(FileCell *cell, const FilePtr &file) override { removed.append({cell, file}); }
    void fileCellDidChangeFile(FileCell *, const FilePtr &file) override { changed.append(file); }
    QList<std::pair<FileCell *, FilePtr>> removed;
    QList<FilePtr> changed;
};

// Counts the reports instead of storing sizes, so a test can prove both that a change of height
// was announced and that adding a tag to a row with room left announced nothing.
struct FrameRecorder : TagsViewDelegate
{
    void tagsViewDidChangeFrame() override { ++changes; }
    int changes = 0;
};

// Stores one list for each call, so a single comparison checks the number of drops, the paths in
// them and their order.
struct DropRecorder : DragAndDropDestinationViewDelegate
{
    void dragAndDropFiles(const QStringList &paths) override { drops.append(paths); }
    QList<QStringList> drops;
};

} // namespace

// Qt Test runs the private slots as tests, apart from the specially named ones: initTestCase runs
// once at the start, init before each test function or data row, and a slot ending in _data
// supplies the rows for its namesake. A test can therefore change session settings without
// touching the next one.
class TestFileComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void videoRowOffersItsSizes_data();
    void videoRowOffersItsSizes();
    void doNotEncodeIsKeptWhenTheRowIsFilledAgain();
    void choiceMadeBeforeIsKept();
    void rowWithoutVideo();
    void alwaysPreserveOriginalTicksAgainOnRefill();
    void preserveOriginalCheckboxWritesTheFlag();
    void removeButtonTellsTheTable();
    void longNamesAreShortenedInTheMiddle();
    void modelGivesEveryFileItsSizeAsItEnters();
    void modelColumns();
    void durationReadsAsAClock_data();
    void durationReadsAsAClock();
    void rowShowsSizeAndDurationBesideThePath();
    void anotherSizeAsksForANewEncode();

    void titlesInsideButtonsKeepTheirColour();
    void tagIsTrimmed();
    void tagFieldShowsAFocusBorderButCreditFieldsDoNot();
    void emptyTagIsNotAdded();
    void deletingATagRemovesEveryButtonShowingIt();
    void newRowWhenATagDoesNotFit();
    void deletingTheOnlyTagRestoresTheHeight();
    void wideTagIsShortened();
    void tagButtonSendsOnReleaseAnywhereAndFromTheKeyboard();
    void managedTagging();

    void creditsHeights();
    void creditsWithValues();

    void dropAreaRefusesDragsWithoutFiles_data();
    void dropAreaRefusesDragsWithoutFiles();
    void dropWithoutFilesChangesNothing();

private:
    // Replaced by init, so settings such as always-preserve-original do not carry over. The new
    // fixture is built before the assignment destroys the old one, so two exist for a moment.
    std::unique_ptr<SessionFixture> m_session;
};

// Runs before any widget is made. Several tests compare sizes that come from font metrics, so the
// fonts have to be settled first.
void TestFileComponents::initTestCase()
{
    Fonts::installSubstitutions();
}

// Tests below dereference the selected profile without asking whether there is one. Qt Test skips
// the test function when init fails, so the check here protects them.
void TestFileComponents::init()
{
    m_session = std::make_unique<SessionFixture>();
    m_session->manager->loadProfilesFromBundle();
    QVERIFY(m_session->manager->getSelectedProfile().has_value());
}

void TestFileComponents::videoRowOffersItsSizes_data()
{
    QTest::addColumn<bool>("hasDoNotEncode");
    QTest::newRow("project form") << true;
    QTest::newRow("media library form") << false;
}

// The expected list comes from the same FFmpegUtilities call for the same profile and frame size,
// so the test follows the bundled profiles and needs no change when their sizes do. What it checks
// is that the row passes the list on whole and in order.
void TestFileComponents::videoRowOffersItsSizes()
{
    QFETCH(bool, hasDoNotEncode);
    const auto expected = FFmpegUtilities::resolutionsBySize(*m_session->manager
                                                                  ->getSelectedProfile(),
                                                             QSizeF(1920, 1080),
                                                             hasDoNotEncode);
    // With one entry, first and last would be the same item and the checks on order would say
    // nothing.
    QVERIFY(expected.size() >= 2);
    FileCell cell;
    // Choices and flags go in before setFile, because filling the row is what builds the menu and
    // writes the starting option.
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasDoNotEncode(hasDoNotEncode);
    cell.setHasPreserveOriginal(true);
    const FilePtr file = makeVideo({1920, 1080});
    cell.setFile(file);

    const QStringList shown = items(cell.selectFormatPopupButton());
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(shown.constFirst(), u"1920x1080"_s);
    QCOMPARE(shown.contains(u"Do Not Encode"_s), hasDoNotEncode);
    if (hasDoNotEncode)
        QCOMPARE(shown.constLast(), u"Do Not Encode"_s);
    // The options run parallel to the menu entries. A menu index is therefore also an index into
    // resolutionsByWidth, which choiceMadeBeforeIsKept relies on with at(1).
    QCOMPARE(cell.resolutionsByWidth(), expected);
    // The cell is never shown here, so isVisible would be false for its children whatever their
    // state. isHidden tells whether a child was hidden explicitly, which is the question.
    QVERIFY(!cell.selectFormatPopupButton()->isHidden());
    QVERIFY(!cell.selectFormatPopupButtonBackground()->isHidden());
    QCOMPARE(cell.selectFormatPopupButtonBackground()->type(), 15);
    QCOMPARE(cell.selectFormatPopupButton()->size(), FileCell::kPopupSize);
    // A fresh video starts at the first option, written into its record.
    QCOMPARE(cell.selectFormatPopupButton()->currentIndex(), 0);
    QCOMPARE(file->videoDetail()->widthToEncode(), expected.constFirst().width);
    QCOMPARE(file->videoDetail()->minBitrate(), expected.constFirst().minBitrate);
    QCOMPARE(file->videoDetail()->maxBitrate(), expected.constFirst().maxBitrate);
    QVERIFY(!file->videoDetail()->doNotEncode());
}

// A cell holds no lasting choice of its own: it is reused for other files, so the choice has to be
// read back from the file's record. Here the last entry must survive a visit by another video.
void TestFileComponents::doNotEncodeIsKeptWhenTheRowIsFilledAgain()
{
    FileCell cell;
    RemovalRecorder table;
    cell.setDelegate(&table);
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasDoNotEncode(true);
    const FilePtr file = makeVideo({1920, 1080});
    cell.setFile(file);
    PopUpButton *popup = cell.selectFormatPopupButton();
    const int last = popup->count() - 1;
    QCOMPARE(popup->itemText(last), u"Do Not Encode"_s);
    // Setting the index from code does not emit activated, which stands for a choice by the user,
    // so the test emits it as well.
    popup->setCurrentIndex(last);
    emit popup->activated(last);
    // Not encoding is stored as width 0 together with the flag and an empty bitrate. Were the
    // refill to treat the row as fresh, the first option would be written instead and the width
    // would become 1920.
    QCOMPARE(file->videoDetail()->widthToEncode(), 0);
    QVERIFY(file->videoDetail()->doNotEncode());
    QVERIFY(file->videoDetail()->minBitrate().isEmpty());
    // Exactly one report: the delegate was set before setFile, so this also shows that filling the
    // row and writing the first option do not count as a change by the user.
    QCOMPARE(table.changed, QList<FilePtr>{file});

    cell.setFile(makeVideo({640, 360}, u"/other.mov"_s)); // reused for another row
    cell.setFile(file);
    QCOMPARE(popup->currentIndex(), last);
    QCOMPARE(file->videoDetail()->widthToEncode(), 0);
    QVERIFY(file->videoDetail()->doNotEncode());
}

// Complements the test above for an ordinary size. The test never sets the menu's index itself;
// finding index 1 after the second setFile shows that the row was matched to the stored choice and
// not reset to the first option.
void TestFileComponents::choiceMadeBeforeIsKept()
{
    FileCell cell;
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasDoNotEncode(true);
    const FilePtr file = makeVideo({1920, 1080});
    cell.setFile(file);
    PopUpButton *popup = cell.selectFormatPopupButton();
    // Three entries make sure that index 1 is a real size, since the last one is Do Not Encode.
    QVERIFY(popup->count() >= 3);
    emit popup->activated(1);
    const EncodingOption chosen = cell.resolutionsByWidth().at(1);
    QCOMPARE(file->videoDetail()->widthToEncode(), chosen.width);
    cell.setFile(file);
    QCOMPARE(popup->currentIndex(), 1);
    QCOMPARE(file->videoDetail()->maxBitrate(), chosen.maxBitrate);
}

// One cell goes through a document, a folder and an audio file in turn, so each setFile also has
// to undo what the previous file showed or hid. The check box is enabled for the form, yet the
// document has no VideoDetail to hold the flag and must not offer it.
void TestFileComponents::rowWithoutVideo()
{
    FileCell cell;
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasPreserveOriginal(true);
    auto document = std::make_shared<File>();
    document->setUrl(QUrl::fromLocalFile(u"/docs/notes.pdf"_s));
    document->setRelativePath(u"docs/notes.pdf"_s);
    cell.setFile(document);
    QVERIFY(cell.selectFormatPopupButton()->isHidden());
    QVERIFY(cell.selectFormatPopupButtonBackground()->isHidden());
    QVERIFY(cell.preserveOriginalCheckbox()->isHidden());
    QCOMPARE(cell.filenameText(), u"notes.pdf"_s);
    QCOMPARE(cell.relPathLabel()->text(), u"docs/notes.pdf"_s);

    auto folder = std::make_shared<File>();
    folder->setUrl(QUrl::fromLocalFile(u"/media/Trip"_s));
    folder->setIsFolderEntry(true);
    cell.setFile(folder);
    QCOMPARE(cell.filenameText(), u"Folder: Trip"_s);
    // The folder has no relative path. The label still had the document's path from the previous
    // fill, which must not stay on view.
    QVERIFY(cell.relPathLabel()->isHidden());

    // Audio offers the check box but no sizes.
    cell.setFile(makeAudio());
    QVERIFY(!cell.preserveOriginalCheckbox()->isHidden());
    QVERIFY(cell.selectFormatPopupButton()->isHidden());
}

// With the setting on, unticking lasts only until the row is filled again: the first fill ticks
// the box, the click clears box and flag, and the second fill sets both again. Code that refills a
// row for some other reason therefore overrides the user's click.
void TestFileComponents::alwaysPreserveOriginalTicksAgainOnRefill()
{
    m_session->manager->setAlwaysPreserveOriginal(true);
    FileCell cell;
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasPreserveOriginal(true);
    const FilePtr file = makeVideo({1280, 720});
    cell.setFile(file);
    Checkbox *box = cell.preserveOriginalCheckbox();
    QVERIFY(box->isSelected());
    QVERIFY(file->videoDetail()->preserveOriginal());

    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isSelected());
    QVERIFY(!file->videoDetail()->preserveOriginal());

    cell.setFile(file);
    QVERIFY(box->isSelected());
    QVERIFY(file->videoDetail()->preserveOriginal());
}

// The setting is off here, so the box starts unticked and the flag can only come from the click.
// Audio is used to show that the flag is written without a video stream.
void TestFileComponents::preserveOriginalCheckboxWritesTheFlag()
{
    FileCell cell;
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasPreserveOriginal(true);
    const FilePtr audio = makeAudio();
    cell.setFile(audio);
    QVERIFY(!cell.preserveOriginalCheckbox()->isSelected());
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    QTest::mouseClick(cell.preserveOriginalCheckbox(), Qt::LeftButton);
    QVERIFY(audio->videoDetail()->preserveOriginal());

    // A form without the check box leaves it alone.
    FileCell local;
    local.setHasPreserveOriginal(false);
    local.setFile(makeVideo({1280, 720}));
    QVERIFY(local.preserveOriginalCheckbox()->isHidden());
}

// The row reports itself and its file together, so the receiver need not work out which row the
// button belongs to. One click must give one report.
void TestFileComponents::removeButtonTellsTheTable()
{
    FileCell cell;
    RemovalRecorder table;
    cell.setDelegate(&table);
    const FilePtr file = makeAudio();
    cell.setFile(file);
    cell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cell));
    // The button needs a name of its own for screen readers.
    QVERIFY(!cell.removeButton()->accessibleName().isEmpty());
    QTest::mouseClick(cell.removeButton(), Qt::LeftButton);
    QCOMPARE(table.removed.size(), 1);
    QCOMPARE(table.removed.constFirst().first, &cell);
    QCOMPARE(table.removed.constFirst().second, file);
}

void TestFileComponents::longNamesAreShortenedInTheMiddle()
{
    FileCell cell;
    // The width is set before the file, since how much of the name fits depends on it. At 520 wide
    // the name below is too long for its label.
    cell.resize(520, FileCell::kRowHeight);
    const QString name = u"a-very-long-file-name-from-the-camera-card-take-0042-final-final.mov"_s;
    cell.setFile(makeVideo({1280, 720}, u"/clips/"_s + name));
    const QString shown = cell.filenameLabel()->text();
    QVERIFY(shown.size() < name.size());
    // Cutting in the middle keeps both the start and the end, where takes and the extension are
    // told apart. The full path stays within reach as the tool tip.
    QVERIFY(shown.startsWith(u"a-very"_s));
    QVERIFY(shown.endsWith(u"final.mov"_s));
    QVERIFY(shown.contains(QChar(0x2026)));
    QCOMPARE(cell.filenameLabel()->toolTip(), u"/clips/"_s + name);
}

// The size and the preserve-original flag are written by appendFiles, not by the cell that later
// displays the row. If that were left to the cell, files below the visible part of the list would
// keep no width or bitrate.
void TestFileComponents::modelGivesEveryFileItsSizeAsItEnters()
{
    // Rows that are never scrolled into view still go out with a size.
    m_session->manager->setAlwaysPreserveOriginal(true);
    FileListModel model;
    model.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    model.setHasPreserveOriginal(true);
    QList<FilePtr> files;
    for (int i = 0; i < 50; ++i)
        files.append(makeVideo({1920, 1080}, u"/clips/%1.mov"_s.arg(i)));
    // A spy records only from its construction on, so it has to exist before the files are
    // appended.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendFiles(files);
    // Fifty files enter as one insertion; a signal for each file would make an attached view
    // update fifty times.
    QCOMPARE(inserted.size(), 1);
    for (const FilePtr &file : std::as_const(files)) {
        QCOMPARE(file->videoDetail()->widthToEncode(), 1920);
        QVERIFY(!file->videoDetail()->minBitrate().isEmpty());
        QVERIFY(file->videoDetail()->preserveOriginal());
    }
}

void TestFileComponents::modelColumns()
{
    FileListModel model;
    model.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    model.setHasPreserveOriginal(true);
    const FilePtr video = makeVideo({1920, 1080});
    video->setRelativePath(u"clips/a.mov"_s);
    const FilePtr audio = makeAudio();
    model.appendFiles({video, audio});
    QVERIFY(model.containsUrl(video->url()));
    QCOMPARE(model.index(0, FileListModel::NameColumn).data().toString(), u"a.mov"_s);
    QCOMPARE(model.index(0, FileListModel::RelativePathColumn).data().toString(), u"clips/a.mov"_s);
    QCOMPARE(model.index(0, FileListModel::SizeColumn).data().toString(), u"1920x1080"_s);
    // Audio has no size to choose, and the model answers with an invalid QVariant, not with an
    // empty string.
    QCOMPARE(model.index(1, FileListModel::SizeColumn).data(), QVariant());
    const QModelIndex preserve = model.index(1, FileListModel::PreserveOriginalColumn);
    QCOMPARE(preserve.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.setData(preserve, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(audio->videoDetail()->preserveOriginal());
    // The box has two states. A partial tick is refused with false, and the flag keeps the value
    // from the accepted call before it.
    QVERIFY(!model.setData(preserve, Qt::PartiallyChecked, Qt::CheckStateRole));
    QVERIFY(audio->videoDetail()->preserveOriginal());

    model.removeFiles({video, audio});
    QCOMPARE(model.rowCount(), 0);
    // The address goes with the row. If containsUrl still found it, a removed file would look like
    // one already in the list.
    QVERIFY(!model.containsUrl(video->url()));
}

void TestFileComponents::titlesInsideButtonsKeepTheirColour()
{
    // A label inside a button draws with the button's text role; the colour set on it must
    // be the one drawn (white on the tags, not the style's dark button text).
    TagButton tag;
    tag.setTitleString(u"news"_s);
    QLabel *label = tag.titleLabel();
    // Asking the palette through foregroundRole reads the colour the label really paints with,
    // whichever role it has inside a button. Reading a fixed role could pass while another colour
    // is drawn.
    QCOMPARE(label->palette().color(label->foregroundRole()), QColor(Qt::white));
    Checkbox box;
    box.setTitleColor(QColor(0x66, 0x66, 0x66));
    QCOMPARE(box.titleLabel()->palette().color(box.titleLabel()->foregroundRole()),
             QColor(0x66, 0x66, 0x66));
}

// The tag field shows the keyboard's focus with a border in the focus colour; a credit field,
// whose look has no ring, shows none.
void TestFileComponents::tagFieldShowsAFocusBorderButCreditFieldsDoNot()
{
    // Both views sit in one window so that focus can move between them: credit field, tag field,
    // and back. This checks that the border appears with focus and also goes away with it.
    QWidget window;
    window.resize(400, 300);
    auto *tags = new TagsView(&window);
    tags->setGeometry(0, 0, 306, TagsView::kFieldHeight);
    auto *credits = new CreditsView(&window);
    credits->move(0, 100);
    auto credit = std::make_shared<Credit>();
    credit->setName(u"Director"_s);
    credits->setCredits(QList<CreditPtr>{credit});
    window.show();
    window.activateWindow();
    // A widget gets keyboard focus only in the active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The border is looked up by its object name, as is its absence in the credits view below;
    // renaming it breaks the first check but would let the second pass unnoticed.
    QWidget *border = tags->findChild<QWidget *>(u"focusBorder"_s);
    QVERIFY(border);
    QLineEdit *creditField = credits->creditInputViews().constFirst()->textField();
    creditField->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(creditField->hasFocus());
    QVERIFY(!border->isVisible());
    tags->tagTextField()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(border->isVisible());
    QCOMPARE(border->geometry(), border->parentWidget()->rect());
    creditField->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(creditField->hasFocus());
    QVERIFY(!border->isVisible());
    QVERIFY(credits->findChildren<QWidget *>(u"focusBorder"_s).isEmpty());
}

// White space is cut at both ends, line breaks and tabs included, so the list and the button both
// hold just the word. The field is emptied after a successful add, ready for the next tag.
void TestFileComponents::tagIsTrimmed()
{
    TagsView tags;
    tags.resize(306, TagsView::kFieldHeight);
    tags.tagTextField()->setText(u"  \n news\t "_s);
    tags.addTagsButtonDidTouch();
    QCOMPARE(tags.tags(), QStringList{u"news"_s});
    QCOMPARE(tags.tagButtons().size(), 1);
    QCOMPARE(tags.tagButtons().constFirst()->titleString(), u"news"_s);
    QVERIFY(tags.tagTextField()->text().isEmpty());
    // The first row lies 10 below the field.
    QCOMPARE(tags.tagButtons().constFirst()->geometry(),
             QRect(0, TagsView::kFieldHeight + 10, tags.tagButtons().constFirst()->width(), 26));
}

// Three spaces trim down to nothing, so the add stops before any button or row is made. The height
// does not change, and the form is not told to lay itself out again.
void TestFileComponents::emptyTagIsNotAdded()
{
    TagsView tags;
    tags.resize(306, TagsView::kFieldHeight);
    FrameRecorder form;
    tags.setDelegate(&form);
    tags.tagTextField()->setText(u"   "_s);
    tags.addTagsButtonDidTouch();
    QVERIFY(tags.tags().isEmpty());
    QCOMPARE(tags.height(), TagsView::kFieldHeight);
    QCOMPARE(form.changes, 0);
}

void TestFileComponents::deletingATagRemovesEveryButtonShowingIt()
{
    // The tag is taken out of the list with every equal string, so every button showing it
    // goes too: no button stays for a tag that is no longer sent.
    TagsView tags;
    tags.resize(306, TagsView::kFieldHeight);
    tags.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tags));
    // Adding does not filter duplicates: the list keeps both equal tags in the order they were
    // typed, with a button for each.
    for (const QString &tag : {u"rushes"_s, u"dailies"_s, u"rushes"_s}) {
        tags.tagTextField()->setText(tag);
        tags.addTagsButtonDidTouch();
    }
    QCOMPARE(tags.tagButtons().size(), 3);
    QCOMPARE(tags.tags(), (QStringList{u"rushes"_s, u"dailies"_s, u"rushes"_s}));
    const QPoint first = tags.tagButtons().constFirst()->pos();
    // The click lands on the second "rushes", yet the first one goes as well. The list shrinks
    // from three entries to one, and the buttons have to match it.
    QTest::mouseClick(tags.tagButtons().constLast(), Qt::LeftButton);
    QCOMPARE(tags.tags(), QStringList{u"dailies"_s});
    QCOMPARE(tags.tagButtons().size(), 1);
    QCOMPARE(tags.tagButtons().constFirst()->titleString(), u"dailies"_s);
    // The one left moves to the first place.
    QCOMPARE(tags.tagButtons().constFirst()->pos(), first);
}

// The height depends on rows, not on tags. A row takes 36: a gap of 10 and a button of 26. The
// first tag opens row one, later ones that fit leave the height alone, and the tag that does not
// fit adds another 36.
void TestFileComponents::newRowWhenATagDoesNotFit()
{
    TagsView tags;
    tags.resize(306, TagsView::kFieldHeight);
    FrameRecorder form;
    tags.setDelegate(&form);
    tags.tagTextField()->setText(u"first"_s);
    tags.addTagsButtonDidTouch();
    QCOMPARE(form.changes, 1);
    const int oneRow = tags.height();
    QCOMPARE(oneRow, TagsView::kFieldHeight + 36);
    const QPoint topLeft = tags.geometry().topLeft();

    int added = 0;
    // How many tags fit depends on the font, so the loop adds until a second row appears. The
    // limit of 50 ends the test if wrapping never happens.
    while (tags.rowCount() == 1) {
        tags.tagTextField()->setText(u"tag%1"_s.arg(++added));
        tags.addTagsButtonDidTouch();
        QVERIFY(added < 50);
    }
    // One report for the first row and one for the second; the tags that fitted in between gave
    // none. Deleting the wrapped tag below makes it three.
    QCOMPARE(form.changes, 2);
    QCOMPARE(tags.height(), oneRow + 36);
    // The view grows downwards only. Its top left corner must stay put, since the form around it
    // places it.
    QCOMPARE(tags.geometry().topLeft(), topLeft);
    TagButton *wrapped = tags.tagButtons().constLast();
    QCOMPARE(wrapped->x(), 0);
    QCOMPARE(wrapped->y(), TagsView::kFieldHeight + 10 + 36);
    // Neighbours 10 apart on the first row.
    const TagButton *a = tags.tagButtons().at(0);
    const TagButton *b = tags.tagButtons().at(1);
    // QRect::right is the last pixel inside the rectangle, so one is added before the gap. A
    // button at 0 with width 60 has right 59, and its neighbour starts at 70.
    QCOMPARE(b->x(), a->geometry().right() + 1 + 10);
    QCOMPARE(b->y(), a->y());

    tags.deleteTagButton(wrapped);
    QCOMPARE(tags.height(), oneRow);
    QCOMPARE(form.changes, 3);
}

// The height goes from 40 to 40 + 36 = 76 and back to exactly 40. A row that is not taken off
// again would leave the view taller after each add and delete.
void TestFileComponents::deletingTheOnlyTagRestoresTheHeight()
{
    TagsView tags;
    tags.resize(306, 40);
    FrameRecorder form;
    tags.setDelegate(&form);
    tags.tagTextField()->setText(u"only"_s);
    tags.addTagsButtonDidTouch();
    QCOMPARE(tags.height(), 76);
    tags.deleteTagButton(tags.tagButtons().constFirst());
    QCOMPARE(tags.height(), 40);
    QCOMPARE(form.changes, 2);
    QVERIFY(tags.tags().isEmpty());

    // Clearing removes every tag and row.
    for (const QString &tag : {u"a"_s, u"b"_s, u"c"_s}) {
        tags.tagTextField()->setText(tag);
        tags.addTagsButtonDidTouch();
    }
    // Text that was typed but never added has to go as well when the view is cleared.
    tags.tagTextField()->setText(u"typed"_s);
    tags.clearView();
    QVERIFY(tags.tags().isEmpty());
    QVERIFY(tags.tagButtons().isEmpty());
    QVERIFY(tags.tagTextField()->text().isEmpty());
    QCOMPARE(tags.height(), 40);
}

void TestFileComponents::wideTagIsShortened()
{
    TagsView tags;
    tags.resize(306, TagsView::kFieldHeight);
    FrameRecorder form;
    tags.setDelegate(&form);
    const QString wide = QString(80, u'W');
    tags.tagTextField()->setText(wide);
    tags.addTagsButtonDidTouch();
    TagButton *button = tags.tagButtons().constFirst();
    // The label is capped at 260 + 5 = 265 and the button adds 40, giving 305, which just fits in
    // the 306 wide view.
    QCOMPARE(button->width(), 305);
    QCOMPARE(button->height(), 26);
    QVERIFY(button->titleLabel()->text().endsWith(QChar(0x2026)));
    QCOMPARE(button->titleLabel()->width(), 265);
    // Only the text drawn in the label is shortened. The button's title and the tag list keep all
    // 80 letters, so the cut never reaches what is sent.
    QCOMPARE(button->titleString(), wide);
    QCOMPARE(tags.tags(), QStringList{wide});
    // A tag that is alone on its row stays there instead of leaving an empty row behind.
    QCOMPARE(tags.rowCount(), 1);
    QCOMPARE(button->pos(), QPoint(0, TagsView::kFieldHeight + 10));

    // Up to 260 points the label is the text's width + 5, the button 40 more.
    TagButton narrow;
    narrow.setTitleString(u"ok"_s);
    // Measured with the label's own font, so the expected width holds whichever font is in use.
    const int text = QFontMetrics(narrow.titleLabel()->font()).horizontalAdvance(u"ok"_s);
    QCOMPARE(narrow.width(), text + 5 + 40);
}

// A usual Qt button cancels the click when the mouse is released outside it; this one still sends
// it. Space and Return must do the same, so tags can be removed without a mouse.
void TestFileComponents::tagButtonSendsOnReleaseAnywhereAndFromTheKeyboard()
{
    QWidget window;
    window.resize(400, 100);
    auto *button = new TagButton(&window);
    button->setTitleString(u"news"_s);
    button->move(10, 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(button->isHighlighted());
    QCOMPARE(button->backgroundView()->type(), 7);
    // The position is relative to the button, which is 26 high, so y = 80 lies well below it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 80)); // outside the button
    QVERIFY(!button->isHighlighted());
    // The background follows the pressed state: type 7 while held, 6 again after release, even
    // though the pointer has left the button.
    QCOMPARE(button->backgroundView()->type(), 6);
    QCOMPARE(clicked.size(), 1);

    QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(button->accessibleName(), u"news"_s);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.size(), 2);
    QTest::keyClick(button, Qt::Key_Return);
    // Polled, so the click may also arrive shortly after the key event has been handled.
    QTRY_COMPARE(clicked.size(), 3);
}

// The switch comes through the shared notification centre, not through a call on the view. The
// view exists before the post, so it is there to receive it and to swap the text field for the
// drop-down.
void TestFileComponents::managedTagging()
{
    TagsView tags;
    tags.resize(306, TagsView::kFieldHeight);
    QCOMPARE(tags.tagTextFieldBackground()->type(), 0);
    NotificationCenter::defaultCenter().post(kNotificationIsManagedTagging);
    QVERIFY(tags.isManagedTagging());
    QCOMPARE(tags.tagTextFieldBackground()->type(), 14);
    QVERIFY(tags.tagTextField()->isHidden());
    QVERIFY(!tags.managedTagsDropdown()->isHidden());

    PopUpButton *dropdown = tags.managedTagsDropdown();
    // The empty first item means that nothing is chosen. After "Politics" at index 2 is added, the
    // drop-down returns to index 0, so a second press cannot add the same tag again by accident.
    dropdown->addItems({QString(), u"Sports"_s, u"Politics"_s});
    dropdown->setCurrentIndex(2);
    tags.tagTextField()->setText(u"typed by hand"_s); // tags come from the drop-down only
    tags.addTagsButtonDidTouch();
    QCOMPARE(tags.tags(), QStringList{u"Politics"_s});
    QCOMPARE(dropdown->currentIndex(), 0);
    tags.addTagsButtonDidTouch(); // the empty item adds nothing
    QCOMPARE(tags.tags(), QStringList{u"Politics"_s});
}

// Absent credits and an empty list are different cases. With nullopt the placeholder shows and
// takes its height plus 14; with an empty list only the heading remains. The top edge stays at 100
// while the height changes.
void TestFileComponents::creditsHeights()
{
    CreditsView view;
    view.setGeometry(0, 100, 306, 10);
    const int heading = view.titleTextField()->height();
    const int placeholder = view.placeholderTextField()->height();

    view.setCredits(std::nullopt);
    QCOMPARE(view.height(), heading + placeholder + 14);
    QCOMPARE(view.y(), 100);
    QVERIFY(!view.placeholderTextField()->isHidden());
    QCOMPARE(view.placeholderTextField()->y(), heading + 14);

    QList<CreditPtr> credits;
    for (const QString &name : {u"Director"_s, u"Camera"_s, u"Editor"_s}) {
        credits.append(std::make_shared<Credit>());
        credits.constLast()->setName(name);
    }
    view.setCredits(credits);
    // Each credit takes 46: a gap of 14 and a field of 32. Three add 138 to the heading.
    QCOMPARE(view.height(), heading + 3 * 46);
    QCOMPARE(view.y(), 100);
    QVERIFY(view.placeholderTextField()->isHidden());
    const QList<InputView *> inputs = view.creditInputViews();
    QCOMPARE(inputs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(inputs.at(i)->size(), QSize(302, 32));
        QCOMPARE(inputs.at(i)->x(), 0);
        // For the first field the lower edge is heading + 46, so its top is heading + 14. The
        // third ends at heading + 138, which is exactly the view's height.
        QCOMPARE(inputs.at(i)->geometry().bottom() + 1, heading + 46 * (i + 1));
        QCOMPARE(inputs.at(i)->placeholder(), credits.at(i)->name());
    }
    // The text is centred in the 302 by 32 field: 13 + 276 leaves 13 on the right, and 6 + 20
    // leaves 6 below.
    QCOMPARE(inputs.at(0)->textField()->geometry(), QRect(13, 6, 276, 20));

    view.setCredits(QList<CreditPtr>());
    QVERIFY(view.creditInputViews().isEmpty());
    QCOMPARE(view.height(), heading);

    // Clearing goes back to nullopt, not to an empty list, so the placeholder returns.
    view.clearView();
    QVERIFY(!view.credits().has_value());
    QCOMPARE(view.height(), heading + placeholder + 14);
    QVERIFY(!view.placeholderTextField()->isHidden());
}

// The typed text is written into the records passed to setCredits, and those same records are
// returned, so a caller holding them sees the values too. Spaces are kept, unlike in tags, and a
// credit left blank stays in the result with an empty value.
void TestFileComponents::creditsWithValues()
{
    CreditsView view;
    QList<CreditPtr> credits;
    for (const QString &name : {u"Director"_s, u"Camera"_s}) {
        credits.append(std::make_shared<Credit>());
        credits.constLast()->setName(name);
    }
    view.setCredits(credits);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClicks(view.creditInputViews().at(0)->textField(), u" Jo Marlow "_s);
    const QList<CreditPtr> values = view.creditsWithValues();
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(0), credits.at(0)); // the same records
    QCOMPARE(values.at(0)->stringValue(), u" Jo Marlow "_s);
    QVERIFY(values.at(1)->stringValue().isEmpty());
}

// A drag needs both local files and permission to copy. The text row holds something that looks
// like a path and the web row a real URL, yet neither is a local file. Files offered for moving
// only are refused because the area takes copies.
void TestFileComponents::dropAreaRefusesDragsWithoutFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Qt::DropActions>("actions");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("text") << u"text"_s << Qt::DropActions(Qt::CopyAction) << false;
    QTest::newRow("web address") << u"web"_s << Qt::DropActions(Qt::CopyAction) << false;
    QTest::newRow("files, move only") << u"files"_s << Qt::DropActions(Qt::MoveAction) << false;
    QTest::newRow("files") << u"files"_s << Qt::DropActions(Qt::CopyAction | Qt::MoveAction)
                           << true;
}

void TestFileComponents::dropAreaRefusesDragsWithoutFiles()
{
    QFETCH(QString, kind);
    QFETCH(Qt::DropActions, actions);
    QFETCH(bool, accepted);
    DragAndDropDestinationView area;
    area.resize(300, 200);
    QVERIFY(area.acceptDrops());
    QMimeData mime;
    if (kind == u"text"_s)
        mime.setText(u"/home/alice/clip.mov"_s);
    else if (kind == u"web"_s)
        mime.setUrls({QUrl(u"https://example.org/clip.mov"_s)});
    else
        mime.setUrls({QUrl::fromLocalFile(u"/home/alice/clip.mov"_s)});
    QDragEnterEvent enter(QPoint(50, 50), actions, &mime, Qt::LeftButton, {});
    // The event starts out refused, so an accepted state can only come from the view's handler.
    enter.setAccepted(false);
    QApplication::sendEvent(&area, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // The highlight must agree with the answer given to the drag: an area that lights up and then
    // refuses would mislead the user.
    QCOMPARE(area.isHighlighted(), accepted);
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // The drag leaves again (Qt remembers the target of an accepted drag until then).
    QDragLeaveEvent leave;
    QApplication::sendEvent(&area, &leave);
    QVERIFY(!area.isHighlighted());
}

void TestFileComponents::dropWithoutFilesChangesNothing()
{
    DragAndDropDestinationView area;
    area.resize(100, 100);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    DropRecorder form;
    area.setDelegate(&form);
    // Sends the enter before the drop, as a real drag does, because Qt delivers a drop through the
    // target remembered from the accepted enter.
    const auto dropOn = [&area](QMimeData *mime) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(&area, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, {});
        QApplication::sendEvent(&area, &drop);
        return drop.isAccepted();
    };
    // A drop that carries no files (it is refused at enter, so only a direct call gets
    // here) still counts as done, and changes nothing.
    struct Area : DragAndDropDestinationView
    {
        using DragAndDropDestinationView::dropEvent;
    };
    // The using line in Area makes the handler callable from outside. Calling it directly passes
    // by Qt's drag handling, which would not deliver this drop.
    Area direct;
    // Reports to the same recorder, so a wrong call for the text drop would also show in the
    // comparison at the end.
    direct.setDelegate(&form);
    QMimeData mime;
    mime.setText(u"hello"_s);
    QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    textDrop.setAccepted(false);
    direct.dropEvent(&textDrop);
    QVERIFY(textDrop.isAccepted());
    QVERIFY(form.drops.isEmpty());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(u"/a/b.mov"_s), QUrl::fromLocalFile(u"/a/c"_s)});
    QVERIFY(dropOn(&files));
    // Two addresses in one drop arrive as one call, turned into local paths and in their original
    // order.
    QCOMPARE(form.drops, QList<QStringList>{(QStringList{u"/a/b.mov"_s, u"/a/c"_s})});
}

// Milliseconds are rounded to whole seconds before they are split. 59600 becomes 60 and reads
// 1:00; rounding the seconds part afterwards would give 0:60. 3723000 is 3723 seconds, or 3600 + 2
// * 60 + 3, and once there are hours the minutes get two digits.
void TestFileComponents::durationReadsAsAClock_data()
{
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0 << u"0:00"_s;
    QTest::newRow("seconds") << 7400.0 << u"0:07"_s;
    QTest::newRow("rounded up to a minute") << 59'600.0 << u"1:00"_s;
    QTest::newRow("minutes") << 750'000.0 << u"12:30"_s;
    QTest::newRow("hours") << 3'723'000.0 << u"1:02:03"_s;
}

void TestFileComponents::durationReadsAsAClock()
{
    QFETCH(double, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(FileRowRules::durationText(milliseconds), text);
}

void TestFileComponents::rowShowsSizeAndDurationBesideThePath()
{
    FileCell cell;
    cell.setChoices(UploadBaseViewController::rowChoicesOf(m_session->manager.get()));
    cell.setHasPreserveOriginal(true);
    // A plain formatter makes the expected text exact and independent of how the application words
    // file sizes.
    cell.setSizeFormatter([](quint64 bytes) { return u"%1 B"_s.arg(bytes); });
    // As wide as a row of the list is at the window's smallest size.
    cell.resize(520, FileCell::kRowHeight);

    FilePtr video = makeVideo({1920, 1080});
    video->setSize(12'500'000);
    video->videoDetail()->setDuration(83'000);
    video->setRelativePath(u"Trip/day1/a.mov"_s);
    cell.setFile(video);
    // 83000 milliseconds are 83 seconds, shown as 1:23 after the size.
    QCOMPARE(cell.detailsLabel()->text(), u"12500000 B · 1:23"_s);
    QVERIFY(!cell.detailsLabel()->isHidden());
    // On the line below the name, the path after the details, neither over the other nor
    // over the size pop-up.
    const QRect details = cell.detailsLabel()->geometry();
    const QRect path = cell.relPathLabel()->geometry();
    QVERIFY(details.top() > cell.filenameLabel()->geometry().top());
    QVERIFY2(details.right() < path.left(),
             qPrintable(u"%1 %2"_s.arg(details.right()).arg(path.left())));
    QVERIFY(path.right() < cell.selectFormatPopupButton()->geometry().left());
    // Measures the whole text against the label, since a label that is too narrow would cut the
    // text while its text() still compared equal.
    QVERIFY(cell.detailsLabel()->fontMetrics().horizontalAdvance(cell.detailsLabel()->text())
            <= details.width());

    // A file taken without a probe: its size alone, below the name even without a path.
    auto picture = std::make_shared<File>();
    picture->setUrl(QUrl::fromLocalFile(u"/media/poster.jpg"_s));
    picture->setSize(2048);
    cell.setFile(picture);
    QCOMPARE(cell.detailsLabel()->text(), u"2048 B"_s);
    QVERIFY(cell.relPathLabel()->isHidden());
    QVERIFY(cell.filenameLabel()->geometry().bottom() < cell.detailsLabel()->geometry().top());

    // Audio says how long it plays; a folder entry has nothing to say.
    FilePtr audio = makeAudio();
    audio->setSize(300);
    audio->videoDetail()->setDuration(64'000);
    cell.setFile(audio);
    QCOMPARE(cell.detailsLabel()->text(), u"300 B · 1:04"_s);
    auto folder = std::make_shared<File>();
    folder->setUrl(QUrl::fromLocalFile(u"/media/Trip"_s));
    folder->setIsFolderEntry(true);
    cell.setFile(folder);
    // The cell still held the audio's details, so an entry with nothing to say has to hide the
    // label and not merely skip it.
    QVERIFY(cell.detailsLabel()->isHidden());

    // The list's model says the same, for screen readers.
    FileListModel model;
    // The model has a formatter of its own, separate from the cell's; both need the same one for
    // screen and screen reader to agree.
    model.setSizeFormatter([](quint64 bytes) { return u"%1 B"_s.arg(bytes); });
    model.appendFiles({video, folder});
    QCOMPARE(model.index(0, FileListModel::NameColumn).data(Qt::AccessibleDescriptionRole),
             QVariant(u"12500000 B · 1:23"_s));
    // For the folder the model gives an empty string, not an invalid QVariant as it does for a
    // missing size.
    QCOMPARE(model.index(1, FileListModel::NameColumn).data(FileListModel::DetailsRole),
             QVariant(QString()));
}

// The success mark belongs to the width it was encoded for. Choosing 1280 again keeps it, so the
// finished copy can still be used; choosing 640 clears it and stores the new width. Without that,
// a copy of the old size would pass for the new one.
void TestFileComponents::anotherSizeAsksForANewEncode()
{
    // A file given back after a cancelled run may hold a copy encoded for its size.
    VideoDetail detail;
    detail.setWidthToEncode(1280);
    detail.setEncodeSuccess(true);
    EncodingOption same;
    same.width = 1280;
    FileRowRules::applyChosenOption(detail, same);
    QVERIFY(detail.encodeSuccess());
    EncodingOption other;
    other.width = 640;
    FileRowRules::applyChosenOption(detail, other);
    QVERIFY(!detail.encodeSuccess());
    QCOMPARE(detail.widthToEncode(), 640);
}

// Creates the application object that widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestFileComponents)
#include "tst_filecomponents.moc"
