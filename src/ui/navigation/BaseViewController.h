#pragma once

#include "M3NavigationView.h"
#include "M3NavigationViewControllerProtocol.h"
#include "ScreenContext.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class AppShell;
class DataManager;
class ButtonWithIcon;
class NavigationViewController;
class QMessageBox;
class QWidget;

// The base of every screen. A screen is a controller with a view (view()); screens fill the
// view from their Designer layout in their constructor (ui.setupUi(view())) and are made with
// create<T>(), which then runs awakeFromNib() the way a loaded layout would.
//
// A screen is handed its parts (ScreenContext) when it is made and does nothing visible then:
// it may be made well before it is shown (the destination screen makes the three forms up
// front), so the title bar is only cleared and refilled when it becomes current.
//
// It hands the screen the stack operations, puts the user or the back button into the title
// bar, and shows alerts as sheets (window-modal message boxes) on the main window.
class BaseViewController : public QObject,
                           public M3NavigationViewControllerProtocol,
                           public std::enable_shared_from_this<BaseViewController>
{
    Q_OBJECT

public:
    // The return code of the first (here the only) button of an alert.
    static constexpr int kAlertFirstButtonReturn = 1000;

    // Makes a screen and runs its awakeFromNib(). Screens live in shared pointers: the stack
    // holds them, and so may the screens that reuse them. They are deleted from the event loop,
    // so a screen may pop itself from its own button's handler.
    template<class T, class... Args>
    static std::shared_ptr<T> create(Args &&...args)
    {
        std::shared_ptr<T> screen(new T(std::forward<Args>(args)...),
                                  [](T *p) { p->deleteLater(); });
        // Through the base, so that screens may keep their override protected.
        static_cast<BaseViewController *>(screen.get())->awakeFromNib();
        return screen;
    }

    explicit BaseViewController(ScreenContext context, QObject *parent = nullptr);
    ~BaseViewController() override;

    QWidget *view() const { return m_view; }
    // The parts this screen was made with; screens pass it on to the screens they make.
    const ScreenContext &context() const;
    // The shell taken at creation, as long as it still exists.
    AppShell *appDelegate() const;

    // The session manager the screen talks to, from its context; null without one.
    DataManager *dataManager() const;

    bool hasUserButton() const { return m_hasUserButton; }
    void setHasUserButton(bool hasUserButton);
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool isVisible) { m_isVisible = isVisible; }

    ButtonWithIcon *userButton() const;
    ButtonWithIcon *backButton() const;
    QMessageBox *alert() const;

    // Stack operations, passed on to the application's navigationViewController.
    void pushViewController(const ViewControllerPtr &viewController, bool animated);
    void popViewControllerAnimated(bool animated);
    void popToViewControllerWithIndex(int index, bool animated);
    void showViewControllerAtIndex(int index);
    void insertViewController(const ViewControllerPtr &viewController, int atIndex);
    qsizetype indexOfViewController(const BaseViewController *viewController) const;
    void removeLastViewController();

    // Title-bar buttons, both at (91, 4), 100 x 26 in the title-bar area.
    void addUserButton();
    void removeUserButton();
    void addBackButton();
    void removeBackButton();

    // Takes every view out of the title-bar area. Views taken out are deleted (later, so a
    // button may clear the title bar from its own handler): screens keep QPointer, not raw
    // pointers, to what they put there, and make fresh views when they become current.
    void removeViewsFromTitleBar();
    void addSubviewToTitleBar(QWidget *view);

    // A warning sheet with the message and one "OK" button. The plain form leaves any sheet
    // already showing alone; the other first ends the stored alert's sheet (without telling
    // its delegate) and calls didEnd with the alert and the return code when the user presses
    // "OK", as long as the delegate object still exists.
    void showAlertWithMessage(const QString &message);
    void showAlertWithMessage(const QString &message,
                              QObject *modalDelegate,
                              std::function<void(QMessageBox *alert, int returnCode)> didEnd);

    // Becoming current: the screen counts as visible and the title bar is cleared of the
    // previous screen's views. Screens override it (calling this first) to rebuild their
    // title bar and refresh their contents.
    void activateView() override;

public slots:
    // The user button's action: disables it and pushes the account screen. Forms override it
    // to remember that the account screen's back button returns to them.
    virtual void showSettings(QObject *sender = nullptr);
    // The back button's action: disables it and pops one screen.
    virtual void backButtonDidTouch(QObject *sender = nullptr);

protected:
    // Runs once the screen's layout is loaded (create() calls it): the screen counts as
    // visible and signs up for its notifications. Screens override it for their set-up and
    // call the base first.
    virtual void awakeFromNib();
    // Adds the screen's observers of the session notifications; nothing in the base.
    virtual void signUpForNotifications() {}

private:
    QWidget *titleBarView() const;
    NavigationViewController *navigationViewController() const;
    ButtonWithIcon *makeTitleBarButton(const QString &icon,
                                       const QString &highlightedIcon,
                                       const QString &title);
    QMessageBox *makeAlert(const QString &message);

    ScreenContext m_context;
    QPointer<QWidget> m_view;
    bool m_hasUserButton = false;
    bool m_isVisible = false;
    QPointer<ButtonWithIcon> m_userButton;
    QPointer<ButtonWithIcon> m_backButton;
    QPointer<QMessageBox> m_alert;
};
