/*
 * Holds a project's ID and name as a record shared by pointer; it cannot be copied, and its ID is
 * 0 until set.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

// A project of the server's catalogue.
class Project final
{
public:
    Project() = default;
    Q_DISABLE_COPY_MOVE(Project)

    int ID() const { return m_ID; }
    void setID(int ID) { m_ID = ID; }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

private:
    int m_ID = 0;
    QString m_name;
};

using ProjectPtr = std::shared_ptr<Project>;
Q_DECLARE_METATYPE(ProjectPtr)
