/*
 * Builds the text parts of requests to the server: form bodies, upload field order, file names,
 * MIME types and two header values. The functions keep no state of the request; the overloads
 * without arguments gather values from the system and hand them to the ones that format.
 */
#include "RequestEncoding.h"

#include "platform/BuildInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSysInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RequestEncoding {

// No fields at all gives no body, while an empty list gives an empty one. A field "a b" with the
// value "1&2" becomes "a%20b=1%262".
std::optional<QByteArray> actionStringFromDictionary(const std::optional<FormFields> &fields)
{
    if (!fields)
        return std::nullopt;
    QByteArray text;
    for (const FormField &field : *fields) {
        if (!text.isEmpty())
            text += '&';
        // Everything but the unreserved characters is escaped, so &, =, + and % inside a
        // value can never be read as separators or escapes.
        text += field.first.toUtf8().toPercentEncoding();
        text += '=';
        text += field.second.toUtf8().toPercentEncoding();
    }
    return text;
}

FormFields orderedUploadFields(FormFields fields)
{
    // Stable, so that fields whose names differ only in case, or not at all, keep the order they
    // came in.
    std::stable_sort(fields.begin(), fields.end(), [](const FormField &a, const FormField &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    return fields;
}

QString partFileName(const QString &fileName)
{
    QString name = fileName;
    // A quote or line break would end the quoted file name in a part's header early, so these are
    // dropped and the rest is kept.
    name.removeIf([](QChar c) {
        return c == u'"' || c == u'\r' || c == u'\n' || c == QChar::LineSeparator
               || c == QChar::ParagraphSeparator;
    });
    return name;
}

QString getMIMETypeFromFileName(const QString &fileName)
{
    static const QMimeDatabase database;
    const QList<QMimeType> types = database.mimeTypesForFileName(fileName);
    // Unknown names get the generic binary type, so the result is never empty.
    if (types.isEmpty())
        return u"application/octet-stream"_s;
    return types.first().name();
}

QString userAgent(const QString &executableName,
                  const QString &shortVersion,
                  const QString &systemName)
{
    return executableName + u'/' + shortVersion + " ("_L1 + systemName + u')';
}

QString userAgent()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty())
        name = u"Pavlex"_s;
    return userAgent(name, BuildInfo::shortVersion(), QSysInfo::prettyProductName());
}

QString acceptLanguage(const QStringList &preferredLanguages)
{
    QStringList entries;
    // Six entries at most keep the weights from 1 down to 0.5: "de", "en" gives "de;q=1,
    // en;q=0.9".
    const qsizetype count = std::min<qsizetype>(preferredLanguages.size(), 6);
    for (qsizetype i = 0; i < count; ++i) {
        const double q = 1.0 - 0.1 * double(i);
        entries << preferredLanguages.at(i) + ";q="_L1 + QString::number(q, 'g', 1);
    }
    return entries.join(", "_L1);
}

QString acceptLanguage()
{
    // The POSIX "C" locale names no language; a server understands "en" for it.
    QStringList languages = QLocale::system().uiLanguages();
    languages.removeAll(u"C"_s);
    // Checked after the removal, since "C" may have been the only entry.
    if (languages.isEmpty())
        languages << u"en"_s;
    return acceptLanguage(languages);
}

} // namespace RequestEncoding
