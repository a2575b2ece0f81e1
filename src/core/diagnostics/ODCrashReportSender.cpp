#include "diagnostics/ODCrashReportSender.h"

#include "diagnostics/CrashReportForm.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/BuildInfo.h"
#include "platform/Logging.h"
#include "platform/SystemInformation.h"
#include "server/CaTrust.h"
#include "server/ServerSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The same trust as the server client: the system store plus the trusted-CA setting, so a
// server with a private CA (the demo server) can receive reports too. The private CA is
// checked when Qt reports the issuer unknown (see CaTrust).
QSslConfiguration sslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace

QString ODCrashReportSender::userAgent()
{
    return u"PavlexCrashReporter/"_s + BuildInfo::shortVersion();
}

ODCrashReportSender::ODCrashReportSender(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // The check may run before the server client exists, which sets the same.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

ODCrashReportSender::~ODCrashReportSender()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void ODCrashReportSender::fail(const QString &description)
{
    PAVLEX_LOG("ERROR: {}", description);
    // Reported on the next turn of the event loop, like an answer, so that the caller has
    // connected to finished() whatever happened.
    QTimer::singleShot(0, this, [this]() { emit finished(false); });
}

void ODCrashReportSender::sendReportForCrashLogPath(const QString &crashLogPath,
                                                    const QUrl &submissionURL)
{
    if (m_reply)
        return;
    if (!submissionURL.isValid()
        || (submissionURL.scheme() != "https"_L1 && submissionURL.scheme() != "http"_L1)) {
        fail(u"The crash report address \"%1\" is not an HTTP address."_s.arg(
            submissionURL.toString()));
        return;
    }
    QFile file(crashLogPath);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QCoreApplication::translate("ODCrashReportSender",
                                         "The crash log %1 could not be read: %2")
                 .arg(crashLogPath, file.errorString()));
        return;
    }
    const QByteArray crashLog = file.readAll();
    file.close();

    const QList<CrashReportForm::Part> parts = CrashReportForm::reportParts(
        QFileInfo(crashLogPath).fileName(),
        crashLog,
        m_includeSystemInformation,
        m_includeSystemInformation ? SystemInformation::reportFields()
                                   : QList<QPair<QString, QString>>(),
        CrashReportForm::applicationIdentity(),
        CrashReportForm::mediumDateTime(QDateTime::currentDateTime(), m_locale));
    const QByteArray body = CrashReportForm::body(parts);

    QNetworkRequest request(submissionURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, CrashReportForm::contentType());
    request.setHeader(QNetworkRequest::ContentLengthHeader, QByteArray::number(body.size()));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setSslConfiguration(sslConfiguration());
    request.setTransferTimeout(ServerSettings::requestTimeoutSeconds() * 1000);

    PAVLEX_LOG("Sending the crash log {} to {}",
               QFileInfo(crashLogPath).fileName(),
               submissionURL.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    m_reply = m_network->post(request, body);
    connect(m_reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        if (!CaTrust::acceptWithExtraCertificates(m_reply, errors, CaTrust::extraCertificates()))
            PAVLEX_LOG("ERROR: The server's certificate could not be verified");
    });
    connect(m_reply, &QNetworkReply::finished, this, [this]() {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            // No answer at all: the connection failed.
            PAVLEX_LOG("ERROR: {}", reply->errorString());
            emit finished(false);
            return;
        }
        // The answer's text is not used; it only has to be complete.
        const QString answer = QString::fromUtf8(reply->readAll());
        const int code = status.toInt();
        const bool delivered = code >= 200 && code < 300;
        if (!delivered)
            PAVLEX_LOG("The crash report was answered with HTTP status {}", code);
        else
            PAVLEX_LOG("The crash report was received ({} characters of answer)", answer.size());
        NotificationCenter::defaultCenter().post(kODCrashReportSenderFinished);
        emit finished(delivered);
    });
}
