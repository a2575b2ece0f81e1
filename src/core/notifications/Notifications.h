#pragma once

#include <QLatin1StringView>

// The names of the session notifications posted on NotificationCenter. Each name's text is
// the constant's own name, letter for letter: the established misspellings ("Loadng",
// "Occure", "DidRanOut") are part of the names and must not be corrected.

#define PAVLEX_NOTIFICATION_NAME(name) inline constexpr QLatin1StringView name{#name};

PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoggingIn)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoggingIn)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoggingOut)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadingPermissions)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoadingPermissions)
PAVLEX_NOTIFICATION_NAME(kNotificationNewVersionAvailable)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadingMediaLibraryCategories)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoadingMediaLibraryCategories)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadngCreditsForCategory)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoadngCreditsForCategory)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadingTagsForCategory)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoadingTagsForCategory)
PAVLEX_NOTIFICATION_NAME(kNotificationIsManagedTagging)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadingProjectList)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoadingProjectList)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadingFoldersForProject)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailLoadingFoldersForProject)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishLoadingDetailsForFile)
PAVLEX_NOTIFICATION_NAME(kNotificationDidStartProcessing)
PAVLEX_NOTIFICATION_NAME(kNotificationIsMediaLibraryUpload)
PAVLEX_NOTIFICATION_NAME(kNotificationIsLocalEncode)
PAVLEX_NOTIFICATION_NAME(kNotificationDidChangeEncodedPercent)
PAVLEX_NOTIFICATION_NAME(kNotificationDidOccureProblemWhileEncoding)
PAVLEX_NOTIFICATION_NAME(kNotificationDidRanOutOfSpaceOnDisk)
PAVLEX_NOTIFICATION_NAME(kNotificationDidChangeUploadedBytes)
PAVLEX_NOTIFICATION_NAME(kNotificationDidChangeUploadedPercent)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishUploading)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailUploading)
PAVLEX_NOTIFICATION_NAME(kNotificationDidFinishProcessing)

// A tool (ffprobe, ffmpeg) could not do its work: it could not be started, crashed or hung.
// Posted once per batch of probes and once per run, with the reason as a QString
// ("ffprobe could not be started: …"); DataManager::toolFailure() holds it as well.
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailToRunTool)
// Posted when "Remember me" was asked for and the account store could not keep the account,
// with the store's reason as a QString (possibly empty).
PAVLEX_NOTIFICATION_NAME(kNotificationDidFailToRememberAccount)

#undef PAVLEX_NOTIFICATION_NAME

// Posted by the crash-report sender when its upload finished.
inline constexpr QLatin1StringView kODCrashReportSenderFinished{"ODCrashReportSenderFinished"};
