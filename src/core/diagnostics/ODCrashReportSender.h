#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QUrl>

using namespace Qt::StringLiterals;

class QNetworkAccessManager;
class QNetworkReply;

// Sends one crash log as a multipart form POST. The report carries the application's
// identity, the date and, when allowed, the machine's description (SystemInformation).
// When the endpoint's answer is complete, "ODCrashReportSenderFinished" is posted; a
// connection that fails is logged ("ERROR: ...") and posts nothing. Nothing is ever shown.
class ODCrashReportSender final : public QObject
{
    Q_OBJECT

public:
    // The User-Agent of every report.
    static QString userAgent();

    explicit ODCrashReportSender(QObject *parent = nullptr);
    ~ODCrashReportSender() override;
    Q_DISABLE_COPY_MOVE(ODCrashReportSender)

    void setIncludeSystemInformation(bool include) { m_includeSystemInformation = include; }
    void setReportingLocale(const QLocale &locale) { m_locale = locale; }

    // Builds and sends the report; returns at once.
    void sendReportForCrashLogPath(const QString &crashLogPath, const QUrl &submissionURL);

    bool isRunning() const { return m_reply != nullptr; }

signals:
    // Sent once per report: delivered is true when the endpoint accepted it (HTTP 2xx).
    void finished(bool delivered);

private:
    void fail(const QString &description);

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr; // the request under way
    bool m_includeSystemInformation = false;
    QLocale m_locale{u"en_US"_s};
};
