/*
 * Loads pictures from the Qt resources, as a cached QPixmap for custom painting or as a QIcon for
 * controls. Painting code gets its ratio from drawingRatio() and passes it to pixmap(), which
 * picks the file.
 */
#include "Images.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace Images {

namespace {

QString atTwoX(const QString &path)
{
    if (!path.endsWith(QLatin1String(".png")))
        return path + QStringLiteral("@2x");
    return path.left(path.size() - 4) + QStringLiteral("@2x.png");
}

} // namespace

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/images/") + name;
}

bool exists(const QString &name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString &name, qreal devicePixelRatio)
{
    const bool hiDpi = devicePixelRatio > 1.0;
    // Each resolution has its own key, so a 1x request is not answered with an @2x pixmap.
    const QString key = QStringLiteral("pavlex-image:") + name + (hiDpi ? u"@2x" : u"");
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    const QString path = resourcePath(name);
    // Any ratio above 1, such as 1.25, takes the @2x file; when that cannot be loaded, the 1x file
    // is used and keeps its own ratio.
    if (hiDpi && result.load(atTwoX(path))) {
        result.setDevicePixelRatio(2.0);
    } else if (!result.load(path)) {
        return QPixmap();
    }
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString &name)
{
    if (!exists(name))
        return QIcon();
    QIcon result;
    const QString path = resourcePath(name);
    result.addFile(path);
    if (QFile::exists(atTwoX(path)))
        result.addFile(atTwoX(path));
    return result;
}

qreal drawingRatio(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    // The determinant is the area factor: scaling by 2 both ways gives 4, whose root is 2.
    const qreal scale = std::sqrt(std::abs(t.determinant()));
    const qreal device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    return qMax(device, scale);
}

QSize size(const QString &name)
{
    const QPixmap p = pixmap(name, 1.0);
    return p.isNull() ? QSize() : p.size();
}

} // namespace Images
