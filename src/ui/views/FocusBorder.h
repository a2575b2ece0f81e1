#pragma once

#include <QWidget>

// A border in the theme's focus colour around a text field's background while the field has
// the keyboard focus: a borderless field on a drawn background shows no other sign of it than
// its caret, which is easy to miss. It is drawn over the background (and the field's edges),
// takes no mouse events and is owned by the background.
class FocusBorder final : public QWidget
{
    Q_OBJECT

public:
    // Shows a border around `frame` while `field`, a widget inside it, has the focus.
    static FocusBorder *attach(QWidget *field, QWidget *frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusBorder(QWidget *field, QWidget *frame);

    QWidget *m_field = nullptr;
};
