#include "ButtonWithImage.h"

#include "Images.h"

#include <QMouseEvent>
#include <QPainter>

ButtonWithImage::ButtonWithImage(QWidget *parent)
    : StyledButton(parent)
{
    updateCursor();
}

void ButtonWithImage::updateCursor()
{
    setCursor(isInert() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(isInert() ? Qt::NoFocus : Qt::StrongFocus);
}

void ButtonWithImage::showImage(const QIcon &image)
{
    m_image = image;
    update();
}

void ButtonWithImage::setNormalImage(const QIcon &image)
{
    m_normalImage = image;
    if (!m_highlighted && !m_selected)
        showImage(image);
}

void ButtonWithImage::setHighlightedImage(const QIcon &image)
{
    m_highlightedImage = image;
    if (m_highlighted)
        showImage(image);
}

void ButtonWithImage::setSelectedImage(const QIcon &image)
{
    m_selectedImage = image;
    if (m_selected)
        showImage(image);
}

void ButtonWithImage::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    showImage(highlighted ? m_highlightedImage : m_normalImage);
}

void ButtonWithImage::setSelected(bool selected)
{
    m_selected = selected;
    showImage(selected ? m_selectedImage : m_normalImage);
    updateCursor();
}

void ButtonWithImage::setDisableAfterSelected(bool disableAfterSelected)
{
    m_disableAfterSelected = disableAfterSelected;
    updateCursor();
}

void ButtonWithImage::pressBegan()
{
    // An inert button takes the press so that nothing beneath reacts, and shows nothing.
    m_pressed = !isInert();
    if (m_pressed)
        setHighlighted(true);
}

void ButtonWithImage::pressEnded(bool counted)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (isInert())
        return;
    setHighlighted(false);
    if (!counted)
        return;
    if (!m_selectedImage.isNull()) {
        if (m_disableAfterSelected)
            setSelected(true);
        else
            setSelected(!m_selected);
    }
    emit clicked();
}

void ButtonWithImage::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging changes nothing, in or out of the button.
    event->accept();
}

void ButtonWithImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QSize natural;
    for (const QSize &s : m_image.availableSizes()) {
        if (natural.isEmpty() || s.width() < natural.width())
            natural = s;
    }
    if (natural.isEmpty())
        natural = size();
    const QSize shown = natural.scaled(size().boundedTo(natural), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_image.pixmap(shown, Images::drawingRatio(p)));
}
