#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class BaseViewController;
class DataManager;

// Where the run screens lead: the file form a run came from, and the outside programs the
// results screens open (the web browser, the file manager).
namespace RunDestinations {

// Fixed stack places of the three forms.
inline constexpr int kMediaLibraryFormIndex = 2;
inline constexpr int kProjectFormIndex = 3;
inline constexpr int kLocalEncodeFormIndex = 4;

enum class Form { MediaLibrary, Project, LocalEncode };

// The stack index of the form: the place of the first screen of that form's class on the
// screen's stack, or its fixed place when the stack holds none (tests, a stack being built).
int indexOfForm(const BaseViewController *screen, Form form);
// The form an upload run came from: the media library form when the session says so (or
// there is no session), else the project form.
Form uploadForm(const DataManager *session);

// Opens a web address in the user's browser (QDesktopServices, so tests can catch it with
// QDesktopServices::setUrlHandler).
void openUrl(const QUrl &url);

// Shows a folder in the user's file manager: org.freedesktop.FileManager1's ShowFolders on
// the session bus where a file manager offers it, otherwise QDesktopServices::openUrl on the
// folder. Never waits for the bus.
void showFolder(const QUrl &folder);

// Shows files in the user's file manager, selected: org.freedesktop.FileManager1's ShowItems
// with their URIs where a file manager offers it, otherwise (or with no files) the folder as
// showFolder() does. Never waits for the bus.
void showItems(const QList<QUrl> &files, const QUrl &folder);

// Opens the file manager on a folder with those of its files selected (none: the folder).
using FolderOpener = std::function<void(const QUrl &folder, const QList<QUrl> &files)>;

} // namespace RunDestinations
