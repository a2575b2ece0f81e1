#pragma once

#include "server/RequestEncoding.h"

#include "model/FileIdentity.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class File;
using FilePtr = std::shared_ptr<File>;

// What one upload request carries: the form fields of the destination and the parts of the
// multipart body for one file. Building the list of parts is kept apart from the Qt body
// object so that the order and content of the parts can be checked directly.
namespace UploadRequest {

struct Part
{
    QString name;
    QString text;        // the value of a text part
    QString filePath;    // the file streamed into a file part; empty for a text part
    QString fileName;    // the file name announced in a file part's Content-Disposition
    QString contentType; // the file part's MIME type
    // The file the path led to when it was added (File::identity()); when known, the body
    // sends the file only if the path still leads there, and, for a path that was the file
    // itself, only without following a symbolic link put in its place.
    FileIdentity identity = {};
    bool isFile() const { return !filePath.isEmpty(); }
};

// The form fields of a media library upload ("category", "credits", "tags", "username").
RequestEncoding::FormFields mediaLibraryFields(const QVariantMap &parameters,
                                               const QString &authToken);
// The form fields of a project upload ("project", "folder", "description", "tags",
// "username").
RequestEncoding::FormFields projectFields(const QVariantMap &parameters, const QString &authToken);

// The parts of one file's request, in body order: the fields sorted by name ignoring case,
// the file part or parts chosen by the file's flags (a file that does not exist is left
// out), then rel_path and restore_session when there is one.
QList<Part> partsForFile(const FilePtr &file,
                         const RequestEncoding::FormFields &fields,
                         const QString &restoreSession);

// The body itself is an UploadBody (server/UploadBody.h), read from the files as it is sent.

} // namespace UploadRequest
