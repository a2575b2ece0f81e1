/*
 * Shows one file as a row and writes the user's choices back into that file's VideoDetail.
 * setFile() fills the widgets through the FileRowRules helpers, then placeSubviews() lays them out
 * from geometryFor() and shortens the texts to the widths that result. The pop-up and check box
 * handlers change the record first and tell the delegate afterwards. The choices source and the
 * size formatter are just stored when set, so a row already filled shows them after it is filled
 * again.
 */
#include "FileCell.h"

#include "ButtonWithImage.h"
#include "Checkbox.h"
#include "FileCellDelegate.h"
#include "Fonts.h"
#include "ImageView.h"
#include "Images.h"
#include "PopUpButton.h"
#include "RoundedView.h"
#include "TextFieldGeometry.h"

#include "Theme.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "views/FileRowRules.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargin = 10;
constexpr int kIconSize = 16;
constexpr int kTextX = 36;
constexpr int kRemoveSize = 16;
constexpr int kCheckboxWidth = 112;
constexpr int kGap = 10;
// Between the size and duration and the relative path on the line below the name.
constexpr int kDetailsGap = 12;

} // namespace

// Works from the right edge inwards, and the text gets what is left. For 560 x 44 with the check
// box column, the remove button starts at x 534, the check box at 412 and the pop-up at 252, which
// leaves 206 for the text; without that column the pop-up starts at 374 and the text gets 328. The
// pop-up's room is kept even in a row that hides it, so the columns line up.
FileCell::Geometry FileCell::geometryFor(QSize size, bool hasPreserveOriginal)
{
    const int w = size.width();
    const int h = size.height();
    Geometry g;
    g.icon = QRect(kMargin, (h - kIconSize) / 2, kIconSize, kIconSize);
    g.removeButton = QRect(w - kMargin - kRemoveSize,
                           (h - kRemoveSize) / 2,
                           kRemoveSize,
                           kRemoveSize);
    int right = g.removeButton.left() - kGap;
    if (hasPreserveOriginal) {
        g.checkbox = QRect(right - kCheckboxWidth, (h - 16) / 2, kCheckboxWidth, 16);
        right = g.checkbox.left() - kGap;
    }
    g.popup = QRect(QPoint(right - kPopupSize.width(), (h - kPopupSize.height()) / 2), kPopupSize);
    g.popupBackground = QRect(g.popup.left(), (h - 22) / 2, kPopupSize.width(), 22);
    // The floor of 40 keeps the width positive in a narrow row, at the price of text reaching
    // under the pop-up. Without the check box column it applies below a row width of 272.
    const int textWidth = qMax(40, g.popup.left() - kGap - kTextX);
    g.filename = QRect(kTextX, (h - 18) / 2, textWidth, 18);
    g.filenameAbove = QRect(kTextX, h / 2 - 17, textWidth, 18);
    g.relPath = QRect(kTextX, h / 2 + 2, textWidth, 15);
    return g;
}

FileCell::FileCell(QWidget *parent)
    : QWidget(parent)
{
    // The child widgets do not exist yet, but Qt holds back the resize event of a widget that is
    // not visible, so placeSubviews() does not run here. That is why the constructor calls it at
    // the end.
    resize(560, kRowHeight);

    m_kindImageView = new ImageView(this);

    m_filenameLabel = TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    m_filenameLabel->setFont(Fonts::helveticaNeue(13));
    TextFieldGeometry::setTextColor(m_filenameLabel, Theme::heading());

    m_relPathLabel = TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    m_relPathLabel->setFont(Fonts::helveticaNeue(11));
    TextFieldGeometry::setTextColor(m_relPathLabel, Theme::muted());

    m_detailsLabel = TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    m_detailsLabel->setFont(Fonts::helveticaNeue(11));
    TextFieldGeometry::setTextColor(m_detailsLabel, Theme::muted());
    m_detailsLabel->hide();

    // Created before the pop-up because later siblings are stacked on top; the other way round the
    // background would cover it.
    m_selectFormatPopupButtonBackground = new RoundedView(15, this);
    m_selectFormatPopupButton = new PopUpButton(this);
    // activated() reports a choice by the user, not a setCurrentIndex() from code, so refilling
    // the pop-up does not come back as a change.
    connect(m_selectFormatPopupButton,
            &QComboBox::activated,
            this,
            &FileCell::popupButtonSelectionChanged);

    m_preserveOriginalCheckbox = new Checkbox(this);
    m_preserveOriginalCheckbox->setTitleFont(Fonts::helveticaNeue(12));
    m_preserveOriginalCheckbox->setTitleColor(Theme::text());
    m_preserveOriginalCheckbox->setTitleString(
        QCoreApplication::translate("FileCell", "Preserve original"));
    m_preserveOriginalCheckbox->hide();
    connect(m_preserveOriginalCheckbox,
            &Checkbox::clicked,
            this,
            &FileCell::preserveOriginalCheckboxChanged);

    m_removeButton = new ButtonWithImage(this);
    m_removeButton->setNormalImage(Images::icon(u"button_delete_file.png"_s));
    m_removeButton->setHighlightedImage(Images::icon(u"button_delete_file_highlighted.png"_s));
    m_removeButton->setAccessibleName(QCoreApplication::translate("FileCell", "Remove"));
    m_removeButton->setToolTip(QCoreApplication::translate("FileCell", "Remove from the list"));
    connect(m_removeButton, &ButtonWithImage::clicked, this, &FileCell::removeButtonDidTouch);

    m_selectFormatPopupButton->hide();
    m_selectFormatPopupButtonBackground->hide();
    placeSubviews();
}

FileCell::~FileCell() = default;

void FileCell::setChoices(FileRowRules::ChoicesSource choices)
{
    m_choices = std::move(choices);
}

void FileCell::setSizeFormatter(FileRowRules::SizeFormatter formatSize)
{
    m_formatSize = std::move(formatSize);
}

void FileCell::setHasPreserveOriginal(bool hasPreserveOriginal)
{
    // Moves the columns at once; whether the check box is visible is decided by setFile().
    m_hasPreserveOriginal = hasPreserveOriginal;
    placeSubviews();
}

void FileCell::setFile(const FilePtr &file)
{
    // A null file detaches the row and leaves the widgets as they were. The handlers look for
    // m_file first, so they then do nothing.
    m_file = file;
    if (!file)
        return;
    const VideoDetailPtr detail = file->videoDetail();
    const FileRowRules::Kind kind = FileRowRules::kindOf(*file);
    const QString name = FileRowRules::displayName(*file);

    m_kindImageView->setImageName(FileRowRules::kindIconName(kind));
    m_kindImageView->setAccessibleName(FileRowRules::kindName(kind));
    // The full name is kept apart because the label holds a shortened copy, made anew by
    // updateFilenameText() at each layout.
    m_filenameText = name;
    m_filenameLabel->setToolTip(FileRowRules::fullPath(*file));
    m_relPathLabel->setText(file->relativePath());
    m_relPathLabel->setVisible(!file->relativePath().isEmpty());
    const QString details = FileRowRules::detailsText(*file, m_formatSize);
    m_detailsLabel->setText(details);
    m_detailsLabel->setVisible(!details.isEmpty());

    const bool video = file->isVideo();
    m_selectFormatPopupButton->setVisible(video);
    m_selectFormatPopupButtonBackground->setVisible(video);
    m_selectFormatPopupButton->setAccessibleName(
        QCoreApplication::translate("FileCell", "Size of %1").arg(name));

    if (m_hasPreserveOriginal) {
        // The detail is part of the condition because the block below dereferences it.
        const bool offered = FileRowRules::offersPreserveOriginal(*file, true) && detail;
        m_preserveOriginalCheckbox->setVisible(offered);
        m_preserveOriginalCheckbox->setAccessibleName(
            QCoreApplication::translate("FileCell", "Preserve original of %1").arg(name));
        if (offered) {
            // setSelected() emits no clicked(), so filling the row does not reach
            // preserveOriginalCheckboxChanged() or the delegate.
            m_preserveOriginalCheckbox->setSelected(detail->preserveOriginal());
            // The session's preference overrides a stored "no", and it goes into the record as
            // well, or the check box and the file would disagree.
            if (m_choices && m_choices().alwaysPreserveOriginal) {
                m_preserveOriginalCheckbox->setSelected(true);
                detail->setPreserveOriginal(true);
            }
        }
    }
    m_removeButton->setAccessibleName(
        QCoreApplication::translate("FileCell", "Remove %1").arg(name));
    m_removeButton->setToolTip(
        file->isFolderEntry()
            ? QCoreApplication::translate("FileCell",
                                          "Remove the folder and its files from the list")
            : QCoreApplication::translate("FileCell", "Remove from the list"));

    if (video)
        reloadFormatPopupButton();
    // Comes last: the layout depends on the new file's relative path and on the details text set
    // above.
    placeSubviews();
}

void FileCell::reloadFormatPopupButton()
{
    // Clearing and refilling would otherwise send index changes to whoever listens to the pop-up.
    const QSignalBlocker blocker(m_selectFormatPopupButton);
    m_selectFormatPopupButton->clear();
    m_resolutionsByWidth.clear();
    const VideoDetailPtr detail = m_file ? m_file->videoDetail() : VideoDetailPtr();
    if (!detail)
        return;
    // This list and the pop-up's items are filled in the same order, so an item's index is also
    // the index of its option in popupButtonSelectionChanged().
    m_resolutionsByWidth = FileRowRules::sizeOptions(m_choices ? m_choices()
                                                               : FileRowRules::Choices(),
                                                     *m_file,
                                                     m_hasDoNotEncode);
    for (const EncodingOption &option : std::as_const(m_resolutionsByWidth))
        m_selectFormatPopupButton->addItem(FileRowRules::sizeTitle(option));
    if (m_resolutionsByWidth.isEmpty())
        return;
    const int selected = FileRowRules::selectedSizeIndex(m_resolutionsByWidth, *detail);
    // Writes the shown selection into the record even if the user never opens the pop-up, so the
    // two agree from the start. The delegate is not told, since nobody chose anything.
    FileRowRules::applySelectedOption(*detail, m_resolutionsByWidth.at(selected));
    m_selectFormatPopupButton->setCurrentIndex(selected);
    m_selectFormatPopupButton->resize(kPopupSize);
}

void FileCell::removeButtonDidTouch()
{
    if (m_delegate && m_file)
        m_delegate->fileCell(this, m_file);
}

void FileCell::popupButtonSelectionChanged(int index)
{
    const VideoDetailPtr detail = m_file ? m_file->videoDetail() : VideoDetailPtr();
    // The index must be valid for the stored options; -1, a combo box's "no item", is turned away
    // here too.
    if (!detail || index < 0 || index >= m_resolutionsByWidth.size())
        return;
    FileRowRules::applyChosenOption(*detail, m_resolutionsByWidth.at(index));
    if (m_delegate)
        m_delegate->fileCellDidChangeFile(this, m_file);
}

void FileCell::preserveOriginalCheckboxChanged()
{
    const VideoDetailPtr detail = m_file ? m_file->videoDetail() : VideoDetailPtr();
    if (!detail)
        return;
    // The check box has already toggled when it emits clicked(), so this reads the new state.
    detail->setPreserveOriginal(m_preserveOriginalCheckbox->isSelected());
    if (m_delegate)
        m_delegate->fileCellDidChangeFile(this, m_file);
}

void FileCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSubviews();
}

void FileCell::placeSubviews()
{
    const Geometry g = geometryFor(size(), m_hasPreserveOriginal);
    m_kindImageView->setGeometry(g.icon);
    // Asks the file rather than the label, whose text may be a shortened copy.
    const bool hasRelativePath = m_file && !m_file->relativePath().isEmpty();
    const QString details = m_detailsLabel->text();
    const bool twoLines = m_file && (hasRelativePath || !details.isEmpty());
    m_filenameLabel->setGeometry(twoLines ? g.filenameAbove : g.filename);
    // The size and duration first, whole; the relative path after them gets what is left
    // (and is shortened in the middle).
    QRect detailsRect = g.relPath;
    QRect relPathRect = g.relPath;
    if (!details.isEmpty()) {
        // The 2 extra pixels are slack, so that the text is not cut at its last character.
        const int wanted = QFontMetrics(m_detailsLabel->font()).horizontalAdvance(details) + 2;
        detailsRect.setWidth(qMin(wanted, g.relPath.width()));
        // With the line at x 36 and 206 wide, details wanting 80 end at 115 and the path starts at
        // 128. If the details fill the line, the path is held to its last column, so its width
        // does not drop below 1.
        relPathRect.setLeft(qMin(detailsRect.right() + 1 + kDetailsGap, g.relPath.right()));
    }
    m_detailsLabel->setGeometry(detailsRect);
    m_relPathLabel->setGeometry(relPathRect);
    m_selectFormatPopupButton->setGeometry(g.popup);
    m_selectFormatPopupButtonBackground->setGeometry(g.popupBackground);
    if (m_hasPreserveOriginal)
        m_preserveOriginalCheckbox->setGeometry(g.checkbox);
    m_removeButton->setGeometry(g.removeButton);
    // Must follow the setGeometry() calls, because the texts are shortened to the labels' current
    // widths.
    updateFilenameText();
}

void FileCell::updateFilenameText()
{
    const QFontMetrics metrics(m_filenameLabel->font());
    m_filenameLabel->setText(
        metrics.elidedText(m_filenameText, Qt::ElideMiddle, m_filenameLabel->width()));
    // Shortened from the file's own path, not from the label's text, so a row that grows wider
    // gets its characters back.
    const QFontMetrics small(m_relPathLabel->font());
    if (m_file)
        m_relPathLabel->setText(
            small.elidedText(m_file->relativePath(), Qt::ElideMiddle, m_relPathLabel->width()));
}
