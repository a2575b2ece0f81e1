#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

struct UploadRetryNotice;
class Credit;
class ErrorResponse;
class File;
class Folder;
class MediaLibraryCategory;
class Project;
using CreditPtr = std::shared_ptr<Credit>;
using ErrorResponsePtr = std::shared_ptr<ErrorResponse>;
using FilePtr = std::shared_ptr<File>;
using FolderPtr = std::shared_ptr<Folder>;
using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;
using ProjectPtr = std::shared_ptr<Project>;

// The answer of a server request: the value on success, the ErrorResponse on failure. Every
// callback also carries the success flag; it always agrees with the alternative held
// (true: the value, false: the ErrorResponse, never null).
template<typename T>
using ServerResult = std::variant<T, ErrorResponsePtr>;

// Receives the results of the server client. Every callback arrives on the main thread and
// has an empty default body, so a delegate overrides only what it cares about.
class ServerDelegate
{
public:
    virtual ~ServerDelegate() = default;

    // Sign-in. Success: the answer's "root" object, which holds a non-empty "api_token".
    // Failure: isServerError is true when the request itself failed (transport, HTTP status,
    // content type), false when the server answered without a token.
    virtual void didFinishLoggingInWithResult(const ServerResult<QJsonObject> & /*result*/,
                                              bool /*success*/)
    {}

    // Success: an object with the booleans "hasProjectsAccess" and "hasMediaLibAccess".
    virtual void didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> & /*result*/,
                                                       bool /*success*/)
    {}

    // The lists keep the order in which the server sent the rows.
    virtual void didFinishLoadingMediaLibraryCategories(
        const ServerResult<QList<MediaLibraryCategoryPtr>> & /*result*/, bool /*success*/)
    {}
    virtual void didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> & /*result*/,
                                             bool /*success*/)
    {}
    // The answers for one category or project carry the ID they were asked for (askedFor:
    // the category's or project's ID; 0 when not known), so that an answer that comes after
    // the user chose something else can be told from the one for the current choice.
    virtual void didFinishLoadingCreditsForCategory(
        const ServerResult<QList<CreditPtr>> & /*result*/, bool /*success*/, qint32 /*askedFor*/ = 0)
    {}
    virtual void didFinishLoadingTagsForCategory(const ServerResult<QStringList> & /*result*/,
                                                 bool /*success*/,
                                                 qint32 /*askedFor*/ = 0)
    {}
    // The list always starts with the synthetic "Project Root" folder (id 1000000).
    virtual void didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> & /*result*/,
                                                   bool /*success*/,
                                                   qint32 /*askedFor*/ = 0)
    {}

    // Every tagging-option answer, managed or not, and false for a failed request. The
    // screens follow the managed-tagging notification instead; a scripted upload needs to
    // know when the question has been settled either way before it checks its tags.
    virtual void didCheckTaggingOption(bool /*isManaged*/) {}

    // Every update check's end: whether a newer version is announced (the screens follow
    // kNotificationNewVersionAvailable instead), and the failure when the version document
    // could not be read (null otherwise).
    virtual void didCheckForUpdates(bool /*newerAvailable*/, const ErrorResponsePtr & /*error*/) {}

    // The quota answer's whole "root" object (success is true). A failed request is reported
    // through didFailLoadingQuotaInfo() instead, so that every quota request ends with exactly
    // one of the two.
    virtual void didFinishLoadingQuotaInfo(const QJsonObject & /*result*/, bool /*success*/) {}
    // The quota request failed (transport, HTTP status, an answer that is not JSON); the
    // figures held stay as they were.
    virtual void didFailLoadingQuotaInfo(const ErrorResponsePtr & /*error*/) {}

    // Sent just before the file is reported as not uploaded, with the reason: what the server
    // said about the refusal (its "message", else its "status", else the answer's text), or
    // why the file itself could not be sent. A front end shows it beside the file.
    virtual void didRefuseUploadingFile(const FilePtr & /*file*/, const QString & /*message*/) {}

    // An attempt to send the file failed on the way (a lost connection, a time-out, a server
    // briefly unable) and the file is sent again after notice.delay. The file is not
    // reported as finished in between.
    virtual void willRetryUploadingFileInBatch(quint64 /*batchId*/,
                                               const FilePtr & /*file*/,
                                               const UploadRetryNotice & /*notice*/)
    {}

    // The system reports no network: the batch waits (true) instead of failing its files,
    // and goes on when the network is back (false). A wait that outlasts the network wait
    // limit ends the batch as failed instead.
    virtual void didChangeNetworkWaitInBatch(quint64 /*batchId*/, bool /*waiting*/) {}

    // Upload batches carry an identity, so that the late answer of a batch the delegate no
    // longer runs (a cancelled run followed at once by a new one) cannot be taken for the
    // answer of the batch that replaced it. The client asks for the id when a batch starts
    // and hands it back with every report of that batch. 0 means "no identity": a delegate
    // that gives none takes every report as its own.
    virtual quint64 currentUploadBatchId() const { return 0; }
    // Bytes of request body sent since the previous call (multipart framing included).
    virtual void didWriteBytesInBatch(quint64 /*batchId*/, quint64 /*bytes*/) {}
    // The server answered for one file of an upload batch: accepted (true) or refused (false).
    virtual void didFinishUploadingFileInBatch(quint64 /*batchId*/,
                                               const FilePtr & /*file*/,
                                               bool /*success*/)
    {}
    // The end of an upload batch, sent once per batch at most. success true (result null):
    // the batch ran to its end, whatever the single files' answers. success false: the batch
    // was stopped (transport failure, storage quota, cancellation) and result says why.
    virtual void didFinishUploadingBatch(quint64 /*batchId*/,
                                         const ErrorResponsePtr & /*result*/,
                                         bool /*success*/)
    {}

    // The upload session id of the current run lives with the delegate (the session manager),
    // not with the client: the client reads it for every file it sends (restore_session) and
    // stores the id the server hands out. An empty string means there is none. The session
    // manager's field accessors of the same names answer these.
    virtual QString restoreSession() const { return {}; }
    virtual void setRestoreSession(const QString & /*restoreSession*/) {}
};
