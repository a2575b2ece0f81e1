#pragma once

#include "StyledButton.h"
#include <QColor>
#include <QFont>
#include <QIcon>

class ImageView;
class QLabel;

// A borderless button made of a 26 x 26 icon at its origin and a title beside it, from
// x = 30. Pressing shows the highlighted icon; releasing shows the normal one again and,
// while the button is enabled, emits clicked(). Like RoundedButton, "enabled" is the
// button's own flag: a disabled one still shows presses.
//
// Setting a title sizes the label to the text and widens the button when the text needs
// more room (26 + text + 5 + 4 points); it never narrows it.
class ButtonWithIcon : public StyledButton
{
    Q_OBJECT
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QFont titleFont READ titleFont WRITE setTitleFont)
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    static constexpr int kIconSize = 26;
    static constexpr int kTitleX = 30;

    explicit ButtonWithIcon(QWidget *parent = nullptr);

    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    QIcon highlightedIcon() const { return m_highlightedIcon; }
    void setHighlightedIcon(const QIcon &highlightedIcon);

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &titleString);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &titleColor);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &titleFont);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    ImageView *iconImageView() const { return m_iconImageView; }
    QLabel *titleLabel() const { return m_titleLabel; }

    // The width a button of the given width takes for a title that is textWidth wide.
    static int widthForTitle(int currentWidth, int textWidth);

protected:
    void pressBegan() override;
    void pressEnded(bool counted) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTitle();

    QIcon m_icon;
    QIcon m_highlightedIcon;
    QString m_titleString;
    QColor m_titleColor;
    QFont m_titleFont;
    bool m_highlighted = false;
    bool m_enabled = true;
    bool m_titleSized = false;
    ImageView *m_iconImageView = nullptr;
    QLabel *m_titleLabel = nullptr;
};
