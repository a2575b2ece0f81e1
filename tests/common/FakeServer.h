/*
 * Turns each request into a list entry or a count and returns at once, with no network behind it.
 * The address and the token are kept as set and read back by their getters. Uploads of both kinds
 * go into one list, batches, so their order relative to each other is kept. A test looks up a
 * request there and then calls the delegate to play the answer.
 */
#pragma once

#include "server/ServerDelegate.h"
#include "server/ServerInterface.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// A server client that records what it is asked and answers only when the test says so,
// through delegate(), so that tests set the exact order of every answer.
class FakeServer final : public ServerInterface
{
public:
    struct Batch
    {
        QList<FilePtr> files;
        QVariantMap parameters;
        // Tells which upload call made the entry: false for projects, true for the media library.
        bool toMediaLibrary = false;
        // The delegate's identity for the batch, taken as the batch starts.
        quint64 id = 0;
    };
    struct Login
    {
        QString username;
        QString password;
        QString baseUrl; // the address the request went to
    };

    void setDelegate(ServerDelegate *delegate) override { m_delegate = delegate; }
    ServerDelegate *delegate() const override { return m_delegate; }

    void setKBaseUrl(const QString &host) override
    {
        m_baseUrl = host;
        baseUrlHistory.append(host);
    }
    QString kBaseUrl() const override { return m_baseUrl; }
    QString authToken() const override { return m_authToken; }
    void setAuthToken(const QString &token) override { m_authToken = token; }

    // The current address is copied into the entry, so a later setKBaseUrl() does not change what
    // this login shows.
    void loginWithUsername(const QString &username, const QString &password) override
    {
        logins.append({username, password, m_baseUrl});
    }
    void loadPermissionsWithUserId(qint32 userId) override { permissionRequests.append(userId); }
    void loadMediaLibraryCategories() override { ++categoryRequests; }
    void loadCreditsForCategory(const MediaLibraryCategoryPtr &) override { ++creditRequests; }
    void loadTagsForCategory(const MediaLibraryCategoryPtr &) override { ++tagRequests; }
    void loadProjectList() override { ++projectRequests; }
    void loadFoldersForProject(const ProjectPtr &) override { ++folderRequests; }
    // batchId() is asked during the call, so the entry keeps this batch's id even if the delegate
    // has moved on to another by the time the test answers.
    void uploadFilesToProjects(const QList<FilePtr> &files, const QVariantMap &parameters) override
    {
        batches.append({files, parameters, false, batchId()});
    }
    void uploadFilesToMediaLibrary(const QList<FilePtr> &files,
                                   const QVariantMap &parameters) override
    {
        batches.append({files, parameters, true, batchId()});
    }
    void stopUploading() override { ++stopRequests; }
    void getTaggingOption() override { ++taggingRequests; }
    void getUpdateVersionInfo() override { ++updateRequests; }
    void loadQuotaInfo() override { ++quotaRequests; }

    // Keeps earlier and repeated hosts, while kBaseUrl() gives just the latest.
    QStringList baseUrlHistory;
    QList<Login> logins;
    QList<qint32> permissionRequests;
    QList<Batch> batches;
    int categoryRequests = 0;
    int creditRequests = 0;
    int tagRequests = 0;
    int projectRequests = 0;
    int folderRequests = 0;
    int stopRequests = 0;
    int taggingRequests = 0;
    int updateRequests = 0;
    int quotaRequests = 0;

private:
    // Without a delegate the id is 0, so a test that sets none can still record uploads.
    quint64 batchId() const { return m_delegate ? m_delegate->currentUploadBatchId() : 0; }

    ServerDelegate *m_delegate = nullptr;
    QString m_baseUrl;
    QString m_authToken;
};
