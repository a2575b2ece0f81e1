/*
 * Turns one crash log and its accompanying fields into the bytes of a form upload. The parts are
 * first collected in sending order, then written out around a boundary, and the header value must
 * name that same boundary, or the receiver cannot split the body. The default arguments of body()
 * and contentType() agree; a caller that passes its own boundary must pass it to both.
 */
#include "diagnostics/CrashReportForm.h"

#include "platform/BuildInfo.h"
#include "platform/Paths.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace CrashReportForm {

Identity applicationIdentity()
{
    return {Paths::applicationName(),
            BuildInfo::applicationId(),
            BuildInfo::buildNumber(),
            BuildInfo::shortVersion()};
}

QList<Part> reportParts(const QString &crashLogFileName,
                        const QByteArray &crashLog,
                        bool systemInformationIncluded,
                        const QList<QPair<QString, QString>> &systemInformation,
                        const Identity &identity,
                        const QString &date)
{
    QList<Part> parts;
    // The empty file name marks a plain text field: body() chooses the part's headers by it.
    const auto text = [&parts](const QString &name, const QString &value) {
        parts.append({name, value.toUtf8(), {}});
    };
    text(u"systemInformationIncluded"_s, systemInformationIncluded ? u"1"_s : u"0"_s);
    if (systemInformationIncluded) {
        for (const auto &field : systemInformation)
            text(field.first, field.second);
    }
    // The log goes in as raw bytes, without a text conversion that could alter it. An empty
    // crashLogFileName would turn it into a text field in body().
    parts.append({u"crashLog"_s, crashLog, crashLogFileName});
    const QPair<const char *, QString> identityFields[] = {
        {"applicationName", identity.applicationName},
        {"applicationIdentifier", identity.applicationIdentifier},
        {"applicationVersion", identity.applicationVersion},
        {"applicationShortVersion", identity.applicationShortVersion},
    };
    for (const auto &field : identityFields) {
        if (!field.second.isEmpty())
            text(QLatin1StringView(field.first), field.second);
    }
    text(u"date"_s, date);
    return parts;
}

namespace {

// A name inside a quoted header parameter: quotes, backslashes and line breaks would end
// the header or the part early.
QByteArray quoted(const QString &text)
{
    // Working on the encoded bytes is enough: UTF-8 uses no ASCII byte inside a longer character.
    // A name like a"b.crash becomes a_b.crash.
    QByteArray bytes = text.toUtf8();
    for (char &c : bytes) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n')
            c = '_';
    }
    return bytes;
}

} // namespace

QByteArray body(const QList<Part> &parts, const QByteArray &boundary)
{
    QByteArray out;
    for (const Part &part : parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quoted(part.name) + '"';
        if (!part.fileName.isEmpty()) {
            out += "; filename=\"" + quoted(part.fileName) + "\"\r\n";
            out += "Content-Type: application/octet-stream\r\n";
        } else {
            out += "\r\nContent-Type: text/plain; charset=utf-8\r\n";
        }
        out += "\r\n";
        out += part.value;
        // This line break belongs to the next delimiter, not to the value, so a log arrives with
        // exactly the ending it had.
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray contentType(const QByteArray &boundary)
{
    return "multipart/form-data; boundary=" + boundary;
}

QString mediumDateTime(const QDateTime &time, const QLocale &locale)
{
    // Qt has short and long styles only; the medium style sits between them: the long date
    // without its weekday and with abbreviated month names, the long time without its zone.
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // Needs four d's, so the day of the month stays: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy",
    // the separator going with the weekday.
    static const QRegularExpression weekday(u"d{4}[^dMy]*"_s);
    dateFormat.remove(weekday);
    dateFormat.replace("MMMM"_L1, "MMM"_L1);
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(u"\\s*\\(?t+\\)?"_s);
    timeFormat.remove(zone);
    return locale.toString(time, dateFormat.trimmed() + ", "_L1 + timeFormat.trimmed());
}

} // namespace CrashReportForm
