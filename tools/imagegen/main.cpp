// pavlex-imagegen: draws every picture of the application (backgrounds, buttons, icons,
// illustrations) into a folder, each at 1x and as an @2x variant.
//
// All of the look lives here, so that it can be changed in one place: the palette, the
// corner radii and the glyphs. Stretchable backgrounds are drawn as one whole shape and then
// cut into caps and centre (or nine parts), which keeps the joins seamless at every scale.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

namespace Palette {
const QColor primary(0x00, 0xa9, 0xe8);        // "#00a9e8": primary actions, selection
const QColor primaryPressed(0x00, 0x8e, 0xc4); // the same, pressed
const QColor primarySoft(0x9c, 0xdc, 0xf5);    // encoded progress, light accents
const QColor primaryTint(0xe6, 0xf6, 0xfd);    // illustration backdrops
const QColor yellow(0xf5, 0xa6, 0x23);         // the upload button
const QColor yellowPressed(0xdc, 0x8e, 0x0e);
const QColor dark(0x44, 0x44, 0x44);  // "#444444"
const QColor text(0x66, 0x66, 0x66);  // "#666666"
const QColor muted(0x99, 0x99, 0x99); // "#999999"
const QColor border(0xd3, 0xd8, 0xdc);
const QColor borderStrong(0xc2, 0xc8, 0xcd);
const QColor fieldGrey(0xf1, 0xf3, 0xf4);
const QColor buttonGrey(0xef, 0xf0, 0xf1);
const QColor buttonGreyPressed(0xdf, 0xe1, 0xe3);
const QColor track(0xe7, 0xea, 0xed);
const QColor danger(0xe5, 0x53, 0x4b);
const QColor green(0x3f, 0xae, 0x7a); // pictures in the file list
// glyphMedia and glyphDesktop compare their ink with this exact colour to choose what shines
// through their openings, so a caller that wants the white-on-blue look must pass this constant
// and not a near white.
const QColor white(Qt::white);
} // namespace Palette

using DrawFn = std::function<void(QPainter &, const QRectF &)>;

// The size is in pixels, not typographic points, so the text does not depend on a screen's
// resolution. The painter's coordinates are scaled by render, so 17 here comes out as 34 image
// pixels in the @2x file. Fractions are rounded to whole pixels.
QFont uiFont(qreal pixelSize, bool bold)
{
    QFont font(u"Nimbus Sans"_s);
    // Steers the font matching to another sans serif when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

// A rounded rectangle whose 1-point border falls exactly on device pixels.
QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Paints a border as two nested fills instead of a stroke: the whole shape in the stroke colour,
// then the same shape one point smaller on every side in the fill. A 1-point pen would straddle
// the edge and blur. Leaving out the stroke passes an invalid colour, which means no border. With
// a translucent fill the stroke colour would show through the middle.
void roundedBox(QPainter &p,
                const QRectF &rect,
                qreal radius,
                const QColor &fill,
                const QColor &stroke = QColor())
{
    // The pen stays off on return and the brush stays set to the fill. buttonFace, drawMonitor and
    // others go on drawing with that pen state.
    p.setPen(Qt::NoPen);
    if (stroke.isValid()) {
        p.setBrush(stroke);
        p.drawPath(roundedPath(rect, radius));
        p.setBrush(fill);
        // The inner radius is one less than the outer, so the border keeps its thickness round the
        // corners: an outer radius of 5 gives an inner one of 4. The qMax keeps a radius below 1
        // from turning negative.
        p.drawPath(roundedPath(rect.adjusted(1, 1, -1, -1), qMax<qreal>(0, radius - 1)));
    } else {
        p.setBrush(fill);
        p.drawPath(roundedPath(rect, radius));
    }
}

// A flat button face with a slightly darker bottom lip, which gives it just enough depth to
// read as pressable without gradients.
void buttonFace(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill)
{
    // The darker shape fills the whole rectangle and the face drawn over it stops one point short
    // of the bottom, so the lip is exactly that uncovered point. The second path needs no setPen
    // because roundedBox has switched the pen off.
    roundedBox(p, rect, radius, fill.darker(112));
    p.setBrush(fill);
    p.drawPath(roundedPath(rect.adjusted(0, 0, 0, -1), radius));
}

// Turns drawing functions into PNG files. Each public method has render draw the picture at the
// wanted scale, cuts it up if need be, and writes the result. A file that cannot be written is
// reported and counted but does not stop the run, so one run names every failure. Drawing
// functions are called before the method returns and are not kept.
class Generator
{
public:
    // The folder must already exist, since save does not create it; main does that before it
    // builds the generator.
    explicit Generator(const QDir &out)
        : m_out(out)
    {}

    int failures() const { return m_failures; }
    // Counts files, not pictures: one call of single adds two when both scales are written.
    int written() const { return m_written; }

    // Draws afresh for each scale instead of enlarging the 1x image, so a 26-point icon gives a
    // 26-pixel file and a sharp 52-pixel one.
    void single(const QString &name, QSizeF size, const DrawFn &draw)
    {
        for (int scale : {1, 2})
            save(name, scale, render(size, scale, draw));
    }

    // Left cap, one stretchable centre column and right cap, cut from one drawn shape.
    void threePart(const QString &left,
                   const QString &center,
                   const QString &right,
                   qreal height,
                   int leftCap,
                   int rightCap,
                   const DrawFn &draw)
    {
        // The spare width between the caps, in points. It puts the sampled column 4 points away
        // from either cap, clear of the smoothed corners. For that to hold, each cap must be at
        // least as wide as the corner radius.
        const int middle = 8;
        // With caps of 7 the shape is 7 + 8 + 7 = 22 points wide, or 44 pixels at scale 2.
        const QSizeF size(leftCap + middle + rightCap, height);
        for (int scale : {1, 2}) {
            const QImage whole = render(size, scale, draw);
            const int h = whole.height();
            // An empty name skips that part, which is how the grey text field writes a left cap
            // alone.
            if (!left.isEmpty())
                save(left, scale, whole.copy(0, 0, leftCap * scale, h));
            // The centre is one point wide, that is, scale pixels. With a cap of 7 at scale 2 it
            // is cut at x = (7 + 4) * 2 = 22 and is 2 pixels wide. It can be stretched sideways
            // only if the drawing does not change along x in this region.
            if (!center.isEmpty())
                save(center, scale, whole.copy((leftCap + middle / 2) * scale, 0, scale, h));
            // Starts where the middle ends, at (7 + 8) * 2 = 30 in the same example, and runs 14
            // pixels to the image's right edge at 44.
            if (!right.isEmpty())
                save(right, scale, whole.copy((leftCap + middle) * scale, 0, rightCap * scale, h));
        }
    }

    // Corners, edges and centre of a box, named prefix + part + ".png".
    void ninePart(const QString &prefix, int corner, const DrawFn &draw)
    {
        const int middle = 8;
        // The box is square and its four corners are equal, so one corner size serves both
        // directions. A corner of 6 gives a side of 20 points.
        const int side = 2 * corner + middle;
        for (int scale : {1, 2}) {
            const QImage whole = render(QSizeF(side, side), scale, draw);
            // From here on the values are image pixels. For a corner of 6 at scale 2: c = 12, mid
            // = 20, far = 28, and far + c = 40 is the full width of the image.
            const int c = corner * scale;
            const int mid = (corner + middle / 2) * scale;
            const int far = (corner + middle) * scale;
            auto part = [&](const char *name, int x, int y, int w, int h) {
                save(prefix + QLatin1StringView(name) + u".png"_s, scale, whole.copy(x, y, w, h));
            };
            part("topleft", 0, 0, c, c);
            // Edges are one point thick along the direction in which they stretch and a full
            // corner deep across it; the centre is a single point square.
            part("topedge", mid, 0, scale, c);
            part("topright", far, 0, c, c);
            part("leftedge", 0, mid, c, scale);
            part("center", mid, mid, scale, scale);
            part("rightedge", far, mid, c, scale);
            part("bottomleft", 0, far, c, c);
            part("bottomedge", mid, far, scale, c);
            part("bottomright", far, far, c, c);
        }
    }

    // One image at exactly its pixel size, at a path of its own (the icon theme's layout).
    void exact(const QString &path, int pixels, const DrawFn &draw)
    {
        // The size is already in pixels, so the scale is 1 and the drawing function gets a
        // rectangle measured in pixels. The path is used as given and is not placed under m_out.
        QImage image = render(QSizeF(pixels, pixels), 1, draw);
        image.setDevicePixelRatio(1);
        // The folder is created first because a theme's size folders may not exist yet. If that
        // fails, the save is not tried and the file counts as one failure.
        if (QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG")) {
            ++m_written;
        } else {
            QTextStream(stderr) << "cannot write " << path << '\n';
            ++m_failures;
        }
    }

private:
    // Gives the drawing function a canvas measured in points, whatever the scale, so no drawing
    // code has to know about @2x. The origin is at the top left and the rectangle passed on covers
    // the whole picture.
    static QImage render(QSizeF size, int scale, const DrawFn &draw)
    {
        // A fractional size is rounded up, so the last partly covered pixel is kept.
        QImage image(qCeil(size.width() * scale),
                     qCeil(size.height() * scale),
                     QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Without this, the areas the drawing leaves empty
        // would contain garbage instead of being see-through.
        image.fill(Qt::transparent);
        // Set before the painter is opened, so that the painter maps points to pixels: at scale 2
        // a line from 0 to 26 covers 52 pixels.
        image.setDevicePixelRatio(scale);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(p, QRectF(QPointF(0, 0), size));
        return image;
    }

    // The image is taken by value because its pixel ratio is changed here; the caller's copy keeps
    // its own.
    void save(const QString &name, int scale, QImage image)
    {
        QString file = name;
        if (scale != 1) {
            file.chop(4); // ".png"
            file += u"@%1x.png"_s.arg(scale);
        }
        image.setDevicePixelRatio(1);
        if (image.save(m_out.filePath(file), "PNG")) {
            ++m_written;
        } else {
            QTextStream(stderr) << "cannot write " << m_out.filePath(file) << '\n';
            // The run goes on after this; main turns a count above zero into exit status 1.
            ++m_failures;
        }
    }

    QDir m_out;
    int m_failures = 0;
    int m_written = 0;
};

// ---------------------------------------------------------------------------------------
// Glyphs, drawn inside a square box (usually 16 points in a 26-point icon).

QPen strokePen(const QColor &color, qreal width)
{
    // Round caps reach half the pen width beyond the end points, so callers must leave that much
    // room inside the picture. They also turn drawPoint into a round dot, which drawWarningDisc
    // uses.
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawUser(QPainter &p, const QRectF &box, const QColor &color)
{
    // All measures are fractions of the width, so the box is expected to be square. In a 16-point
    // box the head has a radius of 3.36 and its centre lies 4.8 below the top.
    const qreal s = box.width();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(box.center().x(), box.top() + s * 0.30), s * 0.21, s * 0.21);
    QPainterPath body;
    const QRectF shoulders(box.left() + s * 0.12, box.top() + s * 0.58, s * 0.76, s * 0.62);
    body.moveTo(shoulders.left(), box.bottom() - s * 0.04);
    // Angles count anticlockwise from three o'clock, so starting at 180 and sweeping by -180 runs
    // from the left over the top to the right. Only this upper half of the ellipse is used; its
    // lower half would reach below the box, to 1.2 times its height.
    body.arcTo(shoulders, 180, -180);
    body.lineTo(shoulders.right(), box.bottom() - s * 0.04);
    body.closeSubpath();
    p.drawPath(body);
}

void drawHome(QPainter &p, const QRectF &box, const QColor &color)
{
    const qreal s = box.width();
    const qreal x = box.left();
    const qreal y = box.top();
    // The roof is a stroked line and the walls a filled shape. The walls peak at 0.26 while the
    // roof line peaks at 0.12, which leaves a thin gap between the two even after the stroke's
    // thickness.
    p.setPen(strokePen(color, s * 0.11));
    p.setBrush(Qt::NoBrush);
    QPainterPath roof;
    roof.moveTo(x + s * 0.08, y + s * 0.50);
    roof.lineTo(x + s * 0.50, y + s * 0.12);
    roof.lineTo(x + s * 0.92, y + s * 0.50);
    p.drawPath(roof);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath house;
    house.moveTo(x + s * 0.22, y + s * 0.50);
    house.lineTo(x + s * 0.50, y + s * 0.26);
    house.lineTo(x + s * 0.78, y + s * 0.50);
    house.lineTo(x + s * 0.78, y + s * 0.92);
    // The outline itself runs up and round the doorway, from 0.58 to 0.42 across and up to 0.66,
    // so the door is transparent and works on any background.
    house.lineTo(x + s * 0.58, y + s * 0.92);
    house.lineTo(x + s * 0.58, y + s * 0.66);
    house.lineTo(x + s * 0.42, y + s * 0.66);
    house.lineTo(x + s * 0.42, y + s * 0.92);
    house.lineTo(x + s * 0.22, y + s * 0.92);
    house.closeSubpath();
    p.drawPath(house);
}

void drawRetry(QPainter &p, const QRectF &box, const QColor &color)
{
    const qreal s = box.width();
    const QRectF ring = box.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14);
    p.setPen(strokePen(color, s * 0.12));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 100 to 390 degrees, which is the same as 30, and leaves a gap of 70 degrees at the
    // upper right for the arrow head.
    p.drawArc(ring, 100 * 16, 290 * 16);
    // Arrow head at the arc's start (top, pointing to the right).
    const qreal r = ring.width() / 2;
    const qreal a = qDegreesToRadians(100.0);
    // The sine is subtracted because y grows downwards in the image while the angle is counted
    // upwards.
    const QPointF tip(ring.center().x() + r * std::cos(a), ring.center().y() - r * std::sin(a));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath head;
    head.moveTo(tip + QPointF(s * 0.22, 0));
    head.lineTo(tip + QPointF(-s * 0.04, -s * 0.19));
    head.lineTo(tip + QPointF(-s * 0.04, s * 0.19));
    head.closeSubpath();
    p.drawPath(head);
}

// The strokes run from corner to corner of the box and their round ends stick out by half the
// width, so the box has to be smaller than the area the cross may cover.
void drawCross(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    p.setPen(strokePen(color, width));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void drawCheck(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    p.setPen(strokePen(color, width));
    // drawPath also fills open paths. A brush left over from the shape beneath would fill the
    // inside of the tick.
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    // The tick goes from the left edge, a little below the middle, down to the bottom at 38% of
    // the width and up to the top right corner. It fills its box exactly, apart from the pen's
    // thickness.
    tick.moveTo(box.left(), box.top() + box.height() * 0.55);
    tick.lineTo(box.left() + box.width() * 0.38, box.bottom());
    tick.lineTo(box.right(), box.top());
    p.drawPath(tick);
}

// An amber disc with a white exclamation mark, in the proportions of the 36-point one.
void drawWarningDisc(QPainter &p, const QPointF &center, qreal radius)
{
    // The mark is laid out for a radius of 36 and scaled from there. For a radius of 21 the unit
    // is about 0.58, so the 7-unit stroke becomes about 4.1 points.
    const qreal unit = radius / 36;
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::yellow);
    p.drawEllipse(center, radius, radius);
    p.setPen(strokePen(Palette::white, 7 * unit));
    p.drawLine(center + QPointF(0, -17 * unit), center + QPointF(0, 5 * unit));
    p.drawPoint(center + QPointF(0, 18 * unit));
}

// The size is the triangle's height; its width is 0.88 of that. The tip lies 0.5 to the right of
// the centre and the base 0.38 to the left, so the centre of mass falls about 0.09 of the size to
// the left. The small offsets to the right that most callers add make up for it.
void drawPlay(QPainter &p, const QPointF &center, qreal size, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath tri;
    tri.moveTo(center + QPointF(-size * 0.38, -size * 0.5));
    tri.lineTo(center + QPointF(size * 0.5, 0));
    tri.lineTo(center + QPointF(-size * 0.38, size * 0.5));
    tri.closeSubpath();
    p.drawPath(tri);
}

// The back is a tab plus a sheet that starts 12% down, so the tab stands out only above that line.
// The front begins at 28% and leaves a strip of the back visible between 12% and 28%. Passing one
// colour for both gives a plain silhouette.
void drawFolder(QPainter &p, const QRectF &r, const QColor &back, const QColor &front)
{
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.42, r.height() * 0.3),
                       r.height() * 0.08,
                       r.height() * 0.08);
    p.drawPath(tab);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.12, r.width(), r.height() * 0.88),
                      r.height() * 0.08,
                      r.height() * 0.08);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.28, r.width(), r.height() * 0.72),
                      r.height() * 0.08,
                      r.height() * 0.08);
}

void drawMonitor(QPainter &p, const QRectF &r, const QColor &frame, const QColor &screen)
{
    const qreal h = r.height();
    // The display takes 74% of the height and the full width. Bezel, stand and foot are measured
    // from the height alone, so a wider rectangle lengthens the screen without thickening the
    // frame.
    const QRectF display(r.left(), r.top(), r.width(), h * 0.74);
    roundedBox(p, display, h * 0.06, frame);
    roundedBox(p, display.adjusted(h * 0.05, h * 0.05, -h * 0.05, -h * 0.1), h * 0.02, screen);
    // roundedBox has left the screen colour in the brush, so the frame colour must be set again
    // before the stand and foot are drawn.
    p.setBrush(frame);
    QPainterPath stand;
    stand.moveTo(r.center().x() - h * 0.09, display.bottom());
    stand.lineTo(r.center().x() + h * 0.09, display.bottom());
    stand.lineTo(r.center().x() + h * 0.13, r.bottom() - h * 0.05);
    stand.lineTo(r.center().x() - h * 0.13, r.bottom() - h * 0.05);
    stand.closeSubpath();
    p.drawPath(stand);
    p.drawRoundedRect(QRectF(r.center().x() - h * 0.26, r.bottom() - h * 0.06, h * 0.52, h * 0.06),
                      h * 0.03,
                      h * 0.03);
}

QPainterPath cloudPath(const QRectF &r)
{
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath cloud;
    // The base and the two circles overlap. Under the default odd-even rule the overlaps would
    // become holes; with winding fill they count as inside, and simplified then merges the pieces
    // into one outline.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addRoundedRect(QRectF(r.left(), r.top() + h * 0.45, w, h * 0.55), h * 0.27, h * 0.27);
    // Both circles are sized by the width so that they stay round. The rectangle must therefore be
    // tall enough: at 112 x 64 the larger one is about 51.5 points high and ends inside the base,
    // whereas a much flatter rectangle would let it stick out below.
    cloud.addEllipse(QRectF(r.left() + w * 0.14, r.top() + h * 0.22, w * 0.36, w * 0.36));
    cloud.addEllipse(QRectF(r.left() + w * 0.36, r.top(), w * 0.46, w * 0.46));
    return cloud.simplified();
}

void drawArrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &color, qreal width)
{
    p.setPen(strokePen(color, width));
    p.drawLine(from, to);
    // The unit vector from start to tip. The two points must differ, as equal ones would divide by
    // zero.
    const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF normal(-dir.y(), dir.x());
    // The wings go back and sideways by the same amount, so each stands at 45 degrees to the
    // shaft. An arrow from (80, 74) up to (80, 40) with width 5 has a head of 11 and wing ends at
    // (91, 51) and (69, 51).
    const qreal head = width * 2.2;
    QPainterPath arrow;
    arrow.moveTo(to - dir * head + normal * head);
    arrow.lineTo(to);
    arrow.lineTo(to - dir * head - normal * head);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

// A media card: a rounded thumbnail with a play mark and two text lines below.
void drawMediaCard(QPainter &p, const QRectF &r, const QColor &accent)
{
    const qreal h = r.height();
    // The lower bounds here and for the text lines keep small cards legible. At 52 x 40 the inset
    // is 5.2, and the line thickness is raised from 2.4 to 2.5.
    const qreal inset = qMax<qreal>(4, r.width() * 0.1);
    roundedBox(p, r, 6, Palette::white, Palette::border);
    const QRectF thumb(r.left() + inset, r.top() + inset, r.width() - 2 * inset, h * 0.52);
    roundedBox(p, thumb, 3, accent);
    drawPlay(p, thumb.center() + QPointF(1, 0), thumb.height() * 0.36, Palette::white);
    const qreal line = qMax<qreal>(2.5, h * 0.06);
    // Only the brush is set, since drawPlay has left the pen off; with a pen the bars would get
    // outlines.
    p.setBrush(Palette::track);
    p.drawRoundedRect(QRectF(thumb.left(), thumb.bottom() + h * 0.09, thumb.width() * 0.7, line),
                      line / 2,
                      line / 2);
    p.drawRoundedRect(QRectF(thumb.left(),
                             thumb.bottom() + h * 0.09 + line * 2,
                             thumb.width() * 0.45,
                             line),
                      line / 2,
                      line / 2);
}

void backdrop(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::primaryTint);
    // Sized by the shorter side so that the circle fits any shape of picture: at 160 x 120 it is
    // 110.4 points across.
    const qreal d = qMin(r.width(), r.height()) * 0.92;
    p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
}

// ---------------------------------------------------------------------------------------
// The title-bar destination switch: three tabs that sit side by side and read as one
// segmented control. The first rounds its left corners, the last its right ones.

enum class Segment { First, Middle, Last };

// The tab's face only: its title and glyph are drawn by the button over it, so that the
// title follows the user's language.
void destinationTab(QPainter &p, const QRectF &r, Segment segment, bool selected)
{
    const qreal radius = 6;
    // On each side that meets a neighbour the shape is widened by the radius, so its round corners
    // and its side border fall outside the tab and are clipped away. A middle tab 125 wide is
    // drawn from -6 to 131 and appears with two straight cuts.
    const QRectF shape = r.adjusted(segment == Segment::First ? 0 : -radius,
                                    0,
                                    segment == Segment::Last ? 0 : radius,
                                    0);
    // Save and restore confine the clip to this tab's own drawing.
    p.save();
    p.setClipRect(r);
    roundedBox(p,
               shape,
               radius,
               selected ? Palette::primary : Palette::white,
               selected ? Palette::primary : Palette::borderStrong);
    // The divider belongs to the tab on its right, so the first tab has none, and a selected tab
    // keeps its solid face. It leaves out one point at the top and bottom so as not to paint over
    // the border there.
    if (segment != Segment::First && !selected) {
        // One hairline between neighbours instead of two borders.
        p.fillRect(QRectF(r.left(), r.top() + 1, 1, r.height() - 2), Palette::border);
    }
    p.restore();
}

void glyphMedia(QPainter &p, const QRectF &b, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath frame;
    frame.addRoundedRect(b.adjusted(0, 2, 0, -2), 2.5, 2.5);
    p.drawPath(frame);
    // The play mark is painted, not cut out, so it must match the tab behind it. White ink is used
    // on the selected tab, whose face is the primary blue; any other ink is taken to stand on a
    // white face.
    const QColor hole = (c == Palette::white) ? Palette::primary : Palette::white;
    drawPlay(p, b.center() + QPointF(0.8, 0), 6, hole);
}

void glyphFolder(QPainter &p, const QRectF &b, const QColor &c)
{
    drawFolder(p, b.adjusted(0, 1.5, 0, -1.5), c, c);
}

// The screen is painted in the colour of the tab face by the same rule as in glyphMedia, so that
// the monitor reads as an outline.
void glyphDesktop(QPainter &p, const QRectF &b, const QColor &c)
{
    drawMonitor(p,
                b.adjusted(0, 0.5, 0, 0),
                c,
                c == Palette::white ? Palette::primary : Palette::white);
}

// ---------------------------------------------------------------------------------------

// The application icon: the title-bar logo's mark (a blue rounded square with a white play
// sign) on its own, in the proportions of the mark, with a little room around it as icon
// themes expect.
void appIcon(QPainter &p, const QRectF &r)
{
    const qreal side = r.width();
    // The margin is rounded to whole units so that the mark's straight edges fall on pixel borders
    // at the small sizes: 1 at 16 and 22, 2 at 24 and 32, and 32 at 512.
    const qreal inset = qMax<qreal>(1, std::round(side / 16));
    const QRectF mark = r.adjusted(inset, inset, -inset, -inset);
    QLinearGradient fill(mark.topLeft(), mark.bottomLeft());
    fill.setColorAt(0, Palette::primary.lighter(106));
    fill.setColorAt(1, Palette::primary.darker(104));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(mark, mark.width() * 0.275, mark.width() * 0.275);
    // The play mark is shifted by 5% of the mark's width so that it looks centred in the square.
    drawPlay(p,
             mark.center() + QPointF(mark.width() * 0.05, 0),
             mark.width() * 0.45,
             Palette::white);
}

// The icon at every size of the hicolor theme, each drawn at its own size so that small
// ones stay crisp: <root>/<n>x<n>/apps/<id>.png.
void generateIcons(Generator &g, const QDir &root)
{
    // These are pixel sizes written once each through exact, with no @2x files.
    for (int pixels : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // One arg call replaces both %1 marks, giving "48x48/apps/" for 48. The application id
        // must be defined as a string literal at build time, since it is joined to ".png" by the
        // compiler.
        g.exact(root.filePath(u"%1x%1/apps/"_s.arg(pixels)
                              + QStringLiteral(PAVLEX_APPLICATION_ID ".png")),
                pixels,
                appIcon);
    }
}

// Writes every picture except the icon theme's. The calls do not depend on each other's order:
// each image gets a new painter, so no pen, brush or clip carries over from one to the next.
// Within a single drawing function that state does carry over between the helpers.
void generate(Generator &g)
{
    using namespace Palette;

    // Text field backgrounds: white, a light border, soft corners.
    const auto field = [](qreal radius, const QColor &fill) {
        // The inner function captures by copy because it runs after the outer one has returned,
        // when the parameters radius and fill no longer exist. The other factories below do the
        // same.
        return [=](QPainter &p, const QRectF &r) { roundedBox(p, r, radius, fill, border); };
    };
    g.threePart(u"background_textfield_white_small_left.png"_s,
                u"background_textfield_white_small_center.png"_s,
                u"background_textfield_white_small_right.png"_s,
                24,
                5,
                5,
                field(4, white));
    g.threePart(u"background_textfield_white_left.png"_s,
                u"background_textfield_white_center.png"_s,
                u"background_textfield_white_right.png"_s,
                30,
                6,
                6,
                field(5, white));
    // Type 3 pairs a grey left cap with the white centre and right cap.
    g.threePart(u"background_textfield_grey_left.png"_s,
                QString(),
                QString(),
                30,
                6,
                6,
                [](QPainter &p, const QRectF &r) {
                    // The full white box comes first, then the grey one is drawn over it through a
                    // clip as wide as the left cap, so the grey ends in a straight edge at the
                    // join. The clip's 6 must match the left cap passed above.
                    roundedBox(p, r, 5, white, border);
                    p.save();
                    p.setClipRect(QRectF(0, 0, 6, r.height()));
                    roundedBox(p, r, 5, fieldGrey, border);
                    p.restore();
                });
    // The corner of 6 covers the radius of 5, so the edge and centre pieces contain no rounding.
    g.ninePart(u"background_textfield_white_big_"_s, 6, field(5, white));

    // Buttons.
    const auto button = [](qreal radius, const QColor &fill) {
        return [=](QPainter &p, const QRectF &r) { buttonFace(p, r, radius, fill); };
    };
    const auto greyButton = [](qreal radius, const QColor &fill) {
        return [=](QPainter &p, const QRectF &r) {
            // With no stroke given, this fills the whole shape with the border colour. The face
            // over it is inset by 1 at the top and sides but by 2 at the bottom, which makes the
            // border twice as thick there, a counterpart to the lip of the coloured buttons.
            roundedBox(p, r, radius, borderStrong);
            p.setBrush(fill);
            p.drawPath(roundedPath(r.adjusted(1, 1, -1, -2), radius - 1));
        };
    };
    struct ButtonSet
    {
        // The colour and size words go straight into the file names, so changing one renames the
        // files.
        const char *color;
        const char *size;
        qreal height;
        // Must be no smaller than the corner radius handed to the drawing functions in the same
        // row: 7 goes with 6, and 6 with 5.
        int cap;
        DrawFn normal;
        DrawFn pressed;
    };
    const ButtonSet buttons[] = {
        {"blue", "big", 40, 7, button(6, primary), button(6, primaryPressed)},
        {"blue", "small", 28, 6, button(5, primary), button(5, primaryPressed)},
        {"gray", "big", 40, 7, greyButton(6, buttonGrey), greyButton(6, buttonGreyPressed)},
        {"gray", "small", 28, 6, greyButton(5, buttonGrey), greyButton(5, buttonGreyPressed)},
    };
    for (const ButtonSet &b : buttons) {
        for (bool pressed : {false, true}) {
            // The part of the name comes before the size and the state, for example
            // "background_button_blue_left_big_highlighted.png". The four rows, two states, three
            // parts and two scales make 48 files.
            const QString suffix = u'_' + QLatin1StringView(b.size)
                                   + (pressed ? u"_highlighted"_s : QString()) + u".png"_s;
            const QString stem = u"background_button_"_s + QLatin1StringView(b.color);
            g.threePart(stem + u"_left"_s + suffix,
                        stem + u"_center"_s + suffix,
                        stem + u"_right"_s + suffix,
                        b.height,
                        b.cap,
                        b.cap,
                        pressed ? b.pressed : b.normal);
        }
    }
    // Yellow exists in one height only and has no size word in its names, so it stays outside the
    // table.
    g.threePart(u"background_button_yellow_left.png"_s,
                u"background_button_yellow_center.png"_s,
                u"background_button_yellow_right.png"_s,
                40,
                7,
                7,
                button(6, yellow));
    g.threePart(u"background_button_yellow_left_highlighted.png"_s,
                u"background_button_yellow_center_highlighted.png"_s,
                u"background_button_yellow_right_highlighted.png"_s,
                40,
                7,
                7,
                button(6, yellowPressed));

    // Pop-up button backgrounds: a light field whose right cap carries the chevrons.
    const auto combo = [](qreal radius, int capWidth) {
        return [=](QPainter &p, const QRectF &r) {
            roundedBox(p, r, radius, white, borderStrong);
            // The divider and chevrons are placed from the right edge, so capWidth must equal the
            // right cap passed to threePart. With 6 + 8 + 24 = 38 points the divider stands at 14,
            // exactly where the right cap is cut, and nothing of it reaches the stretched centre.
            const qreal x = r.right() - capWidth;
            p.fillRect(QRectF(x, r.top() + 5, 1, r.height() - 10), border);
            const qreal cx = x + capWidth / 2.0;
            const qreal cy = r.center().y();
            // The chevrons scale with the height. At 28 points a is 3.36, so each is 6.7 wide and
            // they lie between about 1.3 and 4.7 points above and below the middle.
            const qreal a = r.height() * 0.12;
            p.setPen(strokePen(text, 1.5));
            // The chevrons are open paths, and the brush left by roundedBox would fill them with
            // white over the strokes.
            p.setBrush(Qt::NoBrush);
            QPainterPath up;
            up.moveTo(cx - a, cy - a * 0.4);
            up.lineTo(cx, cy - a * 1.4);
            up.lineTo(cx + a, cy - a * 0.4);
            QPainterPath down;
            down.moveTo(cx - a, cy + a * 0.4);
            down.lineTo(cx, cy + a * 1.4);
            down.lineTo(cx + a, cy + a * 0.4);
            p.drawPath(up);
            p.drawPath(down);
        };
    };
    g.threePart(u"background_combobox_gray_left.png"_s,
                u"background_combobox_gray_center.png"_s,
                u"background_combobox_gray_right.png"_s,
                28,
                6,
                24,
                combo(5, 24));
    g.threePart(u"background_combobox_gray_small_left.png"_s,
                u"background_combobox_gray_small_center.png"_s,
                u"background_combobox_gray_small_right.png"_s,
                22,
                5,
                20,
                combo(4, 20));

    // Progress bars: a light track, encoded in a soft blue, uploaded in the primary blue.
    const auto bar = [](const QColor &fill) {
        // A radius of half the height gives fully round ends. At a height of 10 that is 5 points,
        // just covered by the caps of 5; a taller bar would need wider caps.
        return [=](QPainter &p, const QRectF &r) { roundedBox(p, r, r.height() / 2, fill); };
    };
    // The three bars share the same height and caps, so they line up exactly when laid over one
    // another.
    g.threePart(u"background_progressbar_total_left.png"_s,
                u"background_progressbar_total_center.png"_s,
                u"background_progressbar_total_right.png"_s,
                10,
                5,
                5,
                bar(track));
    g.threePart(u"background_progressbar_converted_left.png"_s,
                u"background_progressbar_converted_center.png"_s,
                u"background_progressbar_converted_right.png"_s,
                10,
                5,
                5,
                bar(primarySoft));
    g.threePart(u"background_progressbar_uploaded_left.png"_s,
                u"background_progressbar_uploaded_center.png"_s,
                u"background_progressbar_uploaded_right.png"_s,
                10,
                5,
                5,
                bar(primary));
    // A 14-point swatch in the middle of a 30-point picture leaves a clear margin of 8 on each
    // side.
    g.single(u"legend_converted.png"_s, {30, 30}, [](QPainter &p, const QRectF &r) {
        roundedBox(p, QRectF(r.center() - QPointF(7, 7), QSizeF(14, 14)), 3, primarySoft);
    });
    g.single(u"legend_uploaded.png"_s, {30, 30}, [](QPainter &p, const QRectF &r) {
        roundedBox(p, QRectF(r.center() - QPointF(7, 7), QSizeF(14, 14)), 3, primary);
    });

    // Check boxes: 15 x 13, the box itself 13 x 13 at the left.
    g.single(u"checkbox_unchecked.png"_s, {15, 13}, [](QPainter &p, const QRectF &) {
        roundedBox(p, QRectF(0, 0, 13, 13), 3, white, borderStrong);
    });
    g.single(u"checkbox_checked.png"_s, {15, 13}, [](QPainter &p, const QRectF &) {
        roundedBox(p, QRectF(0, 0, 13, 13), 3, primary);
        // The tick's box leaves room for the pen: 0.9 points of stroke on each side still stay
        // inside the 13-point box.
        drawCheck(p, QRectF(3.2, 3.6, 6.8, 5.6), white, 1.8);
    });

    // Title-bar icons, 26 x 26, a 16-point glyph in the middle.
    const QRectF glyphBox(5, 5, 16, 16);
    // Capturing by reference is fine here because single calls the function before it returns and
    // does not store it.
    g.single(u"icon_user.png"_s, {26, 26}, [&](QPainter &p, const QRectF &) {
        drawUser(p, glyphBox, muted);
    });
    g.single(u"icon_user_selected.png"_s, {26, 26}, [&](QPainter &p, const QRectF &) {
        drawUser(p, glyphBox, primary);
    });
    g.single(u"icon_home.png"_s, {26, 26}, [&](QPainter &p, const QRectF &) {
        drawHome(p, glyphBox, muted);
    });
    g.single(u"icon_home_selected.png"_s, {26, 26}, [&](QPainter &p, const QRectF &) {
        drawHome(p, glyphBox, primary);
    });
    g.single(u"button_retry.png"_s, {26, 26}, [&](QPainter &p, const QRectF &) {
        drawRetry(p, glyphBox, primary);
    });

    // Removing a file from the list, and a tag from the tag editor.
    g.single(u"button_delete_file.png"_s, {16, 16}, [](QPainter &p, const QRectF &r) {
        // A 14-point square with a radius of 7 is a full circle.
        roundedBox(p, r.adjusted(1, 1, -1, -1), 7, QColor(0xc9, 0xce, 0xd2));
        drawCross(p, r.adjusted(5.5, 5.5, -5.5, -5.5), white, 1.6);
    });
    g.single(u"button_delete_file_highlighted.png"_s, {16, 16}, [](QPainter &p, const QRectF &r) {
        roundedBox(p, r.adjusted(1, 1, -1, -1), 7, danger);
        drawCross(p, r.adjusted(5.5, 5.5, -5.5, -5.5), white, 1.6);
    });
    g.single(u"illustration_delete_tag.png"_s, {12, 12}, [](QPainter &p, const QRectF &r) {
        // Black at an opacity of 46/255, about 18%, so the disc darkens whatever colour the tag
        // has instead of hiding it.
        roundedBox(p, r, 6, QColor(0x00, 0x00, 0x00, 0x2e));
        drawCross(p, r.adjusted(4, 4, -4, -4), white, 1.4);
    });

    // The alerts' picture, 48 x 48: the amber disc with a white exclamation mark of the
    // failed-upload illustration, in place of the desktop style's own picture, which has no
    // high-density variant.
    g.single(u"alert_warning.png"_s, {48, 48}, [](QPainter &p, const QRectF &r) {
        // A radius of 21 leaves 3 points free on every side of the 48-point picture.
        drawWarningDisc(p, r.center(), 21);
    });

    // The kind of each row of the file list, 16 x 16: video, audio and picture as small
    // coloured tiles with a white mark, a document as a page, a dropped folder as a folder.
    g.single(u"icon_kind_video.png"_s, {16, 16}, [](QPainter &p, const QRectF &r) {
        roundedBox(p, r.adjusted(0.5, 1.5, -0.5, -1.5), 3, primary);
        drawPlay(p, r.center() + QPointF(0.7, 0), 6, white);
    });
    g.single(u"icon_kind_audio.png"_s, {16, 16}, [](QPainter &p, const QRectF &r) {
        roundedBox(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, yellow);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        // The marks in these tiles use fixed coordinates of the 16-point picture, so a different
        // size would need new numbers. The note heads end at 8.5 and 13.5, and the stems stand
        // just inside those edges.
        p.drawEllipse(QPointF(6.2, 11.2), 2.3, 1.9);
        p.drawEllipse(QPointF(11.2, 10.0), 2.3, 1.9);
        p.setPen(strokePen(white, 1.3));
        p.drawLine(QPointF(8.2, 11.0), QPointF(8.2, 4.4));
        p.drawLine(QPointF(13.2, 9.8), QPointF(13.2, 3.4));
        p.setPen(strokePen(white, 1.9));
        // The beam joins the tops of both stems and uses a heavier pen than they do.
        p.drawLine(QPointF(8.2, 4.4), QPointF(13.2, 3.4));
    });
    g.single(u"icon_kind_image.png"_s, {16, 16}, [](QPainter &p, const QRectF &r) {
        roundedBox(p, r.adjusted(0.5, 1.5, -0.5, -1.5), 3, green);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(QPointF(10.8, 5.6), 1.6, 1.6);
        QPainterPath hills;
        hills.moveTo(2.5, 12.5);
        hills.lineTo(6.2, 7.4);
        hills.lineTo(8.8, 10.6);
        hills.lineTo(10.4, 9.0);
        hills.lineTo(13.5, 12.5);
        hills.closeSubpath();
        p.drawPath(hills);
    });
    g.single(u"icon_kind_document.png"_s, {16, 16}, [](QPainter &p, const QRectF &) {
        QPainterPath page;
        page.moveTo(3, 1);
        page.lineTo(9.5, 1);
        page.lineTo(13, 4.5);
        page.lineTo(13, 15);
        page.lineTo(3, 15);
        page.closeSubpath();
        p.setPen(QPen(muted, 1.2));
        p.setBrush(white);
        p.drawPath(page);
        // Without this the open fold would be filled with white up to the diagonal, covering the
        // inner half of the page's outline there.
        p.setBrush(Qt::NoBrush);
        QPainterPath fold;
        fold.moveTo(9.5, 1);
        fold.lineTo(9.5, 4.5);
        fold.lineTo(13, 4.5);
        p.drawPath(fold);
        p.setPen(strokePen(borderStrong, 1.1));
        for (qreal y : {7.5, 9.8, 12.1})
            p.drawLine(QPointF(5.4, y), QPointF(10.6, y));
    });
    g.single(u"icon_kind_folder.png"_s, {16, 16}, [](QPainter &p, const QRectF &r) {
        // Two shades keep the strip behind the front visible, unlike the one-colour folder of the
        // title bar.
        drawFolder(p, r.adjusted(0.5, 2, -0.5, -1.5), primaryPressed, primary);
    });

    // The destination switch of the file forms' title bar.
    const struct
    {
        const char *name;
        qreal width;
        Segment segment;
        // A plain function pointer is enough, as the glyph functions carry no state.
        void (*glyph)(QPainter &, const QRectF &, const QColor &);
    } tabs[] = {
        {"media_lib", 135, Segment::First, glyphMedia},
        {"projects", 125, Segment::Middle, glyphFolder},
        {"desktop", 120, Segment::Last, glyphDesktop},
    };
    for (const auto &tab : tabs) {
        for (bool selected : {false, true}) {
            const QString suffix = selected ? u"_selected.png"_s : u".png"_s;
            g.single(u"button_titlebar_"_s + QLatin1StringView(tab.name) + suffix,
                     {tab.width, 28},
                     [&](QPainter &p, const QRectF &r) {
                         // Only the face goes into this file; the matching glyph is written
                         // separately below under the same name ending.
                         destinationTab(p, r, tab.segment, selected);
                     });
            // The glyph beside the title, in the title's ink.
            g.single(u"icon_titlebar_"_s + QLatin1StringView(tab.name) + suffix,
                     {14, 14},
                     [&](QPainter &p, const QRectF &r) {
                         // White is passed for the selected state, which also makes the media and
                         // desktop glyphs choose blue for their openings.
                         tab.glyph(p, r, selected ? Palette::white : Palette::text);
                     });
        }
    }

    // The product logo of the title bar, 96 x 24: a blue mark and the name.
    const auto logo = [](QPainter &p, const QRectF &r) {
        // The mark ends at x = 21 and the text begins at 26, which leaves a gap of 5 points; 2
        // points stay free above and below the mark.
        const QRectF mark(1, 2, 20, 20);
        roundedBox(p, mark, 5.5, primary);
        drawPlay(p, mark.center() + QPointF(1, 0), 9, white);
        QFont font = uiFont(17, true);
        font.setLetterSpacing(QFont::PercentageSpacing, 96);
        p.setFont(font);
        // Text is drawn with the pen, which drawPlay has switched off, so without this line the
        // name would not appear.
        p.setPen(dark);
        p.drawText(QRectF(26, 0, r.width() - 26, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   u"pavlex"_s);
    };
    g.single(u"Pavlex-titlebar-logo.png"_s, {96, 24}, logo);
    g.single(u"pavlex-app-icon.png"_s, {128, 128}, appIcon);

    // Illustrations, 160 x 120: destinations, the empty file list, results.
    const QSizeF big(160, 120);
    g.single(u"illustration_media_library_big.png"_s, big, [](QPainter &p, const QRectF &r) {
        backdrop(p, r);
        // The origin is moved to the middle before turning, so the card tilts about the picture's
        // centre and its coordinates are relative to it. Restoring undoes both steps; otherwise
        // the second tilt would add to the first.
        p.save();
        p.translate(r.center());
        p.rotate(-8);
        drawMediaCard(p, QRectF(-52, -38, 58, 64), primarySoft);
        p.restore();
        p.save();
        p.translate(r.center());
        p.rotate(6);
        drawMediaCard(p, QRectF(-4, -40, 58, 64), primarySoft);
        p.restore();
        // Drawn last and upright so that it covers the inner parts of the two tilted cards.
        drawMediaCard(p, QRectF(r.center().x() - 32, r.center().y() - 30, 64, 70), primary);
    });
    g.single(u"illustration_media_library2_big.png"_s, big, [](QPainter &p, const QRectF &r) {
        backdrop(p, r);
        const QRectF cloudRect(r.center().x() - 56, r.top() + 18, 112, 64);
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawPath(cloudPath(cloudRect));
        // Runs from y = 74 up to y = 40, inside the cloud, which spans 18 to 82.
        drawArrow(p,
                  QPointF(r.center().x(), cloudRect.bottom() - 8),
                  QPointF(r.center().x(), cloudRect.top() + 22),
                  white,
                  5);
        // The card starts at y = 76 and is drawn after the cloud, so it covers the cloud's lowest
        // 6 points and seems to rise into it.
        drawMediaCard(p, QRectF(r.center().x() - 26, r.bottom() - 44, 52, 40), primarySoft);
    });
    g.single(u"illustration_projects_big.png"_s, big, [](QPainter &p, const QRectF &r) {
        backdrop(p, r);
        const QRectF folder(r.center().x() - 48, r.center().y() - 34, 96, 70);
        // The order makes the sheet look tucked in: first the whole folder, then the white sheet,
        // then the front again over the sheet's lower part. The sheet starts 8 points down and the
        // new front at 34% of 70, or 23.8, so about 16 points of it remain visible.
        drawFolder(p, folder, primaryPressed, primary);
        roundedBox(p, QRectF(folder.left() + 14, folder.top() + 8, 50, 30), 3, white, border);
        p.setBrush(primary);
        p.drawPath(roundedPath(QRectF(folder.left(),
                                      folder.top() + folder.height() * 0.34,
                                      folder.width(),
                                      folder.height() * 0.66),
                               6));
        // The height of 67% is the middle of the repainted front, which covers 34% to 100% of the
        // folder.
        drawPlay(p,
                 QPointF(folder.center().x() + 2, folder.top() + folder.height() * 0.67),
                 18,
                 white);
    });
    g.single(u"illustration_desktop_big.png"_s, big, [](QPainter &p, const QRectF &r) {
        backdrop(p, r);
        const QRectF monitor(r.center().x() - 50, r.top() + 20, 100, 84);
        drawMonitor(p, monitor, dark, primary);
        drawArrow(p,
                  QPointF(monitor.center().x(), monitor.top() + 14),
                  QPointF(monitor.center().x(), monitor.top() + 46),
                  white,
                  5);
        p.setPen(strokePen(white, 5));
        // The bar lies 7 points below the arrow's tip and completes the download sign.
        p.drawLine(QPointF(monitor.center().x() - 16, monitor.top() + 53),
                   QPointF(monitor.center().x() + 16, monitor.top() + 53));
    });
    g.single(u"illustration_upload_done_big.png"_s, big, [](QPainter &p, const QRectF &r) {
        backdrop(p, r);
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        // The same radius as the disc of the failed picture, so the two results match in size.
        p.drawEllipse(r.center(), 36, 36);
        drawCheck(p, QRectF(r.center() - QPointF(16, 13), QSizeF(32, 26)), white, 7);
    });
    g.single(u"illustration_upload_failed_big.png"_s, big, [](QPainter &p, const QRectF &r) {
        backdrop(p, r);
        drawWarningDisc(p, r.center(), 36);
    });
    g.single(u"placeholder_files.png"_s, {260, 170}, [](QPainter &p, const QRectF &r) {
        QPen dashed(borderStrong, 1.5);
        // Dash lengths are multiples of the pen width: at 1.5 points, 4 and 3 mean 6 points of
        // dash and 4.5 of gap before the line caps are added.
        dashed.setDashPattern({4, 3});
        p.setPen(dashed);
        p.setBrush(QColor(0xfa, 0xfb, 0xfc));
        // The inset of 1 keeps the outer half of the 1.5-point outline, 0.75, inside the picture.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 12, 12);
        const QPointF c(r.center().x(), r.top() + 56);
        roundedBox(p, QRectF(c.x() - 18, c.y() - 24, 36, 46), 4, white, borderStrong);
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        // The badge sits over the page's lower right corner, and the plus is centred on the same
        // offset of (16, 14), with arms reaching 6 points each way.
        p.drawEllipse(c + QPointF(16, 14), 12, 12);
        p.setPen(strokePen(white, 2.6));
        p.drawLine(c + QPointF(16, 8), c + QPointF(16, 20));
        p.drawLine(c + QPointF(10, 14), c + QPointF(22, 14));
        // Its two lines of text are drawn by the view, in the user's language.
    });
}

} // namespace

// Exit status: 0 when every file was written, 1 when the output folder or any file failed, 2 for a
// wrong number of arguments.
int main(int argc, char *argv[])
{
    // Drawing needs fonts but no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any text is drawn, since Qt's font handling depends on it. It reads the
    // platform name while being constructed, so the variable has to be set beforehand.
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // The count includes the program's own name, so this means one or two folders.
    if (args.size() != 2 && args.size() != 3) {
        QTextStream(stderr) << "usage: pavlex-imagegen OUTPUT_FOLDER [ICON_THEME_FOLDER]\n";
        return 2;
    }
    QDir out(args.at(1));
    // Creates the folder with any missing parents and also succeeds when it is already there.
    if (!out.mkpath(u"."_s)) {
        QTextStream(stderr) << "cannot create " << args.at(1) << '\n';
        return 1;
    }
    Generator generator(out);
    generate(generator);
    if (args.size() == 3)
        generateIcons(generator, QDir(args.at(2)));
    // The number covers the theme icons as well, and the path is made absolute so that the message
    // does not depend on the working folder.
    QTextStream(stdout) << "wrote " << generator.written() << " images to " << out.absolutePath()
                        << '\n';
    return generator.failures() == 0 ? 0 : 1;
}
