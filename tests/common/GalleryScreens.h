#pragma once

// What the galleries draw in (UI tests only): the light appearance and the substitute fonts
// (the pictures look alike on every machine), a session of fakes that may use both
// destinations, and the application's window at the size the forms are drawn at.

#include "GalleryPictures.h"
#include "MainWindow.h"
#include "SessionFixture.h"

#include "views/Fonts.h"

#include "navigation/BaseViewController.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace GalleryScreens {

// For initTestCase(): the appearance, the fonts and the folder the pictures go to.
inline void prepare(QDir *out)
{
    Fonts::installSubstitutions();
    MainWindow::useLightAppearance();
    GalleryPictures::openFolder(out);
}

inline std::unique_ptr<SessionFixture> session()
{
    auto session = std::make_unique<SessionFixture>();
    session->manager->loadProfilesFromBundle();
    session->manager->setHasMediaLibAccess(true);
    session->manager->setHasProjectsAccess(true);
    return session;
}

// Shown; the test waits until it is exposed.
inline std::unique_ptr<MainWindow> window()
{
    auto window = std::make_unique<MainWindow>();
    window->resize(900, 638);
    window->show();
    return window;
}

inline ScreenContext context(const SessionFixture &session, MainWindow *window)
{
    ScreenContext context;
    context.dataManager = session.manager.get();
    context.shell = window;
    context.userNameProvider = [] { return u"alice@example.org"_s; };
    return context;
}

} // namespace GalleryScreens
