#pragma once

#include "server/RequestEncoding.h"
#include "server/ServerInterface.h"
#include "server/UploadTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class NetworkReachability;
class QTimer;
class UploadTransport;

// The client of the Pavlex server's HTTP API: form-encoded POSTs with JSON answers, the
// update check and one multipart POST per uploaded file, all over UploadTransport (libcurl
// on a worker thread), which keeps one connection for them where they do not overlap.
//
// Certificates are always verified: the system's CA store, plus the extra CA file named by
// ServerSettings::trustedCAFile() for servers with a private CA. The system proxy settings
// apply. A request that makes no progress for ServerSettings::requestTimeoutSeconds() ends
// as a transport failure. Redirects are followed only within the same origin, and answers
// larger than 64 MiB are refused. Uploads keep to the send-speed cap of
// ServerSettings::uploadSpeedLimitBytesPerSecond(), read when a batch starts.
//
// A file whose upload fails on the way (see UploadRetry) is sent again after a back-off, up
// to the retry attempts of the settings (retryAttempts), before the failure stops the batch.
// While the system reports no network, a batch holds its next file instead of failing it,
// for at most the network wait limit (networkWaitLimit).
class ServerManagerHTTP final : public QObject, public ServerInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerManagerHTTP)

public:
    explicit ServerManagerHTTP(QObject *parent = nullptr);
    ~ServerManagerHTTP() override;

    void setDelegate(ServerDelegate *delegate) override;
    ServerDelegate *delegate() const override;

    void setKBaseUrl(const QString &host) override;
    QString kBaseUrl() const override { return m_kBaseUrl; }
    QString kBaseUrlPavlex() const { return m_kBaseUrlPavlex; }
    QString kBaseUrlMain() const { return m_kBaseUrlMain; }
    QString kBaseUrlLogin() const { return m_kBaseUrlLogin; }
    QString kBaseUrlPermissions() const { return m_kBaseUrlPermissions; }
    QString kBaseUrlCategories() const { return m_kBaseUrlCategories; }
    QString kBaseUrlUploadProjectFile() const { return m_kBaseUrlUploadProjectFile; }
    QString kBaseUrlUploadMediaLibFile() const { return m_kBaseUrlUploadMediaLibFile; }
    QString kBaseUrlGetTaggingOption() const { return m_kBaseUrlGetTaggingOption; }
    QString kBaseUrlGetQuota() const { return m_kBaseUrlGetQuota; }

    QString authToken() const override { return m_authToken; }
    void setAuthToken(const QString &authToken) override { m_authToken = authToken; }

    void loginWithUsername(const QString &username, const QString &password) override;
    void loadPermissionsWithUserId(qint32 userId) override;
    void loadMediaLibraryCategories() override;
    void loadCreditsForCategory(const MediaLibraryCategoryPtr &category) override;
    void loadTagsForCategory(const MediaLibraryCategoryPtr &category) override;
    void loadProjectList() override;
    void loadFoldersForProject(const ProjectPtr &project) override;

    void uploadFilesToProjects(const QList<FilePtr> &files, const QVariantMap &parameters) override;
    void uploadFilesToMediaLibrary(const QList<FilePtr> &files,
                                   const QVariantMap &parameters) override;
    // Runs one batch against the endpoint with the given form fields.
    void uploadFiles(const QList<FilePtr> &files,
                     const RequestEncoding::FormFields &parameters,
                     const QString &baseURL);
    void stopUploading() override;

    // The retries a file of the following batches may get; unset: the user's setting.
    void setRetryAttempts(std::optional<int> attempts) { m_retryAttempts = attempts; }
    // Decides the wait before retry number `attempt`, given what the server asked for; unset:
    // UploadRetry's back-off with jitter. Tests put a short one in place.
    using RetryDelay = std::function<
        std::chrono::milliseconds(int attempt, std::optional<std::chrono::milliseconds> retryAfter)>;
    void setRetryDelay(RetryDelay delay) { m_retryDelay = std::move(delay); }

    // Where the client learns whether there is a network (not owned). Unset, the client asks
    // the system (QNetworkInformation) once a transfer first fails: loading its back-ends and
    // reaching the system bus cost a short command a good part of its run, and while every
    // transfer goes through, nothing needs to know.
    void setNetworkReachability(NetworkReachability *reachability);
    // Makes the watcher in the system's place when it is first needed (not owned). Tests.
    using ReachabilityFactory = std::function<NetworkReachability *()>;
    void setNetworkReachabilityFactory(ReachabilityFactory factory)
    {
        m_reachabilityFactory = std::move(factory);
    }
    // How long a batch waits for the network; unset: the networkWaitLimit setting.
    void setNetworkWaitLimit(std::optional<std::chrono::milliseconds> limit)
    {
        m_networkWaitLimit = limit;
    }

    // How long a stop waits for the answer to a file whose whole body was sent; unset: the
    // request time-out, at most kMaximumStopAnswerWait.
    static constexpr std::chrono::milliseconds kMaximumStopAnswerWait{10000};
    void setStopAnswerWait(std::optional<std::chrono::milliseconds> wait)
    {
        m_stopAnswerWait = wait;
    }

    void getTaggingOption() override;
    void getUpdateVersionInfo() override;
    void loadQuotaInfo() override;

    // The version the update check compares with; the application's short version unless set.
    QString runningVersion() const { return m_runningVersion; }
    void setRunningVersion(const QString &version) { m_runningVersion = version; }

    // A request to send: the address and headers, with the method and body beside them.
    struct Request
    {
        QNetworkRequest request;
        QByteArray method;
        QByteArray body;
    };
    Request requestWithURL(const QString &url, const QByteArray &method = "GET") const;
    Request requestWithURL(const QString &url,
                           const QByteArray &method,
                           const QString &action,
                           const std::optional<QByteArray> &parameters) const;

private:
    using SuccessHandler = void (ServerManagerHTTP::*)(const QJsonValue &);
    using FailureHandler = void (ServerManagerHTTP::*)(const QString &);
    struct UploadBatch;
    // A JSON request under way: what handles its answer.
    struct PendingJsonRequest
    {
        SuccessHandler success = nullptr;
        FailureHandler failure = nullptr;
        qint32 askedFor = 0;
        QString url;
        int deadlineSeconds = 0;
    };

    // askedFor: the category or project the request is about (0: none); the handler finds
    // it in m_answerAskedFor while it runs.
    void startJsonRequest(const Request &request,
                          SuccessHandler success,
                          FailureHandler failure,
                          qint32 askedFor = 0);
    void postForm(const QString &url,
                  const RequestEncoding::FormFields &fields,
                  SuccessHandler success,
                  FailureHandler failure,
                  qint32 askedFor = 0);
    RequestEncoding::FormFields authorisedForm() const;
    void postListing(const QString &section,
                     const QString &where,
                     const QString &orderBy,
                     SuccessHandler success,
                     FailureHandler failure,
                     qint32 askedFor = 0);

    void jsonRequestFinished(const PendingJsonRequest &request,
                             const UploadTransport::Result &result);
    // Headers shared by every request.
    void prepareRequest(QNetworkRequest &request) const;
    // The User-Agent and Accept-Language values, worked out once: the system's name comes
    // from a file, which is too slow to read for every small upload.
    const QByteArray &userAgentHeader() const;
    const QByteArray &acceptLanguageHeader() const;

    void didFinishLoggingInWithResult(const QJsonValue &answer);
    void didFailLoggingInWithError(const QString &error);
    void didFinishLoadingPermissions(const QJsonValue &answer);
    void didFailLoadingPermissions(const QString &error);
    void didFinishLoadingMediaLibraryCategories(const QJsonValue &answer);
    void didFailLoadingMediaLibraryCategories(const QString &error);
    void didFinishLoadingCreditsForCategory(const QJsonValue &answer);
    void didFailLoadingCreditsForCategory(const QString &error);
    void didFinishLoadingTagsForCategory(const QJsonValue &answer);
    void didFailLoadingTagsForCategory(const QString &error);
    void didFinishLoadingProjectList(const QJsonValue &answer);
    void didFailLoadingProjectList(const QString &error);
    void didFinishLoadingFoldersForProject(const QJsonValue &answer);
    void didFailLoadingFoldersForProject(const QString &error);
    void didFinishLoadingTaggingOption(const QJsonValue &answer);
    void didFailLoadingTaggingOption(const QString &error);
    void didFinishLoadingQuotaInfo(const QJsonValue &answer);
    void didFailLoadingQuotaInfo(const QString &error);
    void didFinishLoadingUpdateInfo(const QJsonValue &answer);
    void didFailLoadingUpdateInfo(const QString &error);

    void startNextUpload(const std::shared_ptr<UploadBatch> &batch);
    void uploadBytesSent(quint64 transfer, quint64 bytes);
    void uploadTransferFinished(quint64 transfer, const UploadTransport::Result &result);
    // Schedules the file at the batch's current index to be sent again when the failure
    // is worth it and attempts are left; false when the failure stands.
    NetworkReachability *reachability();
    // The batch holds its next file until the network is back, at most for the limit.
    void waitForNetwork(const std::shared_ptr<UploadBatch> &batch);
    void networkChanged(bool online);
    bool retryLater(const std::shared_ptr<UploadBatch> &batch,
                    const FilePtr &file,
                    const UploadTransport::Result &result);
    void uploadAnswered(const std::shared_ptr<UploadBatch> &batch,
                        const FilePtr &file,
                        const QByteArray &answer);
    void uploadFailed(const std::shared_ptr<UploadBatch> &batch, const QString &description);
    void stopBatch(const std::shared_ptr<UploadBatch> &batch);
    // Ends a stopped batch: the file under way (unless the server answered it) and the
    // files not yet sent end as cancelled requests; the first of them reports the stop.
    void endStoppedBatch(const std::shared_ptr<UploadBatch> &batch, bool answered);
    std::chrono::milliseconds stopAnswerWait(const UploadBatch &batch) const;
    void batchStepFinished(const std::shared_ptr<UploadBatch> &batch);

    ServerDelegate *m_delegate = nullptr;
    // The category or project of the answer being handled (see startJsonRequest()).
    qint32 m_answerAskedFor = 0;
    // Whether the answer being handled failed on a server certificate of an unknown issuer.
    bool m_answerFailedOnCertificate = false;
    QString m_kBaseUrl;
    QString m_authToken;
    QString m_kBaseUrlPavlex;
    QString m_kBaseUrlMain;
    QString m_kBaseUrlLogin;
    QString m_kBaseUrlPermissions;
    QString m_kBaseUrlCategories;
    QString m_kBaseUrlUploadProjectFile;
    QString m_kBaseUrlUploadMediaLibFile;
    QString m_kBaseUrlGetTaggingOption;
    QString m_kBaseUrlGetQuota;
    // The current upload batch (its failure state, queue position and request under way).
    std::shared_ptr<UploadBatch> m_httpClient;

    UploadTransport *m_uploadTransport = nullptr;
    // The JSON requests under way, by their transfer.
    QHash<quint64, PendingJsonRequest> m_jsonRequests;
    QString m_runningVersion;
    std::optional<int> m_retryAttempts;
    RetryDelay m_retryDelay;
    // The wait before a retry; stopped with its batch.
    QTimer *m_retryTimer = nullptr;
    std::chrono::milliseconds m_retryBaseDelay;
    QPointer<NetworkReachability> m_reachability;
    bool m_ownsReachability = false;
    ReachabilityFactory m_reachabilityFactory;
    std::optional<std::chrono::milliseconds> m_networkWaitLimit;
    QTimer *m_networkWaitTimer = nullptr;
    // The wait for the answer to a file sent whole before its batch was stopped.
    QTimer *m_stopAnswerTimer = nullptr;
    std::optional<std::chrono::milliseconds> m_stopAnswerWait;

    mutable QByteArray m_userAgentHeader;
    mutable QByteArray m_acceptLanguageHeader;
};
