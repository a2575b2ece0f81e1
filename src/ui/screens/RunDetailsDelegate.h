#pragma once

#include <QStyledItemDelegate>

// Draws the run table's progress column as a small bar (the row's step, 0…100) and leaves
// the other columns to the standard drawing.
class RunDetailsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunDetailsDelegate)

public:
    static constexpr int kBarHeight = 6;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    // Names lose their middle (their extension stays), reasons their end.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
