#pragma once

#include <QAbstractButton>

class FocusRing;

// The base of the styled buttons: a real QAbstractButton, so that a button takes keyboard
// focus, is found by screen readers under its title (or its accessible name, for buttons that
// are only a picture) and reacts to the keyboard, while each control keeps its own rules for
// what a press and a release do.
//
// The mouse's left button and the Space key both press (pressBegan) and release
// (pressEnded); Return and Enter do both at once. Each control decides in pressEnded what the
// release does and emits clicked() itself. A press whose key goes up after the focus has left
// ends with counted false: it only takes the pressed look away. A ring in the accent colour shows while the
// button has focus that came from the keyboard, never after a mouse click.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StyledButton(QWidget *parent = nullptr);
    ~StyledButton() override;

    // Whether the focus ring shows now.
    bool isFocusRingVisible() const;

protected:
    virtual void pressBegan() = 0;
    virtual void pressEnded(bool counted) = 0;
    // Sets the title that screen readers announce (a '&' is shown, not a mnemonic).
    void setAccessibleTitle(const QString &title);
    // Where the focus ring goes: around the whole button, unless a control says otherwise.
    virtual QRect focusRingRect() const { return rect(); }
    // Places the ring again after focusRingRect() changed.
    void updateFocusRing();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    FocusRing *m_focusRing = nullptr;
    bool m_spaceDown = false;
};
