/*
 * Draws an icon centred and never enlarged, then up to two caption lines placed relative to the
 * picture. The setters store their values and ask for a repaint; sizes are worked out afresh in
 * paintEvent(), so a resized view needs no other bookkeeping.
 */
#include "ImageView.h"

#include "Images.h"
#include "Theme.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageView::setImage(const QIcon &image)
{
    m_image = image;
    m_imageName.clear();
    update();
}

void ImageView::setImageName(const QString &name)
{
    setImage(Images::icon(name));
    // Set after setImage(), which clears the name: an icon given directly has none.
    m_imageName = name;
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // The largest size the icon offers at 1x, limited to the view.
    const QList<QSize> sizes = m_image.availableSizes();
    QSize natural = sizes.isEmpty() ? size() : sizes.constFirst();
    // The narrowest size wins: of 100 and 200 pixel wide pictures, 100 is taken as the natural
    // width.
    for (const QSize &s : sizes) {
        if (s.width() < natural.width())
            natural = s;
    }
    // A 200 x 100 picture in a 100 x 100 view is bounded to 100 x 100, then shown at 100 x 50.
    const QSize shown = natural.scaled(size().boundedTo(natural), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_image.pixmap(shown, Images::drawingRatio(p)));
    if (m_captionTitle.isEmpty() && m_captionDetail.isEmpty())
        return;
    // The lines sit 96 and 120 points down a picture of its natural size.
    const qreal scale = natural.height() > 0 ? qreal(shown.height()) / natural.height() : 1;
    // Positions follow the picture's scale but the fonts do not: at half size the first line
    // starts at 48, in a box 12 high.
    const auto line =
        [&](qreal top, qreal height, const QString &text, const QFont &font, const QColor &color) {
            const QRect r(target.left(),
                          target.top() + qRound(top * scale),
                          target.width(),
                          qRound(height * scale));
            p.setFont(font);
            p.setPen(color);
            p.drawText(r,
                       Qt::AlignCenter,
                       QFontMetrics(font).elidedText(text, Qt::ElideRight, r.width() - 8));
        };
    line(96, 24, m_captionTitle, Theme::boldFont(15), Theme::text());
    line(120, 20, m_captionDetail, Theme::font(13), Theme::muted());
}

void ImageView::setCaption(const QString &title, const QString &detail)
{
    m_captionTitle = title;
    m_captionDetail = detail;
    update();
}
