#include "Images.h"

#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace Images {

namespace {

QString atTwoX(const QString &path)
{
    if (!path.endsWith(".png"_L1))
        return path + u"@2x"_s;
    return path.left(path.size() - 4) + u"@2x.png"_s;
}

// Every picture of the set is a PNG: naming the format spares the reader asking each image
// plugin installed on the system whether it knows the file, which loads every one of them.
QPixmap readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// An icon whose pictures are read when it is first drawn or measured, not when the control
// showing it is built: the window holds many, most of them on screens not shown yet, and
// reading them all would hold up the first screen.
class LazyIconEngine final : public QIconEngine
{
public:
    // knownToExist: the pictures are there, so isNull() need not read them.
    LazyIconEngine(std::function<QIcon()> load, bool knownToExist)
        : m_load(std::move(load))
        , m_knownToExist(knownToExist)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // At 1x here: QIcon asks for the device's pixel size and sets the ratio itself.
        return loaded().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size,
                         QIcon::Mode mode,
                         QIcon::State state,
                         qreal scale) override
    {
        return loaded().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return loaded().availableSizes(mode, state);
    }
    bool isNull() override { return !m_knownToExist && loaded().isNull(); }
    QString key() const override { return u"PavlexLazyIconEngine"_s; }
    QIconEngine *clone() const override
    {
        auto *copy = new LazyIconEngine(m_load, m_knownToExist);
        copy->m_icon = m_icon;
        return copy;
    }

private:
    const QIcon &loaded()
    {
        if (!m_icon)
            m_icon = m_load();
        return *m_icon;
    }

    std::function<QIcon()> m_load;
    bool m_knownToExist = false;
    std::optional<QIcon> m_icon;
};

} // namespace

QString resourcePath(const QString &name)
{
    return u":/images/"_s + name;
}

bool exists(const QString &name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QPixmap pixmap(const QString &name, qreal devicePixelRatio)
{
    const bool hiDpi = devicePixelRatio > 1.0;
    const QString key = u"pavlex-image:"_s + name + (hiDpi ? u"@2x" : u"");
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    const QString path = resourcePath(name);
    if (hiDpi)
        result = readPng(atTwoX(path));
    if (!result.isNull())
        result.setDevicePixelRatio(2.0);
    else
        result = readPng(path);
    if (result.isNull())
        return QPixmap();
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString &name)
{
    if (!exists(name))
        return QIcon();
    const QString path = resourcePath(name);
    return QIcon(new LazyIconEngine(
        [path] {
            // Both resolutions, as separate sizes: the icon picks the one that fits.
            QIcon icon;
            icon.addPixmap(readPng(path));
            if (QFile::exists(atTwoX(path)))
                icon.addPixmap(readPng(atTwoX(path)));
            return icon;
        },
        true));
}

QIcon lazyIcon(std::function<QIcon()> load)
{
    return QIcon(new LazyIconEngine(std::move(load), false));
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
