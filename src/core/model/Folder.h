#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

// A folder of a project.
class Folder final
{
public:
    Folder() = default;
    Q_DISABLE_COPY_MOVE(Folder)

    int ID() const { return m_ID; }
    void setID(int ID) { m_ID = ID; }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // -1 for a folder without a parent (the server client sets it so).
    int parentID() const { return m_parentID; }
    void setParentID(int parentID) { m_parentID = parentID; }

    // 0 for a top-level folder, one more than the parent's otherwise; set when the folder
    // list is put into tree order.
    int depthIndex() const { return m_depthIndex; }
    void setDepthIndex(int depthIndex) { m_depthIndex = depthIndex; }

private:
    int m_ID = 0;
    QString m_name;
    int m_parentID = 0;
    int m_depthIndex = 0;
};

using FolderPtr = std::shared_ptr<Folder>;
Q_DECLARE_METATYPE(FolderPtr)
