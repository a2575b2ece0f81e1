#pragma once

#include "StyledButton.h"
#include <QColor>
#include <QFont>
#include <QString>

class ImageView;
class QLabel;

// A check box drawn from the image set ("checkbox_checked.png" / "checkbox_unchecked.png")
// in a 15 x 13 area at the left edge, with its title at x = 20. Pressing does nothing;
// releasing toggles the selection and emits clicked(). A new check box is not selected.
// The selection is the button's checked state: screen readers see a check box, checked while
// it is selected, and a click() or toggle() (an assistive technology's "Press" or "Toggle")
// toggles it and emits clicked() as a release does. setSelected() emits nothing.
class Checkbox : public StyledButton
{
    Q_OBJECT
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QFont titleFont READ titleFont WRITE setTitleFont)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)

public:
    explicit Checkbox(QWidget *parent = nullptr);

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &titleString);

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &titleColor);

    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &titleFont);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    ImageView *checkboxImageView() const { return m_checkboxImageView; }
    QLabel *titleLabel() const { return m_titleLabel; }

protected:
    void pressBegan() override {}
    void pressEnded(bool counted) override;
    // click()'s step: the release's toggle.
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Around the title, clear of the box: a ring over the whole control would cut through
    // the box's edge.
    QRect focusRingRect() const override;

private:
    void placeSubviews();
    void showSelection(bool selected);

    QString m_titleString;
    QColor m_titleColor;
    QFont m_titleFont;
    // Set while the selection changes from within (setSelected(), a release, click()), so
    // that only a toggle() from outside is taken as a press.
    bool m_changingSelection = false;
    ImageView *m_checkboxImageView = nullptr;
    QLabel *m_titleLabel = nullptr;
};
