/*
 * Stores one cleaned path and derives the tool tip, the accessible description and the elided
 * folder name from it. The name is elided again at each paint, so it follows the current width.
 */
#include "PathDisplay.h"

#include "Fonts.h"
#include "Images.h"
#include "Theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kIconSize = 16;
constexpr int kPadding = 8;

} // namespace

PathDisplay::PathDisplay(QWidget *parent)
    : RoundedView(0, parent) // the small text field's background
{
    setFont(Fonts::helveticaNeue(12));
    setAccessibleName(QCoreApplication::translate("PathDisplay", "Output folder"));
}

void PathDisplay::setPath(const QString &path)
{
    // Cleaning drops a trailing slash, without which fileName() would be empty: "/data/out/"
    // becomes "/data/out" and shows "out".
    m_path = QDir::cleanPath(path);
    const QString native = QDir::toNativeSeparators(m_path);
    setToolTip(native);
    setAccessibleDescription(native);
    update();
}

QRect PathDisplay::textRect() const
{
    // The text starts at 8 + 16 + 6 = 30 and stops 8 short of the right edge.
    return rect().adjusted(kPadding + kIconSize + 6, 0, -kPadding, 0);
}

QString PathDisplay::displayedText() const
{
    QString name = QFileInfo(m_path).fileName();
    if (name.isEmpty())
        name = QDir::toNativeSeparators(m_path); // the root folder
    return fontMetrics().elidedText(name, Qt::ElideMiddle, textRect().width());
}

void PathDisplay::paintEvent(QPaintEvent *event)
{
    // The background goes first, since the icon and the name are painted over it.
    RoundedView::paintEvent(event);
    QPainter p(this);
    const QRect icon(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    Images::icon(u"icon_kind_folder.png"_s).paint(&p, icon);
    p.setFont(font());
    p.setPen(Theme::heading());
    p.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedText());
}
