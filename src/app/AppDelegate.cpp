#include "AppDelegate.h"

#include "AboutBox.h"
#include "ActivationToken.h"
#include "SingleInstance.h"

#include "MainWindow.h"
#include "diagnostics/CrashReportCheck.h"
#include "model/User.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/BuildInfo.h"
#include "platform/DesktopNotifier.h"
#include "platform/LaunchArguments.h"
#include "platform/LauncherEntry.h"
#include "platform/Logging.h"
#include "platform/PowerAssertion.h"
#include "platform/SleepNotice.h"
#include "screens/LoginViewController.h"
#include "screens/PreferencesWindowController.h"
#include "screens/SelectionViewController.h"
#include "screens/UploadProgressViewController.h"
#include "server/WebsiteAddresses.h"
#include "session/DataManager.h"
#include "upload/UploadBaseViewController.h"
#include "views/AlertStyle.h"
#include "views/Fonts.h"
#include "views/Images.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr char kWindowGeometryKey[] = "mainWindowGeometry";

// Posted to the delegate to set the icons once the first frame is drawn.
QEvent::Type dressIconEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// QSettings cannot be copied. Returning the temporary directly works because C++17 constructs it
// in the caller's variable.
QSettings applicationSettings()
{
    return QSettings(u"Orrindale"_s, u"Pavlex"_s);
}

} // namespace

AppDelegate::AppDelegate()
    : AppDelegate(Options())
{}

// m_quit is the last step of every confirmed quit and of a start that was handed over.
// setQuitFunction() can replace it.
AppDelegate::AppDelegate(Options options)
    : m_options(options)
    , m_quit([] {
        // Queued, so that a quit decided before the event loop runs still ends it.
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    })
{}

AppDelegate::~AppDelegate()
{
    // The screens go before the window whose title bar and stack they use.
    if (m_window)
        m_window->removeEventFilter(this);
    m_selectionViewController.reset();
    m_loginViewController.reset();
    m_window.reset();
}

QAction *AppDelegate::addFilesAction() const
{
    return m_window ? m_window->addFilesAction() : nullptr;
}

// Null until dressWindow() has made the window, which a reopen request or early paths can precede.
NavigationViewController *AppDelegate::navigationViewController() const
{
    return m_window ? m_window->navigationViewController() : nullptr;
}

// --- start-up ----------------------------------------------------------------------------

void AppDelegate::start(const QStringList &arguments, const QString &instanceName)
{
    const QStringList paths = LaunchArguments::filesFromArguments(arguments.mid(1),
                                                                  QDir::currentPath());
    m_singleInstance = new SingleInstance(instanceName.isEmpty()
                                              ? SingleInstance::defaultServerName()
                                              : instanceName,
                                          this);
    connect(m_singleInstance, &SingleInstance::becamePrimary, this, [this, paths] {
        m_pendingPaths = paths;
        applicationDidFinishLaunching();
    });
    connect(m_singleInstance, &SingleInstance::handedOver, this, [this] { m_quit(); });
    connect(m_singleInstance,
            &SingleInstance::reopenRequested,
            this,
            [this](const QStringList &handedPaths, const QString &activationToken) {
                ActivationToken::useForNextActivation(activationToken,
                                                      QGuiApplication::platformName());
                applicationShouldHandleReopen(m_window && m_window->isVisible()
                                              && !m_window->isMinimized());
                openPaths(handedPaths);
            });
    m_singleInstance->start(paths);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A second call would build another window and register the observers twice.
    if (m_launched)
        return;
    m_launched = true;

    // 1. The log file first, so that everything after it is recorded. Without a usable log
    //    folder the program runs without one.
    if (m_options.startLogging)
        Logging::start();
    // 2.
    PAVLEX_LOG("Pavlex started");
    if (!m_pendingPaths.isEmpty())
        PAVLEX_LOG("Started with {} file(s) to add", m_pendingPaths.size());
    // 3. The session (made here, with the server client, the stores and the encoder).
    m_dataManager = m_options.dataManager ? m_options.dataManager : DataManager::sharedInstance();
    // The profiles are loaded before any screen is created, so screens find them in the session.
    m_dataManager->loadProfilesFromBundle();
    // 4. The crash logs of earlier runs are looked for and sent while start-up goes on.
    NotificationCenter::defaultCenter().addObserver(this,
                                                    kODCrashReportSenderFinished,
                                                    [this](const QVariant &) {
                                                        odCrashReportSenderFinished();
                                                    });
    if (m_options.checkCrashReports)
        CrashReportCheck::start(this);
    // 5.
    registerObservers();
    // 6.-8. The window, its title strip with the logo and the title-bar area.
    dressWindow();
    // 9. The remembered account comes from the keychain, which answers asynchronously (and
    // within a few seconds even when it hangs): the first screen depends on it. The sign-in
    // screen is needed either way (shown, or beneath the destination screen), so it is
    // built while the keychain is being asked rather than after.
    m_loginViewController = BaseViewController::create<LoginViewController>(m_context, true);
    // startApp() needs the window and m_context, so this comes after dressWindow(). Passing this
    // as the first argument ties the callback to the delegate.
    m_dataManager->whenAccountRestored(this, [this] { startApp(); });
}

void AppDelegate::registerObservers()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kNotificationDidFinishLoggingOut, [this](const QVariant &) {
        didFinishLoggingOut();
    });
    if (m_options.sleepNotice)
        m_sleepNotice = m_options.sleepNotice;
    else if (m_options.watchSleep)
        m_sleepNotice = new SleepNotice(this);
    if (m_sleepNotice) {
        connect(m_sleepNotice, &SleepNotice::aboutToSleep, this, [this] {
            receiveSleepNote(u"PrepareForSleep"_s);
        });
        // The run that sleep stopped goes on by itself once the computer is awake; should
        // the network not be back yet, its upload waits for it.
        connect(m_sleepNotice, &SleepNotice::resumed, this, [this] {
            PAVLEX_LOG("receiveWakeNote");
            if (m_dataManager)
                m_dataManager->wokeUp();
        });
    }
    center.addObserver(this, kNotificationDidFinishLoggingIn, [this](const QVariant &) {
        updateSignOutAction();
    });
    center.addObserver(this, kNotificationDidFailToRememberAccount, [this](const QVariant &why) {
        accountNotRemembered(why.toString());
    });
    center.addObserver(this, kNotificationDidStartProcessing, [this](const QVariant &) {
        didStartProcessing();
    });
    center.addObserver(this, kNotificationDidFinishProcessing, [this](const QVariant &) {
        didFinishProcessing();
    });

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
        connect(app, &QGuiApplication::commitDataRequest, this, &AppDelegate::commitDataRequest);
    }
}

void AppDelegate::dressWindow()
{
    Fonts::installSubstitutions();
    MainWindow::useLightAppearance();

    m_window = std::make_unique<MainWindow>();
    m_window->installEventFilter(this);
    buildMenus();
    const int menuHeight = m_window->menuBar()->sizeHint().height();
    const int titleHeight = TitleBar::kHeight;
    m_window->setMinimumSize(kMinimumContentWidth, kMinimumContentHeight + titleHeight + menuHeight);
    m_window->resize(940, 600 + titleHeight + menuHeight);
    const QByteArray geometry = applicationSettings()
                                    .value(QLatin1StringView(kWindowGeometryKey))
                                    .toByteArray();
    if (!geometry.isEmpty())
        m_window->restoreGeometry(geometry);

    // What the screens reach: this session, this window, the account screen.
    m_context.dataManager = m_dataManager;
    m_context.shell = m_window.get();
    m_context.progressScreenFactory = &UploadProgressViewController::make;
    // Docks that show a progress bar over the icon hear of the run on the session bus.
    auto launcher = std::make_shared<LauncherEntry>(QDBusConnection::sessionBus(),
                                                    BuildInfo::applicationId());
    m_context.launcherProgress = [launcher](std::optional<double> progress) {
        launcher->setProgress(progress);
    };
    // A run that ends while the window is in the background says so on the desktop.
    auto *notifier = new DesktopNotifier(QDBusConnection::sessionBus(),
                                         BuildInfo::applicationId(),
                                         this);
    m_context.notifyDesktop = [notifier](const QString &text, std::function<void()> onClicked) {
        notifier->notify(text, QString(), std::move(onClicked));
    };
    m_context.accountScreenFactory = [this]() -> ViewControllerPtr {
        return BaseViewController::create<LoginViewController>(m_context, false);
    };

    // Paths waiting for a form are handed over as soon as one is the screen showing.
    connect(m_window->navigationView(),
            &M3NavigationView::slideFinished,
            this,
            &AppDelegate::deliverPendingPaths);
    m_window->show();
}

void AppDelegate::buildMenus()
{
    QMenuBar *bar = m_window->menuBar();
    QMenu *file = bar->addMenu(QCoreApplication::translate("AppDelegate", "&File"));
    // The window's own action: it follows the screen showing, menu or not.
    file->addAction(m_window->addFilesAction());
    m_signOutAction = file->addAction(QCoreApplication::translate("AppDelegate", "Sign &Out"));
    connect(m_signOutAction, &QAction::triggered, this, &AppDelegate::signOut);
    connect(file, &QMenu::aboutToShow, this, &AppDelegate::updateSignOutAction);
    updateSignOutAction();
    file->addSeparator();
    m_quitAction = file->addAction(QCoreApplication::translate("AppDelegate", "&Quit"));
    // The platform's keys where it has them; Ctrl+Q where it names none.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    m_quitAction->setShortcuts(quitKeys);
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, this, &AppDelegate::requestQuit);

    QMenu *edit = bar->addMenu(QCoreApplication::translate("AppDelegate", "&Edit"));
    m_preferencesAction = edit->addAction(
        QCoreApplication::translate("AppDelegate", "&Preferences…"));
    QList<QKeySequence> preferencesKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    if (preferencesKeys.isEmpty())
        preferencesKeys << QKeySequence(Qt::CTRL | Qt::Key_Comma);
    m_preferencesAction->setShortcuts(preferencesKeys);
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    connect(m_preferencesAction, &QAction::triggered, this, &AppDelegate::openPreferences);

    QMenu *helpMenu = bar->addMenu(QCoreApplication::translate("AppDelegate", "&Help"));
    m_helpAction = helpMenu->addAction(QCoreApplication::translate("AppDelegate", "Pavlex &Help"));
    m_helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_helpAction, &QAction::triggered, this, &AppDelegate::help);
    m_aboutAction = helpMenu->addAction(QCoreApplication::translate("AppDelegate", "&About Pavlex"));
    m_aboutAction->setMenuRole(QAction::AboutRole);
    connect(m_aboutAction, &QAction::triggered, this, &AppDelegate::about);
}

void AppDelegate::startApp()
{
    NavigationViewController *nav = navigationViewController();
    if (!m_loginViewController)
        m_loginViewController = BaseViewController::create<LoginViewController>(m_context, true);
    if (m_dataManager->shouldAutoLogin()) {
        m_dataManager->setNeedsToLoadPermissions(true);
        m_selectionViewController = BaseViewController::create<SelectionViewController>(m_context);
        nav->setViewController(m_selectionViewController);
        nav->insertViewControllerAtIndex(m_loginViewController, 0);
        // The sign-in screen lies beneath and must not act on sign-ins of the account screen.
        m_loginViewController->setIsVisible(false);
        // Setting the stack shows a screen without activating it, and screens do nothing
        // until they are activated: the first one is activated here.
        m_selectionViewController->activateView();
    } else {
        nav->setViewController(m_loginViewController);
        m_loginViewController->activateView();
    }
    dressIconAfterFirstFrame();
}

// The icons cost a fifth of the start's instructions (the icon theme's index is read to find the
// installed one, and the window system is handed every size of it), and nothing needs them
// before the window is on screen: they follow the first frame with the first screen in it.
void AppDelegate::dressIconAfterFirstFrame()
{
    if (m_iconState != IconState::Waiting || !m_window)
        return;
    QWindow *handle = m_window->windowHandle();
    if (handle && !handle->isExposed()) {
        // The frame is drawn while the window's first expose is handled.
        handle->installEventFilter(this);
        return;
    }
    m_iconState = IconState::Posted;
    // Below the window's own repaint requests, which are posted at low priority too and
    // earlier: the first screen is drawn before.
    QCoreApplication::postEvent(this, new QEvent(dressIconEvent()), Qt::LowEventPriority);
}

void AppDelegate::dressIcon()
{
    m_iconState = IconState::Dressed;
    // The installed theme icon of the desktop entry, or the one built in; the main window
    // shows the one built in.
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(BuildInfo::applicationId(), Images::icon(u"pavlex-app-icon.png"_s)));
    if (m_window)
        m_window->setWindowIcon(Images::icon(u"pavlex-app-icon.png"_s));
}

void AppDelegate::customEvent(QEvent *event)
{
    if (event->type() == dressIconEvent()) {
        // One more turn of the event loop: what the frame posted for itself, and any input
        // waiting, go first.
        QTimer::singleShot(0, this, &AppDelegate::dressIcon);
        return;
    }
    QObject::customEvent(event);
}

// --- application events ------------------------------------------------------------------

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    PAVLEX_LOG("applicationShouldHandleReopen");
    if (!m_window)
        return true;
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    // An alert or dialog open on the window keeps the keyboard, so that Return still answers
    // it: activating the window beneath would hand the focus to the window's own controls.
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *target = modal && modal->isVisible() ? modal : m_window.get();
    if (target != m_window.get())
        target->raise();
    if (!hasVisibleWindows || !target->isActiveWindow())
        target->activateWindow();
    return true;
}

void AppDelegate::applicationWillHide()
{
    PAVLEX_LOG("applicationWillHide");
}

void AppDelegate::applicationWillUnhide()
{
    PAVLEX_LOG("applicationWillUnhide");
}

// Decides whether a quit may go ahead now. The user's consent is tested before the running flag:
// after a Yes the run is still in progress, and the other order would ask again without end.
// TerminateCancel means only "not now", since the alert calls requestQuit() again if the user
// agrees.
AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    PAVLEX_LOG("applicationShouldTerminate");
    if (m_applicationCanTerminate) {
        PAVLEX_LOG("Pavlex terminated during encode/upload");
        return TerminateReply::TerminateNow;
    }
    if (m_processingInProgress) {
        showQuitAlert();
        return TerminateReply::TerminateCancel;
    }
    PAVLEX_LOG("Pavlex terminated");
    return TerminateReply::TerminateNow;
}

void AppDelegate::requestQuit()
{
    // Already on the way out, waiting for the upload to end.
    if (m_waitingToQuit)
        return;
    if (applicationShouldTerminate() == TerminateReply::TerminateNow)
        m_quit();
}

void AppDelegate::showQuitAlert()
{
    if (m_quitAlert) {
        m_quitAlert->raise();
        return;
    }
    auto *alert = new QMessageBox(
        QMessageBox::Warning,
        u"Pavlex"_s,
        QCoreApplication::translate(
            "AppDelegate", "You have encodes / uploads in progress.  Do you really want to exit?"),
        QMessageBox::NoButton,
        m_window.get());
    QPushButton *yes = alert->addButton(QCoreApplication::translate("AppDelegate", "Yes"),
                                        QMessageBox::AcceptRole);
    QPushButton *no = alert->addButton(QCoreApplication::translate("AppDelegate", "No"),
                                       QMessageBox::RejectRole);
    // An upload run with a journal can be paused and go on at the next start, its encoded
    // copies kept.
    QPushButton *pauseAndQuit = nullptr;
    if (m_dataManager && m_dataManager->runJournal() && m_dataManager->isRunInProgress()
        && !m_dataManager->isLocalEncode())
        pauseAndQuit = alert->addButton(QCoreApplication::translate("AppDelegate", "Pause and Quit"),
                                        QMessageBox::AcceptRole);
    alert->setDefaultButton(yes);
    alert->setEscapeButton(no);
    alert->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    AlertStyle::apply(alert);
    connect(alert, &QDialog::finished, this, [this, alert, yes, pauseAndQuit](int) {
        const bool paused = pauseAndQuit && alert->clickedButton() == pauseAndQuit;
        const bool confirmed = alert->clickedButton() == yes || paused;
        alert->deleteLater();
        if (!confirmed)
            return;
        if (paused && m_dataManager)
            m_dataManager->pauseRun();
        // The upload under way ends before the program does: a file whose whole body is out
        // may be stored by now, and its answer (awaited for a bounded time) decides whether
        // the resume sends it again. The window stays responsive meanwhile.
        if (m_dataManager && m_dataManager->isUploading()) {
            m_dataManager->stopUploadForQuit(paused);
            if (m_dataManager->isUploading()) {
                PAVLEX_LOG("Quitting once the upload under way has ended");
                m_waitingToQuit = true;
                auto connection = std::make_shared<QMetaObject::Connection>();
                *connection = connect(m_dataManager.data(),
                                      &DataManager::uploadSettled,
                                      this,
                                      [this, connection] {
                                          disconnect(*connection);
                                          m_waitingToQuit = false;
                                          m_applicationCanTerminate = true;
                                          requestQuit();
                                      });
                return;
            }
        }
        m_applicationCanTerminate = true;
        requestQuit();
    });
    m_quitAlert = alert;
    alert->open();
}

void AppDelegate::commitDataRequest(QSessionManager &manager)
{
    // The desktop session is ending. A run in progress is only interrupted with the user's
    // consent: the logout is cancelled and the same question asked as for any quit.
    if (m_processingInProgress && !m_applicationCanTerminate && manager.allowsInteraction()) {
        // The logout is cancelled before the question is put, because the alert does not block and
        // this handler returns long before the answer. release() ends the interaction that
        // allowsInteraction() was granted, so other applications can have their turn.
        manager.cancel();
        manager.release();
        requestQuit();
    }
}

void AppDelegate::applicationWillTerminate()
{
    // Runs its work once, however many exit paths call it. A copy that handed its paths over was
    // never launched and must not save a geometry or touch a session.
    if (m_terminated || !m_launched)
        return;
    m_terminated = true;
    PAVLEX_LOG("applicationWillTerminate");
    saveWindowGeometry();
    if (m_dataManager) {
        // Encoding stops first, so that no file is still being written when the encoded files are
        // deleted.
        m_dataManager->stopEncoding();
        m_dataManager->deleteEncodedFilesIfNecessary();
    }
}

void AppDelegate::saveWindowGeometry()
{
    if (!m_window)
        return;
    QSettings settings = applicationSettings();
    settings.setValue(QLatin1StringView(kWindowGeometryKey), m_window->saveGeometry());
    settings.sync();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && m_window && watched == m_window->windowHandle()
        && m_iconState == IconState::Waiting && m_window->windowHandle()->isExposed()) {
        // Posted now, handled once this expose has drawn the frame.
        watched->removeEventFilter(this);
        m_iconState = IconState::Posted;
        QCoreApplication::postEvent(this, new QEvent(dressIconEvent()), Qt::LowEventPriority);
        return false;
    }
    if (m_window && watched == m_window.get()) {
        switch (event->type()) {
        case QEvent::Close:
            // The window's close button is a quit like any other: it may have to ask first.
            // Closes that the application sends itself, on its way out, pass.
            if (!event->spontaneous())
                break;
            event->ignore();
            requestQuit();
            return true;
        case QEvent::WindowStateChange: {
            const bool minimised = m_window->isMinimized();
            if (minimised && !m_minimised)
                applicationWillHide();
            else if (!minimised && m_minimised)
                applicationWillUnhide();
            m_minimised = minimised;
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- menu actions ------------------------------------------------------------------------

void AppDelegate::help()
{
    QDesktopServices::openUrl(WebsiteAddresses::helpArticleUrl());
}

void AppDelegate::openPreferences()
{
    // A new window each time; the one before goes.
    m_pwc = std::make_unique<PreferencesWindow>(m_dataManager, nullptr);
    m_pwc->showWindow();
}

void AppDelegate::about()
{
    if (m_aboutAlert) {
        m_aboutAlert->raise();
        return;
    }
    QString server = QCoreApplication::translate("AppDelegate", "Not signed in");
    if (m_dataManager) {
        if (const UserPtr user = m_dataManager->loggedinUser())
            server = QCoreApplication::translate("AppDelegate", "Server: %1")
                         .arg(user->pavlexUrl().toHtmlEscaped());
    }
    m_aboutAlert = AboutBox::open(m_window.get(), server);
}

void AppDelegate::signOut()
{
    updateSignOutAction();
    if (!m_signOutAction->isEnabled() || !m_dataManager)
        return;
    PAVLEX_LOG("SignOutFromMenu");
    m_signOutAction->setEnabled(false);
    m_dataManager->logout();
}

void AppDelegate::updateSignOutAction()
{
    if (!m_signOutAction)
        return;
    // A run in progress belongs to the account: it ends (or is cancelled) first.
    m_signOutAction->setEnabled(m_dataManager && m_dataManager->loggedinUser()
                                && !m_processingInProgress);
}

// --- notifications -----------------------------------------------------------------------

void AppDelegate::didStartProcessing()
{
    PAVLEX_LOG("didStartProcessing");
    m_processingInProgress = true;
    updateSignOutAction();
}

void AppDelegate::didFinishProcessing()
{
    PAVLEX_LOG("didFinishProcessing");
    m_processingInProgress = false;
    updateSignOutAction();
}

void AppDelegate::didFinishLoggingOut()
{
    updateSignOutAction();
    if (NavigationViewController *nav = navigationViewController())
        nav->popToViewControllerWithIndex(0, true);
    // The destination screen made at start belongs to the account that just left; kept, it
    // would go on answering the next account's permissions.
    m_selectionViewController.reset();
}

void AppDelegate::receiveSleepNote(const QString &name)
{
    PAVLEX_LOG("receiveSleepNote: {}", name);
    const PowerAssertion::AssertionID id = PowerAssertion::create(
        PowerAssertion::kTypeNoIdleSleep,
        QCoreApplication::translate("AppDelegate", "Describe Activity Type"));
    if (id == 0)
        return;
    // The upload under way stops before the connection is cut; its run waits and goes on
    // after waking up.
    if (m_dataManager)
        m_dataManager->prepareForSleep();
    PowerAssertion::release(id);
}

void AppDelegate::odCrashReportSenderFinished() {}

void AppDelegate::accountNotRemembered(const QString &why)
{
    PAVLEX_LOG("The account could not be remembered: {}", why);
    // Once a run: the reason (a keyring that cannot be reached, say) stays the same.
    if (std::exchange(m_toldAccountNotRemembered, true))
        return;
    NavigationViewController *nav = navigationViewController();
    BaseViewController *screen = nav ? nav->currentViewController() : nullptr;
    if (!screen)
        return;
    const QString text
        = why.isEmpty()
              ? QCoreApplication::translate("AppDelegate",
                                            "Your account could not be remembered. Pavlex will "
                                            "ask you to sign in again at the next start.")
              : QCoreApplication::translate("AppDelegate",
                                            "Your account could not be remembered: %1. Pavlex "
                                            "will ask you to sign in again at the next start.")
                    .arg(why);
    screen->showAlertWithMessage(text);
}

// --- paths from outside ------------------------------------------------------------------

void AppDelegate::openPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    PAVLEX_LOG("Received {} paths to add", paths.size());
    // Appended rather than assigned, so paths from several starts add up while no form shows.
    m_pendingPaths << paths;
    deliverPendingPaths();
}

// Called when new paths arrive and after each slide of the navigation view, which is when a form
// may have become the current screen.
void AppDelegate::deliverPendingPaths()
{
    if (m_pendingPaths.isEmpty())
        return;
    NavigationViewController *nav = navigationViewController();
    auto *form = nav ? qobject_cast<UploadBaseViewController *>(nav->currentViewController())
                     : nullptr;
    // The paths stay pending; the next slide tries again.
    if (!form)
        return;
    // Emptied before the form is called, so that a nested call during addFilesFromPaths() finds
    // nothing and cannot add the same paths twice.
    const QStringList paths = std::exchange(m_pendingPaths, {});
    PAVLEX_LOG("Adding {} paths to the form showing", paths.size());
    form->addFilesFromPaths(paths);
}
