#include "TagButton.h"

#include "Color.h"
#include "Fonts.h"
#include "ImageView.h"
#include "RoundedView.h"
#include "TextFieldGeometry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kDeleteSize = 12;
constexpr int kDeleteRightMargin = 6;

// The keyboard focus ring, drawn over the button's parts.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x00, 0x5f, 0x85), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
};

} // namespace

TagButton::TagButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_backgroundView(new RoundedView(6, this))
    , m_titleLabel(TextFieldGeometry::makeTitleLabel(this, Qt::AlignLeft | Qt::AlignVCenter))
    , m_deleteImageView(new ImageView(this))
    , m_focusRing(new FocusRing(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_titleLabel->setFont(Fonts::helveticaNeue(12));
    TextFieldGeometry::setTextColor(m_titleLabel, Qt::white);
    m_deleteImageView->setImageName(u"illustration_delete_tag.png"_qs);
    m_deleteImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::pressed, this, &TagButton::updateBackground);
    connect(this, &QAbstractButton::released, this, &TagButton::updateBackground);
    resize(40, kHeight);
    placeSubviews();
}

TagButton::~TagButton() = default;

int TagButton::labelWidthForTextWidth(int textWidth)
{
    return textWidth <= kMaxTextWidth ? textWidth + 5 : kMaxTextWidth + 5;
}

void TagButton::setTitleString(const QString &titleString)
{
    m_titleString = titleString;
    setText(titleString);
    setAccessibleName(titleString);
    setAccessibleDescription(u"Tag; press to remove it"_qs);
    setToolTip(titleString);
    const int textWidth = QFontMetrics(m_titleLabel->font()).horizontalAdvance(titleString);
    const int labelWidth = labelWidthForTextWidth(textWidth);
    resize(labelWidth + 40, height());
    placeSubviews();
}

void TagButton::setHighlighted(bool highlighted)
{
    setDown(highlighted);
    updateBackground();
}

QSize TagButton::sizeHint() const
{
    return size();
}

void TagButton::placeSubviews()
{
    m_backgroundView->setGeometry(rect());
    m_focusRing->setGeometry(rect());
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

void TagButton::updateBackground()
{
    m_backgroundView->setType(isDown() ? 7 : 6);
}

void TagButton::paintEvent(QPaintEvent *)
{
    // The parts draw themselves; the type follows the pressed state.
    if (m_backgroundView->type() != (isDown() ? 7 : 6))
        updateBackground();
}

bool TagButton::hitButton(const QPoint &pos) const
{
    // A press that began on the tag removes it wherever the mouse goes up.
    static_cast<void>(pos);
    return true;
}

void TagButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TagButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeSubviews();
}

void TagButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    m_focusRing->raise();
    m_focusRing->show();
}

void TagButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    m_focusRing->hide();
}
