/*
 * Lays out an icon and a title as child widgets and swaps the icon while the button is pressed.
 * Before the first title the label fills the room beside the icon; after it, m_titleSized makes
 * each resize or font change place the label by the measured text. Presses arrive through
 * pressBegan and pressEnded, and only the latter emits clicked().
 */
#include "ButtonWithIcon.h"

#include "Fonts.h"
#include "ImageView.h"
#include "TextFieldGeometry.h"

#include <QLabel>
#include <QMouseEvent>

#include <cmath>

ButtonWithIcon::ButtonWithIcon(QWidget *parent)
    : StyledButton(parent)
    , m_titleColor(0x66, 0x66, 0x66)
    , m_titleFont(Fonts::helveticaNeueBold(12))
    , m_iconImageView(new ImageView(this))
    , m_titleLabel(TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter))
{
    m_iconImageView->setGeometry(0, 0, kIconSize, kIconSize);
    m_titleLabel->setFont(m_titleFont);
    TextFieldGeometry::setTextColor(m_titleLabel, m_titleColor);
    m_titleLabel->setGeometry(kTitleX, 0, qMax(0, width() - kTitleX), height());
    setCursor(Qt::PointingHandCursor);
}

int ButtonWithIcon::widthForTitle(int currentWidth, int textWidth)
{
    // A text 60 wide needs 26 + 65 + 4 = 95: a button 80 wide grows to 95, one 120 wide stays as
    // it is.
    const int needed = kIconSize + (textWidth + 5) + 4;
    return qMax(currentWidth, needed);
}

void ButtonWithIcon::setIcon(const QIcon &icon)
{
    // The new icon shows at once, even in the middle of a press: the release that ends the
    // press shows it again in any case.
    m_icon = icon;
    m_iconImageView->setImage(icon);
}

void ButtonWithIcon::setHighlightedIcon(const QIcon &highlightedIcon)
{
    m_highlightedIcon = highlightedIcon;
    // Otherwise the picture is only stored, to be shown at the next press.
    if (m_highlighted)
        m_iconImageView->setImage(highlightedIcon);
}

void ButtonWithIcon::setTitleString(const QString &titleString)
{
    m_titleString = titleString;
    setAccessibleTitle(titleString);
    m_titleLabel->setText(titleString);
    // Set before resize, whose event handler decides by this flag how to place the label.
    m_titleSized = true;
    const int s = TextFieldGeometry::drawnSize(titleString, m_titleFont).width();
    const int wanted = widthForTitle(width(), s);
    if (wanted > width())
        resize(wanted, height());
    // Needed even after the resize above, because a title that already fits causes no resize
    // event.
    placeTitle();
}

void ButtonWithIcon::placeTitle()
{
    const QSize text = TextFieldGeometry::drawnSize(m_titleString, m_titleFont);
    const int t = text.height();
    // Centres the text and then shifts it by -3 and the label offset. floor also rounds a negative
    // result downwards, when the text is taller than the button.
    const int y = int(std::floor((height() - t) * 0.5 - 3 + TextFieldGeometry::kLabelOffset));
    m_titleLabel->setGeometry(kTitleX, y, text.width() + 5, t);
}

void ButtonWithIcon::setTitleColor(const QColor &titleColor)
{
    m_titleColor = titleColor;
    TextFieldGeometry::setTextColor(m_titleLabel, titleColor);
}

void ButtonWithIcon::setTitleFont(const QFont &titleFont)
{
    m_titleFont = titleFont;
    m_titleLabel->setFont(titleFont);
    if (m_titleSized)
        placeTitle();
}

void ButtonWithIcon::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_iconImageView->setImage(highlighted ? m_highlightedIcon : m_icon);
}

void ButtonWithIcon::setEnabled(bool enabled)
{
    // Only the flag, cursor and focus change; the widget itself stays enabled and still receives
    // presses, so pressEnded has to check the flag.
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void ButtonWithIcon::pressBegan()
{
    setHighlighted(true);
}

void ButtonWithIcon::pressEnded(bool counted)
{
    // The normal icon returns even when the release does not count, and before clicked(), so that
    // slots find the button released.
    setHighlighted(false);
    if (counted && m_enabled)
        emit clicked();
}

void ButtonWithIcon::mouseMoveEvent(QMouseEvent *event)
{
    // The move is not passed to the base class, so dragging does not alter the pressed look.
    event->accept();
}

void ButtonWithIcon::resizeEvent(QResizeEvent *event)
{
    StyledButton::resizeEvent(event);
    // Until a title is set the label spans the room beside the icon; afterwards its frame
    // follows the title (and the vertical centre follows the height).
    if (m_titleSized)
        placeTitle();
    else
        m_titleLabel->setGeometry(kTitleX, 0, qMax(0, width() - kTitleX), height());
}
