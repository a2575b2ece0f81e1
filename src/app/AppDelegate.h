#pragma once

#include "navigation/ScreenContext.h"
#include "session/DataManager.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class LoginViewController;
class MainWindow;
class NavigationViewController;
class PreferencesWindowController;
class QAction;
class QSessionManager;
class SelectionViewController;
class SingleInstance;
class SleepNotice;

// The preferences window the Preferences menu opens; a new one each time.
using PreferencesWindow = PreferencesWindowController;

// The application delegate: the first of the program's own objects to run and the last to be
// asked before it quits. It sets up the log, the session and the window, chooses the first
// screen, follows the session to know whether a run is in progress, asks before a quit
// would interrupt one, stops uploads before the computer sleeps, and cleans up at exit.
//
// Platform words: "reopen" is a second start of the program while it runs (it hands over
// its path arguments and ends); "hide" and "unhide" are the window being minimised and
// restored.
class AppDelegate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    struct Options
    {
        // The session to use; null: DataManager::sharedInstance(), made during start-up.
        DataManager *dataManager = nullptr;
        // Start the log file (the application does; tests that start their own may not).
        bool startLogging = true;
        // Follow logind's sleep notice (a test has no system bus to give it).
        bool watchSleep = true;
        // The sleep notice to follow in place of logind's (a test's, not owned).
        SleepNotice *sleepNotice = nullptr;
        // Look for crash logs of earlier runs and send the newest.
        bool checkCrashReports = true;
    };

    enum class TerminateReply { TerminateNow, TerminateCancel };

    AppDelegate();
    explicit AppDelegate(Options options);
    ~AppDelegate() override;

    // The program's start: keeps it to one copy per user (a second start hands its path
    // arguments over and quits), then runs applicationDidFinishLaunching().
    void start(const QStringList &arguments, const QString &instanceName = QString());

    // --- application events --------------------------------------------------------------
    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void applicationWillHide();
    void applicationWillUnhide();
    TerminateReply applicationShouldTerminate();
    // Every way out ends here, once: the Quit action, the window's close button, the session
    // ending, SIGTERM/SIGINT/SIGHUP.
    void applicationWillTerminate();

    // --- menu actions --------------------------------------------------------------------
    void help();
    void openPreferences();
    void about();
    // The user asks to quit (the Quit action, closing the window).
    void requestQuit();
    // Forgets the signed-in account and returns to the sign-in screen (not during a run).
    void signOut();

    // --- notifications -------------------------------------------------------------------
    void didStartProcessing();
    void didFinishProcessing();
    // Tells the user, once a run, that "Remember me" could not keep the account, and why.
    void accountNotRemembered(const QString &why);
    void didFinishLoggingOut();
    void receiveSleepNote(const QString &name);
    void odCrashReportSenderFinished();

    void startApp();

    // Files and folders from the command line or a later start: given to the form that shows
    // once signed in, or kept until one does.
    void openPaths(const QStringList &paths);
    QStringList pendingPaths() const { return m_pendingPaths; }

    MainWindow *window() const { return m_window.get(); }
    NavigationViewController *navigationViewController() const;
    DataManager *dataManager() const { return m_dataManager; }
    const ScreenContext &screenContext() const { return m_context; }
    LoginViewController *loginViewController() const { return m_loginViewController.get(); }
    SelectionViewController *selectionViewController() const
    {
        return m_selectionViewController.get();
    }
    PreferencesWindow *pwc() const { return m_pwc.get(); }
    bool applicationCanTerminate() const { return m_applicationCanTerminate; }
    bool processingInProgress() const { return m_processingInProgress; }
    // The quit sheet while it shows.
    QMessageBox *quitAlert() const { return m_quitAlert; }
    QAction *quitAction() const { return m_quitAction; }
    QAction *preferencesAction() const { return m_preferencesAction; }
    QAction *helpAction() const { return m_helpAction; }
    QAction *aboutAction() const { return m_aboutAction; }
    QAction *addFilesAction() const;
    QAction *signOutAction() const { return m_signOutAction; }

    // What quitting does once decided; QCoreApplication::quit() unless replaced (tests run
    // without an application event loop to leave).
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }

    // The smallest window: the forms' title-bar buttons reach x 880.
    static constexpr int kMinimumContentWidth = 900;
    static constexpr int kMinimumContentHeight = 562;

    // Whether the window and application icons are set yet: they follow the first frame.
    bool iconsDressed() const { return m_iconState == IconState::Dressed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    enum class IconState { Waiting, Posted, Dressed };

    void dressIconAfterFirstFrame();
    void dressIcon();
    void registerObservers();
    void dressWindow();
    void buildMenus();
    void commitDataRequest(QSessionManager &manager);
    void showQuitAlert();
    void deliverPendingPaths();
    void saveWindowGeometry();
    void updateSignOutAction();

    Options m_options;
    std::unique_ptr<MainWindow> m_window;
    QPointer<DataManager> m_dataManager;
    ScreenContext m_context;
    std::unique_ptr<PreferencesWindow> m_pwc;
    std::shared_ptr<LoginViewController> m_loginViewController;
    std::shared_ptr<SelectionViewController> m_selectionViewController;
    bool m_applicationCanTerminate = false;
    // The quit is confirmed and waits for the upload under way to end.
    bool m_waitingToQuit = false;
    bool m_processingInProgress = false;
    bool m_launched = false;
    IconState m_iconState = IconState::Waiting;
    bool m_terminated = false;
    bool m_minimised = false;
    // Whether the user was told this run that "Remember me" could not keep the account.
    bool m_toldAccountNotRemembered = false;
    QStringList m_pendingPaths;
    SingleInstance *m_singleInstance = nullptr;
    SleepNotice *m_sleepNotice = nullptr;
    QPointer<QMessageBox> m_quitAlert;
    QPointer<QMessageBox> m_aboutAlert;
    QAction *m_quitAction = nullptr;
    QAction *m_preferencesAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_signOutAction = nullptr;
    std::function<void()> m_quit;
};
