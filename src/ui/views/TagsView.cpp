/*
 * Keeps a list of tag strings and a parallel list of buttons, and lays the buttons out in rows
 * below the entry field. Text from the field or the drop-down goes through addTagsButtonDidTouch()
 * to addTag(), which places the new button after the last one. A button's click leads to
 * deleteTagButton(), which closes the gap. Both change the height only through addNewRow() and
 * removeRow(), so the row count, the height and what the delegate hears stay in step.
 */
#include "TagsView.h"

#include "FocusBorder.h"
#include "Fonts.h"
#include "PopUpButton.h"
#include "RoundedView.h"
#include "TagButton.h"
#include "TagsViewDelegate.h"

#include "Theme.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"

#include <QCoreApplication>
#include <QLineEdit>

TagsView::TagsView(QWidget *parent)
    : QWidget(parent)
    , m_tagTextFieldBackground(new RoundedView(0, this))
{
    m_tagTextField = new QLineEdit(m_tagTextFieldBackground);
    m_tagTextField->setFrame(false);
    m_tagTextField->setFont(Fonts::helveticaNeue(13));
    m_tagTextField->setPlaceholderText(QCoreApplication::translate("TagsView", "Add a tag"));
    m_tagTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_tagTextField->setAccessibleName(QCoreApplication::translate("TagsView", "Tag"));
    QPalette palette = m_tagTextField->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::fieldInk());
    palette.setColor(QPalette::PlaceholderText, Theme::muted());
    m_tagTextField->setPalette(palette);
    connect(m_tagTextField, &QLineEdit::returnPressed, this, &TagsView::addTagsButtonDidTouch);
    FocusBorder::attach(m_tagTextField, m_tagTextFieldBackground);

    m_managedTagsDropdown = new PopUpButton(m_tagTextFieldBackground);
    m_managedTagsDropdown->setAccessibleName(QCoreApplication::translate("TagsView", "Tag"));
    m_managedTagsDropdown->hide();

    // The follow flag is read at each delivery, so a form can still turn it off after making the
    // editor.
    NotificationCenter::defaultCenter().addObserver(this,
                                                    kNotificationIsManagedTagging,
                                                    [this](const QVariant &) {
                                                        if (m_followsManagedTagging)
                                                            setupManagedTagging();
                                                    });
    placeField();
}

TagsView::~TagsView() = default;

void TagsView::setTagFieldWidth(int width)
{
    m_tagFieldWidth = width;
    placeField();
}

void TagsView::placeField()
{
    // A negative width, the initial -1, means the field spans the whole editor.
    const int width = m_tagFieldWidth >= 0 ? m_tagFieldWidth : this->width();
    m_tagTextFieldBackground->setGeometry(0, 0, width, kFieldHeight);
    m_tagTextField->setGeometry(9, 3, qMax(0, width - 18), kFieldHeight - 6);
    m_managedTagsDropdown->setGeometry(0, 0, width, kFieldHeight);
}

void TagsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeField();
}

int TagsView::firstRowY() const
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a field 28 high gives
    // 27 + 1 + 10 = 38.
    return m_tagTextFieldBackground->geometry().bottom() + 1 + 10;
}

int TagsView::rowOfY(int y) const
{
    // With the first row at 38, a y of 38 gives row 0 and 74 gives row 1.
    return (y - firstRowY()) / kRowSpacing;
}

int TagsView::rowOf(const TagButton *button) const
{
    return rowOfY(button->y());
}

// Only computes a position; it adds no row. The row argument counts only when there is no previous
// button, otherwise the row comes from that button's y.
QPoint TagsView::placeAfter(const TagButton *previous, int width, int row) const
{
    // 10 right of the previous button on its row, or the left edge of the next row when the
    // button would pass the editor's width (unless it is alone on its row anyway: a tag wider
    // than the editor gets a row of its own instead of an empty row above it).
    if (!previous)
        return {0, firstRowY() + row * kRowSpacing};
    const int previousRow = rowOf(previous);
    // In an editor 300 wide, a previous button 95 wide at the left edge gives x = 94 + 1 + 10 =
    // 105, so a button of 195 still fits and one of 196 wraps.
    const int x = previous->geometry().right() + 1 + kButtonSpacing;
    if (x + width > this->width())
        return {0, firstRowY() + (previousRow + 1) * kRowSpacing};
    return {x, firstRowY() + previousRow * kRowSpacing};
}

void TagsView::addNewRow()
{
    // Count and height change before the delegate is called, so it sees the new size.
    ++m_rowCount;
    resize(width(), height() + kRowSpacing);
    if (m_delegate)
        m_delegate->tagsViewDidChangeFrame();
}

void TagsView::removeRow()
{
    if (m_rowCount <= 0)
        return;
    --m_rowCount;
    resize(width(), height() - kRowSpacing);
    if (m_delegate)
        m_delegate->tagsViewDidChangeFrame();
}

void TagsView::addTagsButtonDidTouch()
{
    // The chosen item is copied into the hidden text field so that both modes share the code
    // below. The drop-down then goes back to its empty first item, and adding with that item
    // chosen does nothing.
    if (m_isManagedTagging) {
        m_tagTextField->setText(m_managedTagsDropdown->currentText());
        m_managedTagsDropdown->setCurrentIndex(0);
    }
    const QString tag = m_tagTextField->text().trimmed();
    if (tag.isEmpty())
        return;
    addTag(tag);
    m_tagTextField->clear();
}

// Blank entries are skipped and the rest trimmed; repeated tags each get a button of their own.
void TagsView::setTags(const QStringList &tags)
{
    clearView();
    for (const QString &tag : tags) {
        if (!tag.trimmed().isEmpty())
            addTag(tag.trimmed());
    }
}

void TagsView::addTag(const QString &tag)
{
    auto *button = new TagButton(this);
    button->resize(button->width(), kButtonHeight);
    // The title sets the button's width, so it must come before placeAfter(), which tests that
    // width. The height set above is kept.
    button->setTitleString(tag);
    const TagButton *previous = m_tagButtons.isEmpty() ? nullptr : m_tagButtons.constLast();
    if (!previous)
        addNewRow();
    QPoint place = placeAfter(previous, button->width(), 0);
    // placeAfter() may name a row that does not exist yet. With one row, a button that does not
    // fit gets y 74, which is row 1, so a second row is added and the button starts it.
    if (rowOfY(place.y()) >= m_rowCount) {
        addNewRow();
        place = QPoint(0, firstRowY() + (m_rowCount - 1) * kRowSpacing);
    }
    button->move(place);
    connect(button, &QAbstractButton::clicked, this, [this, button] { deleteTagButton(button); });
    button->show();
    m_tagButtons.append(button);
    m_tags.append(tag);
}

void TagsView::deleteTagButton(TagButton *button)
{
    // A removed button lives on until its deferred deletion, so a further call for it finds no
    // index and stops here.
    qsizetype index = m_tagButtons.indexOf(button);
    if (index < 0)
        return;
    // Taking the tag out of the list removes every equal string, so every button showing it
    // goes too: what the editor shows is what is sent.
    const QString tag = button->titleString();
    m_tags.removeAll(tag);
    // Runs backwards so that removing an entry does not shift those still to be checked, and index
    // ends at the lowest one removed. For a, b, a, c, pressing the second a removes 2, then 0, and
    // the layout restarts at 0.
    for (qsizetype i = m_tagButtons.size() - 1; i >= 0; --i) {
        TagButton *equal = m_tagButtons.at(i);
        if (equal->titleString() != tag)
            continue;
        m_tagButtons.removeAt(i);
        equal->hide();
        // This runs inside the button's own clicked() signal, so the button must outlive the call;
        // hiding it takes it off the screen at once.
        equal->deleteLater();
        index = i;
    }

    // Buttons before index keep their places. Going forwards matters, as each position is worked
    // out from the previous button's new one.
    for (qsizetype i = index; i < m_tagButtons.size(); ++i) {
        TagButton *moved = m_tagButtons.at(i);
        const TagButton *previous = i > 0 ? m_tagButtons.at(i - 1) : nullptr;
        moved->move(placeAfter(previous, moved->width(), 0));
    }
    // Rows no longer needed go: one per row left empty at the bottom, and the first row
    // too when no tag remains, so the editor returns to its height without tags.
    const int needed = m_tagButtons.isEmpty() ? 0 : rowOf(m_tagButtons.constLast()) + 1;
    while (m_rowCount > needed)
        removeRow();
}

// Deleting through deleteTagButton() also removes the rows and tells the delegate of each. One
// pass can take several equal tags, so the loop tests the list instead of counting. Text not yet
// added is dropped too.
void TagsView::clearView()
{
    m_tagTextField->clear();
    while (!m_tagButtons.isEmpty())
        deleteTagButton(m_tagButtons.constLast());
    m_tagButtons.clear();
    m_tags.clear();
}

// Nothing here switches back to the free field. The field is only hidden, since
// addTagsButtonDidTouch() still passes the chosen tag through it.
void TagsView::setupManagedTagging()
{
    m_isManagedTagging = true;
    m_tagTextFieldBackground->setType(Theme::ViewType::ComboBox);
    m_tagTextField->hide();
    m_managedTagsDropdown->show();
}
