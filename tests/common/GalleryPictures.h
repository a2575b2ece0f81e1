#pragma once

// Where the galleries' pictures go and how each one is drawn: at 1x and 2x, on white, as
// <name>.png and <name>@2x.png, and only when no label in it has its text cut off.

#include "GalleryChecks.h"
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace GalleryPictures {

// Points out at the gallery folder under the build tree, made if need be.
inline void openFolder(QDir *out)
{
    out->setPath(TestSupport::galleryFolder());
    QVERIFY(out->mkpath(u"."_s));
    qInfo("Gallery pictures go to %s", qPrintable(out->absolutePath()));
}

inline void save(QWidget *widget, const QDir &out, const QString &name)
{
    for (int scale : {1, 2}) {
        QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        widget->render(&image);
        const QString file = out.filePath(name + (scale == 2 ? u"@2x.png"_s : u".png"_s));
        QVERIFY2(image.save(file), qPrintable(file));
    }
    const QStringList clipped = GalleryChecks::clippedLabels(widget);
    QVERIFY2(clipped.isEmpty(), qPrintable(name + u": text cut off: "_s + clipped.join(u"; "_s)));
}

} // namespace GalleryPictures
