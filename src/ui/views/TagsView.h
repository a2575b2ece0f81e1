#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class PopUpButton;
class QLineEdit;
class RoundedView;
class TagButton;
class TagsViewDelegate;

// The tag editor: a tag field at the top (or, once the server manages tags, a drop-down of
// the category's tags in its place) and, below it, the tags as TagButtons in rows.
//
// Rows: buttons 26 high, rows 36 apart, 10 between neighbours, the first row 10 below the
// field. The editor grows by one row (36 taller, its top edge staying where it is) when a tag
// does not fit on the last row, and shrinks back when a row is no longer needed; each time
// it tells its delegate (tagsViewDidChangeFrame) so that the form can make room. Pressing a
// tag deletes it, and with it every equal string of tags() and every button showing one.
//
// The form's "Add" button (and Return in the tag field) calls addTagsButtonDidTouch(). The
// editor follows kNotificationIsManagedTagging from the time it is made.
class TagsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kButtonHeight = 26;
    static constexpr int kRowSpacing = 36;
    static constexpr int kButtonSpacing = 10;
    static constexpr int kFieldHeight = 28;

    explicit TagsView(QWidget *parent = nullptr);
    ~TagsView() override;

    TagsViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TagsViewDelegate *delegate) { m_delegate = delegate; }

    // The tags to send, in the order added. Forms take a copy.
    QStringList tags() const { return m_tags; }
    QList<TagButton *> tagButtons() const { return m_tagButtons; }
    bool isManagedTagging() const { return m_isManagedTagging; }
    int rowCount() const { return m_rowCount; }

    QLineEdit *tagTextField() const { return m_tagTextField; }
    RoundedView *tagTextFieldBackground() const { return m_tagTextFieldBackground; }
    // The pop-up of managed tags; its first item is the empty one.
    PopUpButton *managedTagsDropdown() const { return m_managedTagsDropdown; }

    // Whether the editor switches to the managed-tags drop-down when the server says it
    // manages tags (true by default). A form whose destination has no managed tags of its
    // own keeps the free tag field.
    bool followsManagedTagging() const { return m_followsManagedTagging; }
    void setFollowsManagedTagging(bool follows) { m_followsManagedTagging = follows; }

    // The width of the field (and of the drop-down); the full width by default. Forms leave
    // room for their "Add" button beside it.
    void setTagFieldWidth(int width);

public slots:
    void addTagsButtonDidTouch();
    // The editor shows exactly these tags, in order (a form's fields given back).
    void setTags(const QStringList &tags);
    void deleteTagButton(TagButton *button);
    void clearView();
    void setupManagedTagging();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int firstRowY() const;
    int rowOfY(int y) const;
    int rowOf(const TagButton *button) const;
    QPoint placeAfter(const TagButton *previous, int width, int row) const;
    void addNewRow();
    void addTag(const QString &tag);
    void removeRow();
    void placeField();

    TagsViewDelegate *m_delegate = nullptr;
    QStringList m_tags;
    QList<TagButton *> m_tagButtons;
    bool m_isManagedTagging = false;
    bool m_followsManagedTagging = true;
    int m_rowCount = 0;
    int m_tagFieldWidth = -1;
    QLineEdit *m_tagTextField = nullptr;
    RoundedView *m_tagTextFieldBackground = nullptr;
    PopUpButton *m_managedTagsDropdown = nullptr;
};
