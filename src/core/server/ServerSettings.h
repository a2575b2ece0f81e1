#pragma once

#include <QString>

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

// Scheme and host of the maker's website, which serves the version document at
// /downloads/norv/version.json.
inline constexpr char kWebsiteAddressKey[] = "websiteAddress";
QString websiteAddress();
void setWebsiteAddress(const QString &address);
QString versionDocumentUrl();

} // namespace ServerSettings
