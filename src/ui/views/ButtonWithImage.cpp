/*
 * Draws one current picture, m_image, and swaps it as the button is pressed, released or selected.
 * A press highlights; a counted release removes the highlight, lets nextCheckState() change the
 * selection through setSelected(), then emits clicked(). The checked state holds the selection,
 * and updateCursor() derives checkability, cursor, focus and enabled state from it, so it must run
 * after each change to what it reads.
 */
#include "ButtonWithImage.h"

#include "Images.h"
#include "Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

ButtonWithImage::ButtonWithImage(QWidget *parent)
    : StyledButton(parent)
{
    // An inert button is disabled; a disabled widget hands mouse presses to its parent, and
    // nothing beneath it is to react.
    setAttribute(Qt::WA_NoMousePropagation);
    // setChecked() emits toggled() at once, so changes made by setSelected() also arrive here. The
    // m_changingSelection test stops those, or one release would emit clicked() twice.
    connect(this, &QAbstractButton::toggled, this, [this](bool selected) {
        showSelection(selected);
        if (m_changingSelection)
            return;
        // toggle() from outside: the same as a release.
        updateCursor();
        emit clicked();
    });
    updateCursor();
}

void ButtonWithImage::updateCursor()
{
    // Making a button uncheckable also clears its checked state, so a selected one stays checkable
    // even without a selected picture.
    setCheckable(isChecked() || !m_selectedImage.isNull());
    setCursor(isInert() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(isInert() ? Qt::NoFocus : Qt::StrongFocus);
    setEnabled(!isInert());
}

void ButtonWithImage::showSelection(bool selected)
{
    // Deselecting during a press leaves the highlighted picture in place.
    if (!m_highlighted || selected)
        showImage(selected ? m_selectedImage : m_normalImage);
}

void ButtonWithImage::showImage(const QIcon &image)
{
    m_image = image;
    update();
}

void ButtonWithImage::setNormalImage(const QIcon &image)
{
    m_normalImage = image;
    if (!m_highlighted && !isChecked())
        showImage(image);
}

void ButtonWithImage::setHighlightedImage(const QIcon &image)
{
    m_highlightedImage = image;
    if (m_highlighted)
        showImage(image);
}

void ButtonWithImage::setSelectedImage(const QIcon &image)
{
    m_selectedImage = image;
    if (isChecked())
        showImage(image);
    updateCursor();
}

void ButtonWithImage::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    showImage(highlighted ? m_highlightedImage : m_normalImage);
}

void ButtonWithImage::setSelected(bool selected)
{
    const QScopedValueRollback changing(m_changingSelection, true);
    // setChecked() has no effect on a button that is not checkable.
    if (selected)
        setCheckable(true);
    setChecked(selected);
    showImage(selected ? m_selectedImage : m_normalImage);
    updateCursor();
}

void ButtonWithImage::nextCheckState()
{
    if (m_selectedImage.isNull())
        return;
    // With m_disableAfterSelected the result is always selected; otherwise the selection flips.
    setSelected(m_disableAfterSelected || !isChecked());
}

void ButtonWithImage::setDisableAfterSelected(bool disableAfterSelected)
{
    m_disableAfterSelected = disableAfterSelected;
    updateCursor();
}

void ButtonWithImage::pressBegan()
{
    // An inert button takes the press so that nothing beneath reacts, and shows nothing.
    m_pressed = !isInert();
    if (m_pressed)
        setHighlighted(true);
}

void ButtonWithImage::pressEnded(bool counted)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (isInert())
        return;
    // Must come before nextCheckState(): it shows the normal picture, which would otherwise cover
    // the newly selected one.
    setHighlighted(false);
    if (!counted)
        return;
    nextCheckState();
    emit clicked();
}

void ButtonWithImage::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging changes nothing, in or out of the button.
    event->accept();
}

void ButtonWithImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // The natural size is the narrowest one available, or the widget's own size when the icon
    // lists none. The picture shrinks to fit but is never enlarged: 100 x 40 in a 50 x 40 button
    // is drawn 50 x 20, 10 down.
    QSize natural;
    for (const QSize &s : m_image.availableSizes()) {
        if (natural.isEmpty() || s.width() < natural.width())
            natural = s;
    }
    if (natural.isEmpty())
        natural = size();
    const QSize shown = natural.scaled(size().boundedTo(natural), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_image.pixmap(shown, Images::drawingRatio(p)));
    if (!m_captionTitle.isEmpty())
        paintCaption(p);
}

void ButtonWithImage::setCaption(const QString &title, const QIcon &glyph, const QIcon &activeGlyph)
{
    m_captionTitle = title;
    m_captionGlyph = glyph;
    m_captionActiveGlyph = activeGlyph;
    // A name that is already set is kept.
    if (accessibleName().isEmpty())
        setAccessibleName(title);
    update();
}

void ButtonWithImage::paintCaption(QPainter &p)
{
    constexpr int kGlyphSize = 14;
    constexpr int kGap = 6;
    constexpr int kInset = 8;
    // Copies of an icon share a cache key, so this tells whether a picture other than the normal
    // one is showing.
    const bool active = m_image.cacheKey() != m_normalImage.cacheKey();
    const QFont font = Theme::boldFont(12);
    const QFontMetrics metrics(font);
    // At width 120 the title gets 120 - 16 - 14 - 6 = 84; one 50 wide puts the glyph at 25 and the
    // text at 45.
    const int room = width() - 2 * kInset - kGlyphSize - kGap;
    const QString title = metrics.elidedText(m_captionTitle, Qt::ElideRight, room);
    const int textWidth = metrics.horizontalAdvance(title);
    const int left = (width() - (kGlyphSize + kGap + textWidth)) / 2;
    const QIcon &glyph = active ? m_captionActiveGlyph : m_captionGlyph;
    const QRect glyphRect(left, (height() - kGlyphSize) / 2, kGlyphSize, kGlyphSize);
    p.drawPixmap(glyphRect, glyph.pixmap(glyphRect.size(), Images::drawingRatio(p)));
    p.setFont(font);
    p.setPen(active ? Theme::background() : Theme::text());
    p.drawText(QRect(left + kGlyphSize + kGap, 0, textWidth + 1, height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               title);
}
