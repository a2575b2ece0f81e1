#include "ServerManagerHTTP.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/ValidObjects.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "server/CaTrust.h"
#include "server/NetworkReachability.h"
#include "server/ServerAnswers.h"
#include "server/ServerDelegate.h"
#include "server/ServerLog.h"
#include "server/ServerSettings.h"
#include "server/UploadBody.h"
#include "server/UploadRequest.h"
#include "server/UploadRetry.h"
#include "server/UploadTransport.h"
#include "server/VersionComparison.h"
#include "server/WebsiteAddresses.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcServer, "pavlex.server")

using RequestEncoding::FormFields;

namespace {

// Wraps a message in the error half of a ServerResult. Here only the failed sign-in request passes
// true for isServerError; the other failures, uploads included, leave it false.
ErrorResponsePtr makeError(const QString &message, bool isServerError = false)
{
    auto error = std::make_shared<ErrorResponse>(message);
    error->setIsServerError(isServerError);
    return error;
}

// The texts the user sees for a failed request: our own words for a time-out, a refused
// certificate and an answer too large, the transport's description otherwise.
QString timedOutDescription()
{
    const int seconds = ServerSettings::requestTimeoutSeconds();
    return QCoreApplication::translate("ServerManagerHTTP",
                                       "The server did not respond for %n second(s).",
                                       nullptr,
                                       seconds);
}

// The seconds come from the caller because the two paths differ: a JSON reply carries the limit
// its timer was started with, while an upload's limit is computed for each file from the size of
// its body.
QString deadlineDescription(int seconds)
{
    return QCoreApplication::translate("ServerManagerHTTP",
                                       "The server did not finish its answer within %n second(s).",
                                       nullptr,
                                       seconds);
}

// The hint to name a CA file only where a CA can help: a certificate whose issuer is unknown.
// An expired certificate, or one for another host, stays refused whatever CA is trusted.
QString certificateDescription(const QString &errors, bool issuerUnknown)
{
    if (!issuerUnknown)
        return QCoreApplication::translate("ServerManagerHTTP",
                                           "The server's certificate could not be verified (%1).")
            .arg(errors);
    if (const CaTrust::UnknownIssuerText &text = CaTrust::unknownIssuerTextForThisProcess())
        return text(errors);
    return QCoreApplication::translate("ServerManagerHTTP",
                                       "The server's certificate could not be verified (%1). "
                                       "If the server uses a private certificate authority, "
                                       "name its certificate file in the trusted CA setting.")
        .arg(errors);
}

QString tooLargeDescription()
{
    // The shift divides by 1,048,576 to turn bytes into MiB, rounding down: a limit of 16,777,216
    // bytes would read as 16.
    return QCoreApplication::translate("ServerManagerHTTP",
                                       "The server's answer is larger than %1 MiB.")
        .arg(UploadTransport::kMaximumAnswerBytes >> 20);
}

// libcurl's proxy address for the one Qt's proxy settings choose for the URL; empty for a
// direct connection.
QByteArray proxyFor(const QUrl &url)
{
    // The answer follows the application-wide proxy setup, which the constructor switches to the
    // system's configuration, so uploads and JSON requests take their proxy from the same source.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(
        QNetworkProxyQuery(url));
    if (proxies.isEmpty())
        return {};
    // Qt lists the proxies in order of preference. Only the first is used; the later ones are not
    // tried when it fails.
    const QNetworkProxy &proxy = proxies.constFirst();
    QByteArray scheme;
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
        scheme = "http";
        break;
    case QNetworkProxy::Socks5Proxy:
        // With the trailing "h" libcurl leaves the lookup of the server's name to the proxy, which
        // matters where the local machine cannot resolve it.
        scheme = "socks5h";
        break;
    // Covers "no proxy" as well as the kinds not handled above; the upload then gets an empty
    // address and connects directly.
    default:
        return {};
    }
    // Building the address through QUrl percent-encodes the user name and password. A password
    // such as "a@b" becomes "a%40b" and cannot be mistaken for the separator before the host.
    QUrl address;
    address.setScheme(QString::fromLatin1(scheme));
    address.setHost(proxy.hostName());
    address.setPort(proxy.port());
    address.setUserName(proxy.user());
    address.setPassword(proxy.password());
    return address.toEncoded();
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
    // The delegate's identity for this batch, handed back with each of its reports.
    quint64 id = 0;
    qsizetype nextIndex = 0;
    qsizetype finishedCount = 0;
    // Set by the first failure that stops the batch; from then on failures are only logged
    // and the batch's completion is not reported.
    bool error = false;
    bool stopped = false;
    // The transfer under way (0: none).
    quint64 transfer = 0;
    // Retries: how many a file may get, how many the file at retryIndex has had, and
    // whether the batch waits to send it again.
    int retryAttempts = 0;
    qsizetype retryIndex = -1;
    int retriesMade = 0;
    bool waitingToRetry = false;
    bool waitingForNetwork = false;
    // Connection settings, read once for the batch: reading the settings file for each of
    // hundreds of small files would cost more than sending them.
    QByteArray caCertificates; // PEM
    QByteArray proxy;
    int timeoutSeconds = ServerSettings::kDefaultRequestTimeoutSeconds;
    qint64 sendLimit = 0;    // bytes per second, 0: none
    int deadlineSeconds = 0; // of the transfer under way
    // The transfer under way: its body's size and how much of it went out so far.
    quint64 bodyBytes = 0;
    quint64 sentBytes = 0;
    // Stopped after the transfer under way had sent its whole body: the batch waits (at
    // most stopAnswerWait()) for the server's answer before it reports the stop.
    bool awaitingAnswer = false;
};

ServerManagerHTTP::ServerManagerHTTP(QObject *parent)
    : QObject(parent)
    , m_uploadTransport(new UploadTransport(this))
    , m_runningVersion(BuildInfo::shortVersion())
    , m_retryTimer(new QTimer(this))
    , m_retryBaseDelay(UploadRetry::kBaseDelay)
{
    m_networkWaitTimer = new QTimer(this);
    m_networkWaitTimer->setSingleShot(true);
    connect(m_networkWaitTimer, &QTimer::timeout, this, [this]() {
        const std::shared_ptr<UploadBatch> batch = m_httpClient;
        if (!batch || !std::exchange(batch->waitingForNetwork, false))
            return;
        const qint64 minutes = (m_networkWaitTimer->interval() + 59999) / 60000;
        if (m_delegate)
            m_delegate->didChangeNetworkWaitInBatch(batch->id, false);
        uploadFailed(batch,
                     QCoreApplication::translate("ServerManagerHTTP",
                                                 "The network did not come back within %n "
                                                 "minute(s).",
                                                 nullptr,
                                                 int(minutes)));
    });
    m_stopAnswerTimer = new QTimer(this);
    m_stopAnswerTimer->setSingleShot(true);
    connect(m_stopAnswerTimer, &QTimer::timeout, this, [this]() {
        const std::shared_ptr<UploadBatch> batch = m_httpClient;
        if (!batch || !std::exchange(batch->awaitingAnswer, false))
            return;
        PAVLEX_LOG("No answer to the file sent whole before the stop: it ends unconfirmed");
        if (const quint64 transfer = std::exchange(batch->transfer, 0))
            m_uploadTransport->cancel(transfer);
        endStoppedBatch(batch, false);
    });
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this]() {
        const std::shared_ptr<UploadBatch> batch = m_httpClient;
        if (batch && std::exchange(batch->waitingToRetry, false))
            startNextUpload(batch);
    });
    // A scripted run (the integration tests) may shorten the first back-off step, so that
    // it does not wait seconds for a server it knows is back at once.
    bool ok = false;
    const int baseMs = qEnvironmentVariableIntValue("PAVLEX_RETRY_BASE_MS", &ok);
    if (ok && baseMs >= 0)
        m_retryBaseDelay = std::chrono::milliseconds(baseMs);
    // Likewise the wait for the answer to a file sent whole before a stop.
    const int stopWaitMs = qEnvironmentVariableIntValue("PAVLEX_STOP_ANSWER_WAIT_MS", &ok);
    if (ok && stopWaitMs >= 0)
        m_stopAnswerWait = std::chrono::milliseconds(stopWaitMs);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_uploadTransport->onBytesSent = [this](quint64 transfer, quint64 bytes) {
        uploadBytesSent(transfer, bytes);
    };
    m_uploadTransport->onFinished = [this](quint64 transfer, const UploadTransport::Result &result) {
        if (m_jsonRequests.contains(transfer)) {
            jsonRequestFinished(m_jsonRequests.take(transfer), result);
            return;
        }
        uploadTransferFinished(transfer, result);
    };
}

ServerManagerHTTP::~ServerManagerHTTP()
{
    // Requests still in flight end with the transport; nobody is left to hear of them.
    m_delegate = nullptr;
    m_jsonRequests.clear();
    if (m_httpClient) {
        m_httpClient->error = true;
        m_httpClient->stopped = true;
    }
    m_uploadTransport->onBytesSent = nullptr;
    m_uploadTransport->onFinished = nullptr;
    delete m_uploadTransport;
    m_uploadTransport = nullptr;
}

// The pointer is borrowed, so it has to be replaced or set to null before the delegate dies. A
// batch already running reports to the new delegate, but with the id it took from the old one at
// its start.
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
    m_kBaseUrl = u"https://%1/api"_s.arg(host);
    m_kBaseUrlPavlex = u"%1/pavlex"_s.arg(m_kBaseUrl);
    m_kBaseUrlMain = u"%1/main"_s.arg(m_kBaseUrl);
    m_kBaseUrlLogin = u"%1/get_token/"_s.arg(m_kBaseUrlPavlex);
    m_kBaseUrlPermissions = u"%1/get_permissions"_s.arg(m_kBaseUrlPavlex);
    m_kBaseUrlCategories = u"%1/select_all/"_s.arg(m_kBaseUrlMain);
    m_kBaseUrlUploadProjectFile = u"%1/put_project_file/"_s.arg(m_kBaseUrlPavlex);
    m_kBaseUrlUploadMediaLibFile = u"%1/put_media_library/"_s.arg(m_kBaseUrlPavlex);
    m_kBaseUrlGetTaggingOption = u"%1/get_tagging_option/"_s.arg(m_kBaseUrlPavlex);
    m_kBaseUrlGetQuota = u"%1/get_quota/"_s.arg(m_kBaseUrlPavlex);
}

// ---- Requests ----------------------------------------------------------------------------

ServerManagerHTTP::Request ServerManagerHTTP::requestWithURL(const QString &url,
                                                             const QByteArray &method) const
{
    // nullopt stands for "no parameters at all", which is not the same as empty ones: a POST given
    // an empty byte array would still get the form's content type and length headers.
    return requestWithURL(url, method, QString(), std::nullopt);
}

ServerManagerHTTP::Request ServerManagerHTTP::requestWithURL(
    const QString &url,
    const QByteArray &method,
    const QString &action,
    const std::optional<QByteArray> &parameters) const
{
    // Where the parameters go depends on the method. For GET they are appended to the address as
    // they are, so the caller supplies any "?" itself; for other methods they become the body,
    // already form-encoded.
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
    request.setRawHeader("User-Agent", userAgentHeader());
    request.setRawHeader("Accept-Language", acceptLanguageHeader());
}

const QByteArray &ServerManagerHTTP::userAgentHeader() const
{
    // Computed at the first use and kept, so that a batch of many small files does not build the
    // same text for each of them.
    if (m_userAgentHeader.isEmpty())
        m_userAgentHeader = RequestEncoding::userAgent().toUtf8();
    return m_userAgentHeader;
}

const QByteArray &ServerManagerHTTP::acceptLanguageHeader() const
{
    if (m_acceptLanguageHeader.isEmpty())
        m_acceptLanguageHeader = RequestEncoding::acceptLanguage().toUtf8();
    return m_acceptLanguageHeader;
}

void ServerManagerHTTP::startJsonRequest(const Request &request,
                                         SuccessHandler success,
                                         FailureHandler failure,
                                         qint32 askedFor)
{
    // Through the upload transport as well: one connection serves the sign-in, the listings
    // and the uploads, instead of a TLS handshake for each way of sending.
    UploadTransport::Request sent;
    const QUrl url = request.request.url();
    sent.url = url.toEncoded();
    sent.method = request.method;
    sent.data = request.body;
    const QList<QByteArray> names = request.request.rawHeaderList();
    for (const QByteArray &name : names) {
        // libcurl counts the body itself.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            continue;
        sent.headers.append(name + ": " + request.request.rawHeader(name));
    }
    sent.caCertificates = CaTrust::extraCertificatesPem();
    sent.proxy = proxyFor(url);
    // An inactivity time-out rather than a limit on the whole transfer, and an overall
    // deadline: a server that sends a byte now and then is never inactive.
    sent.inactivitySeconds = ServerSettings::requestTimeoutSeconds();
    sent.deadlineSeconds = ServerSettings::requestDeadlineSeconds();
    PendingJsonRequest pending;
    pending.success = success;
    pending.failure = failure;
    pending.askedFor = askedFor;
    pending.url = url.toString();
    pending.deadlineSeconds = sent.deadlineSeconds;
    const quint64 transfer = m_uploadTransport->start(std::move(sent));
    m_jsonRequests.insert(transfer, pending);
}

void ServerManagerHTTP::jsonRequestFinished(const PendingJsonRequest &request,
                                            const UploadTransport::Result &result)
{
    const bool answered = result.outcome == UploadTransport::Result::Outcome::Answered;
    QString transportError;
    if (answered && (result.status < 200 || result.status > 299)) {
        transportError = QCoreApplication::translate("ServerManagerHTTP",
                                                     "Error transferring %1 - server replied: %2")
                             .arg(request.url,
                                  result.reasonPhrase.isEmpty()
                                      ? QString::number(result.status)
                                      : QString::fromUtf8(result.reasonPhrase));
    } else if (!answered) {
        if (result.deadlineExceeded)
            transportError = deadlineDescription(request.deadlineSeconds);
        else if (result.timedOut)
            transportError = timedOutDescription();
        else if (result.answerTooLarge)
            transportError = tooLargeDescription();
        else if (result.certificateRefused)
            transportError = certificateDescription(result.errorString, result.issuerUnknown);
        else
            transportError = result.errorString;
    }
    const ServerAnswers::JsonOutcome outcome = ServerAnswers::evaluateJsonAnswer(answered
                                                                                     ? result.status
                                                                                     : 0,
                                                                                 transportError,
                                                                                 result.contentType,
                                                                                 result.body);
    m_answerAskedFor = request.askedFor;
    // Only a certificate whose issuer is unknown may be mended by trusting a CA.
    m_answerFailedOnCertificate = result.certificateRefused && result.issuerUnknown;
    if (const QJsonValue *value = std::get_if<QJsonValue>(&outcome))
        (this->*request.success)(*value);
    else
        (this->*request.failure)(std::get<QString>(outcome));
    m_answerAskedFor = 0;
    m_answerFailedOnCertificate = false;
}

FormFields ServerManagerHTTP::authorisedForm() const
{
    return {{u"auth_token"_s, m_authToken}, {u"output_format"_s, u"json"_s}};
}

void ServerManagerHTTP::postForm(const QString &url,
                                 const FormFields &fields,
                                 SuccessHandler success,
                                 FailureHandler failure,
                                 qint32 askedFor)
{
    const Request request = requestWithURL(url,
                                           "POST",
                                           QString(),
                                           RequestEncoding::actionStringFromDictionary(fields));
    startJsonRequest(request, success, failure, askedFor);
}

void ServerManagerHTTP::postListing(const QString &section,
                                    const QString &where,
                                    const QString &orderBy,
                                    SuccessHandler success,
                                    FailureHandler failure,
                                    qint32 askedFor)
{
    FormFields fields = authorisedForm();
    fields.append({u"section"_s, section});
    if (!where.isEmpty())
        fields.append({u"where"_s, where});
    if (!orderBy.isEmpty())
        fields.append({u"order_by"_s, orderBy});
    postForm(m_kBaseUrlCategories, fields, success, failure, askedFor);
}

// ---- Sign-in -----------------------------------------------------------------------------

void ServerManagerHTTP::loginWithUsername(const QString &username, const QString &password)
{
    const FormFields fields{{u"connect_un"_s, username},
                            {u"connect_pw"_s, password},
                            {u"output_format"_s, u"json"_s}};
    postForm(m_kBaseUrlLogin,
             fields,
             &ServerManagerHTTP::didFinishLoggingInWithResult,
             &ServerManagerHTTP::didFailLoggingInWithError);
}

void ServerManagerHTTP::didFinishLoggingInWithResult(const QJsonValue &answer)
{
    const QJsonObject root = ServerAnswers::rootOf(answer);
    m_authToken = ValidObjects::stringForKey(root, u"api_token"_s);
    if (!m_delegate)
        return;
    if (!m_authToken.isEmpty()) {
        m_delegate->didFinishLoggingInWithResult(root, true);
        return;
    }
    // A refusal says why. A token that is there but not text is no token, whatever words
    // come with it; an answer without one and without words still gets a reason, rather
    // than "Sign-in failed: " and nothing.
    const QJsonValue token = root.value(u"api_token"_s);
    QString message = ValidObjects::stringForKey(root, u"message"_s);
    if (!token.isUndefined() && !token.isNull() && !token.isString())
        message = QCoreApplication::translate("ServerManagerHTTP",
                                              "The server's sign-in answer holds a token that is "
                                              "not text.");
    else if (message.isEmpty())
        message = QCoreApplication::translate("ServerManagerHTTP",
                                              "The server's sign-in answer holds no token.");
    m_delegate->didFinishLoggingInWithResult(makeError(message), false);
}

void ServerManagerHTTP::didFailLoggingInWithError(const QString &error)
{
    PAVLEX_LOG("Sign-in request failed: {}", error);
    if (!m_delegate)
        return;
    ErrorResponsePtr failure = makeError(error, true);
    failure->setIsCertificateError(m_answerFailedOnCertificate);
    m_delegate->didFinishLoggingInWithResult(failure, false);
}

// ---- Catalogue ---------------------------------------------------------------------------

void ServerManagerHTTP::loadPermissionsWithUserId(qint32 userId)
{
    FormFields fields = authorisedForm();
    fields.append({u"user_id"_s, QString::number(userId)});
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
    postListing(u"media_type"_s,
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
    postListing(u"media_attribute_type"_s,
                u"media_type_idEQ%1"_s.arg(category ? category->ID() : 0),
                u"sort_order"_s,
                &ServerManagerHTTP::didFinishLoadingCreditsForCategory,
                &ServerManagerHTTP::didFailLoadingCreditsForCategory,
                category ? category->ID() : 0);
}

void ServerManagerHTTP::didFinishLoadingCreditsForCategory(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingCreditsForCategory(ServerAnswers::creditsFromRoot(
                                                           ServerAnswers::rootOf(answer)),
                                                       true,
                                                       m_answerAskedFor);
    }
}

void ServerManagerHTTP::didFailLoadingCreditsForCategory(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingCreditsForCategory(makeError(error), false, m_answerAskedFor);
}

void ServerManagerHTTP::loadTagsForCategory(const MediaLibraryCategoryPtr &category)
{
    postListing(u"media_tags"_s,
                u"category_idEQ%1"_s.arg(category ? category->ID() : 0),
                u"tag"_s,
                &ServerManagerHTTP::didFinishLoadingTagsForCategory,
                &ServerManagerHTTP::didFailLoadingTagsForCategory,
                category ? category->ID() : 0);
}

void ServerManagerHTTP::didFinishLoadingTagsForCategory(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingTagsForCategory(ServerAnswers::tagsFromRoot(
                                                        ServerAnswers::rootOf(answer)),
                                                    true,
                                                    m_answerAskedFor);
    }
}

void ServerManagerHTTP::didFailLoadingTagsForCategory(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingTagsForCategory(makeError(error), false, m_answerAskedFor);
}

void ServerManagerHTTP::loadProjectList()
{
    postListing(u"project"_s,
                QString(),
                QString(),
                &ServerManagerHTTP::didFinishLoadingProjectList,
                &ServerManagerHTTP::didFailLoadingProjectList);
}

void ServerManagerHTTP::didFinishLoadingProjectList(const QJsonValue &answer)
{
    // No ID goes with this answer, as the project list does not depend on a choice the user could
    // change meanwhile.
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
    postListing(u"project_category"_s,
                u"project_idEQ%1"_s.arg(project ? project->ID() : 0),
                u"sort_order"_s,
                &ServerManagerHTTP::didFinishLoadingFoldersForProject,
                &ServerManagerHTTP::didFailLoadingFoldersForProject,
                project ? project->ID() : 0);
}

void ServerManagerHTTP::didFinishLoadingFoldersForProject(const QJsonValue &answer)
{
    if (m_delegate) {
        m_delegate->didFinishLoadingFoldersForProject(ServerAnswers::foldersFromRoot(
                                                          ServerAnswers::rootOf(answer)),
                                                      true,
                                                      m_answerAskedFor);
    }
}

void ServerManagerHTTP::didFailLoadingFoldersForProject(const QString &error)
{
    if (m_delegate)
        m_delegate->didFinishLoadingFoldersForProject(makeError(error), false, m_answerAskedFor);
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
    // The notification goes out before the delegate is called, so its observers have already
    // reacted when a scripted upload learns that the question is settled.
    if (managed)
        postNotification(kNotificationIsManagedTagging, this);
    if (m_delegate)
        m_delegate->didCheckTaggingOption(managed);
}

void ServerManagerHTTP::didFailLoadingTaggingOption(const QString &error)
{
    PAVLEX_LOG("didFailLoadingTaggingOption");
    PAVLEX_LOG("{}", error);
    // A failed request counts as "not managed" and posts no notification, so whoever waits for the
    // tagging answer is released in this case as well.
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
    // Without an object for root there are no figures: read as zeros they would say
    // "0 bytes of 0 bytes".
    if (!answer.toObject().value(u"root"_s).isObject()) {
        didFailLoadingQuotaInfo(QCoreApplication::translate(
            "ServerManagerHTTP", "The server's answer to the quota request could not be read."));
        return;
    }
    if (m_delegate)
        m_delegate->didFinishLoadingQuotaInfo(ServerAnswers::rootOf(answer), true);
}

void ServerManagerHTTP::didFailLoadingQuotaInfo(const QString &error)
{
    PAVLEX_LOG("didFailLoadingQuotaInfo");
    PAVLEX_LOG("{}", error);
    if (m_delegate)
        m_delegate->didFailLoadingQuotaInfo(makeError(error));
}

// ---- Update check ------------------------------------------------------------------------

void ServerManagerHTTP::getUpdateVersionInfo()
{
    // This address comes from the settings rather than from the base address, and no form goes
    // with it, so the check works before sign-in and does not send the token.
    const Request request = requestWithURL(ServerSettings::versionDocumentUrl());
    PAVLEX_LOG("getUpdateVersionInfo");
    startJsonRequest(request,
                     &ServerManagerHTTP::didFinishLoadingUpdateInfo,
                     &ServerManagerHTTP::didFailLoadingUpdateInfo);
}

void ServerManagerHTTP::didFinishLoadingUpdateInfo(const QJsonValue &answer)
{
    PAVLEX_LOG("didFinishLoadingUpdateInfo");
    // Each platform's builds have their own member: a Linux build offered the newest macOS
    // version would send its users to a download they cannot install. A document without
    // this platform's member has no news for it.
    const QString version = ValidObjects::stringForKey(answer.toObject(),
                                                       WebsiteAddresses::platformVersionKey());
    const bool newer = !version.isEmpty()
                       && VersionComparison::isNewerThanVersion(version, m_runningVersion);
    if (newer) {
        PAVLEX_LOG("newVersionAvailable");
        postNotification(kNotificationNewVersionAvailable, this);
    }
    if (m_delegate)
        m_delegate->didCheckForUpdates(newer, nullptr);
}

void ServerManagerHTTP::didFailLoadingUpdateInfo(const QString &error)
{
    PAVLEX_LOG("didFailLoadingUpdateInfo");
    PAVLEX_LOG("{}", error);
    if (m_delegate)
        m_delegate->didCheckForUpdates(false, makeError(error));
}

// ---- Uploads -----------------------------------------------------------------------------

void ServerManagerHTTP::uploadFilesToProjects(const QList<FilePtr> &files,
                                              const QVariantMap &parameters)
{
    // The token enters the fields here, once for the batch. A new sign-in while the batch runs
    // does not change what its remaining files send.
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
    // Nor does the answer that a stopped batch waits for hold up the new one.
    if (m_httpClient && std::exchange(m_httpClient->awaitingAnswer, false)) {
        m_stopAnswerTimer->stop();
        m_httpClient->error = true;
        endStoppedBatch(m_httpClient, false);
    }
    auto batch = std::make_shared<UploadBatch>();
    batch->files = files;
    batch->fields = parameters;
    batch->endpoint = baseURL;
    batch->id = m_delegate ? m_delegate->currentUploadBatchId() : 0;
    batch->caCertificates = CaTrust::extraCertificatesPem();
    batch->proxy = proxyFor(QUrl(baseURL));
    batch->timeoutSeconds = ServerSettings::requestTimeoutSeconds();
    batch->sendLimit = ServerSettings::uploadSpeedLimitBytesPerSecond();
    batch->retryAttempts = m_retryAttempts.value_or(ServerSettings::retryAttempts());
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
                m_delegate->didFinishUploadingBatch(batch->id, nullptr, true);
        }
        return;
    }
    // Only once the watcher is there: before, no transfer has failed, and one that fails for
    // want of a network brings it and waits then, at no cost of an attempt.
    if (m_reachability && !m_reachability->isOnline()) {
        waitForNetwork(batch);
        return;
    }
    const FilePtr file = batch->files.at(batch->nextIndex++);
    const QString restoreSession = m_delegate ? m_delegate->restoreSession() : QString();
    const QList<UploadRequest::Part> parts = UploadRequest::partsForFile(file,
                                                                         batch->fields,
                                                                         restoreSession);
    UploadTransport::Request request;
    const QUrl url(batch->endpoint, QUrl::StrictMode);
    request.url = url.toEncoded();
    request.body = std::make_unique<UploadBody>(parts);
    request.headers = {"Content-Type: " + request.body->contentType(),
                       "User-Agent: " + userAgentHeader(),
                       "Accept-Language: " + acceptLanguageHeader()};
    request.caCertificates = batch->caCertificates;
    request.proxy = batch->proxy;
    request.inactivitySeconds = batch->timeoutSeconds;
    request.maxSendBytesPerSecond = batch->sendLimit;
    request.deadlineSeconds = batch->deadlineSeconds = ServerSettings::uploadDeadlineSeconds(
        qint64(request.body->size()), batch->timeoutSeconds, batch->sendLimit);
    batch->bodyBytes = request.body->size();
    batch->sentBytes = 0;
    batch->transfer = m_uploadTransport->start(std::move(request));
}

void ServerManagerHTTP::uploadBytesSent(quint64 transfer, quint64 bytes)
{
    if (!m_httpClient || m_httpClient->transfer != transfer || bytes == 0)
        return;
    m_httpClient->sentBytes += bytes;
    if (m_delegate)
        m_delegate->didWriteBytesInBatch(m_httpClient->id, bytes);
}

void ServerManagerHTTP::uploadTransferFinished(quint64 transfer,
                                               const UploadTransport::Result &result)
{
    const std::shared_ptr<UploadBatch> batch = m_httpClient;
    if (!batch || batch->transfer != transfer)
        return;
    batch->transfer = 0;
    const qsizetype index = batch->nextIndex - 1;
    const FilePtr file = index >= 0 && index < batch->files.size() ? batch->files.at(index)
                                                                   : FilePtr();
    using Outcome = UploadTransport::Result::Outcome;
    const bool answeredWell = result.outcome == Outcome::Answered && result.status >= 200
                              && result.status <= 299;
    if (std::exchange(batch->awaitingAnswer, false)) {
        // The answer the stop waited for. Whatever it says counts (stored, refused); without
        // one the file stays unconfirmed. Nothing is sent again: the batch is stopped.
        m_stopAnswerTimer->stop();
        PAVLEX_LOG("Answer to the file sent whole before the stop: {}",
                   answeredWell ? u"HTTP %1"_s.arg(result.status) : result.errorString);
        const bool answered = answeredWell && file;
        if (answered)
            uploadAnswered(batch, file, result.body);
        endStoppedBatch(batch, answered);
        // The answered file was the batch's last: the stop is still its end.
        if (!batch->error)
            uploadFailed(batch,
                         QCoreApplication::translate("ServerManagerHTTP", "Operation canceled"));
        return;
    }
    if (file && !answeredWell && result.outcome == Outcome::Failed && !result.certificateRefused
        && !reachability()->isOnline()) {
        // The network went away under the transfer: not the file's failure, and not one of
        // its attempts. It is sent again from its start when the network is back.
        PAVLEX_LOG("Upload of {} failed ({}) with no network",
                   file->url().fileName(),
                   result.errorString);
        --batch->nextIndex;
        waitForNetwork(batch);
        return;
    }
    if (file && !answeredWell && retryLater(batch, file, result))
        return;
    if (result.outcome == Outcome::FileFailed && file) {
        // The file itself, not the connection, failed: it is not uploaded, and the server
        // never received a complete request for it; the batch goes on.
        PAVLEX_LOG("Error while uploading: {}", result.errorString);
        qCWarning(lcServer).noquote() << result.errorString;
        if (m_delegate) {
            // The reason beside the file ("changed while uploading", "Permission denied").
            m_delegate->didRefuseUploadingFile(file, result.errorString);
            m_delegate->didFinishUploadingFileInBatch(batch->id, file, false);
        }
    } else if (result.outcome == Outcome::Answered && result.status >= 200 && result.status <= 299
               && file) {
        uploadAnswered(batch, file, result.body);
    } else if (result.outcome == Outcome::Answered) {
        uploadFailed(batch,
                     QCoreApplication::translate("ServerManagerHTTP",
                                                 "Error transferring %1 - server replied: %2")
                         .arg(batch->endpoint,
                              result.reasonPhrase.isEmpty()
                                  ? QString::number(result.status)
                                  : QString::fromUtf8(result.reasonPhrase)));
    } else if (result.deadlineExceeded) {
        uploadFailed(batch, deadlineDescription(batch->deadlineSeconds));
    } else if (result.timedOut) {
        uploadFailed(batch, timedOutDescription());
    } else if (result.certificateRefused) {
        uploadFailed(batch, certificateDescription(result.errorString, result.issuerUnknown));
    } else {
        uploadFailed(batch, result.errorString);
    }
    batchStepFinished(batch);
}

// An object passed in here stays the caller's; only the one made by reachability() is deleted on
// replacement. Passing null makes the next call of reachability() create the system's version
// again.
void ServerManagerHTTP::setNetworkReachability(NetworkReachability *reachability)
{
    if (m_reachability) {
        m_reachability->disconnect(this);
        if (m_ownsReachability)
            delete m_reachability;
    }
    m_ownsReachability = false;
    m_reachability = reachability;
    if (m_reachability)
        connect(m_reachability,
                &NetworkReachability::onlineChanged,
                this,
                &ServerManagerHTTP::networkChanged);
}

NetworkReachability *ServerManagerHTTP::reachability()
{
    if (!m_reachability && m_reachabilityFactory) {
        setNetworkReachability(m_reachabilityFactory());
    } else if (!m_reachability) {
        setNetworkReachability(new SystemNetworkReachability(this));
        m_ownsReachability = true;
    }
    return m_reachability;
}

// Parks the batch until networkChanged() or the timer ends the wait. Calling it during a wait does
// nothing, so the limit is not extended and the delegate is not told twice.
void ServerManagerHTTP::waitForNetwork(const std::shared_ptr<UploadBatch> &batch)
{
    if (std::exchange(batch->waitingForNetwork, true))
        return;
    const std::chrono::milliseconds limit = m_networkWaitLimit.value_or(
        std::chrono::seconds(ServerSettings::networkWaitLimitSeconds()));
    PAVLEX_LOG("No network: the upload waits for it, at most {} s", qint64(limit.count() / 1000));
    // The flag and the timer are set before the delegate hears of the wait, so a delegate that
    // answers by stopping the upload finds a wait it can end.
    m_networkWaitTimer->start(limit);
    if (m_delegate)
        m_delegate->didChangeNetworkWaitInBatch(batch->id, true);
}

void ServerManagerHTTP::networkChanged(bool online)
{
    const std::shared_ptr<UploadBatch> batch = m_httpClient;
    if (!online || !batch || !batch->waitingForNetwork)
        return;
    // Cleared before the delegate is called: if it stops the batch from there, stopBatch() does
    // not report the end of the wait again, and the call below returns without sending.
    batch->waitingForNetwork = false;
    m_networkWaitTimer->stop();
    PAVLEX_LOG("The network is back: the upload goes on");
    if (m_delegate)
        m_delegate->didChangeNetworkWaitInBatch(batch->id, false);
    startNextUpload(batch);
}

bool ServerManagerHTTP::retryLater(const std::shared_ptr<UploadBatch> &batch,
                                   const FilePtr &file,
                                   const UploadTransport::Result &result)
{
    const UploadRetry::Verdict verdict = UploadRetry::classify(result,
                                                               QDateTime::currentDateTimeUtc());
    const qsizetype index = batch->nextIndex - 1;
    if (batch->retryIndex != index) {
        batch->retryIndex = index;
        batch->retriesMade = 0;
    }
    const QString what = result.outcome == UploadTransport::Result::Outcome::Answered
                             ? u"HTTP %1"_s.arg(result.status)
                             : result.errorString;
    if (!verdict.transient || batch->retriesMade >= batch->retryAttempts) {
        if (verdict.transient && batch->retryAttempts > 0)
            PAVLEX_LOG("Upload of {} failed ({}) after {} retries; giving up",
                       file->url().fileName(),
                       what,
                       batch->retriesMade);
        return false;
    }
    UploadRetryNotice notice;
    notice.reason = verdict.reason;
    notice.attempt = ++batch->retriesMade;
    notice.attempts = batch->retryAttempts;
    notice.delay = m_retryDelay
                       ? std::min(m_retryDelay(notice.attempt, verdict.retryAfter),
                                  UploadRetry::kMaximumDelay)
                       : UploadRetry::delayFor(notice.attempt,
                                               verdict,
                                               QRandomGenerator::global()->generateDouble(),
                                               m_retryBaseDelay);
    PAVLEX_LOG("Upload of {} failed ({}); attempt {} of {} in {} ms",
               file->url().fileName(),
               what,
               notice.attempt,
               notice.attempts,
               qint64(notice.delay.count()));
    // The file goes back to the head of the queue and is sent when the wait is over.
    --batch->nextIndex;
    batch->waitingToRetry = true;
    m_retryTimer->start(notice.delay);
    if (m_delegate)
        m_delegate->willRetryUploadingFileInBatch(batch->id, file, notice);
    return true;
}

void ServerManagerHTTP::uploadAnswered(const std::shared_ptr<UploadBatch> &batch,
                                       const FilePtr &file,
                                       const QByteArray &answer)
{
    PAVLEX_LOG("Upload finished for file: {}, responseString: {}",
               file->url().fileName(),
               QString::fromUtf8(answer));
    const QJsonObject root = ServerAnswers::rootOfText(answer);
    if (ValidObjects::stringForKey(root, u"status"_s) == "success"_L1) {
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
        const QJsonValue session = root.value(u"session"_s);
        if (!session.isNull() && !session.isUndefined()) {
            // A number would be lost by a plain string read; its decimal text is the id.
            const QString id = session.isDouble() ? QString::number(session.toInteger())
                                                  : session.toString();
            PAVLEX_LOG("Setting session ID to {}", id);
            if (m_delegate)
                m_delegate->setRestoreSession(id);
        }
        if (m_delegate)
            m_delegate->didFinishUploadingFileInBatch(batch->id, file, true);
        return;
    }
    const QJsonValue message = root.value(u"message"_s);
    if (message.isString() && message.toString() == "Storage Quota Exceeded"_L1) {
        // Marked first, so that the cancellation of the rest of the batch is only logged.
        const bool alreadyReported = batch->error;
        batch->error = true;
        stopBatch(batch);
        PAVLEX_LOG("Error while uploading: Quota exceeded");
        if (!alreadyReported && m_delegate) {
            m_delegate->didFinishUploadingBatch(
                batch->id,
                makeError(QCoreApplication::translate(
                    "ServerManagerHTTP",
                    "Storage limit exceeded. Please contact System Administrator.")),
                false);
        }
        return;
    }
    if (m_delegate) {
        m_delegate->didRefuseUploadingFile(file, ServerAnswers::refusalMessage(root, answer));
        m_delegate->didFinishUploadingFileInBatch(batch->id, file, false);
    }
}

// Ends the batch with a reason and reports it once. It and stopBatch() call each other: the first
// call stops the batch, which calls back here for each file not sent, and those nested calls only
// log because error is already set. The delegate thus gets the original cause and not "Operation
// canceled".
void ServerManagerHTTP::uploadFailed(const std::shared_ptr<UploadBatch> &batch,
                                     const QString &description)
{
    // The old value is taken before error is set; it tells the first failure from those that
    // follow it.
    const bool alreadyReported = batch->error;
    batch->error = true;
    stopBatch(batch);
    PAVLEX_LOG("Error while uploading: {}", description);
    if (!alreadyReported && m_delegate) {
        m_delegate->didFinishUploadingBatch(
            batch->id,
            makeError(
                QCoreApplication::translate("ServerManagerHTTP",
                                            "Cannot connect to the Pavlex server. (Message: %1)")
                    .arg(description)),
            false);
    }
}

// Closes the step of one file, whatever its result, and moves on. Files cancelled by stopBatch()
// are counted there instead.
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
    if (std::exchange(batch->waitingToRetry, false))
        m_retryTimer->stop();
    if (std::exchange(batch->waitingForNetwork, false)) {
        m_networkWaitTimer->stop();
        if (m_delegate)
            m_delegate->didChangeNetworkWaitInBatch(batch->id, false);
    }
    // A file whose whole body is out may be stored already: cutting it off now would leave
    // the client to give it back or send it again, and the server with a duplicate. The
    // answer usually follows within the moment the server takes to store the file, so the
    // stop waits for it, bounded (see stopAnswerWait()). A batch that is replaced or torn
    // down (error already set) does not wait: nobody is left to hear the answer.
    if (batch->transfer != 0 && !batch->error && batch->bodyBytes > 0
        && batch->sentBytes >= batch->bodyBytes) {
        const std::chrono::milliseconds wait = stopAnswerWait(*batch);
        PAVLEX_LOG("Stopped after the whole file was sent: waiting up to {} ms for the answer",
                   qint64(wait.count()));
        batch->awaitingAnswer = true;
        m_stopAnswerTimer->start(wait);
        return;
    }
    endStoppedBatch(batch, false);
}

std::chrono::milliseconds ServerManagerHTTP::stopAnswerWait(const UploadBatch &batch) const
{
    if (m_stopAnswerWait)
        return *m_stopAnswerWait;
    // The request time-out is how long a running upload would wait for this answer, so a
    // stop never gives up on it sooner than carrying on would; capped, because whoever
    // stops (Cancel, Pause, quitting) is waiting, and a server that has not answered by
    // then is one whose answer is better reported as unknown than waited for.
    return std::min<std::chrono::milliseconds>(std::chrono::seconds(batch.timeoutSeconds),
                                               kMaximumStopAnswerWait);
}

void ServerManagerHTTP::endStoppedBatch(const std::shared_ptr<UploadBatch> &batch, bool answered)
{
    // The transfer under way ends as a cancelled request and goes through the failure
    // steps, unless the server answered it; reported only when nothing reported the
    // batch's end before.
    if (const quint64 transfer = std::exchange(batch->transfer, 0))
        m_uploadTransport->cancel(transfer);
    if (batch->nextIndex > batch->finishedCount) {
        if (!answered)
            uploadFailed(batch,
                         QCoreApplication::translate("ServerManagerHTTP", "Operation canceled"));
        ++batch->finishedCount;
        PAVLEX_LOG("numberOfFinishedOperations/totalNumberOfOperations: {}/{}",
                   qint64(batch->finishedCount),
                   qint64(batch->files.size()));
    }
    // Requests not yet sent never reach the server. Each ends as a cancelled request as
    // well; the first of them reports the stop when no transfer was under way.
    while (batch->nextIndex < batch->files.size()) {
        ++batch->nextIndex;
        uploadFailed(batch, QCoreApplication::translate("ServerManagerHTTP", "Operation canceled"));
        ++batch->finishedCount;
    }
}
