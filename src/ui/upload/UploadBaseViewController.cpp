#include "UploadBaseViewController.h"

void UploadBaseViewController::addFilesFromPaths(const QStringList &paths)
{
    Q_UNUSED(paths)
}
