/*
 * Holds a category's ID, name and status, passed around by shared pointer. Copying is disabled, so
 * a change made through one pointer is seen by its other holders.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

// A category of the server's Media Library.
class MediaLibraryCategory final
{
public:
    MediaLibraryCategory() = default;
    Q_DISABLE_COPY_MOVE(MediaLibraryCategory)

    int ID() const { return m_ID; }
    void setID(int ID) { m_ID = ID; }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // As the server sends it.
    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }

private:
    int m_ID = 0;
    QString m_name;
    QString m_status;
};

using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;
// Lets the pointer be stored in a QVariant.
Q_DECLARE_METATYPE(MediaLibraryCategoryPtr)
