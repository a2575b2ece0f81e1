#pragma once

class NavigationViewController;
class QWidget;

// What a screen reaches through the application delegate: the owner of the screen stack, the
// title-bar area that screens fill with their buttons, and the main window (for sheets).
// The main window provides it and registers itself as the instance while it exists.
class AppShell
{
public:
    virtual ~AppShell() = default;

    virtual NavigationViewController *navigationViewController() const = 0;
    virtual QWidget *titleBarView() const = 0;
    virtual QWidget *window() const = 0;

    // The shell screens are made for; null before the main window exists.
    static AppShell *instance();
    static void setInstance(AppShell *shell);
};
