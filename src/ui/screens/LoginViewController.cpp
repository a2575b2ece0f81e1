/*
 * Runs the sign-in form in both its modes, from styling the widgets to moving on after an answer.
 * The buttons, Return in a field and Return on the check box all end in signIn(), which checks the
 * fields, locks the mode's button, starts the progress indicator and passes the credentials to
 * DataManager. The answer comes back later through the handlers connected in
 * signUpForNotifications(): success navigates, failure shows an alert and unlocks the button. The
 * button's enabled state and the running indicator together mark a sign-in under way, so each path
 * out of one has to reset them.
 */
#include "LoginViewController.h"

#include "CaCertificateChooser.h"
#include "SelectionViewController.h"
#include "ui_LoginViewController.h"

#include "model/ErrorResponse.h"
#include "model/User.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "server/ServerSettings.h"
#include "session/DataManager.h"
#include "views/ButtonWithIcon.h"
#include "views/FocusBorder.h"
#include "views/Fonts.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// Changes one role in a copy of the widget's palette and sets it back, so the other colours stay
// as they were. Labels take their text colour from WindowText.
void setTextColor(QWidget *widget, const QColor &color, QPalette::ColorRole role)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// Makes the field itself see-through, so that the rounded background view it is paired with shows
// behind the text. The macOS focus ring is turned off because awakeFromNib() attaches a
// FocusBorder to each field.
void styleField(QLineEdit *field)
{
    field->setFont(Fonts::helveticaNeue(13));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::heading());
    palette.setColor(QPalette::PlaceholderText, Theme::faint());
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
}

} // namespace

// Only creates the widgets. Styling and connections wait for awakeFromNib(), and the field
// contents for activateView().
LoginViewController::LoginViewController(ScreenContext context, bool isLoginScreen, QObject *parent)
    : BaseViewController(std::move(context), parent)
    , m_isLoginScreen(isLoginScreen)
    , m_ui(std::make_unique<Ui::LoginViewController>())
{
    m_ui->setupUi(view());
}

LoginViewController::~LoginViewController() = default;

RoundedButton *LoginViewController::modeButton() const
{
    return m_isLoginScreen ? m_ui->loginButton : m_ui->changeAccountButton;
}

void LoginViewController::awakeFromNib()
{
    BaseViewController::awakeFromNib();
    Ui::LoginViewController &ui = *m_ui;

    ui.coloredView->setBackgroundColor(Theme::background());
    // Both values go in with one arg() call, so a percent sign in the first is not taken for a
    // placeholder. Version 2.1 with build 45 reads "v2.1.45".
    ui.versionTextField->setText(
        u"v%1.%2"_s.arg(BuildInfo::shortVersion(), BuildInfo::buildNumber()));
    ui.versionTextField->setFont(Fonts::helveticaNeue(11));
    setTextColor(ui.versionTextField, Theme::muted(), QPalette::WindowText);

    ui.urlTextFieldBackgroundView->setType(Theme::ViewType::TextFieldGreyCap);
    ui.usernameTextFieldBackgroundView->setType(Theme::ViewType::TextField);
    ui.passwordTextFieldBackgroundView->setType(Theme::ViewType::TextField);
    ui.loginButton->setType(Theme::ButtonType::BigBlue);
    ui.loginButton->setTitleString(QCoreApplication::translate("LoginViewController", "Log In"));
    ui.logoutButton->setType(Theme::ButtonType::BigGrey);
    ui.logoutButton->setTitleString(QCoreApplication::translate("LoginViewController", "Log Out"));
    ui.logoutButton->setTitleColor(Theme::text());
    ui.changeAccountButton->setType(Theme::ButtonType::BigBlue);
    ui.changeAccountButton->setTitleString(
        QCoreApplication::translate("LoginViewController", "Change Account"));

    ui.rememberMeCheckbox->setTitleString(
        QCoreApplication::translate("LoginViewController", "Remember me"));
    ui.rememberMeCheckbox->setTitleColor(Theme::heading());
    ui.rememberMeCheckbox->setTitleFont(Fonts::helveticaNeue(12));
    DataManager *session = dataManager();
    // Sign-in mode starts with the box cleared; account mode starts from the session's current
    // choice.
    ui.rememberMeCheckbox->setSelected(!m_isLoginScreen && session && session->shouldRememberUser());

    ui.titleLabel->setFont(Fonts::helveticaNeueBold(22));
    setTextColor(ui.titleLabel, Theme::heading(), QPalette::WindowText);
    ui.subtitleLabel->setFont(Fonts::helveticaNeue(13));
    setTextColor(ui.subtitleLabel, Theme::muted(), QPalette::WindowText);
    if (!m_isLoginScreen) {
        ui.titleLabel->setText(QCoreApplication::translate("LoginViewController", "Your account"));
        ui.subtitleLabel->setText(
            QCoreApplication::translate("LoginViewController",
                                        "Sign in with another account, or log out."));
    }
    for (QLabel *label : {ui.serverLabel, ui.usernameLabel, ui.passwordLabel}) {
        label->setFont(Fonts::helveticaNeueBold(12));
        setTextColor(label, Theme::text(), QPalette::WindowText);
    }
    for (QLineEdit *field : {ui.urlTextField, ui.usernameTextField, ui.passwordTextField})
        styleField(field);
    FocusBorder::attach(ui.urlTextField, ui.urlTextFieldBackgroundView);
    FocusBorder::attach(ui.usernameTextField, ui.usernameTextFieldBackgroundView);
    FocusBorder::attach(ui.passwordTextField, ui.passwordTextFieldBackgroundView);
    ui.serverLabel->setBuddy(ui.urlTextField);
    ui.usernameLabel->setBuddy(ui.usernameTextField);
    ui.passwordLabel->setBuddy(ui.passwordTextField);

    // The server is a host name as typed; the password is never shown, copied or predicted.
    ui.urlTextField->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    ui.usernameTextField->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    ui.passwordTextField->setEchoMode(QLineEdit::Password);
    ui.passwordTextField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData
                                              | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    ui.passwordTextField->setContextMenuPolicy(Qt::NoContextMenu);

    ui.urlTextField->setAccessibleName(QCoreApplication::translate("LoginViewController", "Server"));
    ui.usernameTextField->setAccessibleName(
        QCoreApplication::translate("LoginViewController", "User name"));
    ui.passwordTextField->setAccessibleName(
        QCoreApplication::translate("LoginViewController", "Password"));
    ui.progressIndicator->setAccessibleName(
        QCoreApplication::translate("LoginViewController", "Signing in"));

    // Tab: server, user name, password, "Remember me", then the mode's buttons.
    QWidget::setTabOrder(ui.urlTextField, ui.usernameTextField);
    // Each call puts its second widget straight after its first, so the pairs must stay in chain
    // order.
    QWidget::setTabOrder(ui.usernameTextField, ui.passwordTextField);
    QWidget::setTabOrder(ui.passwordTextField, ui.rememberMeCheckbox);
    QWidget::setTabOrder(ui.rememberMeCheckbox, ui.loginButton);
    // The chain runs through the buttons of both modes; Qt passes over hidden widgets when
    // tabbing, so one order serves both.
    QWidget::setTabOrder(ui.loginButton, ui.changeAccountButton);
    QWidget::setTabOrder(ui.changeAccountButton, ui.logoutButton);

    connect(ui.loginButton,
            &RoundedButton::clicked,
            this,
            &LoginViewController::loginButtonDidTouch);
    connect(ui.changeAccountButton,
            &RoundedButton::clicked,
            this,
            &LoginViewController::changeAccountButtonDidTouch);
    connect(ui.logoutButton,
            &RoundedButton::clicked,
            this,
            &LoginViewController::logoutButtonDidTouch);
    // Return on "Remember me" is the form's main action too; Space toggles it.
    ui.rememberMeCheckbox->installEventFilter(this);
    // Return in any field is the mode's main action.
    for (QLineEdit *field : {ui.urlTextField, ui.usernameTextField, ui.passwordTextField}) {
        // Either branch ends in signIn(), which ignores the key while a sign-in is running.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_isLoginScreen)
                loginButtonDidTouch();
            else
                changeAccountButtonDidTouch();
        });
    }

    // Escape on the account screen is its back button.
    if (!m_isLoginScreen) {
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view());
        // Limits Escape to times when the focus is in this screen. The default context is the
        // whole window, where the key could also act while another screen has the focus.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this] {
            // The back button is looked up at each key press, because activateView() adds it after
            // this connection is made. A disabled one means that leaving has already begun.
            if (ButtonWithIcon *back = backButton(); back && back->isEnabled())
                backButtonDidTouch(back);
        });
    }

    ui.loginButton->setVisible(m_isLoginScreen);
    ui.changeAccountButton->setVisible(!m_isLoginScreen);
    ui.logoutButton->setVisible(!m_isLoginScreen);
}

// Success arrives as a DataManager signal and failure through the notification center, so the two
// are registered separately. Without a session only failures are heard.
void LoginViewController::signUpForNotifications()
{
    if (DataManager *session = dataManager())
        connect(session, &DataManager::loggedIn, this, [this] { didFinishLoggingIn(); });
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kNotificationDidFailLoggingIn, [this](const QVariant &object) {
        didFailLoggingIn(object);
    });
}

// Puts the form back to its starting state for the mode: indicator stopped, buttons usable, fields
// refilled or emptied, focus placed.
void LoginViewController::activateView()
{
    BaseViewController::activateView();
    removeViewsFromTitleBar();
    Ui::LoginViewController &ui = *m_ui;
    // signIn() refuses to start while the indicator is animating, so a leftover animation would
    // block the form.
    ui.progressIndicator->stopAnimation();
    if (m_isLoginScreen) {
        // A successful sign-in leaves its button disabled; this is where it becomes usable again
        // when the screen returns.
        ui.loginButton->setEnabled(true);
        ui.loginButton->show();
        ui.logoutButton->hide();
        ui.changeAccountButton->hide();
        ui.urlTextField->clear();
        ui.usernameTextField->clear();
    } else {
        // logoutButtonDidTouch() disables this button and does not enable it again itself.
        ui.logoutButton->setEnabled(true);
        ui.changeAccountButton->setEnabled(true);
        ui.logoutButton->show();
        ui.changeAccountButton->show();
        addBackButton();
        ui.loginButton->hide();
        // With nobody signed in both fields are emptied, and the focus below then falls on the
        // server field.
        const UserPtr user = dataManager() ? dataManager()->loggedinUser() : nullptr;
        ui.urlTextField->setText(user ? user->pavlexUrl() : QString());
        ui.usernameTextField->setText(user ? user->username() : QString());
    }
    // Neither mode prefills the password, so account mode needs it typed even when server and user
    // stay the same.
    ui.passwordTextField->clear();
    // Start where there is something to type: the user name once the server is known.
    QLineEdit *first = ui.urlTextField->text().isEmpty() ? ui.urlTextField : ui.usernameTextField;
    // Sign-in mode has just cleared the server, so it starts there; account mode with a known
    // server starts at the user name.
    first->setFocus(Qt::OtherFocusReason);
}

// Takes Return and Enter from the check box before it sees them and passes everything else on to
// the base class.
bool LoginViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->rememberMeCheckbox && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Repeats from a held key are swallowed without signing in, so holding Return cannot
            // bring up one alert after another.
            if (!key->isAutoRepeat())
                signIn();
            return true;
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

void LoginViewController::loginButtonDidTouch()
{
    signIn();
}

void LoginViewController::changeAccountButtonDidTouch()
{
    signIn();
}

// The single entry to a sign-in for both modes, also used again after a CA certificate has been
// accepted. It returns before anything is locked if a check fails, so the user can correct the
// field and try again at once.
void LoginViewController::signIn()
{
    Ui::LoginViewController &ui = *m_ui;
    RoundedButton *button = modeButton();
    // A sign-in already under way keeps its button disabled; Return must not start another.
    if (!button->isEnabled() || ui.progressIndicator->isAnimating())
        return;
    // Only an empty text counts as missing: a text of spaces goes to the server as typed.
    if (ui.urlTextField->text().isEmpty() || ui.usernameTextField->text().isEmpty()
        || ui.passwordTextField->text().isEmpty()) {
        showAlertWithMessage(
            QCoreApplication::translate("LoginViewController", "Please fill out all the fields"));
        return;
    }
    // hostFromTypedServer() returns the message to show when it refuses the text, and an empty
    // string when it accepts it. Only then is host used, in place of the typed text.
    QString host;
    if (const QString refused = ServerSettings::hostFromTypedServer(ui.urlTextField->text(), &host);
        !refused.isEmpty()) {
        showAlertWithMessage(refused);
        return;
    }
    DataManager *session = dataManager();
    if (!session)
        return;
    // Set before the login call, so anything that call sets off already finds the flag raised.
    session->setNeedsToLoadPermissions(true);
    // The lock and the indicator come before the login call. If a failure were reported during the
    // call, didFailLoggingIn() would unlock the form, and locking it afterwards would leave it
    // stuck.
    button->setEnabled(false);
    ui.progressIndicator->startAnimation();
    session->loginWithPavlexUrl(host,
                                ui.usernameTextField->text(),
                                ui.passwordTextField->text(),
                                ui.rememberMeCheckbox->isSelected());
}

// Moves on after a successful sign-in: sign-in mode pushes a new selection screen, account mode
// returns to the existing one. The mode's button stays disabled, and activateView() enables it.
void LoginViewController::didFinishLoggingIn()
{
    // The signal reaches every instance connected to the session, so a hidden one must not
    // navigate as well.
    if (!isVisible())
        return;
    m_ui->progressIndicator->stopAnimation();
    // The password has done its work; it is not kept on screen behind the next one.
    m_ui->passwordTextField->clear();
    if (m_isLoginScreen) {
        PAVLEX_LOG("LoginSuccess");
        // The member shares ownership of the pushed screen and is what selectionViewController()
        // returns; a later sign-in replaces it with a new one.
        m_selectionViewController = BaseViewController::create<SelectionViewController>(context());
        pushViewController(m_selectionViewController, true);
    } else {
        PAVLEX_LOG("AccountChanged");
        if (DataManager *session = dataManager()) {
            // backButtonDidTouch() picks its target from these two flags, so values from before
            // the account change must not survive it.
            session->setIsPreviousViewMediaLib(false);
            session->setIsPreviousViewProjects(false);
        }
        // The sign-in screen is at index 0 and pushes the selection screen on top of itself, so
        // index 1 is the selection screen.
        popToViewControllerWithIndex(1, true);
    }
    // From here on the visibility check at the top of both handlers makes this screen ignore later
    // sign-in results.
    setIsVisible(false);
}

// Reports the failure and makes the form ready for another try. The fields keep what was typed,
// which a retry after choosing a certificate depends on.
void LoginViewController::didFailLoggingIn(const QVariant &object)
{
    if (!isVisible())
        return;
    m_ui->progressIndicator->stopAnimation();
    // A QVariant holding some other type yields a null pointer here; the alert then has an empty
    // message and no certificate choice is offered.
    const ErrorResponsePtr error = object.value<ErrorResponsePtr>();
    showAlertWithMessage(
        QCoreApplication::translate("LoginViewController",
                                    "Cannot connect to the Pavlex server. (Message: %1)")
            .arg(error ? error->message() : QString()));
    // Has to follow showAlertWithMessage(), since the extra button goes on the alert that is now
    // open.
    if (error && error->isCertificateError())
        offerCaCertificateChoice(alert());
    if (m_isLoginScreen)
        PAVLEX_LOG("LoginFailed");
    else
        PAVLEX_LOG("AccountChangeFailed");
    // signIn() returns at once while this button is disabled, so without this line neither the
    // user nor the certificate retry could start again.
    modeButton()->setEnabled(true);
}

// Adds the button to an alert already on screen and acts only once that alert has closed.
void LoginViewController::offerCaCertificateChoice(QMessageBox *alert)
{
    if (!alert)
        return;
    // A server with a private certificate authority is trusted by choosing that authority's
    // certificate, shown for confirmation first; there is no way past the verification itself.
    QPushButton *choose = alert->addButton(QCoreApplication::translate("LoginViewController",
                                                                       "Choose CA Certificate…"),
                                           QMessageBox::ActionRole);
    choose->setObjectName(u"chooseCaCertificateButton"_s);
    // finished is emitted however the alert is closed, so the clicked button decides whether to go
    // on. With this as the context object, the connection ends if the controller is destroyed
    // first.
    connect(alert, &QDialog::finished, this, [this, alert, choose](int) {
        if (alert->clickedButton() != choose)
            return;
        QWidget *window = view() ? view()->window() : nullptr;
        // The chooser may report back after this screen is gone, so the callback holds a QPointer
        // and checks it. If the certificate is not accepted, nothing is sent and the form stays as
        // it was.
        CaCertificateChooser::choose(window,
                                     [guard = QPointer<LoginViewController>(this)](bool trusted) {
                                         // The fields still hold what was typed: the same sign-in, now with the new trust.
                                         if (trusted && guard)
                                             guard->signIn();
                                     });
    });
}

void LoginViewController::logoutButtonDidTouch()
{
    // Disabled first, so a second click does not ask for another logout; activateView() enables it
    // again.
    m_ui->logoutButton->setEnabled(false);
    if (DataManager *session = dataManager())
        session->logout();
}

// Skips the screens between this one and the one to return to, depending on where the user came
// from. The media library flag is tested first and wins if both are set; without a usable flag the
// base class handles the click.
void LoginViewController::backButtonDidTouch(QObject *sender)
{
    DataManager *session = dataManager();
    const qsizetype here = indexOfViewController(this);
    // From index 4 this goes to index 1. The lower bound keeps the target from going negative:
    // index 3 gives 0, and anything below falls through.
    if (session && session->isPreviousViewMediaLib() && here >= 3) {
        // Disabling the button also stops Escape, whose handler checks isEnabled() before calling
        // this method again.
        if (ButtonWithIcon *button = backButton())
            button->setEnabled(false);
        showViewControllerAtIndex(int(here - 3));
        return;
    }
    // One screen fewer to skip than above: from index 4 this goes to index 2.
    if (session && session->isPreviousViewProjects() && here >= 2) {
        if (ButtonWithIcon *button = backButton())
            button->setEnabled(false);
        showViewControllerAtIndex(int(here - 2));
        return;
    }
    BaseViewController::backButtonDidTouch(sender);
}
