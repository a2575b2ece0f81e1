#pragma once

#include <QString>
#include <QtGlobal>

// Connection settings of the server client, kept in the application's QSettings beside the
// user preferences. They are read when a request is built, so a change applies to the next
// request without a restart.
namespace ServerSettings {

// A PEM file of extra CA certificates, trusted in addition to the system store, for a
// server whose certificate comes from a private CA. Empty: only the system store.
inline constexpr char kTrustedCAFileKey[] = "trustedCAFile";
QString trustedCAFile();
void setTrustedCAFile(const QString &path);

// A request that sends or receives nothing for this many seconds is ended as failed.
inline constexpr char kRequestTimeoutKey[] = "requestTimeoutSeconds";
inline constexpr int kDefaultRequestTimeoutSeconds = 60;
int requestTimeoutSeconds();
void setRequestTimeoutSeconds(int seconds);

// A request that has not ended this many seconds after it started is ended as failed, however
// slowly its bytes still trickle in: a server dripping its answer never holds sign-in or a
// listing for good.
inline constexpr char kRequestDeadlineKey[] = "requestDeadlineSeconds";
inline constexpr int kDefaultRequestDeadlineSeconds = 300;
int requestDeadlineSeconds();
void setRequestDeadlineSeconds(int seconds);
// An upload's deadline grows with its body: the inactivity time-out plus the time the body
// takes at the slowest speed still taken for working (10 KB/s, or the speed cap when that is
// lower).
inline constexpr qint64 kFloorUploadBytesPerSecond = 10 * 1024;
int uploadDeadlineSeconds(qint64 bodyBytes, int inactivitySeconds, qint64 sendCapBytesPerSecond);

// "Limit upload speed": off by default; the limit is kept in MB/s (decimal megabytes, as
// the progress screen counts them) so that turning the limit off and on again keeps it.
inline constexpr char kLimitUploadSpeedKey[] = "limitUploadSpeed";
inline constexpr char kUploadSpeedLimitKey[] = "uploadSpeedLimit";
inline constexpr double kDefaultUploadSpeedLimit = 10.0; // MB/s
bool limitUploadSpeed();
void setLimitUploadSpeed(bool limit);
double uploadSpeedLimit(); // MB/s
void setUploadSpeedLimit(double megabytesPerSecond);
// The cap that uploads use, in bytes per second; 0 for none. The stored setting, unless this
// process was given its own limit (pavlex-cli --limit-rate), which is never stored.
qint64 uploadSpeedLimitBytesPerSecond();
// A limit for this process only (negative: back to the stored setting; 0: no limit).
void setUploadSpeedLimitForThisProcess(qint64 bytesPerSecond);

// The server as a user typed it (the sign-in form, pavlex-cli --server), to the host the
// client addresses: the client speaks HTTPS only and adds the scheme itself, so
// "https://HOST/" gives HOST, and "http://HOST" is refused. Returns why it is refused (the
// same words wherever it is typed), empty when *host was set.
QString hostFromTypedServer(const QString &text, QString *host);

// How often a file whose upload failed on the way is sent again within a run (0: never),
// and how long a run waits for the network before its waiting files fail. The preferences
// keep the same keys (UserDefaultsManager::retryAttempts(), networkWaitLimit()); these read
// them afresh, so that a change applies to the next batch.
inline constexpr char kRetryAttemptsKey[] = "retryAttempts";
inline constexpr int kDefaultRetryAttempts = 3;
inline constexpr int kMaximumRetryAttempts = 100;
int retryAttempts();
void setRetryAttempts(int attempts);
inline constexpr char kNetworkWaitLimitKey[] = "networkWaitLimit";
inline constexpr int kDefaultNetworkWaitLimitSeconds = 600;
int networkWaitLimitSeconds();
void setNetworkWaitLimitSeconds(int seconds);

// Scheme and host of the maker's website, which serves the version document at
// /downloads/norv/version.json.
inline constexpr char kWebsiteAddressKey[] = "websiteAddress";
QString websiteAddress();
void setWebsiteAddress(const QString &address);
QString versionDocumentUrl();

} // namespace ServerSettings
