/*
 * Stacks a borderless line edit on a RoundedView and forwards the text and the placeholder to it,
 * keeping no copy of either. Both children are placed by placeParts(), in the constructor and
 * after each resize.
 */
#include "InputView.h"

#include "Fonts.h"
#include "RoundedView.h"
#include "Theme.h"

#include <QLineEdit>

InputView::InputView(QWidget *parent)
    : QWidget(parent)
    , m_backgroundView(new RoundedView(0, this))
    , m_textField(new QLineEdit(this))
{
    m_textField->setFrame(false);
    m_textField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_textField->setFont(Fonts::helveticaNeue(13));
    m_textField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_textField->palette();
    // A transparent base lets the background's pictures show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::fieldInk());
    palette.setColor(QPalette::PlaceholderText, Theme::muted());
    m_textField->setPalette(palette);
    // Focus given to the view lands in the line edit.
    setFocusProxy(m_textField);
    resize(kSize);
    // Called directly because Qt puts off the resize event of a widget that is still hidden.
    placeParts();
}

InputView::~InputView() = default;

QString InputView::placeholder() const
{
    return m_textField->placeholderText();
}

void InputView::setPlaceholder(const QString &placeholder)
{
    m_textField->setPlaceholderText(placeholder);
    m_textField->setAccessibleName(placeholder);
}

QString InputView::stringValue() const
{
    return m_textField->text();
}

void InputView::setStringValue(const QString &value)
{
    m_textField->setText(value);
}

void InputView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void InputView::placeParts()
{
    // Below 26 wide or 12 high the field shrinks to zero instead of taking a negative size.
    m_backgroundView->setGeometry(rect());
    // 13 from the left and 6 from the top; the field grows with the view.
    m_textField->setGeometry(13, 6, qMax(0, width() - 26), qMax(0, height() - 12));
}
