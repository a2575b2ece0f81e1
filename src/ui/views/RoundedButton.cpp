#include "RoundedButton.h"

#include "Fonts.h"
#include "RoundedView.h"
#include "TextFieldGeometry.h"

#include <QLabel>
#include <QMouseEvent>

RoundedButton::RoundedButton(QWidget *parent)
    : QWidget(parent)
    , m_backgroundView(new RoundedView(1, this))
    , m_titleLabel(TextFieldGeometry::makeTitleLabel(this, Qt::AlignHCenter | Qt::AlignTop))
{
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
    m_titleLabel->setText(titleString);
    placeTitle();
}

void RoundedButton::setTitleColor(const QColor &titleColor)
{
    m_titleColor = titleColor;
    TextFieldGeometry::setTextColor(m_titleLabel, titleColor);
}

void RoundedButton::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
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

void RoundedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setHighlighted(true);
}

void RoundedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setHighlighted(false);
    if (m_enabled)
        emit clicked();
}

void RoundedButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    placeTitle();
}
