#pragma once

#include <QString>
#include <QUrl>

// Pages of the maker's website that the application opens in the user's browser. Each is a
// setting of its own (in the application's QSettings), so that a deployment can point them
// at its own pages; when unset they lie on ServerSettings::websiteAddress().
namespace WebsiteAddresses {

// The help article that the Help menu opens. Nothing is sent with it.
inline constexpr char kHelpArticleAddressKey[] = "helpArticleAddress";
QUrl helpArticleUrl();
void setHelpArticleAddress(const QString &address);

// The member of the version document that names the newest version for this platform
// ("version_linux"; "version_mac" on macOS).
QString platformVersionKey();

// The page to download a newer version from, opened by the update notice: this platform's
// page (/download/norv/linux; /download/norv/mac on macOS).
inline constexpr char kDownloadPageAddressKey[] = "downloadPageAddress";
QUrl downloadPageUrl();
void setDownloadPageAddress(const QString &address);

} // namespace WebsiteAddresses
