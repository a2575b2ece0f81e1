/*
 * Combines a RoundedView background and a title label into one button. setType() chooses the font
 * and the background pair, and a press reported by StyledButton goes through setHighlighted() to
 * applyBackground(), which swaps between the two. The title is placed again whenever its font, its
 * text or the button's size changes.
 */
#include "RoundedButton.h"

#include "Fonts.h"
#include "RoundedView.h"
#include "TextFieldGeometry.h"

#include <QLabel>

RoundedButton::RoundedButton(QWidget *parent)
    : StyledButton(parent)
    , m_backgroundView(new RoundedView(1, this))
    , m_titleLabel(TextFieldGeometry::makeTitleLabel(this, Qt::AlignHCenter | Qt::AlignTop))
{
    // Mouse events pass through the background to the button, which handles the presses.
    m_backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_backgroundView->setGeometry(rect());
    TextFieldGeometry::setTextColor(m_titleLabel, m_titleColor);
    // The label takes the title rectangle exactly; its text starts a little below its top.
    m_titleLabel->setContentsMargins(0, TextFieldGeometry::kLabelOffset, 0, 0);
    m_titleLabel->raise();
    setCursor(Qt::PointingHandCursor);
}

std::pair<int, int> RoundedButton::backgroundTypesForType(int type)
{
    switch (type) {
    case 0:
        return {6, 7};
    case 1:
        return {4, 5};
    case 2:
        return {8, 9};
    case 3:
        return {10, 11};
    case 4:
        return {12, 13};
    default:
        return {-1, -1};
    }
}

void RoundedButton::setType(int type)
{
    m_type = type;
    // An unknown type is still remembered, but font and background stay as they were, and
    // applyBackground() then shows no pressed look either.
    if (backgroundTypesForType(type).first < 0)
        return;
    const bool small = type == 0 || type == 3;
    m_titleLabel->setFont(Fonts::helveticaNeueBold(small ? 12 : 16));
    applyBackground();
    placeTitle();
}

void RoundedButton::setTitleString(const QString &titleString)
{
    m_titleString = titleString;
    setAccessibleTitle(titleString);
    m_titleLabel->setText(titleString);
    placeTitle();
}

void RoundedButton::setTitleColor(const QColor &titleColor)
{
    m_titleColor = titleColor;
    TextFieldGeometry::setTextColor(m_titleLabel, titleColor);
}

// QWidget::setEnabled() is hidden, not overridden: a call through a QWidget pointer leaves this
// flag, the cursor and the focus policy alone.
void RoundedButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void RoundedButton::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    applyBackground();
}

void RoundedButton::applyBackground()
{
    const auto [normal, pressed] = backgroundTypesForType(m_type);
    if (normal < 0)
        return;
    m_backgroundView->setType(m_highlighted ? pressed : normal);
}

void RoundedButton::placeTitle()
{
    m_titleLabel->setGeometry(TextFieldGeometry::titleRectForBounds(m_titleLabel, rect()));
}

void RoundedButton::pressBegan()
{
    setHighlighted(true);
}

void RoundedButton::pressEnded(bool counted)
{
    // The normal look returns whether or not the press counts. The signal comes last, so nothing
    // here touches the button after the slots have run.
    setHighlighted(false);
    if (counted && m_enabled)
        emit clicked();
}

void RoundedButton::resizeEvent(QResizeEvent *event)
{
    StyledButton::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    placeTitle();
}
