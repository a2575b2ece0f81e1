#include "ServerManagerHTTP.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/ValidObjects.h"
#include "model/VideoDetail.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "server/ServerAnswers.h"
#include "server/ServerDelegate.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "server/UploadRequest.h"
#include "server/VersionComparison.h"
#include "session/NotificationCenter.h"
#include "session/Notifications.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

Q_LOGGING_CATEGORY(lcServer, "pavlex.server")

using RequestEncoding::FormFields;

namespace {

// Properties a reply carries for the failure description.
constexpr char kTimedOutProperty[] = "pavlexTimedOut";
constexpr char kSslErrorsProperty[] = "pavlexSslErrors";

ErrorResponsePtr makeError(const QString &message, bool isServerError = false)
{
    auto error = std::make_shared<ErrorResponse>(message);
    error->setIsServerError(isServerError);
    return error;
}

int statusCodeOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The text the user sees for a failed reply: our own words for a time-out and for a
// certificate that could not be verified, Qt's description otherwise.
QString failureDescription(const QNetworkReply *reply)
{
    if (reply->property(kTimedOutProperty).toBool()) {
        const int seconds = ServerSettings::requestTimeoutSeconds();
        return seconds == 1
                   ? QStringLiteral("The server did not respond for 1 second.")
                   : QStringLiteral("The server did not respond for %1 seconds.").arg(seconds);
    }
    const QString sslErrors = reply->property(kSslErrorsProperty).toString();
    if (!sslErrors.isEmpty()) {
        return QStringLiteral("The server's certificate could not be verified (%1). If the "
                              "server uses a private certificate authority, name its "
                              "certificate file in the trusted CA setting.")
            .arg(sslErrors);
    }
    return reply->errorString();
}

void postNotification(const QString &name, QObject *object)
{
    NotificationCenter::defaultCenter().post(name, object);
}

} // namespace

struct ServerManagerHTTP::UploadBatch
{
    QList<FilePtr> files;
    FormFields fields;
    QString endpoint;
    qsizetype nextIndex = 0;
    qsizetype finishedCount = 0;
    // Set by the first failure that stops the batch; from then on failures are only logged
    // and the batch's completion is not reported.
    bool error = false;
    bool stopped = false;
    QPointer<QNetworkReply> reply;
    qint64 bytesReported = 0;
};

ServerManagerHTTP::ServerManagerHTTP(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_runningVersion(BuildInfo::shortVersion())
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

ServerManagerHTTP::~ServerManagerHTTP()
{
    // Replies still in flight end with the access manager; nobody is left to hear of them.
    m_delegate = nullptr;
    if (m_httpClient) {
        m_httpClient->error = true;
        m_httpClient->stopped = true;
    }
    m_network->disconnect(this);
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

void ServerManagerHTTP::setDelegate(ServerDelegate *delegate)
{
    m_delegate = delegate;
}

ServerDelegate *ServerManagerHTTP::delegate() const
{
    return m_delegate;
}

void ServerManagerHTTP::setKBaseUrl(const QString &host)
{
    m_kBaseUrl = QStringLiteral("https://%1/api").arg(host);
    m_kBaseUrlPavlex = QStringLiteral("%1/pavlex").arg(m_kBaseUrl);
    m_kBaseUrlMain = QStringLiteral("%1/main").arg(m_kBaseUrl);
    m_kBaseUrlLogin = QStringLiteral("%1/get_token/").arg(m_kBaseUrlPavlex);
    m_kBaseUrlPermissions = QStringLiteral("%1/get_permissions").arg(m_kBaseUrlPavlex);
    m_kBaseUrlCategories = QStringLiteral("%1/select_all/").arg(m_kBaseUrlMain);
    m_kBaseUrlUploadProjectFile = QStringLiteral("%1/put_project_file/").arg(m_kBaseUrlPavlex);
    m_kBaseUrlUploadMediaLibFile = QStringLiteral("%1/put_media_library/").arg(m_kBaseUrlPavlex);
    m_kBaseUrlGetTaggingOption = QStringLiteral("%1/get_tagging_option/").arg(m_kBaseUrlPavlex);
    m_kBaseUrlGetQuota = QStringLiteral("%1/get_quota/").arg(m_kBaseUrlPavlex);
}

// ---- Requests ----------------------------------------------------------------------------

ServerManagerHTTP::Request ServerManagerHTTP::requestWithURL(const QString &url,
                                                             const QByteArray &method) const
{
    return requestWithURL(url, method, QString(), std::nullopt);
}

ServerManagerHTTP::Request ServerManagerHTTP::requestWithURL(
    const QString &url,
    const QByteArray &method,
    const QString &action,
    const std::optional<QByteArray> &parameters) const
{
    Request request;
    request.method = method;
    QString address = url + action;
    if (method == "GET") {
        if (parameters)
            address += QString::fromUtf8(*parameters);
    } else if (parameters) {
        request.body = *parameters;
        request.request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QByteArrayLiteral(
                                      "application/x-www-form-urlencoded; charset=utf-8"));
        request.request.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    }
    // The host text goes in as typed; a malformed address fails when the request is sent.
    request.request.setUrl(QUrl(address, QUrl::StrictMode));
    prepareRequest(request.request);
    return request;
}

void ServerManagerHTTP::prepareRequest(QNetworkRequest &request) const
{
    request.setHeader(QNetworkRequest::UserAgentHeader, RequestEncoding::userAgent());
    request.setRawHeader("Accept-Language", RequestEncoding::acceptLanguage().toUtf8());
    request.setSslConfiguration(sslConfiguration());
}

QSslConfiguration ServerManagerHTTP::sslConfiguration() const
{
    const QString caFile = ServerSettings::trustedCAFile();
    const QDateTime caFileTime = caFile.isEmpty() ? QDateTime() : QFileInfo(caFile).lastModified();
    if (m_hasSslConfiguration && caFile == m_sslConfigurationCAFile
        && caFileTime == m_sslConfigurationCAFileTime)
        return m_sslConfiguration;

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            qCWarning(lcServer).noquote()
                << QStringLiteral("No CA certificate could be read from %1").arg(caFile);
        } else {
            // Adding certificates turns off the on-demand loading of the system store, so
            // the system's certificates are listed explicitly beside the extra ones. Any that
            // the process trusts already (a CA given for one command) are kept as well.
            QList<QSslCertificate> trusted = configuration.caCertificates();
            if (trusted.isEmpty())
                trusted = QSslConfiguration::systemCaCertificates();
            configuration.setCaCertificates(trusted + extra);
        }
    }
    m_sslConfiguration = configuration;
    m_sslConfigurationCAFile = caFile;
    m_sslConfigurationCAFileTime = caFileTime;
    m_hasSslConfiguration = true;
    return configuration;
}

void ServerManagerHTTP::watchReply(QNetworkReply *reply) const
{
    connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &error : errors)
            texts << error.errorString();
        reply->setProperty(kSslErrorsProperty, texts.join(QLatin1String("; ")));
    });
    // An inactivity time-out rather than a limit on the whole transfer: a large upload over
    // a slow link may take hours, but a transfer where nothing moves is dead.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(ServerSettings::requestTimeoutSeconds() * 1000);
    connect(timer, &QTimer::timeout, reply, [reply]() {
        reply->setProperty(kTimedOutProperty, true);
        reply->abort();
    });
    auto restart = [timer]() { timer->start(); };
    connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

void ServerManagerHTTP::startJsonRequest(const Request &request,
                                         SuccessHandler success,
                                         FailureHandler failure)
{
    QNetworkReply *reply = m_network->sendCustomRequest(request.request,
                                                        request.method,
                                                        request.body);
    watchReply(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, success, failure]() {
        reply->deleteLater();
        const QString transportError = reply->error() == QNetworkReply::NoError
                                           ? QString()
                                           : failureDescription(reply);
        const ServerAnswers::JsonOutcome outcome = ServerAnswers::evaluateJsonAnswer(
            statusCodeOf(reply),
            transportError,
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
            reply->isOpen() ? reply->readAll() : QByteArray());
        if (const QJsonValue *value = std::get_if<QJsonValue>(&outcome))
            (this->*success)(*value);
        else
            (this->*failure)(std::get<QString>(outcome));
    });
}

FormFields ServerManagerHTTP::authorisedForm() const
{
    return {{QStringLiteral("auth_token"), m_authToken},
            {QStringLiteral("output_format"), QStringLiteral("json")}};
}

void ServerManagerHTTP::postForm(const QString &url,
                                 const FormFields &fields,
                                 SuccessHandler success,
                                 FailureHandler failure)
{
    const Request request = requestWithURL(url,
                                           "POST",
                                           QString(),
                                           RequestEncoding::actionStringFromDictionary(fields));
    startJsonRequest(request, success, failure);
}

void ServerManagerHTTP::postListing(const QString &section,
                                    const QString &where,
                                    const QString &orderBy,
                                    SuccessHandler success,
                                    FailureHandler failure)
{
    FormFields fields = authorisedForm();
    fields.append({QStringLiteral("section"), section});
    if (!where.isEmpty())
        fields.append({QStringLiteral("where"), where});
    if (!orderBy.isEmpty())
        fields.append({QStringLiteral("order_by"), orderBy});
    postForm(m_kBaseUrlCategories, fields, success, failure);
}

// ---- Sign-in -----------------------------------------------------------------------------

void ServerManagerHTTP::loginWithUsername(const QString &username, const QString &password)
{
    const FormFields fields{{QStringLiteral("connect_un"), username},
                            {QStringLiteral("connect_pw"), password},
                            {QStringLiteral("output_format"), QStringLiteral("json")}};
    postForm(m_kBaseUrlLogin,
             fields,
             &ServerManagerHTTP::didFinishLoggingInWithResult,
             &ServerManagerHTTP::didFailLoggingInWithError);
}

void ServerManagerHTTP::didFinishLoggingInWithResult(const QJsonValue &answer)
{
    const QJsonObject root = ServerAnswers::rootOf(answer);
    m_authToken = ValidObjects::stringForKey(root, QStringLiteral("api_token"));
    if (!m_delegate)
        return;
    if (!m_authToken.isEmpty()) {
        m_delegate->didFinishLoggingInWithResult(root, true);
        return;
    }
    m_delegate->didFinishLoggingInWithResult(makeError(ValidObjects::stringForKey(root,
                                                                                  QStringLiteral(
                                                                                      "message"))),
                                             false);
}

void ServerManagerHTTP::didFailLoggingInWithError(const QString &error)
{
    PAVLEX_LOG("Sign-in request failed: {}", error);
    if (m_delegate)
        m_delegate->didFinishLoggingInWithResult(makeError(error, true), false);
}

// ---- Catalogue ---------------------------------------------------------------------------

void ServerManagerHTTP::loadPermissionsWithUserId(qint32 userId)
{
    FormFields fields = authorisedForm();
    fields.append({QStringLiteral("user_id"), QString::number(userId)});
    postForm(m_kBaseUrlPermissions,
             fields,
             &ServerManagerHTTP::didFinishLoadingPermissions,
             &ServerManagerHTTP::didFailLoadingPermissions);
}

void ServerManagerHTTP::didFinishLoadingPermissions(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingPermissionsWithResult(ServerAnswers::permissionsFromRoot(
                                                              ServerAnswers::rootOf(answer)),
                                                          true);
    }
}

void ServerManagerHTTP::didFailLoadingPermissions(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingPermissionsWithResult(makeError(error), false);
}

void ServerManagerHTTP::loadMediaLibraryCategories()
{
    postListing(QStringLiteral("media_type"),
                QString(),
                QString(),
                &ServerManagerHTTP::didFinishLoadingMediaLibraryCategories,
                &ServerManagerHTTP::didFailLoadingMediaLibraryCategories);
}

void ServerManagerHTTP::didFinishLoadingMediaLibraryCategories(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingMediaLibraryCategories(ServerAnswers::categoriesFromRoot(
                                                               ServerAnswers::rootOf(answer)),
                                                           true);
    }
}

void ServerManagerHTTP::didFailLoadingMediaLibraryCategories(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingMediaLibraryCategories(makeError(error), false);
}

void ServerManagerHTTP::loadCreditsForCategory(const MediaLibraryCategoryPtr &category)
{
    postListing(QStringLiteral("media_attribute_type"),
                QStringLiteral("media_type_idEQ%1").arg(category ? category->ID() : 0),
                QStringLiteral("sort_order"),
                &ServerManagerHTTP::didFinishLoadingCreditsForCategory,
                &ServerManagerHTTP::didFailLoadingCreditsForCategory);
}

void ServerManagerHTTP::didFinishLoadingCreditsForCategory(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingCreditsForCategory(ServerAnswers::creditsFromRoot(
                                                           ServerAnswers::rootOf(answer)),
                                                       true);
    }
}

void ServerManagerHTTP::didFailLoadingCreditsForCategory(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingCreditsForCategory(makeError(error), false);
}

void ServerManagerHTTP::loadTagsForCategory(const MediaLibraryCategoryPtr &category)
{
    postListing(QStringLiteral("media_tags"),
                QStringLiteral("category_idEQ%1").arg(category ? category->ID() : 0),
                QStringLiteral("tag"),
                &ServerManagerHTTP::didFinishLoadingTagsForCategory,
                &ServerManagerHTTP::didFailLoadingTagsForCategory);
}

void ServerManagerHTTP::didFinishLoadingTagsForCategory(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingTagsForCategory(ServerAnswers::tagsFromRoot(
                                                        ServerAnswers::rootOf(answer)),
                                                    true);
    }
}

void ServerManagerHTTP::didFailLoadingTagsForCategory(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingTagsForCategory(makeError(error), false);
}

void ServerManagerHTTP::loadProjectList()
{
    postListing(QStringLiteral("project"),
                QString(),
                QString(),
                &ServerManagerHTTP::didFinishLoadingProjectList,
                &ServerManagerHTTP::didFailLoadingProjectList);
}

void ServerManagerHTTP::didFinishLoadingProjectList(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingProjectList(ServerAnswers::projectsFromRoot(
                                                    ServerAnswers::rootOf(answer)),
                                                true);
    }
}

void ServerManagerHTTP::didFailLoadingProjectList(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingProjectList(makeError(error), false);
}

void ServerManagerHTTP::loadFoldersForProject(const ProjectPtr &project)
{
    postListing(QStringLiteral("project_category"),
                QStringLiteral("project_idEQ%1").arg(project ? project->ID() : 0),
                QStringLiteral("sort_order"),
                &ServerManagerHTTP::didFinishLoadingFoldersForProject,
                &ServerManagerHTTP::didFailLoadingFoldersForProject);
}

void ServerManagerHTTP::didFinishLoadingFoldersForProject(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingFoldersForProject(ServerAnswers::foldersFromRoot(
                                                          ServerAnswers::rootOf(answer)),
                                                      true);
    }
}

void ServerManagerHTTP::didFailLoadingFoldersForProject(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingFoldersForProject(makeError(error), false);
}

void ServerManagerHTTP::getTaggingOption()
{
    postForm(m_kBaseUrlGetTaggingOption,
             authorisedForm(),
             &ServerManagerHTTP::didFinishLoadingTaggingOption,
             &ServerManagerHTTP::didFailLoadingTaggingOption);
}

void ServerManagerHTTP::didFinishLoadingTaggingOption(const QJsonValue &answer)
{
    PAVLEX_LOG("didFinishLoadingTaggingOption");
    PAVLEX_LOG("{}",
               QString::fromUtf8(
                   answer.isObject()
                       ? QJsonDocument(answer.toObject()).toJson(QJsonDocument::Compact)
                   : answer.isArray()
                       ? QJsonDocument(answer.toArray()).toJson(QJsonDocument::Compact)
                       : QByteArray()));
    const bool managed = ServerAnswers::isManagedTagging(ServerAnswers::rootOf(answer));
    if (managed)
        postNotification(kNotificationIsManagedTagging, this);
    if (m_delegate)
        m_delegate->didCheckTaggingOption(managed);
}

void ServerManagerHTTP::didFailLoadingTaggingOption(const QString &error)
{
    PAVLEX_LOG("didFailLoadingTaggingOption");
    PAVLEX_LOG("{}", error);
    if (m_delegate)
        m_delegate->didCheckTaggingOption(false);
}

void ServerManagerHTTP::loadQuotaInfo()
{
    postForm(m_kBaseUrlGetQuota,
             authorisedForm(),
             &ServerManagerHTTP::didFinishLoadingQuotaInfo,
             &ServerManagerHTTP::didFailLoadingQuotaInfo);
}

void ServerManagerHTTP::didFinishLoadingQuotaInfo(const QJsonValue &answer)
{
    PAVLEX_LOG("didFinishLoadingQuotaInfo");
    if (m_delegate)
        m_delegate->didFinishLoadingQuotaInfo(ServerAnswers::rootOf(answer), true);
}

void ServerManagerHTTP::didFailLoadingQuotaInfo(const QString &error)
{
    PAVLEX_LOG("didFailLoadingQuotaInfo");
    PAVLEX_LOG("{}", error);
}

// ---- Update check ------------------------------------------------------------------------

void ServerManagerHTTP::getUpdateVersionInfo()
{
    const Request request = requestWithURL(ServerSettings::versionDocumentUrl());
    PAVLEX_LOG("getUpdateVersionInfo");
    startJsonRequest(request,
                     &ServerManagerHTTP::didFinishLoadingUpdateInfo,
                     &ServerManagerHTTP::didFailLoadingUpdateInfo);
}

void ServerManagerHTTP::didFinishLoadingUpdateInfo(const QJsonValue &answer)
{
    PAVLEX_LOG("didFinishLoadingUpdateInfo");
    const QString version = ValidObjects::stringForKey(answer.toObject(),
                                                       QStringLiteral("version_mac"));
    if (!version.isEmpty() && VersionComparison::isNewerThanVersion(version, m_runningVersion)) {
        PAVLEX_LOG("newVersionAvailable");
        postNotification(kNotificationNewVersionAvailable, this);
    }
}

void ServerManagerHTTP::didFailLoadingUpdateInfo(const QString &error)
{
    PAVLEX_LOG("didFailLoadingUpdateInfo");
    PAVLEX_LOG("{}", error);
}

// ---- Uploads -----------------------------------------------------------------------------

void ServerManagerHTTP::uploadFilesToProjects(const QList<FilePtr> &files,
                                              const QVariantMap &parameters)
{
    uploadFiles(files,
                UploadRequest::projectFields(parameters, m_authToken),
                m_kBaseUrlUploadProjectFile);
}

void ServerManagerHTTP::uploadFilesToMediaLibrary(const QList<FilePtr> &files,
                                                  const QVariantMap &parameters)
{
    uploadFiles(files,
                UploadRequest::mediaLibraryFields(parameters, m_authToken),
                m_kBaseUrlUploadMediaLibFile);
}

void ServerManagerHTTP::uploadFiles(const QList<FilePtr> &files,
                                    const FormFields &parameters,
                                    const QString &baseURL)
{
    if (m_httpClient && !m_httpClient->stopped
        && m_httpClient->finishedCount < m_httpClient->files.size()) {
        // One batch at a time: a batch still running is dropped without a report rather
        // than left to interleave its requests with the new one.
        qCWarning(lcServer) << "A new upload batch replaces one that was still running";
        m_httpClient->error = true;
        stopBatch(m_httpClient);
    }
    auto batch = std::make_shared<UploadBatch>();
    batch->files = files;
    batch->fields = parameters;
    batch->endpoint = baseURL;
    m_httpClient = batch;
    // Results always arrive after the call has returned, also for an empty batch.
    QTimer::singleShot(0, this, [this, batch]() { startNextUpload(batch); });
}

void ServerManagerHTTP::startNextUpload(const std::shared_ptr<UploadBatch> &batch)
{
    if (batch->stopped)
        return;
    if (batch->nextIndex >= batch->files.size()) {
        if (!batch->error) {
            if (m_delegate)
                m_delegate->didFinishUploadingWithResult(nullptr, true);
        }
        return;
    }
    const FilePtr file = batch->files.at(batch->nextIndex++);
    const QString restoreSession = m_delegate ? m_delegate->restoreSession() : QString();
    const QList<UploadRequest::Part> parts = UploadRequest::partsForFile(file,
                                                                         batch->fields,
                                                                         restoreSession);
    QNetworkRequest request(QUrl(batch->endpoint, QUrl::StrictMode));
    prepareRequest(request);
    QHttpMultiPart *multiPart = UploadRequest::multiPartFromParts(parts);
    QNetworkReply *reply = m_network->post(request, multiPart);
    multiPart->setParent(reply);
    batch->reply = reply;
    batch->bytesReported = 0;
    watchReply(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, [this, batch, reply](qint64 sent, qint64) {
        // Qt closes an upload with a report of 0 of 0; only growth is new data.
        if (batch->reply != reply || sent <= batch->bytesReported)
            return;
        const quint64 delta = quint64(sent - batch->bytesReported);
        batch->bytesReported = sent;
        if (m_delegate)
            m_delegate->didWriteBytes(delta);
    });
    connect(reply, &QNetworkReply::finished, this, [this, batch, reply]() {
        uploadFinished(batch, reply);
    });
}

void ServerManagerHTTP::uploadFinished(const std::shared_ptr<UploadBatch> &batch,
                                       QNetworkReply *reply)
{
    reply->deleteLater();
    if (batch->reply == reply)
        batch->reply = nullptr;
    const qsizetype index = batch->nextIndex - 1;
    const int status = statusCodeOf(reply);
    const bool answered = reply->error() == QNetworkReply::NoError && status >= 200
                          && status <= 299;
    if (answered && index >= 0 && index < batch->files.size())
        uploadAnswered(batch, batch->files.at(index), reply->readAll());
    else
        uploadFailed(batch, failureDescription(reply));
    batchStepFinished(batch);
}

void ServerManagerHTTP::uploadAnswered(const std::shared_ptr<UploadBatch> &batch,
                                       const FilePtr &file,
                                       const QByteArray &answer)
{
    PAVLEX_LOG("Upload finished for file: {}, responseString: {}",
               file->url().fileName(),
               QString::fromUtf8(answer));
    const QJsonObject root = ServerAnswers::rootOfText(answer);
    if (ValidObjects::stringForKey(root, QStringLiteral("status")) == QLatin1String("success")) {
        const VideoDetailPtr detail = file->videoDetail();
        if (file->isVideo() && detail && !detail->doNotEncode()) {
            // Only the encoded copy goes, never the user's own file, even if the two paths
            // should ever coincide.
            const QString encoded = detail->encodedVideoUrl().toLocalFile();
            const QString original = file->url().toLocalFile();
            if (!encoded.isEmpty() && QFileInfo::exists(encoded)
                && QFileInfo(encoded).canonicalFilePath() != QFileInfo(original).canonicalFilePath())
                QFile::remove(encoded);
        }
        const QJsonValue session = root.value(QStringLiteral("session"));
        if (!session.isNull() && !session.isUndefined()) {
            // A number would be lost by a plain string read; its decimal text is the id.
            const QString id = session.isDouble() ? QString::number(session.toInteger())
                                                  : session.toString();
            PAVLEX_LOG("Setting session ID to {}", id);
            if (m_delegate)
                m_delegate->setRestoreSession(id);
        }
        if (m_delegate)
            m_delegate->didFinishUploadingFile(file, true);
        return;
    }
    const QJsonValue message = root.value(QStringLiteral("message"));
    if (message.isString() && message.toString() == QLatin1String("Storage Quota Exceeded")) {
        // Marked first, so that the cancellation of the rest of the batch is only logged.
        const bool alreadyReported = batch->error;
        batch->error = true;
        stopBatch(batch);
        PAVLEX_LOG("Error while uploading: Quota exceeded");
        if (!alreadyReported && m_delegate) {
            m_delegate->didFinishUploadingWithResult(
                makeError(
                    QStringLiteral("Storage limit exceeded. Please contact System Administrator.")),
                false);
        }
        return;
    }
    if (m_delegate) {
        m_delegate->didRefuseUploadingFile(file, ServerAnswers::refusalMessage(root, answer));
        m_delegate->didFinishUploadingFile(file, false);
    }
}

void ServerManagerHTTP::uploadFailed(const std::shared_ptr<UploadBatch> &batch,
                                     const QString &description)
{
    const bool alreadyReported = batch->error;
    batch->error = true;
    stopBatch(batch);
    PAVLEX_LOG("Error while uploading: {}", description);
    if (!alreadyReported && m_delegate) {
        m_delegate->didFinishUploadingWithResult(
            makeError(QStringLiteral("Cannot connect to the Pavlex server. (Message: %1)")
                          .arg(description)),
            false);
    }
}

void ServerManagerHTTP::batchStepFinished(const std::shared_ptr<UploadBatch> &batch)
{
    ++batch->finishedCount;
    PAVLEX_LOG("numberOfFinishedOperations/totalNumberOfOperations: {}/{}",
               qint64(batch->finishedCount),
               qint64(batch->files.size()));
    startNextUpload(batch);
}

void ServerManagerHTTP::stopUploading()
{
    if (m_httpClient)
        stopBatch(m_httpClient);
}

void ServerManagerHTTP::stopBatch(const std::shared_ptr<UploadBatch> &batch)
{
    if (batch->stopped)
        return;
    batch->stopped = true;
    // The transfer under way ends as a cancelled request and goes through the failure
    // steps; reported only when nothing reported the batch's end before.
    if (QNetworkReply *reply = batch->reply) {
        reply->abort();
    }
    // Requests not yet sent never reach the server. Each ends as a cancelled request as
    // well; the first of them reports the stop when no transfer was under way.
    while (batch->nextIndex < batch->files.size()) {
        ++batch->nextIndex;
        uploadFailed(batch, QStringLiteral("Operation canceled"));
        ++batch->finishedCount;
    }
}
