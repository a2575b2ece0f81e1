/*
 * Builds what one upload request carries, as plain lists that can be inspected before a body
 * exists. The mediaLibraryFields() or projectFields() result goes into partsForFile(), which turns
 * the fields into text parts and adds the file and the trailing parts. UploadBody then writes the
 * parts in list order, so that order is the order on the wire.
 */
#include "UploadRequest.h"

#include "model/Credit.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "platform/Logging.h"

#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace UploadRequest {

namespace {

using RequestEncoding::FormField;
using RequestEncoding::FormFields;

// Accepts a typed list as well as a generic list whose items are credits. Items of another type
// are skipped, and a missing value gives an empty list.
QList<CreditPtr> creditsOf(const QVariant &value)
{
    if (value.canConvert<QList<CreditPtr>>())
        return value.value<QList<CreditPtr>>();
    QList<CreditPtr> credits;
    const QVariantList list = value.toList();
    for (const QVariant &item : list) {
        if (item.canConvert<CreditPtr>())
            credits.append(item.value<CreditPtr>());
    }
    return credits;
}

// The type is checked first because QVariant would also turn a plain string into a list of one. So
// "a" adds nothing, while the list "a", "b" adds two fields, both named tags[].
void appendTags(FormFields &fields, const QVariantMap &parameters)
{
    const QVariant tags = parameters.value(u"tags"_s);
    if (tags.metaType().id() != QMetaType::QStringList
        && tags.metaType().id() != QMetaType::QVariantList)
        return;
    const QStringList list = tags.toStringList();
    for (const QString &tag : list)
        fields.append({u"tags[]"_s, tag});
}

// The type must be exactly QString: a number under the key is left out, not converted.
void appendNonEmptyString(FormFields &fields,
                          const QString &field,
                          const QVariantMap &parameters,
                          const QString &key)
{
    const QVariant value = parameters.value(key);
    if (value.metaType().id() == QMetaType::QString && !value.toString().isEmpty())
        fields.append({field, value.toString()});
}

bool isPresent(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// The MIME type is derived from the announced name, so fileName must be set first. A URL that is
// not local gives an empty path, which partsForFile() later drops. The identity stays unknown
// until the caller sets it.
Part filePart(const QString &name, const QUrl &url)
{
    Part part;
    part.name = name;
    part.filePath = url.toLocalFile();
    part.fileName = RequestEncoding::partFileName(url.fileName());
    part.contentType = RequestEncoding::getMIMETypeFromFileName(part.fileName);
    return part;
}

} // namespace

FormFields mediaLibraryFields(const QVariantMap &parameters, const QString &authToken)
{
    FormFields fields;
    fields.append({u"auth_token"_s, authToken});
    // toInt() would make 0 of a missing category, so the field is left out instead; a category
    // that really is 0 is still sent.
    const QVariant category = parameters.value(u"category"_s);
    if (isPresent(category))
        fields.append({u"media_type_id"_s, QString::number(category.toInt())});
    fields.append({u"output_format"_s, u"json"_s});
    const QList<CreditPtr> credits = creditsOf(parameters.value(u"credits"_s));
    for (const CreditPtr &credit : credits) {
        if (credit && !credit->stringValue().isEmpty()) {
            // The credit's ID becomes part of the field name: ID 7 is sent as credits_7.
            fields.append({u"credits_%1"_s.arg(credit->ID()), credit->stringValue()});
        }
    }
    appendTags(fields, parameters);
    appendNonEmptyString(fields, u"username"_s, parameters, u"username"_s);
    return fields;
}

FormFields projectFields(const QVariantMap &parameters, const QString &authToken)
{
    FormFields fields;
    fields.append({u"auth_token"_s, authToken});
    // Unlike the category above, project and folder are sent unconditionally; a missing one goes
    // out as 0.
    fields.append({u"project_id"_s, QString::number(parameters.value(u"project"_s).toInt())});
    fields.append({u"folder_id"_s, QString::number(parameters.value(u"folder"_s).toInt())});
    fields.append({u"output_format"_s, u"json"_s});
    appendNonEmptyString(fields, u"description"_s, parameters, u"description"_s);
    appendTags(fields, parameters);
    appendNonEmptyString(fields, u"username"_s, parameters, u"username"_s);
    return fields;
}

QList<Part> partsForFile(const FilePtr &file,
                         const FormFields &fields,
                         const QString &restoreSession)
{
    QList<Part> parts;
    // An empty filePath is what marks a part as text, so only name and value are filled in.
    for (const FormField &field : RequestEncoding::orderedUploadFields(fields))
        parts.append(Part{field.first, field.second, {}, {}, {}});

    const VideoDetailPtr detail = file->videoDetail();
    const bool isMedia = file->isVideo() || file->isAudio();
    // Without details the file counts as not encoded. hasEncodedCopy is then false, which keeps
    // the branches below from dereferencing a null detail.
    const bool doNotEncode = detail ? detail->doNotEncode() : true;
    const bool preserveOriginal = detail && detail->preserveOriginal();
    // Only a media file that was encoded has a second, encoded copy; a file marked to
    // preserve its original but not to be encoded is sent once, as it is.
    const bool hasEncodedCopy = isMedia && detail && !doNotEncode;

    QList<Part> fileParts;
    if (hasEncodedCopy && preserveOriginal) {
        PAVLEX_LOG("Preserve original - media_file_alt: {} | media_file: {}",
                   detail->encodedVideoUrl().toString(),
                   file->url().toString());
        fileParts.append(filePart(u"media_file"_s, file->url()));
        // The identity describes the file behind file->url(), so it goes only on parts with that
        // path. On the encoded copy, a different file, UploadBody's comparison would fail.
        fileParts.last().identity = file->identity();
        fileParts.append(filePart(u"media_file_alt"_s, detail->encodedVideoUrl()));
    } else if (hasEncodedCopy) {
        fileParts.append(filePart(u"media_file"_s, detail->encodedVideoUrl()));
    } else {
        fileParts.append(filePart(u"media_file"_s, file->url()));
        fileParts.last().identity = file->identity();
    }
    for (const Part &part : std::as_const(fileParts)) {
        // isFile() follows symbolic links and looks only at this moment; UploadBody opens the path
        // later and checks the identity then. If no file passes, the list holds text parts only.
        if (QFileInfo(part.filePath).isFile())
            parts.append(part);
    }

    if (!file->relativePath().isEmpty()) {
        PAVLEX_LOG("File relative path: {}", file->relativePath());
        parts.append(Part{u"rel_path"_s, file->relativePath(), {}, {}, {}});
    }
    if (!restoreSession.isEmpty()) {
        PAVLEX_LOG("Using session ID {}", restoreSession);
        parts.append(Part{u"restore_session"_s, restoreSession, {}, {}, {}});
    }
    return parts;
}

} // namespace UploadRequest
