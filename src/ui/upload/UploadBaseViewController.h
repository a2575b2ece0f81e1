#pragma once

#include "navigation/BaseViewController.h"

#include <QStringList>

// The base of the three file forms (media library, project, local encode): the shared file
// list, how files and folders get into it, and the title-bar buttons that switch forms.
class UploadBaseViewController : public BaseViewController
{
    Q_OBJECT

public:
    using BaseViewController::BaseViewController;

    // Files and folders handed to the application from outside (its command line, a file
    // manager's "Open with", a second start while it runs), taken as if they were dropped.
    virtual void addFilesFromPaths(const QStringList &paths);
};
