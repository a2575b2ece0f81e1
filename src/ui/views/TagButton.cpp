/*
 * Draws one tag as three child widgets over the button: background, shortened title and delete
 * picture. Setting the title measures the text, sizes the button from it and places the children
 * again. A press switches the background picture, and the release restores it before sending
 * clicked().
 */
#include "TagButton.h"

#include "Color.h"
#include "Fonts.h"
#include "ImageView.h"
#include "RoundedView.h"
#include "TextFieldGeometry.h"
#include "Theme.h"

#include <QCoreApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDeleteSize = 12;
constexpr int kDeleteRightMargin = 6;

} // namespace

TagButton::TagButton(QWidget *parent)
    : StyledButton(parent)
    , m_backgroundView(new RoundedView(6, this))
    , m_titleLabel(TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter))
    , m_deleteImageView(new ImageView(this))
{
    m_backgroundView->lower();
    setCursor(Qt::PointingHandCursor);
    m_titleLabel->setFont(Fonts::helveticaNeue(12));
    TextFieldGeometry::setTextColor(m_titleLabel, Theme::onAccent());
    m_deleteImageView->setImageName(u"illustration_delete_tag.png"_s);
    // The picture takes no mouse events, so a press on it lands on the button itself.
    m_deleteImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(40, kHeight);
    // Before the widget is shown its resize event is held back, so the children are placed here
    // directly.
    placeSubviews();
}

TagButton::~TagButton() = default;

// A text 100 wide gets a label of 105; one 300 wide is capped at 265.
int TagButton::labelWidthForTextWidth(int textWidth)
{
    return textWidth <= kMaxTextWidth ? textWidth + 5 : kMaxTextWidth + 5;
}

void TagButton::setTitleString(const QString &titleString)
{
    m_titleString = titleString;
    setAccessibleTitle(titleString);
    setAccessibleName(titleString);
    setAccessibleDescription(QCoreApplication::translate("TagButton", "Tag; press to remove it"));
    setToolTip(titleString);
    const int textWidth = QFontMetrics(m_titleLabel->font()).horizontalAdvance(titleString);
    const int labelWidth = labelWidthForTextWidth(textWidth);
    resize(labelWidth + 40, height());
    // Needed even after resize(): a new title of equal width changes no size, so no resize event
    // would refresh the text.
    placeSubviews();
}

void TagButton::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_backgroundView->setType(highlighted ? Theme::ViewType::BlueSmallPressed
                                          : Theme::ViewType::BlueSmall);
}

QSize TagButton::sizeHint() const
{
    return size();
}

void TagButton::placeSubviews()
{
    m_backgroundView->setGeometry(rect());
    // Undoes the + 40 of setTitleString(): the label ends 30 from the right edge, 12 short of the
    // delete picture.
    const int labelWidth = qMax(0, width() - 40);
    const int t = TextFieldGeometry::drawnSize(m_titleString, m_titleLabel->font()).height();
    m_titleLabel->setGeometry(kLabelX, (height() - t) / 2, labelWidth, t);
    m_titleLabel->setText(
        QFontMetrics(m_titleLabel->font()).elidedText(m_titleString, Qt::ElideRight, labelWidth));
    m_deleteImageView->setGeometry(width() - kDeleteRightMargin - kDeleteSize,
                                   (height() - kDeleteSize) / 2,
                                   kDeleteSize,
                                   kDeleteSize);
}

void TagButton::pressBegan()
{
    setHighlighted(true);
}

void TagButton::pressEnded(bool counted)
{
    // The release counts wherever it happens: a press that began on the tag removes it.
    if (!m_highlighted)
        return;
    // Cleared before clicked() is sent, because the receiver may remove this button.
    setHighlighted(false);
    if (counted)
        emit clicked();
}

void TagButton::resizeEvent(QResizeEvent *event)
{
    StyledButton::resizeEvent(event);
    placeSubviews();
}
