/*
 * Decides whether a failed upload is worth repeating and how long to wait first. classify() turns
 * a transport result into a Verdict, reading the server's Retry-After through parseRetryAfter();
 * delayFor() takes that wait if there is one and otherwise calls backoff(). The time and the
 * jitter are passed in, so the functions give the same answer for the same arguments.
 */
#include "server/UploadRetry.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace UploadRetry {

Verdict classify(const UploadTransport::Result &result, const QDateTime &now)
{
    using Outcome = UploadTransport::Result::Outcome;
    Verdict verdict;
    switch (result.outcome) {
    case Outcome::FileFailed:
        // The file itself failed (changed, unreadable): sending it again sends the same.
        return verdict;
    case Outcome::Answered:
        // Must precede the 5xx range, which includes 503 and would drop its Retry-After. Statuses
        // outside both branches, such as 404, return the verdict untouched.
        if (result.status == 429 || result.status == 503) {
            verdict.transient = true;
            verdict.retryAfter = parseRetryAfter(result.retryAfter, now);
            verdict.reason = result.status == 429
                                 ? QCoreApplication::translate("UploadRetry", "The server is busy.")
                                 : QCoreApplication::translate("UploadRetry",
                                                               "The server is not available.");
        } else if (result.status >= 500 && result.status <= 599) {
            verdict.transient = true;
            verdict.reason = QCoreApplication::translate("UploadRetry", "The server had a problem.");
        }
        return verdict;
    case Outcome::Failed:
        // A refused certificate or an oversized answer would come back the same on another try, so
        // neither is marked transient.
        if (result.certificateRefused || result.answerTooLarge)
            return verdict;
        verdict.transient = true;
        verdict.reason = result.timedOut
                             ? QCoreApplication::translate("UploadRetry",
                                                           "The server did not respond.")
                             : QCoreApplication::translate("UploadRetry", "Connection lost.");
        return verdict;
    }
    return verdict;
}

std::optional<milliseconds> parseRetryAfter(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // toLongLong() also clears the flag for digits too large for 64 bits; such a value then fails
    // as a date and gives no wait. "120" gives 120000 ms, subject to kMaximumDelay.
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber) {
        if (seconds < 0)
            return std::nullopt;
        // Clamped before multiplying, so that a huge value cannot overflow.
        return std::min<milliseconds>(milliseconds(std::min<qlonglong>(seconds, 24 * 3600) * 1000),
                                      kMaximumDelay);
    }
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    const QDateTime when = QLocale::c().toDateTime(QString::fromLatin1(text).replace(" GMT"_L1,
                                                                                     QString()),
                                                   u"ddd, dd MMM yyyy HH:mm:ss"_s);
    if (!when.isValid())
        return std::nullopt;
    // The parsed time carries no zone and counts as local. This relabels the same clock reading as
    // UTC without shifting it: at 07:27:30 UTC, a date of 07:28:00 GMT gives 30000 ms. A date
    // already past gives 0.
    QDateTime utc = when;
    utc.setTimeSpec(Qt::UTC);
    const qint64 ms = now.msecsTo(utc);
    return std::clamp(milliseconds(ms), milliseconds(0), kMaximumDelay);
}

milliseconds backoff(int attempt, double jitter, milliseconds base)
{
    // Attempts count from 1, so the first waits the plain base. With a base of 1000 ms and jitter
    // 1.0, attempt 3 gives 1000 * 4 * 1.25 = 5000 ms. Capping while still a double keeps large
    // products from overflowing the integer.
    const int exponent = std::clamp(attempt, 1, 30) - 1;
    const double plain = double(base.count()) * std::ldexp(1.0, exponent);
    const double withJitter = plain * (1.0 + 0.25 * std::clamp(jitter, 0.0, 1.0));
    return milliseconds(qint64(std::min(withJitter, double(kMaximumDelay.count()))));
}

milliseconds delayFor(int attempt, const Verdict &verdict, double jitter, milliseconds base)
{
    // A wait of 0 is still a value and means retry at once; only an absent one leads to backoff().
    if (verdict.retryAfter)
        return std::min(*verdict.retryAfter, kMaximumDelay);
    return backoff(attempt, jitter, base);
}

} // namespace UploadRetry

QString UploadRetryNotice::stepLine() const
{
    // Whole seconds, rounded up, so that a wait never reads as "0 s" while it lasts.
    const qint64 seconds = (delay.count() + 999) / 1000;
    // One arg() call with all four strings replaces the markers in a single pass, so a "%2" inside
    // the reason would stay as text.
    return QCoreApplication::translate("UploadRetry", "%1 Trying again in %2 s (attempt %3 of %4)")
        .arg(reason, QString::number(seconds), QString::number(attempt), QString::number(attempts));
}
