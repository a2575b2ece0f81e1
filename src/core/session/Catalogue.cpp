#include "session/Catalogue.h"

#include "model/Folder.h"
#include "model/Project.h"

#include <algorithm>

namespace Catalogue {

qint32 indexOfParentFolder(qint32 parentID, const QList<FolderPtr> &folders)
{
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders.at(i)->ID() == parentID)
            return qint32(i);
    }
    return -1;
}

QList<FolderPtr> foldersInTreeOrder(const QList<FolderPtr> &folders)
{
    QList<FolderPtr> remaining;
    QList<FolderPtr> ordered;
    for (const FolderPtr &folder : folders) {
        if (folder->parentID() < 0) {
            folder->setDepthIndex(0);
            ordered.append(folder);
        } else {
            remaining.append(folder);
        }
    }

    // Each pass places every folder whose parent is placed already (also a parent placed
    // earlier in the same pass). A folder whose parent never turns up is given up on after
    // 1001 passes, so an unknown parent or a cycle cannot hang the form.
    int passes = 0;
    while (!remaining.isEmpty()) {
        QList<FolderPtr> left;
        for (const FolderPtr &folder : std::as_const(remaining)) {
            const qint32 parent = indexOfParentFolder(folder->parentID(), ordered);
            if (parent < 0) {
                left.append(folder);
                continue;
            }
            folder->setDepthIndex(ordered.at(parent)->depthIndex() + 1);
            ordered.insert(parent + 1, folder);
        }
        remaining = left;
        if (passes >= 1000)
            break;
        ++passes;
    }
    return ordered;
}

QList<ProjectPtr> projectsSortedByName(const QList<ProjectPtr> &projects)
{
    QList<ProjectPtr> sorted = projects;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ProjectPtr &a, const ProjectPtr &b) {
        return a->name().compare(b->name(), Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

} // namespace Catalogue
