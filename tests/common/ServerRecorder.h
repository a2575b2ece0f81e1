#pragma once

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "server/ServerDelegate.h"
#include "server/UploadRetry.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

// A ServerDelegate that keeps every result, so that a test can wait for it and look at it.
class Recorder final : public QObject, public ServerDelegate
{
    Q_OBJECT

public:
    template<typename T>
    struct Call
    {
        ServerResult<T> result;
        bool success = false;
    };

    QList<Call<QJsonObject>> logins;
    QList<Call<QJsonObject>> permissions;
    QList<Call<QList<MediaLibraryCategoryPtr>>> categories;
    QList<Call<QList<ProjectPtr>>> projects;
    QList<Call<QList<CreditPtr>>> credits;
    QList<Call<QStringList>> tags;
    QList<Call<QList<FolderPtr>>> folders;
    // What the credits, tags and folders answers said they were asked for, in order.
    QList<qint32> askedForIds;
    QList<QJsonObject> quotas;
    QList<ErrorResponsePtr> quotaFailures;
    QList<std::pair<bool, ErrorResponsePtr>> updateChecks;
    // The identity handed to the client for each batch it starts, and the identities its
    // reports carried back.
    quint64 batchIdToGive = 0;
    QList<quint64> reportedBatchIds;
    QList<bool> taggingOptions;
    QList<std::pair<FilePtr, bool>> files;
    QList<std::pair<ErrorResponsePtr, bool>> batches;
    quint64 bytesWritten = 0;
    int writeCalls = 0;
    QString session;
    // Called from didWriteBytesInBatch(), e.g. to stop a transfer while it is under way.
    std::function<void()> onBytesWritten;
    // The files the client is about to send again, with what it said about it.
    QList<std::pair<FilePtr, UploadRetryNotice>> retries;
    // Each wait for the network and its end, in order.
    QList<bool> networkWaits;
    // Called from willRetryUploadingFileInBatch().
    std::function<void()> onRetry;
    // Called from didFinishUploadingBatch(), as the session manager sends the next batch.
    std::function<void()> onBatchFinished;

    // Runs the event loop until the condition holds after a callback, or the time is up.
    // Unlike QTRY_*, which sleeps between event rounds, the loop serves the network at full
    // speed, which a large upload needs.
    bool waitFor(const std::function<bool()> &condition, int timeoutMs)
    {
        if (condition())
            return true;
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        connect(this, &Recorder::called, &loop, [&]() {
            if (condition())
                loop.quit();
        });
        loop.exec();
        return condition();
    }

signals:
    void called();

public:
    void didFinishLoggingInWithResult(const ServerResult<QJsonObject> &result, bool success) override
    {
        logins.append({result, success});
        emit called();
    }
    void didFinishLoadingPermissionsWithResult(const ServerResult<QJsonObject> &result,
                                               bool success) override
    {
        permissions.append({result, success});
        emit called();
    }
    void didFinishLoadingMediaLibraryCategories(
        const ServerResult<QList<MediaLibraryCategoryPtr>> &result, bool success) override
    {
        categories.append({result, success});
        emit called();
    }
    void didFinishLoadingProjectList(const ServerResult<QList<ProjectPtr>> &result,
                                     bool success) override
    {
        projects.append({result, success});
        emit called();
    }
    void didFinishLoadingCreditsForCategory(const ServerResult<QList<CreditPtr>> &result,
                                            bool success,
                                            qint32 askedFor) override
    {
        askedForIds.append(askedFor);
        credits.append({result, success});
        emit called();
    }
    void didFinishLoadingTagsForCategory(const ServerResult<QStringList> &result,
                                         bool success,
                                         qint32 askedFor) override
    {
        askedForIds.append(askedFor);
        tags.append({result, success});
        emit called();
    }
    void didFinishLoadingFoldersForProject(const ServerResult<QList<FolderPtr>> &result,
                                           bool success,
                                           qint32 askedFor) override
    {
        askedForIds.append(askedFor);
        folders.append({result, success});
        emit called();
    }
    void didCheckTaggingOption(bool isManaged) override
    {
        taggingOptions.append(isManaged);
        emit called();
    }
    void didFinishLoadingQuotaInfo(const QJsonObject &result, bool) override
    {
        quotas.append(result);
        emit called();
    }
    void didFailLoadingQuotaInfo(const ErrorResponsePtr &error) override
    {
        quotaFailures.append(error);
        emit called();
    }
    void didCheckForUpdates(bool newerAvailable, const ErrorResponsePtr &error) override
    {
        updateChecks.append({newerAvailable, error});
        emit called();
    }
    quint64 currentUploadBatchId() const override { return batchIdToGive; }
    void willRetryUploadingFileInBatch(quint64,
                                       const FilePtr &file,
                                       const UploadRetryNotice &notice) override
    {
        retries.append({file, notice});
        if (onRetry)
            onRetry();
        emit called();
    }
    void didChangeNetworkWaitInBatch(quint64, bool waiting) override
    {
        networkWaits.append(waiting);
        emit called();
    }
    void didWriteBytesInBatch(quint64, quint64 bytes) override
    {
        bytesWritten += bytes;
        ++writeCalls;
        if (onBytesWritten)
            onBytesWritten();
        emit called();
    }
    void didFinishUploadingFileInBatch(quint64 batchId, const FilePtr &file, bool success) override
    {
        reportedBatchIds.append(batchId);
        files.append({file, success});
        emit called();
    }
    void didFinishUploadingBatch(quint64 batchId,
                                 const ErrorResponsePtr &result,
                                 bool success) override
    {
        reportedBatchIds.append(batchId);
        batches.append({result, success});
        if (onBatchFinished)
            std::exchange(onBatchFinished, nullptr)();
        emit called();
    }
    QString restoreSession() const override { return session; }
    void setRestoreSession(const QString &restoreSession) override { session = restoreSession; }
};

template<typename T>
const T &valueOf(const Recorder::Call<T> &call)
{
    return std::get<T>(call.result);
}

template<typename T>
ErrorResponsePtr errorOf(const Recorder::Call<T> &call)
{
    return std::get<ErrorResponsePtr>(call.result);
}
