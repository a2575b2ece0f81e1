#pragma once

#include "server/ServerDelegate.h"
#include "server/ServerInterface.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// The real server client with one more listener: the session manager takes quota answers
// without telling anyone, but a scripted upload must compare the selection with a fresh
// answer before it starts, as the forms do when the user presses upload. Every call and
// every callback passes through unchanged.
class WatchedServer final : public ServerInterface, public ServerDelegate
{
public:
    explicit WatchedServer(std::unique_ptr<ServerInterface> inner);

    // Called after the session manager has taken each quota answer.
    void setQuotaListener(std::function<void()> listener) { m_quotaListener = std::move(listener); }

    // Called once, after the next tagging-option request has ended either way, with whether
    // the server manages tags.
    void setTaggingListener(std::function<void(bool)> listener)
    {
        m_taggingListener = std::move(listener);
    }

    // What the server said when it last refused the file; empty when it did not refuse it.
    QString refusalMessage(const FilePtr &file) const { return m_refusals.value(file.get()); }
    // Forgets them, before a new run of the same files.
    void clearRefusals() { m_refusals.clear(); }

    // ServerInterface
    void setDelegate(ServerDelegate *delegate) override { m_delegate = delegate; }
    ServerDelegate *delegate() const override { return m_delegate; }
    void setKBaseUrl(const QString &host) override { m_inner->setKBaseUrl(host); }
    QString kBaseUrl() const override { return m_inner->kBaseUrl(); }
    QString authToken() const override { return m_inner->authToken(); }
    void setAuthToken(const QString &token) override { m_inner->setAuthToken(token); }
    void loginWithUsername(const QString &username, const QString &password) override
    {
        m_inner->loginWithUsername(username, password);
    }
    void loadPermissionsWithUserId(qint32 userId) override
    {
        m_inner->loadPermissionsWithUserId(userId);
    }
    void loadMediaLibraryCategories() override { m_inner->loadMediaLibraryCategories(); }
    void loadCreditsForCategory(const MediaLibraryCategoryPtr &category) override
    {
        m_inner->loadCreditsForCategory(category);
    }
    void loadTagsForCategory(const MediaLibraryCategoryPtr &category) override
    {
        m_inner->loadTagsForCategory(category);
    }
    void loadProjectList() override { m_inner->loadProjectList(); }
    void loadFoldersForProject(const ProjectPtr &project) override
    {
        m_inner->loadFoldersForProject(project);
    }
    void uploadFilesToProjects(const QList<FilePtr> &files, const QVariantMap &parameters) override
    {
        m_inner->uploadFilesToProjects(files, parameters);
    }
    void uploadFilesToMediaLibrary(const QList<FilePtr> &files,
                                   const QVariantMap &parameters) override
    {
        m_inner->uploadFilesToMediaLibrary(files, parameters);
    }
    void stopUploading() override { m_inner->stopUploading(); }
    void getTaggingOption() override { m_inner->getTaggingOption(); }
    void getUpdateVersionInfo() override { m_inner->getUpdateVersionInfo(); }
    void loadQuotaInfo() override { m_inner->loadQuotaInfo(); }

    // ServerDelegate
    void didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result,
                                      bool success) override;
    void didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                               bool success) override;
    void didFinishLoadingMediaLibraryCategories(
        const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success) override;
    void didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                     bool success) override;
    void didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                            bool success,
                                            qint32 askedFor = 0) override;
    void didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                         bool success,
                                         qint32 askedFor = 0) override;
    void didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                           bool success,
                                           qint32 askedFor = 0) override;
    void didCheckTaggingOption(bool isManaged) override;
    void didFinishLoadingQuotaInfo(const QJsonObject &result, bool success) override;
    void didFailLoadingQuotaInfo(const ErrorResponsePtr &error) override;
    void didRefuseUploadingFile(const FilePtr &file, const QString &message) override;
    quint64 currentUploadBatchId() const override;
    void didWriteBytesInBatch(quint64 batchId, quint64 bytes) override;
    void didFinishUploadingFileInBatch(quint64 batchId, const FilePtr &file, bool success) override;
    void didFinishUploadingBatch(quint64 batchId,
                                 const ErrorResponsePtr &result,
                                 bool success) override;
    void willRetryUploadingFileInBatch(quint64 batchId,
                                       const FilePtr &file,
                                       const UploadRetryNotice &notice) override;
    void didChangeNetworkWaitInBatch(quint64 batchId, bool waiting) override;
    QString restoreSession() const override;
    void setRestoreSession(const QString &restoreSession) override;

private:
    std::unique_ptr<ServerInterface> m_inner;
    ServerDelegate *m_delegate = nullptr;
    std::function<void()> m_quotaListener;
    std::function<void(bool)> m_taggingListener;
    // Keyed by the record; the file list holds the records for the whole command.
    QHash<const File *, QString> m_refusals;
};
