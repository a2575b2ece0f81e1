/*
 * Finds the place of a run's form on the navigation stack, and hands addresses, folders and files
 * to programs outside the application. The index comes from a search of the live stack by class,
 * with a constant to fall back on. Both file manager functions meet in callFileManager(), which
 * sends a D-Bus message and returns at once; a watcher opens the folder by the desktop's own
 * handler if the reply is an error. No state is kept between calls.
 */
#include "RunDestinations.h"

#include "navigation/AppShell.h"
#include "navigation/BaseViewController.h"
#include "navigation/M3NavigationView.h"
#include "navigation/NavigationViewController.h"
#include "session/DataManager.h"
#include "upload/LocalEncodeViewController.h"
#include "upload/UploadToMediaLibraryViewController.h"
#include "upload/UploadToProjectsViewController.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace RunDestinations {

namespace {

// The casts also accept classes derived from a form's class, and a null screen matches no form.
bool isForm(const BaseViewController *screen, Form form)
{
    switch (form) {
    case Form::MediaLibrary:
        return dynamic_cast<const UploadToMediaLibraryViewController *>(screen) != nullptr;
    case Form::Project:
        return dynamic_cast<const UploadToProjectsViewController *>(screen) != nullptr;
    case Form::LocalEncode:
        return dynamic_cast<const LocalEncodeViewController *>(screen) != nullptr;
    }
    return false;
}

int fixedIndex(Form form)
{
    switch (form) {
    case Form::MediaLibrary:
        return kMediaLibraryFormIndex;
    case Form::Project:
        return kProjectFormIndex;
    case Form::LocalEncode:
        return kLocalEncodeFormIndex;
    }
    return kMediaLibraryFormIndex;
}

} // namespace

// A null at any step from the screen to its navigation view skips the search, so a screen without
// a shell still gets the fixed place.
int indexOfForm(const BaseViewController *screen, Form form)
{
    AppShell *shell = screen ? screen->appDelegate() : nullptr;
    NavigationViewController *nav = shell ? shell->navigationViewController() : nullptr;
    if (nav && nav->navigationView()) {
        const QList<ViewControllerPtr> &stack = nav->navigationView()->viewStack();
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (isForm(stack.at(i).get(), form))
                return int(i);
        }
    }
    return fixedIndex(form);
}

Form uploadForm(const DataManager *session)
{
    // The || binds tighter than the ?:, so a missing session picks MediaLibrary without being
    // dereferenced.
    return !session || session->isUploadingToMediaLibrary() ? Form::MediaLibrary : Form::Project;
}

void openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

namespace {

// Asks the file manager over the session bus; a bus without one answers with an error (or
// times out), and the folder then goes to the desktop's default handler instead.
void callFileManager(const QString &method, const QList<QUrl> &urls, const QUrl &folder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
                                                       u"/org/freedesktop/FileManager1"_s,
                                                       u"org.freedesktop.FileManager1"_s,
                                                       method);
    QStringList uris;
    for (const QUrl &url : urls)
        uris << url.toString(QUrl::FullyEncoded);
    // Both methods of the interface take a list of URIs and then a startup id, so the second
    // string has to be sent for the signature to match.
    call << uris << QString();
    // The reply may take up to 5000 ms, long after this function has returned. The watcher
    // therefore has no parent and deletes itself when finished, and the lambda holds its own copy
    // of the folder.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher,
                     &QDBusPendingCallWatcher::finished,
                     watcher,
                     [folder](QDBusPendingCallWatcher *self) {
                         if (self->isError())
                             QDesktopServices::openUrl(folder);
                         self->deleteLater();
                     });
}

} // namespace

void showFolder(const QUrl &folder)
{
    // The folder goes in twice: as the one entry to show and as the fallback.
    callFileManager(u"ShowFolders"_s, {folder}, folder);
}

void showItems(const QList<QUrl> &files, const QUrl &folder)
{
    if (files.isEmpty()) {
        showFolder(folder);
        return;
    }
    callFileManager(u"ShowItems"_s, files, folder);
}

} // namespace RunDestinations
