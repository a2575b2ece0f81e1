#pragma once

#include <QList>

#include <memory>

class Folder;
class Project;
using FolderPtr = std::shared_ptr<Folder>;
using ProjectPtr = std::shared_ptr<Project>;

// The orderings the catalogue answers are shown in. Pure functions of their lists.
namespace Catalogue {

// Index of the first folder of the list whose ID is parentID, or -1.
qint32 indexOfParentFolder(qint32 parentID, const QList<FolderPtr> &folders);

// The folders in tree order: each child directly after its parent (so the children of one
// parent in the reverse of their list order), depthIndex set. Folders whose parent never
// turns up (unknown parent, cycle) are left out after at most 1001 passes.
QList<FolderPtr> foldersInTreeOrder(const QList<FolderPtr> &folders);

// The projects sorted by name, ignoring case; ties keep their order.
QList<ProjectPtr> projectsSortedByName(const QList<ProjectPtr> &projects);

} // namespace Catalogue
