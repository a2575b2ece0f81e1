/*
 * Turns the bytes and headers of finished requests into decoded JSON, and the decoded JSON into
 * model objects, without keeping state between calls. For listings, sign-in and options,
 * evaluateJsonAnswer() decides between a value and an error text; rootOf() then takes the "root"
 * object, from which the ...FromRoot() functions build their lists. Upload answers enter through
 * rootOfText() instead, which yields an empty root where the other path would yield an error text.
 * Both paths call hasTooManyRows() before decoding, since the limit is meant to keep the decoder
 * from running on oversized input.
 */
#include "ServerAnswers.h"

#include "model/Credit.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/ValidObjects.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace ServerAnswers {

namespace {

// The rows of a listing: the array member named like the table. Elements that are not
// objects carry no row and are skipped.
QList<QJsonObject> rowsOf(const QJsonObject &root, const QString &member)
{
    QList<QJsonObject> rows;
    const std::optional<QJsonArray> array = ValidObjects::arrayForKey(root, member);
    // A missing array gives an empty list, so callers cannot tell "no such table" from "table
    // without rows".
    if (!array)
        return rows;
    for (const QJsonValue &value : *array) {
        if (value.isObject())
            rows.append(value.toObject());
    }
    return rows;
}

} // namespace

bool isJsonContentType(const QByteArray &contentType)
{
    // split() returns at least one element even for an empty header, so constFirst() has something
    // to take. "Application/JSON; charset=utf-8" becomes "application/json".
    const QByteArray mediaType = contentType.split(';').constFirst().trimmed().toLower();
    return mediaType == "application/json" || mediaType == "text/json"
           || mediaType == "text/javascript";
}

bool hasTooManyRows(const QByteArray &body)
{
    // Counts opening brackets in total, not nesting depth. Brackets within strings are text and
    // must not count: {"a":"[\"{"} holds one row. Going byte by byte suits UTF-8, whose multi-byte
    // characters never contain the byte of a quote, backslash or bracket.
    qsizetype rows = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (inString) {
            // An escape covers exactly one byte. In "\\" the second backslash is used up here, so
            // the quote after it does end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if ((c == '{' || c == '[') && ++rows > kMaximumAnswerRows) {
            // Exactly 100000 rows still pass; the 100001st ends the scan without reading the rest.
            return true;
        }
    }
    return false;
}

// The checks run from the outside in: status, transport, content type, size, syntax. The first
// that fails supplies the text, so an HTML error page sent with status 500 is reported by its
// status and not as "not JSON".
JsonOutcome evaluateJsonAnswer(int statusCode,
                               const QString &transportError,
                               const QByteArray &contentType,
                               const QByteArray &body)
{
    if (statusCode < 200 || statusCode > 299) {
        if (!transportError.isEmpty())
            return transportError;
        return statusCode == 0
                   ? QCoreApplication::translate("ServerAnswers", "The server could not be reached.")
                   : QCoreApplication::translate("ServerAnswers",
                                                 "The server answered with HTTP status %1.")
                         .arg(statusCode);
    }
    // A transport error outweighs a 2xx status, because the body may then be incomplete.
    if (!transportError.isEmpty())
        return transportError;
    if (!isJsonContentType(contentType)) {
        const QString shown = contentType.isEmpty()
                                  ? QCoreApplication::translate("ServerAnswers", "none")
                                  : QString::fromUtf8(contentType);
        return QCoreApplication::translate("ServerAnswers",
                                           "The server's answer is not JSON (content type: %1).")
            .arg(shown);
    }
    // The parser would report an empty text as an error, so this must come before it. The content
    // type has been checked by now: an empty body without a JSON content type is still a failure.
    if (body.isEmpty() || body == " ")
        return QJsonValue(QJsonValue::Undefined);
    if (hasTooManyRows(body))
        return QCoreApplication::translate("ServerAnswers",
                                           "The server's answer holds more than %n row(s).",
                                           nullptr,
                                           int(kMaximumAnswerRows));
    // Passing parseError matters: without it a syntax error would only show as a null document and
    // end as an undefined value, which counts as success.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return QCoreApplication::translate("ServerAnswers",
                                           "The server's answer could not be read as JSON (%1).")
            .arg(parseError.errorString());
    }
    if (document.isObject())
        return QJsonValue(document.object());
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject rootOf(const QJsonValue &answer)
{
    if (!answer.isObject())
        return {};
    return ValidObjects::dictionaryForKey(answer.toObject(), u"root"_s).value_or(QJsonObject());
}

QJsonObject rootOfText(const QByteArray &body)
{
    if (hasTooManyRows(body))
        return {};
    // A failed parse gives a null document, for which isObject() is false. The empty root that
    // results has no "status" of "success", so uploadAnswered() does not count the file as stored.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? rootOf(document.object()) : QJsonObject();
}

QJsonObject permissionsFromRoot(const QJsonObject &root)
{
    // Access starts out denied, so a missing api_permissions, a missing table or an unknown table
    // name grants nothing.
    bool hasProjectsAccess = false;
    bool hasMediaLibAccess = false;
    const std::optional<QJsonObject>
        permissions = ValidObjects::dictionaryForKey(root, u"api_permissions"_s);
    if (permissions) {
        for (const QJsonObject &entry : rowsOf(*permissions, u"tables"_s)) {
            const QString table = ValidObjects::stringForKey(entry, u"table"_s);
            const bool access = ValidObjects::boolForKey(entry, u"access"_s);
            if (table == "projects"_L1)
                hasProjectsAccess = access;
            else if (table == "media"_L1)
                hasMediaLibAccess = access;
        }
    }
    return QJsonObject{{u"hasProjectsAccess"_s, hasProjectsAccess},
                       {u"hasMediaLibAccess"_s, hasMediaLibAccess}};
}

QList<MediaLibraryCategoryPtr> categoriesFromRoot(const QJsonObject &root)
{
    QList<MediaLibraryCategoryPtr> categories;
    // The member name equals the "section" that loadMediaLibraryCategories() posts. The other
    // listings pair up in the same way; changing one side alone would leave the list empty.
    for (const QJsonObject &row : rowsOf(root, u"media_type"_s)) {
        auto category = std::make_shared<MediaLibraryCategory>();
        category->setID(ValidObjects::intForKey(row, u"id"_s));
        category->setName(ValidObjects::stringForKey(row, u"name"_s));
        category->setStatus(ValidObjects::stringForKey(row, u"status"_s));
        categories.append(category);
    }
    return categories;
}

QList<CreditPtr> creditsFromRoot(const QJsonObject &root)
{
    QList<CreditPtr> credits;
    for (const QJsonObject &row : rowsOf(root, u"media_attribute_type"_s)) {
        auto credit = std::make_shared<Credit>();
        credit->setID(ValidObjects::intForKey(row, u"id"_s));
        // Here the name is in "attribute_name", and for projects in "project_name", unlike the
        // plain "name" of categories and folders.
        credit->setName(ValidObjects::stringForKey(row, u"attribute_name"_s));
        credit->setStatus(ValidObjects::stringForKey(row, u"status"_s));
        credits.append(credit);
    }
    return credits;
}

QStringList tagsFromRoot(const QJsonObject &root)
{
    QStringList tags;
    for (const QJsonObject &row : rowsOf(root, u"media_tags"_s)) {
        // A row without a tag would show up as an empty, unusable entry in the tag editor.
        const QString tag = ValidObjects::stringForKey(row, u"tag"_s);
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QList<ProjectPtr> projectsFromRoot(const QJsonObject &root)
{
    QList<ProjectPtr> projects;
    for (const QJsonObject &row : rowsOf(root, u"project"_s)) {
        auto project = std::make_shared<Project>();
        project->setID(ValidObjects::intForKey(row, u"id"_s));
        project->setName(ValidObjects::stringForKey(row, u"project_name"_s));
        projects.append(project);
    }
    return projects;
}

qint32 parentIDFromValue(const QJsonObject &row)
{
    const QString key = u"parent"_s;
    const QJsonValue parent = row.value(key);
    // The type is tested first so that a row without a usable parent gets -1 and not a number that
    // could pass for a folder's ID. 12 and "12" both give 12; null or "abc" gives -1.
    if (parent.isDouble() || parent.isBool() || ValidObjects::isValidNumber(parent))
        return ValidObjects::intForKey(row, key);
    return -1;
}

QList<FolderPtr> foldersFromRoot(const QJsonObject &root)
{
    QList<FolderPtr> folders;
    // Added before the rows are read, so the list has this entry even when the answer holds no
    // folders.
    auto projectRoot = std::make_shared<Folder>();
    projectRoot->setID(kProjectRootFolderID);
    projectRoot->setName(u"Project Root"_s);
    projectRoot->setParentID(-1);
    folders.append(projectRoot);
    for (const QJsonObject &row : rowsOf(root, u"project_category"_s)) {
        auto folder = std::make_shared<Folder>();
        folder->setID(ValidObjects::intForKey(row, u"id"_s));
        folder->setName(ValidObjects::stringForKey(row, u"name"_s));
        folder->setParentID(parentIDFromValue(row));
        folders.append(folder);
    }
    return folders;
}

bool isManagedTagging(const QJsonObject &root)
{
    // Both comparisons are exact and case-sensitive: "Success" or "TRUE" leaves tagging unmanaged.
    return ValidObjects::stringForKey(root, u"status"_s) == "success"_L1
           && ValidObjects::stringForKey(root, u"managed_tags"_s) == "true"_L1;
}

QString refusalMessage(const QJsonObject &root, const QByteArray &answer)
{
    for (const char *key : {"message", "status"}) {
        const QJsonValue value = root.value(QLatin1StringView(key));
        // Blank texts and values that are not strings are passed over: a "message" of "  " with a
        // "status" of "error" gives "error". Trimming serves the test only; the text is returned
        // as sent.
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString();
    }
    // simplified() folds line breaks and runs of spaces, so a multi-line error page becomes one
    // line before it is measured. A text of 250 characters is cut to 200 plus "...", while one of
    // exactly 200 stays whole.
    const QString text = QString::fromUtf8(answer).simplified();
    if (!text.isEmpty())
        return text.size() > 200 ? text.left(200) + u"..."_s : text;
    // Reached only when the answer is empty or nothing but white space.
    return QCoreApplication::translate("ServerAnswers", "The server refused the file.");
}

} // namespace ServerAnswers
