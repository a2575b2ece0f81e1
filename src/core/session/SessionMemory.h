#pragma once

#include <QString>

// What the screens remember between visits: which upload form the account screen was opened
// from (it stands above that form on the stack until the user goes back), the names of
// the last chosen category, project and folder (to preselect them), and the preferences pane
// shown last. Plain memory; the session writes the pane through to the preferences.
struct SessionMemory
{
    bool isPreviousViewMediaLib = false;
    bool isPreviousViewProjects = false;
    QString previousCategory;
    QString previousProject;
    QString previousFolder;
    QString lastPrefsPane;
};
