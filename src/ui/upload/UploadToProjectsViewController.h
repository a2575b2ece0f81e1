#pragma once

#include "UploadBaseViewController.h"

// Uploads to a folder of one of the server's Projects.
class UploadToProjectsViewController : public UploadBaseViewController
{
    Q_OBJECT

public:
    using UploadBaseViewController::UploadBaseViewController;
};
