#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppShell;
class BaseViewController;
class DataManager;
using ViewControllerPtr = std::shared_ptr<BaseViewController>;

// What a screen needs from the rest of the application, handed to it when it is made: the
// session manager it talks to, the shell that owns the stack and the title bar, and the
// factory of the account screen its user button opens. A screen passes its own context on to
// the screens it makes, so that a whole stack shares one set of parts, and tests can build a
// stack around a session of their own without touching anything process-wide.
struct ScreenContext
{
    QPointer<DataManager> dataManager;
    AppShell *shell = nullptr;
    std::function<ViewControllerPtr()> accountScreenFactory;
    // The user button's title; when empty, the signed-in user's name from dataManager.
    std::function<QString()> userNameProvider;
    // Makes the progress screen a form pushes when it starts a run (the run screens sit
    // above the forms, which cannot name them).
    std::function<ViewControllerPtr(const ScreenContext &context)> progressScreenFactory;
    // Shows a run's progress (0…1) on the application's launcher entry, or hides it
    // (nothing); unset where there is no desktop to tell.
    std::function<void(std::optional<double> progress)> launcherProgress;
    // Shows a desktop notification; onClicked runs when the user clicks it. Unset where
    // there is no desktop to tell.
    std::function<void(const QString &text, std::function<void()> onClicked)> notifyDesktop;
};
