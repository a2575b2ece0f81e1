#pragma once

#include "StyledButton.h"

class ImageView;
class QLabel;
class RoundedView;

// One tag of the tag editor: a small blue RoundedView (type 6, type 7 while pressed) with the
// tag in white and a delete picture at its right. Pressing it removes the tag: the press
// highlights it, and the release sends clicked() wherever the mouse is then. Like the other
// styled buttons it takes focus (with the focus ring) and Space and Return press it too.
//
// Setting the title sizes the button: the label is the text's width + 5 (at most 265, the
// text then shortened at its end), and the button the label's width + 40.
class TagButton : public StyledButton
{
    Q_OBJECT
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)

public:
    static constexpr int kHeight = 26;
    static constexpr int kMaxTextWidth = 260;
    static constexpr int kLabelX = 10;

    explicit TagButton(QWidget *parent = nullptr);
    ~TagButton() override;

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &titleString);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    RoundedView *backgroundView() const { return m_backgroundView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    ImageView *deleteImageView() const { return m_deleteImageView; }

    // The label width for a text of the given drawn width.
    static int labelWidthForTextWidth(int textWidth);

    QSize sizeHint() const override;

protected:
    void pressBegan() override;
    void pressEnded(bool counted) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSubviews();

    QString m_titleString;
    RoundedView *m_backgroundView = nullptr;
    QLabel *m_titleLabel = nullptr;
    ImageView *m_deleteImageView = nullptr;
    bool m_highlighted = false;
};
