#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class DataManager;
class QPropertyAnimation;

namespace Ui {
class PreferencesWindowController;
}

// The preferences window: a toolbar of two tabs, Video (the encoding profile and its
// summary, always preserve originals) and Audio (MP3 or M4A). Every change goes to the
// session manager at once, which stores it; there is no OK or Cancel. The window reads the
// settings afresh when it is made, so the application makes a new one each time.
//
// It is a window of its own (also when given a parent, which only keeps it above that
// window). Closing it hides it; whoever made it decides when it goes.
class PreferencesWindowController : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr QSize kVideoTabSize{600, 880};
    static constexpr QSize kAudioTabSize{600, 150};
    static constexpr int kResizeAnimationMs = 200;

    explicit PreferencesWindowController(DataManager *dataManager, QWidget *parent = nullptr);
    ~PreferencesWindowController() override;

    Ui::PreferencesWindowController *ui() const { return m_ui.get(); }
    QMainWindow *prefsWindow() { return this; }
    QSize videoTabSize() const { return m_videoTabSize; }
    QSize audioTabSize() const { return m_audioTabSize; }

    // Centres the window on its screen (first time) and brings it to the front.
    void showWindow();

    // The part of the screen a window may take; the screen's available area by default.
    // Tests give a screen of their own.
    void setAvailableAreaProvider(std::function<QRect()> provider);
    QRect availableArea() const;

    // The identifiers the toolbar's items can be selected by.
    static QStringList toolbarSelectableItemIdentifiers();

public slots:
    void videoTabSelected();
    void audioTabSelected();
    void encodingProfileChanged();
    void preserveOriginalChanged();
    void audioFormatChanged();
    void updateProfileSummary();

private:
    void windowDidLoad();
    // Keeps the left and the top edge; shrinks to fit the available area where needed.
    void resizeWindowToSize(QSize size, bool animate);
    void focusFirstControlOfTab();

    std::unique_ptr<Ui::PreferencesWindowController> m_ui;
    QPointer<DataManager> m_dataManager;
    QSize m_videoTabSize;
    QSize m_audioTabSize;
    std::function<QRect()> m_availableArea;
    QPointer<QPropertyAnimation> m_resizeAnimation;
    bool m_placed = false;
};
