/*
 * Shows a small white window with one line of text about preferences; the session passed to the
 * constructor is not used.
 */
#include "PlaceholderPreferencesWindow.h"

#include "views/Color.h"
#include "views/Fonts.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPreferencesWindow::PlaceholderPreferencesWindow(DataManager *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Preferences"));
    // Closing only hides the window, so whoever owns it decides when it is deleted and can show it
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Without this the white palette colour might not be painted when the window has a parent.
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    auto *label = new QLabel(QStringLiteral(
                                 "Encoding profiles and the audio format are chosen here."),
                             this);
    label->setFont(Fonts::helveticaNeue(13));
    QPalette text = label->palette();
    text.setColor(QPalette::WindowText, Color::colorWithHexString(QStringLiteral("#444444")));
    label->setPalette(text);
    label->setWordWrap(true);
    layout->addWidget(label);
    resize(420, 160);
}

void PlaceholderPreferencesWindow::showWindow()
{
    // Shown first, since a hidden window cannot take the focus.
    show();
    raise();
    activateWindow();
}
