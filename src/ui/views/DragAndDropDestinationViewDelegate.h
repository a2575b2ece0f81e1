#pragma once

#include <QStringList>

// What the drop area tells its form.
class DragAndDropDestinationViewDelegate
{
public:
    virtual ~DragAndDropDestinationViewDelegate() = default;

    // Local files and folders were dropped: their paths, in the order of the drag.
    virtual void dragAndDropFiles(const QStringList &paths) { static_cast<void>(paths); }
};
