#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

// The multipart form (RFC 7578) of one crash report, as pure functions.
namespace CrashReportForm {

// Fixed, so that reports are reproducible; 32 lowercase hexadecimal digits.
inline constexpr char kBoundary[] = "7d3f0b9e2a6c48d1b5e8f4a09c1d6e27";

struct Part
{
    QString name;
    QByteArray value;
    QString fileName; // set for the crash log's file part
};

struct Identity
{
    QString applicationName;       // "Pavlex"
    QString applicationIdentifier; // "com.orrindale.Pavlex"
    QString applicationVersion;    // the build number
    QString applicationShortVersion;
};

// The application's own identity, from the build.
Identity applicationIdentity();

// The report's fields in order: systemInformationIncluded, the machine fields (only when
// included), crashLog, the identity fields that are not empty, date.
QList<Part> reportParts(const QString &crashLogFileName,
                        const QByteArray &crashLog,
                        bool systemInformationIncluded,
                        const QList<QPair<QString, QString>> &systemInformation,
                        const Identity &identity,
                        const QString &date);

// The request body and its Content-Type header value.
QByteArray body(const QList<Part> &parts, const QByteArray &boundary = kBoundary);
QByteArray contentType(const QByteArray &boundary = kBoundary);

// A date and time in the locale's medium styles, e.g. "Dec 21, 2026, 3:04:05 PM" in en_US:
// the abbreviated month and no weekday, the time with seconds and without a zone.
QString mediumDateTime(const QDateTime &time, const QLocale &locale);

} // namespace CrashReportForm
