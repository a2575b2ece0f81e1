#pragma once

#include "navigation/AppShell.h"

#include <QMainWindow>

class ImageView;
class M3NavigationView;
class QAction;
class NavigationViewController;

// The header strip at the top of the main window that serves as its taller title bar:
// 38 pixels, a vertical gradient from Theme::chromeTop() at the bottom to white at the top,
// a Theme::chromeBottom() separator along its bottom edge, and the product logo centred.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 38;
    static constexpr QSize kLogoSize{96, 24};

    explicit TitleBar(QWidget *parent = nullptr);

    ImageView *logo() const { return m_logo; }
    // The plain, transparent area above the logo that screens fill with their buttons (see
    // buttonArea()).
    QWidget *titleBarView() const { return m_titleBarView; }

    // The width of the bar that screens place their title-bar buttons in.
    static constexpr int kTitleBarLayoutWidth = 900;
    // Where the logo goes for a title bar of the given size: centred (rounded half away
    // from zero).
    static QPoint logoPosition(QSize titleBarSize);
    // Where titleBarView() lies in a title bar of the given size: all of it, or, in a bar
    // wider than kTitleBarLayoutWidth, a strip of that width in its middle.
    static QRect buttonArea(QSize titleBarSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *m_logo = nullptr;
    QWidget *m_titleBarView = nullptr;
};

// The application's single window: the title strip above the screen stack. While it exists
// it is the AppShell that screens reach their stack, title bar and window through.
class MainWindow : public QMainWindow, public AppShell
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    NavigationViewController *navigationViewController() const override;
    QWidget *titleBarView() const override;
    QWidget *window() const override;

    TitleBar *titleBar() const { return m_titleBar; }
    M3NavigationView *navigationView() const { return m_navigationView; }
    // "Add Files…" (the platform's Open keys): the open panel of the file form showing;
    // disabled while no form shows. Part of the window, so its keys work with or without a
    // menu bar; the application puts it into its File menu.
    QAction *addFilesAction() const { return m_addFilesAction; }

    // The standard light look whatever the desktop's setting; call once at start.
    static void useLightAppearance();

private:
    void updateAddFilesAction();
    void addFilesToCurrentForm();

    TitleBar *m_titleBar = nullptr;
    M3NavigationView *m_navigationView = nullptr;
    NavigationViewController *m_navigationViewController = nullptr;
    QAction *m_addFilesAction = nullptr;
};
