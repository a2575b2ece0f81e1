#pragma once

#include "StyledButton.h"
#include <QIcon>

// A borderless button that is only a picture, with a normal, a highlighted and a selected
// picture. Pressing highlights it; releasing removes the highlight and, when it has a
// selected picture, toggles the selection (or, with disableAfterSelected, selects it once),
// then emits clicked(). A selected button with disableAfterSelected ignores clicks entirely:
// the title bar's destination switch uses that for the destination already shown, and such a
// button takes no keyboard focus. Without a caption, it needs an accessible name from its
// screen.
//
// A caption (a glyph and a title) may be drawn over the picture, centred, so that words need
// not be drawn into the pictures and follow the user's language. Over the highlighted or
// selected picture it is drawn in the ink of a selected control.
//
// The selection is the button's checked state (a button with a selected picture, or one that
// is selected, is checkable), so that screen readers announce what shows. click() and
// toggle() (an assistive technology's "Press" or "Toggle") go the way of a release; an inert
// button is disabled, so that neither reaches it.
class ButtonWithImage : public StyledButton
{
    Q_OBJECT
    Q_PROPERTY(bool highlighted READ isHighlighted WRITE setHighlighted)
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
    Q_PROPERTY(bool disableAfterSelected READ disableAfterSelected WRITE setDisableAfterSelected)

public:
    explicit ButtonWithImage(QWidget *parent = nullptr);

    QIcon normalImage() const { return m_normalImage; }
    void setNormalImage(const QIcon &image);
    QIcon highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QIcon &image);
    QIcon selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QIcon &image);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    bool disableAfterSelected() const { return m_disableAfterSelected; }
    void setDisableAfterSelected(bool disableAfterSelected);

    // The picture shown now.
    QIcon image() const { return m_image; }

    // glyph is drawn over the normal picture, activeGlyph over the highlighted or selected one.
    void setCaption(const QString &title, const QIcon &glyph, const QIcon &activeGlyph);
    QString captionTitle() const { return m_captionTitle; }

protected:
    void pressBegan() override;
    void pressEnded(bool counted) override;
    // click()'s step: the release's change of selection.
    void nextCheckState() override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showImage(const QIcon &image);
    void updateCursor();
    void showSelection(bool selected);
    bool isInert() const { return isChecked() && m_disableAfterSelected; }
    void paintCaption(QPainter &p);

    QIcon m_normalImage;
    QIcon m_highlightedImage;
    QIcon m_selectedImage;
    QIcon m_image;
    QString m_captionTitle;
    QIcon m_captionGlyph;
    QIcon m_captionActiveGlyph;
    bool m_highlighted = false;
    // Set while the selection changes from within, so that only a toggle() from outside is
    // taken as a press.
    bool m_changingSelection = false;
    bool m_disableAfterSelected = false;
    bool m_pressed = false;
};
