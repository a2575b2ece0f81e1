#pragma once

#include "UploadBaseViewController.h"

// Uploads to a category of the server's Media Library.
class UploadToMediaLibraryViewController : public UploadBaseViewController
{
    Q_OBJECT

public:
    using UploadBaseViewController::UploadBaseViewController;
};
