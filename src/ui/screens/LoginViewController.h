#pragma once

#include "navigation/BaseViewController.h"

#include <memory>

namespace Ui {
class LoginViewController;
}

class RoundedButton;
class SelectionViewController;

// The sign-in screen, in one of two modes fixed when it is made:
//  - sign-in mode, at the bottom of the stack for the whole run: server, user name, password
//    and "Remember me"; a sign-in pushes the destination screen;
//  - account mode, pushed by the user button of any screen: the signed-in server and user,
//    "Change Account" (a sign-in with other credentials), "Log Out" and a back button.
//
// Both modes hear the sign-in notifications from the moment they are made; each ignores them
// while it is not the screen showing (isVisible()).
class LoginViewController : public BaseViewController
{
    Q_OBJECT

public:
    LoginViewController(ScreenContext context, bool isLoginScreen, QObject *parent = nullptr);
    ~LoginViewController() override;

    bool isLoginScreen() const { return m_isLoginScreen; }
    // The destination screen this screen pushed last.
    SelectionViewController *selectionViewController() const
    {
        return m_selectionViewController.get();
    }

    const Ui::LoginViewController &ui() const { return *m_ui; }

    void activateView() override;
    void backButtonDidTouch(QObject *sender = nullptr) override;

public slots:
    void loginButtonDidTouch();
    void changeAccountButtonDidTouch();
    void logoutButtonDidTouch();

protected:
    // create() runs it.
    friend class BaseViewController;
    void awakeFromNib() override;
    void signUpForNotifications() override;
    // Return on "Remember me" signs in.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void signIn();
    void didFinishLoggingIn();
    void didFailLoggingIn(const QVariant &object);
    // Adds "Choose CA Certificate…" to the certificate failure's alert; a certificate chosen
    // and confirmed there starts the same sign-in again.
    void offerCaCertificateChoice(QMessageBox *alert);
    // The button that starts a sign-in in this mode: "Log In" or "Change Account".
    RoundedButton *modeButton() const;

    const bool m_isLoginScreen;
    std::unique_ptr<Ui::LoginViewController> m_ui;
    std::shared_ptr<SelectionViewController> m_selectionViewController;
};
