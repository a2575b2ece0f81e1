#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Pure helpers that turn request data into the bytes and header values the server receives.
namespace RequestEncoding {

// Name and value of one form field. A list rather than a map: upload forms repeat "tags[]".
using FormField = std::pair<QString, QString>;
using FormFields = QList<FormField>;

// The application/x-www-form-urlencoded text of the fields: name=value pairs joined by "&",
// names and values percent-encoded from UTF-8. Absent for absent fields, empty for none.
std::optional<QByteArray> actionStringFromDictionary(const std::optional<FormFields> &fields);

// The order of the text parts of an upload body: by field name, ascending and ignoring case.
// The sort is stable, so repeated names (tags[]) keep the order they were given in.
FormFields orderedUploadFields(FormFields fields);

// A file name as it goes into a part's Content-Disposition: double quotes would end the
// quoted value early and line breaks would start new header lines, so both are removed.
QString partFileName(const QString &fileName);

// The MIME type for the file name's extension, "application/octet-stream" when none is
// known. Only the name is looked at, never the file's contents.
QString getMIMETypeFromFileName(const QString &fileName);

// "name/version (system)": the executable's name, the short version and the running system.
QString userAgent(const QString &executableName,
                  const QString &shortVersion,
                  const QString &systemName);
QString userAgent();

// The first six preferred languages with falling q values: "en-GB;q=1, en;q=0.9, ...".
QString acceptLanguage(const QStringList &preferredLanguages);
QString acceptLanguage();

} // namespace RequestEncoding
