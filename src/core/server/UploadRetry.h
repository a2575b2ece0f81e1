#pragma once

#include "server/UploadTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// When a failed upload is worth sending again, and how long to wait first. Pure functions,
// so that the table of failures is tested without sockets.
//
// Only a failure on the way is retried: the connection was refused, dropped or went quiet,
// or the server said it is briefly unable (HTTP 5xx, 429). What would only fail again is
// never retried: a certificate that cannot be verified, any other answer of the server (a
// refusal with its message, the storage quota), and a file that changed or could not be
// read while it was sent.
namespace UploadRetry {

using std::chrono::milliseconds;

// The first back-off step; each further attempt waits twice as long.
inline constexpr milliseconds kBaseDelay{2000};
// No two attempts are further apart than this, whatever the server asks.
inline constexpr milliseconds kMaximumDelay{5 * 60 * 1000};

struct Verdict
{
    bool transient = false;
    // What the server asked for with Retry-After (429 and 503 only); unset otherwise.
    std::optional<milliseconds> retryAfter;
    // The user's words for what went wrong ("Connection lost."); empty when not transient.
    QString reason;
};

// The verdict on one finished transfer that did not end in a 2xx answer.
Verdict classify(const UploadTransport::Result &result, const QDateTime &now);

// A Retry-After value: delta-seconds or an HTTP date (a date in the past means now). Unset
// when it is neither.
std::optional<milliseconds> parseRetryAfter(const QByteArray &value, const QDateTime &now);

// The wait before retry number `attempt` (1 for the first): base, 2 × base, 4 × base … plus
// up to a quarter more, as `jitter` (0 … 1) says, so that clients cut off together do not
// come back together; never more than kMaximumDelay.
milliseconds backoff(int attempt, double jitter, milliseconds base = kBaseDelay);

// The wait before retry number `attempt`: what the server asked for, else the back-off.
milliseconds delayFor(int attempt,
                      const Verdict &verdict,
                      double jitter,
                      milliseconds base = kBaseDelay);

} // namespace UploadRetry

// A file is sent again after a failure on the way: the front ends show it on the step line
// and in the log.
struct UploadRetryNotice
{
    QString reason;   // "Connection lost."
    int attempt = 0;  // 1 for the first retry
    int attempts = 0; // the retries the file may get
    std::chrono::milliseconds delay{0};

    // "Connection lost. Trying again in 8 s (attempt 2 of 3)"
    QString stepLine() const;
};
