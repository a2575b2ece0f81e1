#pragma once

#include <QStringList>
#include <QWidget>

#include "Theme.h"

// A background drawn from stretchable pictures: a left cap, a centre stretched between the
// caps and a right cap (three-part), or corners, edges and centre (type 2, nine-part). Only
// the centre parts stretch, so corners stay round at any size; the @2x pictures are used on
// high-density screens. Child widgets draw over it as usual.
//
// Types 0 to 18 name the pictures (see partsForType()); any other type draws nothing of its
// own. A view made from a layout (.ui file, promoted from QWidget) starts as type 0 until a
// screen sets its type; code that makes one names its type with the second constructor.
class RoundedView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType)

public:
    enum : int { TypeCount = 19, NinePartType = 2 };

    explicit RoundedView(QWidget *parent = nullptr);
    RoundedView(int type, QWidget *parent);
    RoundedView(Theme::ViewType type, QWidget *parent)
        : RoundedView(int(type), parent)
    {}

    int type() const { return m_type; }
    void setType(int type);
    void setType(Theme::ViewType type) { setType(int(type)); }

    // The picture names of a type: three (left, centre, right) for a three-part type, nine
    // (top left, top edge, top right, left edge, centre, right edge, bottom left, bottom edge,
    // bottom right) for type 2, none for an unknown type.
    static QStringList partsForType(int type);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_type = 0;
};
