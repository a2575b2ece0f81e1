#pragma once

#include <QColor>
#include <QString>

#include "StyledButton.h"
#include "Theme.h"

class QLabel;
class RoundedView;

// A button drawn as a RoundedView with a centred bold title. Its type picks the background
// and the font:
//
//   type 0: small blue (6, pressed 7), bold 12     type 3: small grey (10 / 11), bold 12
//   type 1: big blue (4 / 5), bold 16              type 4: big grey (12 / 13), bold 16
//   type 2: yellow (8 / 9), bold 16                other types change neither.
//
// Pressing shows the pressed background; releasing takes it away and, only while the button
// is enabled, emits clicked(). "Enabled" is the button's own flag, not QWidget's: a disabled
// button still takes presses and shows them, it just sends nothing. Screens restyle disabled
// buttons themselves (another type, a grey title). A disabled button takes no keyboard focus.
class RoundedButton : public StyledButton
{
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType)
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted)

public:
    explicit RoundedButton(QWidget *parent = nullptr);

    int type() const { return m_type; }
    void setType(int type);

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &titleString);

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &titleColor);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    RoundedView *backgroundView() const { return m_backgroundView; }
    QLabel *titleLabel() const { return m_titleLabel; }

    // The background types of a button type, normal and pressed; {-1, -1} for other types.
    static std::pair<int, int> backgroundTypesForType(int type);

    void setType(Theme::ButtonType type) { setType(int(type)); }

protected:
    void pressBegan() override;
    void pressEnded(bool counted) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyBackground();
    void placeTitle();

    int m_type = 0; // not applied until setType(): the background starts as type 1
    QString m_titleString;
    QColor m_titleColor = Theme::onAccent();
    bool m_enabled = true;
    bool m_highlighted = false;
    RoundedView *m_backgroundView = nullptr;
    QLabel *m_titleLabel = nullptr;
};
