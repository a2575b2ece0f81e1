/*
 * Paints one column of the run table as a progress bar and sets where long texts in the other
 * columns are cut. paint() asks barPercent() for the filled share and reads the row's state for
 * the colour. Everything comes from the index's model roles at the time of painting, so the
 * delegate keeps nothing per row.
 */
#include "RunDetailsDelegate.h"

#include "session/RunModel.h"
#include "views/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void RunDetailsDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = index.column() == RunModel::ReasonColumn ? Qt::ElideRight
                                                                     : Qt::ElideMiddle;
}

// With 50 of 200 bytes sent an upload row gives 25; with all 200 sent but the state not yet
// Uploaded, the 100 is cut to 99.
int RunDetailsDelegate::barPercent(const QModelIndex &index)
{
    const auto *model = qobject_cast<const RunModel *>(index.model());
    // A model that is not itself a RunModel, such as a proxy, fails the cast and is read by its
    // PercentRole too.
    if (!model || model->isLocalEncode())
        return std::clamp(index.data(RunModel::PercentRole).toInt(), 0, 100);
    const auto state = RunModel::State(index.data(RunModel::StateRole).toInt());
    if (state == RunModel::State::Uploaded)
        return 100;
    const auto size = index.data(RunModel::UploadSizeRole).toULongLong();
    // Capped at the size, so a count that runs past it cannot push the quotient over 100.
    const auto sent = std::min(index.data(RunModel::BytesSentRole).toULongLong(), size);
    if (size == 0)
        return 0;
    // Only an uploaded file fills its bar: the server has yet to take the rest.
    return std::min(99, int(sent * 100 / size));
}

void RunDetailsDelegate::paint(QPainter *painter,
                               const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    if (index.column() != RunModel::ProgressColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int percent = barPercent(index);
    const auto state = RunModel::State(index.data(RunModel::StateRole).toInt());
    const QRect cell = option.rect.adjusted(6, 0, -6, 0);
    const QRectF track(cell.x(), cell.center().y() - kBarHeight / 2.0, cell.width(), kBarHeight);
    // The view goes on to other cells with the same painter, so the pen and render hint set here
    // must be undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    painter->fillPath(trackPath, Theme::gridLine());
    if (percent > 0) {
        QRectF filled = track;
        // In a cell 132 wide the track is 120, and 25 percent fills 30 of it.
        filled.setWidth(track.width() * percent / 100.0);
        QPainterPath fill;
        fill.addRoundedRect(filled, kBarHeight / 2.0, kBarHeight / 2.0);
        // A failed file keeps what it got to, in the colour of failures.
        const QColor colour = state == RunModel::State::Failed     ? Theme::danger()
                              : state == RunModel::State::Encoding ? Theme::muted()
                                                                   : Theme::accent();
        painter->fillPath(fill, colour);
    }
    painter->restore();
}
