#pragma once

// The screen stack at the time of a run, for the tests of the run screens (UI tests only):
// 0 sign-in, 1 destination (plain screens here), 2 media library form, 3 project form,
// 4 local encode form (the real form classes, which the run screens look for), then the
// progress screen on top. Everything shares one ScreenContext around the test's session.

#include "MainWindow.h"
#include "navigation/BaseViewController.h"
#include "navigation/M3NavigationView.h"
#include "screens/UploadProgressViewController.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class PlainScreen : public BaseViewController
{
public:
    using BaseViewController::BaseViewController;
};

struct RunStack
{
    explicit RunStack(DataManager *session)
    {
        window = std::make_unique<MainWindow>();
        window->resize(900, 638);
        context.dataManager = session;
        context.shell = window.get();
        context.userNameProvider = [] { return u"alice"_s; };
        context.progressScreenFactory = &UploadProgressViewController::make;
        nav = window->navigationView();
        nav->setViewController(BaseViewController::create<PlainScreen>(context));
        nav->pushViewController(BaseViewController::create<PlainScreen>(context), false);
        nav->pushViewController(BaseViewController::create<UploadToMediaLibraryViewController>(
                                    context),
                                false);
        nav->insertViewController(BaseViewController::create<UploadToProjectsViewController>(
                                      context),
                                  3);
        nav->insertViewController(BaseViewController::create<LocalEncodeViewController>(context), 4);
    }

    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Pushes a new progress screen, as a form does just before it starts the run.
    std::shared_ptr<UploadProgressViewController> pushProgress()
    {
        auto progress = BaseViewController::create<UploadProgressViewController>(context);
        nav->pushViewController(progress, false);
        return progress;
    }

    BaseViewController *at(qsizetype index) const { return nav->viewStack().value(index).get(); }
    qsizetype size() const { return nav->viewStack().size(); }
    BaseViewController *current() const { return nav->currentViewController(); }
    bool settled() const { return !nav->isAnimating(); }

    std::unique_ptr<MainWindow> window;
    ScreenContext context;
    M3NavigationView *nav = nullptr;
};
