#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

// The application's pictures live in the Qt resources under ":/images", each as a 1x file and
// an "@2x" variant. Screens and controls name them by file name ("icon_user.png").
namespace Images {

// ":/images/<name>".
QString resourcePath(const QString &name);

// True when the 1x picture of that name is among the resources.
bool exists(const QString &name);

// The picture for drawing on a device of the given pixel ratio: the @2x file, with its
// device pixel ratio set, on high-density screens, the 1x file elsewhere. Cached.
QPixmap pixmap(const QString &name, qreal devicePixelRatio);

// The picture with both of its resolutions, for controls that show an image; read when it is
// first drawn or measured. Null when the name is unknown.
QIcon icon(const QString &name);

// An icon that calls load() when it is first drawn or measured.
QIcon lazyIcon(std::function<QIcon()> load);

// The pixel ratio a painter really draws at: the device's, or the scale of its transform when
// that is larger (a widget rendered into a 2x image paints through a scaled painter).
qreal drawingRatio(const QPainter &painter);

// The logical (1x) size of a picture; empty when unknown.
QSize size(const QString &name);

} // namespace Images
