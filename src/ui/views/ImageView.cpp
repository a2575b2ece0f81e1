/*
 * Paints an icon centred in the widget, shrinking it to fit but never enlarging it.
 */
#include "ImageView.h"

#include "Images.h"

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
    // setImage() clears the stored name, so the name has to be assigned after it.
    m_imageName = name;
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // The largest size the icon offers at 1x, limited to the view.
    const QList<QSize> sizes = m_image.availableSizes();
    QSize natural = sizes.isEmpty() ? size() : sizes.constFirst();
    // The narrowest entry wins, so the larger size of an @2x file is not taken as the natural one.
    for (const QSize &s : sizes) {
        if (s.width() < natural.width())
            natural = s;
    }
    // A 32 x 32 picture in a 20 x 40 view is shown at 20 x 20.
    const QSize shown = natural.scaled(size().boundedTo(natural), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_image.pixmap(shown, Images::drawingRatio(p)));
}
