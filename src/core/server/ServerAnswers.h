#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

class Credit;
class Folder;
class MediaLibraryCategory;
class Project;
using CreditPtr = std::shared_ptr<Credit>;
using FolderPtr = std::shared_ptr<Folder>;
using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;
using ProjectPtr = std::shared_ptr<Project>;

// Reading the server's answers: whether an answer counts as a JSON answer at all, and the
// records built from its "root". Pure functions, so every rule is testable without a socket.
namespace ServerAnswers {

// What a finished HTTP exchange amounts to as a JSON request: the decoded value (undefined
// for an empty body) or the description of the failure shown to the user.
using JsonOutcome = std::variant<QJsonValue, QString>;

// An answer with more rows than this (objects and lists, counted in its text before it is
// decoded) is refused: decoded, each tiny row costs hundreds of bytes, so that an answer well
// within the byte limit could still take gigabytes. No listing of a real server comes near.
inline constexpr qsizetype kMaximumAnswerRows = 100000;
// Whether the JSON text holds more than kMaximumAnswerRows objects and lists. Reads the text
// once, without decoding it.
bool hasTooManyRows(const QByteArray &body);

// statusCode is 0 when no HTTP answer arrived; transportError is then the client's
// description of what went wrong (it is also used for statuses outside 2xx).
JsonOutcome evaluateJsonAnswer(int statusCode,
                               const QString &transportError,
                               const QByteArray &contentType,
                               const QByteArray &body);

// True for the content types a JSON answer may carry (parameters such as charset aside).
bool isJsonContentType(const QByteArray &contentType);

// The answer's "root" object; an empty object when the answer is not an object or has no
// "root" object.
QJsonObject rootOf(const QJsonValue &answer);
// The same for the raw text of an upload answer; text that is not JSON gives an empty root.
QJsonObject rootOfText(const QByteArray &body);

// The permissions map: "hasProjectsAccess" and "hasMediaLibAccess", both false unless an
// entry of api_permissions.tables grants them (a later entry of the same table wins).
QJsonObject permissionsFromRoot(const QJsonObject &root);

QList<MediaLibraryCategoryPtr> categoriesFromRoot(const QJsonObject &root);
QList<CreditPtr> creditsFromRoot(const QJsonObject &root);
QStringList tagsFromRoot(const QJsonObject &root);
QList<ProjectPtr> projectsFromRoot(const QJsonObject &root);

// The folders of a project, headed by the synthetic "Project Root" (id 1000000, parent -1).
inline constexpr qint32 kProjectRootFolderID = 1000000;
QList<FolderPtr> foldersFromRoot(const QJsonObject &root);

// A folder row's "parent": its integer value when it is a number or a numeric string,
// otherwise -1.
qint32 parentIDFromValue(const QJsonObject &row);

// The tagging option: the server manages tags only when status is "success" and
// managed_tags is the string "true".
bool isManagedTagging(const QJsonObject &root);

// Why the server refused an uploaded file, in its own words: the root's "message", else its
// "status", else the answer's text (shortened), else "The server refused the file.".
QString refusalMessage(const QJsonObject &root, const QByteArray &answer);

} // namespace ServerAnswers
