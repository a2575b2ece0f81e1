#pragma once

#include "navigation/BaseViewController.h"

// Follows a run (upload, or local encode) through the session's notifications, with its two
// bars, and leads to the results screen at its end. A form pushes it just before the run
// starts.
class UploadProgressViewController : public BaseViewController
{
    Q_OBJECT

public:
    using BaseViewController::BaseViewController;
};
