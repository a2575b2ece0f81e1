#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QSettings;

// The crash-report settings, kept in the application's settings beside the preferences.
//
//   crashReportSubmissionURL       where reports are posted. Never written: the website's
//                                  /crashreport/submit. Written empty: reports are off.
//   crashReportReferenceDate       only crash logs modified after it are sent; written at the
//                                  first check that finds none and never moved afterwards.
//   crashReportIncludeSystemInfo   adds the machine's description to a report (default off).
//   crashReportLocale              locale of the report's date text (default "en_US").
//   crashReportsSent               the logs already delivered, so that none is sent twice.
class CrashReportSettings final
{
public:
    static constexpr char kSubmissionUrlKey[] = "crashReportSubmissionURL";
    static constexpr char kReferenceDateKey[] = "crashReportReferenceDate";
    static constexpr char kIncludeSystemInformationKey[] = "crashReportIncludeSystemInfo";
    static constexpr char kLocaleKey[] = "crashReportLocale";
    static constexpr char kSentKey[] = "crashReportsSent";

    // Over the given settings (not owned), or the application's when null.
    explicit CrashReportSettings(QSettings *settings = nullptr);
    ~CrashReportSettings();
    Q_DISABLE_COPY_MOVE(CrashReportSettings)

    // Empty when reports are turned off.
    QUrl submissionUrl() const;
    void setSubmissionUrl(const QString &url);
    static QUrl defaultSubmissionUrl();

    // Invalid when none was stored yet.
    QDateTime referenceDate() const;
    void setReferenceDate(const QDateTime &date);

    bool includeSystemInformation() const;
    void setIncludeSystemInformation(bool include);

    QLocale reportingLocale() const;
    void setReportingLocale(const QString &name);

    QStringList sentLogs() const;
    void setSentLogs(const QStringList &keys);

private:
    QSettings &settings() const;

    std::unique_ptr<QSettings> m_own;
    QSettings *m_settings;
};
