#pragma once

#include <QStyledItemDelegate>

// Draws the run table's progress column as a small bar and leaves the other columns to the
// standard drawing.
class RunDetailsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunDetailsDelegate)

public:
    static constexpr int kBarHeight = 6;

    using QStyledItemDelegate::QStyledItemDelegate;

    // How much of a row's bar is filled, 0…100. In an upload run the bar is the file's
    // upload, so a file that is encoded but not yet sent has an empty bar (its state says it
    // is encoded); in a local run, which only encodes, it is the file's encode.
    static int barPercent(const QModelIndex &index);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    // Names lose their middle (their extension stays), reasons their end.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
