#pragma once

#include <QLayout>

#include <memory>

// Holds one item at its own size in the middle of the widget it lays out, whenever that
// widget is laid out: on first showing and on every resize. When the room is smaller than
// the item, the item stands out evenly on all sides instead of being squeezed, and it asks
// for no room of its own: a screen laid out on a canvas of fixed size keeps its places at
// any window size.
class CentredLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentredLayout)

public:
    explicit CentredLayout(QWidget *parent);
    ~CentredLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    // A canvas whose controls fill only part of it (room kept for controls that move in
    // when a part opens): its shown children are centred, not the canvas itself, which
    // then stands out further on one side. Off by default.
    void setCentresShownChildren(bool centres);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    std::unique_ptr<QLayoutItem> m_item;
    bool m_centresShownChildren = false;
};
