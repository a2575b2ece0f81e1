/*
 * Stands between a server client and its delegate: calls go down to the inner client, and the
 * callbacks come back here because this object registers itself as the inner client's delegate.
 * Each callback is handed on to the outer delegate if one is set. Three of them do more: the
 * tagging and quota answers also wake a listener, and refusals are remembered per file until that
 * file succeeds or clearRefusals() is called.
 */
#include "WatchedServer.h"

WatchedServer::WatchedServer(std::unique_ptr<ServerInterface> inner)
    : m_inner(std::move(inner))
{
    // Uses m_inner because the parameter is empty after the move. The outer delegate is still null
    // here: until setDelegate() is called, callbacks are dropped, not queued.
    m_inner->setDelegate(this);
}

void WatchedServer::didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result,
                                                 bool success)
{
    if (m_delegate)
        m_delegate->didFinishLoggingInWithResult(result, success);
}

void WatchedServer::didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                                          bool success)
{
    if (m_delegate)
        m_delegate->didFinishLoadingPermissionsWithResult(result, success);
}

void WatchedServer::didFinishLoadingMediaLibraryCategories(
    const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success)
{
    if (m_delegate)
        m_delegate->didFinishLoadingMediaLibraryCategories(result, success);
}

void WatchedServer::didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                                bool success)
{
    if (m_delegate)
        m_delegate->didFinishLoadingProjectList(result, success);
}

// A call through this class that leaves askedFor out hands on 0.
void WatchedServer::didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                                       bool success,
                                                       qint32 askedFor)
{
    if (m_delegate)
        m_delegate->didFinishLoadingCreditsForCategory(result, success, askedFor);
}

void WatchedServer::didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                                    bool success,
                                                    qint32 askedFor)
{
    if (m_delegate)
        m_delegate->didFinishLoadingTagsForCategory(result, success, askedFor);
}

void WatchedServer::didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                                      bool success,
                                                      qint32 askedFor)
{
    if (m_delegate)
        m_delegate->didFinishLoadingFoldersForProject(result, success, askedFor);
}

void WatchedServer::didCheckTaggingOption(bool isManaged)
{
    if (m_delegate)
        m_delegate->didCheckTaggingOption(isManaged);
    // The member is emptied before the listener runs, so it fires once, and a listener that sets a
    // new one from inside its own call does not have it wiped afterwards.
    if (auto listener = std::exchange(m_taggingListener, nullptr))
        listener(isManaged);
}

void WatchedServer::didFinishLoadingQuotaInfo(const QJsonObject &result, bool success)
{
    if (m_delegate)
        m_delegate->didFinishLoadingQuotaInfo(result, success);
    // Runs after the delegate, so the listener finds the answer already taken in. Unlike the
    // tagging listener it stays set, and it is called for success and failure alike, without being
    // told which.
    if (m_quotaListener)
        m_quotaListener();
}

void WatchedServer::didRefuseUploadingFile(const FilePtr &file, const QString &message)
{
    // Stored before the delegate is told, so refusalMessage() already answers inside that
    // callback. A second refusal of the same file replaces the first message.
    m_refusals.insert(file.get(), message);
    if (m_delegate)
        m_delegate->didRefuseUploadingFile(file, message);
}

void WatchedServer::didFailLoadingQuotaInfo(const ErrorResponsePtr &error)
{
    // The session now hears the failure itself (DataManager::quotaRequestFinished); the
    // listener keeps its meaning of "an answer arrived".
    if (m_delegate)
        m_delegate->didFailLoadingQuotaInfo(error);
}

quint64 WatchedServer::currentUploadBatchId() const
{
    // Without a delegate the batch id is 0.
    return m_delegate ? m_delegate->currentUploadBatchId() : 0;
}

void WatchedServer::didWriteBytesInBatch(quint64 batchId, quint64 bytes)
{
    if (m_delegate)
        m_delegate->didWriteBytesInBatch(batchId, bytes);
}

void WatchedServer::didFinishUploadingFileInBatch(quint64 batchId, const FilePtr &file, bool success)
{
    // A file refused with "too large" that later succeeds has an empty refusalMessage(); if it
    // ends in failure, "too large" stays readable.
    if (success)
        m_refusals.remove(file.get());
    if (m_delegate)
        m_delegate->didFinishUploadingFileInBatch(batchId, file, success);
}

void WatchedServer::didFinishUploadingBatch(quint64 batchId,
                                            const ErrorResponsePtr &result,
                                            bool success)
{
    // The end of a batch leaves the refusals in place, so they can still be read afterwards.
    if (m_delegate)
        m_delegate->didFinishUploadingBatch(batchId, result, success);
}

void WatchedServer::willRetryUploadingFileInBatch(quint64 batchId,
                                                  const FilePtr &file,
                                                  const UploadRetryNotice &notice)
{
    if (m_delegate)
        m_delegate->willRetryUploadingFileInBatch(batchId, file, notice);
}

void WatchedServer::didChangeNetworkWaitInBatch(quint64 batchId, bool waiting)
{
    if (m_delegate)
        m_delegate->didChangeNetworkWaitInBatch(batchId, waiting);
}

QString WatchedServer::restoreSession() const
{
    return m_delegate ? m_delegate->restoreSession() : QString();
}

void WatchedServer::setRestoreSession(const QString &restoreSession)
{
    // No copy is kept here: without a delegate the value is dropped, and restoreSession() returns
    // an empty string.
    if (m_delegate)
        m_delegate->setRestoreSession(restoreSession);
}
