/*
 * Reads and writes the server client's connection settings in QSettings, and derives from them the
 * values a request needs. Each getter opens the store afresh and checks what it finds, so a
 * missing or unusable value ends in a default or a clamped one. Each storing setter syncs before
 * it returns. The upload speed cap can also come from a process-wide atomic, which takes
 * precedence over the stored setting and is never written to it.
 */
#include "ServerSettings.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace ServerSettings {

namespace {

// QSettings can be neither copied nor moved; returning the temporary directly works because C++17
// constructs it in the caller's object.
QSettings settings()
{
    return QSettings(u"Orrindale"_s, u"Pavlex"_s);
}

// Set once by a command-line option before any upload starts; read on the main thread.
std::atomic<qint64> processUploadSpeedLimit{-1};

QString defaultWebsiteAddress()
{
    return u"https://www.orrindale.com"_s;
}

} // namespace

QString trustedCAFile()
{
    return settings().value(QLatin1StringView(kTrustedCAFileKey)).toString();
}

void setTrustedCAFile(const QString &path)
{
    QSettings s = settings();
    // An empty path removes the key, so the getter returns an empty string again.
    if (path.isEmpty())
        s.remove(QLatin1StringView(kTrustedCAFileKey));
    else
        s.setValue(QLatin1StringView(kTrustedCAFileKey), path);
    s.sync();
}

int requestTimeoutSeconds()
{
    bool ok = false;
    const int seconds = settings().value(QLatin1StringView(kRequestTimeoutKey)).toInt(&ok);
    // A missing, non-numeric, zero or negative entry gives the default, so callers get a positive
    // number whatever the setter stored.
    return ok && seconds > 0 ? seconds : kDefaultRequestTimeoutSeconds;
}

void setRequestTimeoutSeconds(int seconds)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kRequestTimeoutKey), seconds);
    s.sync();
}

int retryAttempts()
{
    bool ok = false;
    const int attempts = settings().value(QLatin1StringView(kRetryAttemptsKey)).toInt(&ok);
    // Out-of-range numbers are clamped, while a missing or unreadable entry gives the default: 250
    // becomes 100, -5 becomes 0, "abc" becomes 3.
    return ok ? std::clamp(attempts, 0, kMaximumRetryAttempts) : kDefaultRetryAttempts;
}

void setRetryAttempts(int attempts)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kRetryAttemptsKey), std::clamp(attempts, 0, kMaximumRetryAttempts));
    s.sync();
}

void setNetworkWaitLimitSeconds(int seconds)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kNetworkWaitLimitKey), std::max(seconds, 0));
    s.sync();
}

int networkWaitLimitSeconds()
{
    bool ok = false;
    const int seconds = settings().value(QLatin1StringView(kNetworkWaitLimitKey)).toInt(&ok);
    // Zero is a valid limit here, unlike in the time-outs, so only a missing or unreadable entry
    // gives the default.
    return ok ? std::max(seconds, 0) : kDefaultNetworkWaitLimitSeconds;
}

int requestDeadlineSeconds()
{
    bool ok = false;
    const int seconds = settings().value(QLatin1StringView(kRequestDeadlineKey)).toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultRequestDeadlineSeconds;
}

void setRequestDeadlineSeconds(int seconds)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kRequestDeadlineKey), seconds);
    s.sync();
}

int uploadDeadlineSeconds(qint64 bodyBytes, int inactivitySeconds, qint64 sendCapBytesPerSecond)
{
    qint64 floor = kFloorUploadBytesPerSecond;
    if (sendCapBytesPerSecond > 0)
        floor = std::min(floor, sendCapBytesPerSecond);
    // The division rounds up, so a partial second counts whole. With 1,000,000 bytes, 60 seconds
    // of inactivity and no cap, the floor of 10240 gives 60 + 98 = 158; a cap of 5000 gives 60 +
    // 200 = 260.
    const qint64 seconds = qint64(std::max(1, inactivitySeconds))
                           + (std::max<qint64>(0, bodyBytes) + floor - 1) / floor;
    // The sum is kept in 64 bits and capped, because a huge body with a tiny speed cap would
    // overflow an int.
    return int(std::min<qint64>(seconds, std::numeric_limits<int>::max()));
}

bool limitUploadSpeed()
{
    return settings().value(QLatin1StringView(kLimitUploadSpeedKey), false).toBool();
}

void setLimitUploadSpeed(bool limit)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kLimitUploadSpeedKey), limit);
    s.sync();
}

double uploadSpeedLimit()
{
    bool ok = false;
    const double limit = settings().value(QLatin1StringView(kUploadSpeedLimitKey)).toDouble(&ok);
    return ok && std::isfinite(limit) && limit > 0.0 ? limit : kDefaultUploadSpeedLimit;
}

void setUploadSpeedLimit(double megabytesPerSecond)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kUploadSpeedLimitKey), megabytesPerSecond);
    s.sync();
}

qint64 uploadSpeedLimitBytesPerSecond()
{
    // Zero counts as a process limit too: it lifts the cap even when the stored one is switched
    // on. Only -1 falls through to the settings.
    if (const qint64 own = processUploadSpeedLimit.load(); own >= 0)
        return own;
    if (!limitUploadSpeed())
        return 0;
    // At least one byte a second: a limit that rounds to nothing is still a limit.
    return std::max<qint64>(1, qint64(std::llround(uploadSpeedLimit() * 1e6)));
}

void setUploadSpeedLimitForThisProcess(qint64 bytesPerSecond)
{
    // Every negative value is stored as -1, the mark for "not set".
    processUploadSpeedLimit.store(bytesPerSecond < 0 ? -1 : bytesPerSecond);
}

QString websiteAddress()
{
    const QString address = settings().value(QLatin1StringView(kWebsiteAddressKey)).toString();
    return address.isEmpty() ? defaultWebsiteAddress() : address;
}

void setWebsiteAddress(const QString &address)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kWebsiteAddressKey), address);
    s.sync();
}

QString versionDocumentUrl()
{
    QString address = websiteAddress();
    // Trailing slashes go first, since the appended path begins with its own.
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + "/downloads/norv/version.json"_L1;
}

QString hostFromTypedServer(const QString &text, QString *host)
{
    // "http://" asks for something the client will never do; taken as a host name it would
    // only end in "Host http not found".
    if (text.trimmed().startsWith("http://"_L1, Qt::CaseInsensitive))
        return QCoreApplication::translate("ServerSettings",
                                           "the Pavlex client speaks HTTPS only; give the host "
                                           "name (or https://HOST)");
    QString rest = text;
    if (rest.trimmed().startsWith("https://"_L1, Qt::CaseInsensitive))
        rest = rest.trimmed().mid(8);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    // A null host only checks the text; on refusal the function has already returned and *host
    // keeps its value.
    if (host)
        *host = rest;
    return {};
}

} // namespace ServerSettings
