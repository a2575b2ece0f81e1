#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class ServerDelegate;
class File;
class MediaLibraryCategory;
class Project;
using FilePtr = std::shared_ptr<File>;
using MediaLibraryCategoryPtr = std::shared_ptr<MediaLibraryCategory>;
using ProjectPtr = std::shared_ptr<Project>;

// The Pavlex server's API as the session manager sees it. ServerManagerHTTP is the real one;
// tests put a fake in its place.
//
// Every operation is called on the main thread and returns at once; its result reaches the
// delegate later, on the main thread. Requests are not queued: several may be in flight.
// The tagging option and the update check report through notifications instead
// (kNotificationIsManagedTagging, kNotificationNewVersionAvailable).
class ServerInterface
{
public:
    virtual ~ServerInterface() = default;

    // Receives every result; not owned, may be null.
    virtual void setDelegate(ServerDelegate *delegate) = 0;
    virtual ServerDelegate *delegate() const = 0;

    // Recomputes every endpoint address from the host text, inserted verbatim into
    // "https://%@/api" (a port or a trailing "/v2" are part of the host text).
    virtual void setKBaseUrl(const QString &host) = 0;
    virtual QString kBaseUrl() const = 0;

    // The token sent as auth_token with every request after sign-in. Each sign-in answer
    // replaces it (empty when the answer carried none).
    virtual QString authToken() const = 0;
    virtual void setAuthToken(const QString &authToken) = 0;

    // -> didFinishLoggingInWithResult(result, success)
    virtual void loginWithUsername(const QString &username, const QString &password) = 0;
    // -> didFinishLoadingPermissionsWithResult(result, success)
    virtual void loadPermissionsWithUserId(qint32 userId) = 0;
    // -> didFinishLoadingMediaLibraryCategories(result, success)
    virtual void loadMediaLibraryCategories() = 0;
    // -> didFinishLoadingCreditsForCategory(result, success, category's ID)
    virtual void loadCreditsForCategory(const MediaLibraryCategoryPtr &category) = 0;
    // -> didFinishLoadingTagsForCategory(result, success, category's ID)
    virtual void loadTagsForCategory(const MediaLibraryCategoryPtr &category) = 0;
    // -> didFinishLoadingProjectList(result, success)
    virtual void loadProjectList() = 0;
    // -> didFinishLoadingFoldersForProject(result, success, project's ID)
    virtual void loadFoldersForProject(const ProjectPtr &project) = 0;

    // One upload batch: the files are sent one after the other, each as one multipart POST.
    // Reports didWriteBytesInBatch(), didFinishUploadingFileInBatch() per answered file and,
    // once, didFinishUploadingBatch(). Start a batch only when the previous one has ended.
    // The batch takes the delegate's currentUploadBatchId() at this call and hands it back
    // with every report.
    //
    // Parameter keys and value types (keys missing when not set):
    //   media library: "category" (int), "credits" (QList<CreditPtr>), "tags" (QStringList),
    //                  "username" (QString)
    //   projects:      "project" (int), "folder" (int, 1000000 for "Project Root"),
    //                  "description" (QString), "tags" (QStringList), "username" (QString)
    virtual void uploadFilesToProjects(const QList<FilePtr> &files, const QVariantMap &parameters) = 0;
    virtual void uploadFilesToMediaLibrary(const QList<FilePtr> &files,
                                           const QVariantMap &parameters)
        = 0;

    // Cancels the transfer under way and every request of the batch not yet sent. The batch
    // then ends as failed (reported once). Does nothing when no batch runs.
    virtual void stopUploading() = 0;

    // Posts kNotificationIsManagedTagging when the server manages tags; every end, failures
    // included, -> didCheckTaggingOption(isManaged).
    virtual void getTaggingOption() = 0;
    // Posts kNotificationNewVersionAvailable when a newer release exists; then, and on
    // failure, -> didCheckForUpdates(newerAvailable, error).
    virtual void getUpdateVersionInfo() = 0;
    // -> didFinishLoadingQuotaInfo(root, true), or didFailLoadingQuotaInfo(error).
    virtual void loadQuotaInfo() = 0;
};
