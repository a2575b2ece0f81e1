#include "BaseViewController.h"

#include "AppShell.h"
#include "NavigationViewController.h"
#include "model/User.h"
#include "session/DataManager.h"
#include "views/AlertStyle.h"
#include "views/ButtonWithIcon.h"
#include "views/Fonts.h"
#include "views/Images.h"
#include "views/Theme.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The user and the back button share this frame: 4 + 26 = 30, so it ends 8 pixels above the bottom
// of the 38-pixel bar.
const QRect kTitleBarButtonFrame(91, 4, 100, 26);

} // namespace

BaseViewController::BaseViewController(ScreenContext context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_view(new QWidget)
{
    if (!m_context.shell)
        m_context.shell = AppShell::instance();
    m_view->setAutoFillBackground(false);
}

// The view may already be gone with a parent widget; its QPointer is null then and the delete does
// nothing.
BaseViewController::~BaseViewController()
{
    // Observers of the notification centre go with the object; the view goes with the screen.
    delete m_view.data();
    if (m_alert)
        m_alert->deleteLater();
}

const ScreenContext &BaseViewController::context() const
{
    return m_context;
}

DataManager *BaseViewController::dataManager() const
{
    return context().dataManager;
}

AppShell *BaseViewController::appDelegate() const
{
    // The shell is not a QObject: it counts as alive while it is still the registered one.
    AppShell *shell = m_context.shell;
    return shell && shell == AppShell::instance() ? shell : nullptr;
}

ButtonWithIcon *BaseViewController::userButton() const
{
    return m_userButton;
}

ButtonWithIcon *BaseViewController::backButton() const
{
    return m_backButton;
}

QMessageBox *BaseViewController::alert() const
{
    return m_alert;
}

void BaseViewController::awakeFromNib()
{
    m_isVisible = true;
    // Called from here and not from the constructor, where a virtual call would not reach the
    // derived screen's override.
    signUpForNotifications();
}

void BaseViewController::activateView()
{
    m_isVisible = true;
    removeViewsFromTitleBar();
    // The buttons just taken out are deleted later, so the QPointers would still point at them
    // until then. m_hasUserButton stays as it is, and no button is added back.
    m_userButton = nullptr;
    m_backButton = nullptr;
}

QWidget *BaseViewController::titleBarView() const
{
    AppShell *shell = appDelegate();
    return shell ? shell->titleBarView() : nullptr;
}

NavigationViewController *BaseViewController::navigationViewController() const
{
    AppShell *shell = appDelegate();
    return shell ? shell->navigationViewController() : nullptr;
}

// --- stack operations -------------------------------------------------------------------

void BaseViewController::pushViewController(const ViewControllerPtr &viewController, bool animated)
{
    if (auto *nav = navigationViewController())
        nav->pushViewController(viewController, animated);
}

void BaseViewController::popViewControllerAnimated(bool animated)
{
    if (auto *nav = navigationViewController())
        nav->popViewControllerAnimated(animated);
}

void BaseViewController::popToViewControllerWithIndex(int index, bool animated)
{
    if (auto *nav = navigationViewController())
        nav->popToViewControllerWithIndex(index, animated);
}

void BaseViewController::showViewControllerAtIndex(int index)
{
    if (auto *nav = navigationViewController())
        nav->showViewControllerAtIndex(index);
}

void BaseViewController::insertViewController(const ViewControllerPtr &viewController, int atIndex)
{
    if (auto *nav = navigationViewController())
        nav->insertViewControllerAtIndex(viewController, atIndex);
}

qsizetype BaseViewController::indexOfViewController(const BaseViewController *viewController) const
{
    auto *nav = navigationViewController();
    return nav ? nav->indexOfViewController(viewController) : -1;
}

void BaseViewController::removeLastViewController()
{
    if (auto *nav = navigationViewController())
        nav->removeLastViewController();
}

// --- title bar --------------------------------------------------------------------------

void BaseViewController::removeViewsFromTitleBar()
{
    QWidget *bar = titleBarView();
    if (!bar)
        return;
    // A list made beforehand, since setParent(nullptr) changes the bar's children during the loop;
    // widgets deeper down go with their parents.
    const QList<QWidget *> views = bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *view : views) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
}

void BaseViewController::addSubviewToTitleBar(QWidget *view)
{
    QWidget *bar = titleBarView();
    if (!bar || !view)
        return;
    view->setParent(bar);
    view->raise();
    // Changing the parent hides a widget, so it has to be shown again.
    view->show();
}

void BaseViewController::setHasUserButton(bool hasUserButton)
{
    m_hasUserButton = hasUserButton;
    if (hasUserButton)
        addUserButton();
    else
        removeUserButton();
}

ButtonWithIcon *BaseViewController::makeTitleBarButton(const QString &icon,
                                                       const QString &highlightedIcon,
                                                       const QString &title)
{
    auto *button = new ButtonWithIcon;
    button->setGeometry(kTitleBarButtonFrame);
    button->setIcon(Images::icon(icon));
    button->setHighlightedIcon(Images::icon(highlightedIcon));
    button->setTitleColor(Theme::muted());
    button->setTitleFont(Fonts::helveticaNeueBold(12));
    button->setTitleString(title);
    button->setEnabled(true);
    return button;
}

void BaseViewController::addUserButton()
{
    removeUserButton();
    QString name;
    if (context().userNameProvider) {
        name = context().userNameProvider();
    } else if (DataManager *session = dataManager()) {
        if (const UserPtr user = session->loggedinUser())
            name = user->username();
    }
    ButtonWithIcon *button = makeTitleBarButton(u"icon_user.png"_s,
                                                u"icon_user_selected.png"_s,
                                                name);
    connect(button, &ButtonWithIcon::clicked, this, [this, button] { showSettings(button); });
    m_userButton = button;
    addSubviewToTitleBar(button);
}

void BaseViewController::removeUserButton()
{
    // May run from the button's own click handler, hence deleteLater(); setParent(nullptr) takes
    // it out of the bar at once.
    if (m_userButton) {
        m_userButton->hide();
        m_userButton->setParent(nullptr);
        m_userButton->deleteLater();
    }
    m_userButton = nullptr;
}

void BaseViewController::addBackButton()
{
    removeBackButton();
    ButtonWithIcon *button = makeTitleBarButton(u"icon_home.png"_s,
                                                u"icon_home_selected.png"_s,
                                                QCoreApplication::translate("BaseViewController",
                                                                            "Back"));
    connect(button, &ButtonWithIcon::clicked, this, [this, button] { backButtonDidTouch(button); });
    m_backButton = button;
    addSubviewToTitleBar(button);
}

void BaseViewController::removeBackButton()
{
    if (m_backButton) {
        m_backButton->hide();
        m_backButton->setParent(nullptr);
        m_backButton->deleteLater();
    }
    m_backButton = nullptr;
}

void BaseViewController::showSettings(QObject *)
{
    // A disabled button takes no second click, so a quick double press cannot push two account
    // screens.
    if (m_userButton)
        m_userButton->setEnabled(false);
    if (!context().accountScreenFactory)
        return;
    if (ViewControllerPtr account = context().accountScreenFactory())
        pushViewController(account, true);
}

void BaseViewController::backButtonDidTouch(QObject *)
{
    if (m_backButton)
        m_backButton->setEnabled(false);
    popViewControllerAnimated(true);
}

// --- alerts -----------------------------------------------------------------------------

QMessageBox *BaseViewController::makeAlert(const QString &message)
{
    QWidget *window = (m_view && m_view->window() != m_view) ? m_view->window() : nullptr;
    if (!window && appDelegate())
        window = appDelegate()->window();
    auto *alert = new QMessageBox(QMessageBox::Warning,
                                  u"Pavlex"_s,
                                  message,
                                  QMessageBox::Ok,
                                  window);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    AlertStyle::apply(alert);
    // An alert lives until it is answered (or ended); `alert` only remembers the last one.
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    m_alert = alert;
    return alert;
}

void BaseViewController::showAlertWithMessage(const QString &message)
{
    makeAlert(message)->open();
}

void BaseViewController::showAlertWithMessage(
    const QString &message,
    QObject *modalDelegate,
    std::function<void(QMessageBox *alert, int returnCode)> didEnd)
{
    if (m_alert) {
        QMessageBox *old = m_alert;
        m_alert = nullptr;
        // Cuts every receiver of finished(), so the old delegate is not told when close() ends the
        // dialog. That cuts makeAlert()'s deleteLater() connection too, hence the explicit call
        // below.
        disconnect(old, &QDialog::finished, nullptr, nullptr);
        old->close();
        old->deleteLater();
    }
    QMessageBox *alert = makeAlert(message);
    if (modalDelegate && didEnd) {
        // The dialog's result is ignored: however the alert finishes, didEnd gets 1000.
        // makeAlert() connected deleteLater() first, but that deletion waits for the event loop,
        // so the alert is still valid inside didEnd. The delegate is the context object, so its
        // destruction drops the call.
        connect(alert, &QDialog::finished, modalDelegate, [alert, didEnd = std::move(didEnd)](int) {
            didEnd(alert, kAlertFirstButtonReturn);
        });
    }
    alert->open();
}
