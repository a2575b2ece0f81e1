#pragma once

// A session as the application builds it, against pavlex-devserver: the real encoder and
// HTTPS client, the stores in memory. For the tests that follow whole runs.

#include "DevServer.h"
#include "NotificationRecorder.h"

#include "encoding/Encoder.h"
#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "server/ServerManagerHTTP.h"
#include "server/ServerSettings.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace DevServerSession {

// The devserver's data for the runs: the account demo (password demo) with access to the
// tables named, free tagging, and one media library category, News.
inline QJsonObject demoData(const QStringList &tables)
{
    QJsonArray permissions;
    for (const QString &table : tables)
        permissions << QJsonObject{{u"table"_s, table}, {u"access"_s, true}};
    return QJsonObject{{u"accounts"_s,
                        QJsonArray{QJsonObject{{u"id"_s, 7},
                                               {u"username"_s, u"demo"_s},
                                               {u"password"_s, u"demo"_s},
                                               {u"permissions"_s, permissions}}}},
                       {u"tagging_option"_s,
                        QJsonObject{{u"status"_s, u"success"_s}, {u"managed_tags"_s, u"false"_s}}},
                       {u"tables"_s,
                        QJsonObject{{u"media_type"_s,
                                     QJsonArray{QJsonObject{{u"id"_s, 1},
                                                            {u"name"_s, u"News"_s},
                                                            {u"status"_s, u"active"_s}}}}}}};
}

// Starts the server on the data and has the session's requests trust its CA; false, with
// the reason logged, when it did not start.
inline bool startTrusted(DevServer &server, const QJsonObject &data)
{
    if (!server.setDataFile(data) || !server.start()) {
        qWarning("the devserver did not start: %s", qPrintable(server.errorString()));
        return false;
    }
    ServerSettings::setTrustedCAFile(server.caPath());
    return true;
}

// Signs in as demo at host, encoding into workFolder; the client is the real one unless the
// test brings its own. Null when the sign-in failed or did not finish within 30 seconds.
inline std::unique_ptr<DataManager> signIn(const QString &host,
                                           const QString &workFolder,
                                           ProfileStore *profiles,
                                           NotificationRecorder &notifications,
                                           std::unique_ptr<ServerManagerHTTP> client = {})
{
    auto encoder = std::make_unique<Encoder>();
    encoder->setWorkFolder(workFolder);
    DataManager::Dependencies parts;
    parts.serverManager = client ? std::move(client) : std::make_unique<ServerManagerHTTP>();
    parts.keychainManager = std::make_shared<MemoryAccountStore>();
    parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
    parts.encoder = std::move(encoder);
    parts.profileStore = profiles;
    parts.workFolder = workFolder;
    auto session = std::make_unique<DataManager>(std::move(parts));
    session->loadProfilesFromBundle();
    session->loginWithPavlexUrl(host, u"demo"_s, u"demo"_s, false);
    if (!QTest::qWaitFor(
            [&] {
                return notifications.count(kNotificationDidFinishLoggingIn)
                           + notifications.count(kNotificationDidFailLoggingIn)
                       > 0;
            },
            30000)
        || notifications.count(kNotificationDidFinishLoggingIn) != 1)
        return {};
    return session;
}

// The clip at path as the session's probe fills it in, then set to encode small and quickly.
// Null when the probe did not answer within timeout or found no video.
inline FilePtr probedClip(DataManager *session,
                          NotificationRecorder &notifications,
                          const QString &path,
                          int timeout)
{
    auto file = std::make_shared<File>();
    file->setUrl(QUrl::fromLocalFile(path));
    file->setSize(double(QFileInfo(path).size()));
    const int before = notifications.count(kNotificationDidFinishLoadingDetailsForFile);
    session->addVideoDetailsToFileIfNeeded(file);
    if (!QTest::qWaitFor(
            [&] {
                return notifications.count(kNotificationDidFinishLoadingDetailsForFile) > before;
            },
            timeout)
        || !file->videoDetail())
        return {};
    file->videoDetail()->setWidthToEncode(160);
    file->videoDetail()->setMinBitrate(u"200k"_s);
    file->videoDetail()->setMaxBitrate(u"300k"_s);
    return file;
}

} // namespace DevServerSession
