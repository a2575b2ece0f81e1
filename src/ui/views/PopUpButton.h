#pragma once

#include <QComboBox>

// A pop-up button drawn over a RoundedView pop-up background (type 14 or 15, whose right cap
// carries the arrows): it paints only its selected title, in "HelveticaNeue" 12 points, and a
// focus ring while it has keyboard focus. The menu is the combo box's own list. Items may be
// indented (the folder tree of a project), one step of 12 points per level.
class PopUpButton : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kIndentationRole = Qt::UserRole + 100;
    static constexpr int kIndentationStep = 12;
    // An item without a title may carry a text of this role: the menu and the button show it
    // in the hint colour, where the title would stand. The title stays empty, so the item
    // still reads as no choice to whoever asks for the current text.
    static constexpr int kPlaceholderRole = Qt::UserRole + 101;
    // Room kept free on the right for the background's arrows.
    static constexpr int kArrowWidth = 22;

    explicit PopUpButton(QWidget *parent = nullptr);

    void addItemWithIndentation(const QString &title, int indentationLevel);
    int indentationLevelOfItem(int index) const;
    void setPlaceholderOfItem(int index, const QString &placeholder);
    // What the button shows: the current title, or the current item's placeholder.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The wheel scrolls what lies beneath (a list of rows) instead of changing the choice.
    void wheelEvent(QWheelEvent *event) override;
};
