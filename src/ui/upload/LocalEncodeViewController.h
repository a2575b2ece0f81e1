#pragma once

#include "UploadBaseViewController.h"

// Encodes into a folder on the user's own disk.
class LocalEncodeViewController : public UploadBaseViewController
{
    Q_OBJECT

public:
    using UploadBaseViewController::UploadBaseViewController;
};
