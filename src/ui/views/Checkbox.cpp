/*
 * Routes a release, a click() and an outside toggle() into the button's checked state and answers
 * each with one clicked(). The toggled() handler swaps the picture whichever route was taken,
 * while m_changingSelection tells it whether clicked() is its own job or the caller's. A new
 * title, font or size leads to placeSubviews(), which also refreshes the focus ring.
 */
#include "Checkbox.h"

#include "Fonts.h"
#include "ImageView.h"
#include "TextFieldGeometry.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kBoxWidth = 15;
constexpr int kBoxHeight = 13;
constexpr int kTitleX = 20;
} // namespace

Checkbox::Checkbox(QWidget *parent)
    : StyledButton(parent)
    , m_titleColor(0x44, 0x44, 0x44)
    , m_titleFont(Fonts::helveticaNeue(13))
    , m_checkboxImageView(new ImageView(this))
    , m_titleLabel(TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter))
{
    m_titleLabel->setFont(m_titleFont);
    TextFieldGeometry::setTextColor(m_titleLabel, m_titleColor);
    m_checkboxImageView->setImageName(u"checkbox_unchecked.png"_s);
    // QAbstractButton ignores setChecked() while it is not checkable, so without this the
    // selection could not change.
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, [this](bool selected) {
        showSelection(selected);
        // toggle() from outside: the same as a release.
        if (!m_changingSelection)
            emit clicked();
    });
    placeSubviews();
}

void Checkbox::setTitleString(const QString &titleString)
{
    m_titleString = titleString;
    setAccessibleTitle(titleString);
    m_titleLabel->setText(titleString);
    placeSubviews();
}

void Checkbox::setTitleColor(const QColor &titleColor)
{
    m_titleColor = titleColor;
    TextFieldGeometry::setTextColor(m_titleLabel, titleColor);
}

void Checkbox::setTitleFont(const QFont &titleFont)
{
    m_titleFont = titleFont;
    m_titleLabel->setFont(titleFont);
    placeSubviews();
}

void Checkbox::setSelected(bool selected)
{
    // setChecked() emits toggled() before it returns, so the flag must be up around the call;
    // otherwise the handler would emit clicked() for a selection set by code.
    const QScopedValueRollback changing(m_changingSelection, true);
    setChecked(selected);
}

void Checkbox::showSelection(bool selected)
{
    m_checkboxImageView->setImageName(selected ? u"checkbox_checked.png"_s
                                               : u"checkbox_unchecked.png"_s);
}

void Checkbox::nextCheckState()
{
    setSelected(!isChecked());
}

void Checkbox::placeSubviews()
{
    m_checkboxImageView->setGeometry(0, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight);
    // Title: x 20, height t, y = (height - t) * 0.5 - 3, with t the text's drawn height.
    const int t = TextFieldGeometry::drawnSize(m_titleString, m_titleFont).height();
    // floor() matters once y is negative: before kLabelOffset, height 21 and t 16 give -0.5, which
    // goes down to -1, where a plain cast would give 0.
    const int y = int(std::floor((height() - t) * 0.5 - 3 + TextFieldGeometry::kLabelOffset));
    m_titleLabel->setGeometry(kTitleX, y, qMax(0, width() - kTitleX), t);
    updateFocusRing();
}

QRect Checkbox::focusRingRect() const
{
    if (m_titleString.isEmpty())
        return rect();
    const int textWidth = TextFieldGeometry::drawnSize(m_titleString, m_titleFont).width();
    // With a text 60 wide and room to spare, the ring spans x 16 to 86, leaving column 15 free
    // beside the box.
    const int left = kTitleX - 4;
    const int right = qMin(width(), kTitleX + textWidth + 6);
    return QRect(left, 0, qMax(0, right - left), height());
}

void Checkbox::mousePressEvent(QMouseEvent *event)
{
    // Nothing happens on press, whichever button: the check box reacts when the left one
    // goes up.
    event->accept();
}

void Checkbox::pressEnded(bool counted)
{
    if (!counted)
        return;
    nextCheckState();
    // setSelected() kept the toggled() handler quiet, so a release emits clicked() here; for
    // click() the base class does it.
    emit clicked();
}

void Checkbox::resizeEvent(QResizeEvent *event)
{
    StyledButton::resizeEvent(event);
    placeSubviews();
}
