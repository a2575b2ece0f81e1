#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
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

// The preferences window: a toolbar of three tabs, Video (the encoding profile and its
// summary, always preserve originals), Audio (MP3 or M4A) and Network (the upload speed
// limit, retries, the wait for the network, the trusted CA certificate and the parallel
// encodes). Every change is stored at once, through the session manager where it keeps the
// value; the runs read the Network settings when they start, so a change applies to the next
// run. There is no OK or Cancel. The window reads the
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
    // As tall as the Network page's contents need, below the toolbar.
    QSize networkTabSize() const;

    // Centres the window on its screen (first time) and brings it to the front.
    void showWindow();

    // The part of the screen a window may take; the screen's available area by default.
    // Tests give a screen of their own.
    void setAvailableAreaProvider(std::function<QRect()> provider);
    QRect availableArea() const;
    // The frame's share around the window, as the window system reports it by default. Tests
    // give a frame of their own, which may come late, as a window manager's does.
    void setFrameMarginsProvider(std::function<QMargins()> provider);

    // Where a window that wants `wanted` (without its frame) goes in `area` when its frame
    // adds `frame` around it: as large as wanted where that fits, the frame included, else
    // as large as the area allows; at `topLeft` unless the frame would leave the area, in
    // which case it moves in as far as needed.
    static QRect fittedGeometry(QSize wanted, QPoint topLeft, QMargins frame, QRect area);

    // The identifiers the toolbar's items can be selected by.
    static QStringList toolbarSelectableItemIdentifiers();

public slots:
    void videoTabSelected();
    void audioTabSelected();
    void networkTabSelected();
    void encodingProfileChanged();
    void preserveOriginalChanged();
    void audioFormatChanged();
    void updateProfileSummary();
    // Shows the trusted CA setting: the file, and the subject and fingerprint of each of its
    // certificates.
    void updateTrustedCertificate();

protected:
    bool event(QEvent *event) override;

private:
    void windowDidLoad();
    // The window frame's share around the contents, as far as it is known (nothing before the
    // window manager has framed the window).
    QMargins currentFrameMargins() const;
    QSize currentTabSize() const;
    // Keeps the left and the top edge; shrinks to fit the available area where needed.
    void resizeWindowToSize(QSize size, bool animate);
    void focusFirstControlOfTab();
    void setUpNetworkTab();
    void showTab(QWidget *page, bool animate);

    std::unique_ptr<Ui::PreferencesWindowController> m_ui;
    QPointer<DataManager> m_dataManager;
    QSize m_videoTabSize;
    QSize m_audioTabSize;
    std::function<QRect()> m_availableArea;
    std::function<QMargins()> m_frameMargins;
    QPointer<QPropertyAnimation> m_resizeAnimation;
    bool m_placed = false;
    // The frame the window was last fitted with; a frame that comes later refits it.
    QMargins m_fittedFrame;
};
