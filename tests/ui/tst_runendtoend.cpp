// A whole run followed from the window: real ffmpeg encodes three clips, pavlex-devserver
// refuses the second upload, the results screen lists that file, and "Try Again" sends only
// it. The forms are not needed: the run is started on the session, as a form starts it.

#include "DevServer.h"
#include "NotificationRecorder.h"
#include "RunStack.h"
#include "TestSupport.h"

#include "encoding/Encoder.h"
#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "screens/FilesUploadedViewController.h"
#include "server/ServerManagerHTTP.h"
#include "server/ServerSettings.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"
#include "session/Notifications.h"
#include "views/ButtonWithIcon.h"
#include "views/Fonts.h"

#include "ui_FilesUploadedViewController.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLongWait = 120000;

QJsonObject serverData()
{
    const QJsonArray permissions{QJsonObject{{u"table"_s, u"media"_s}, {u"access"_s, true}},
                                 QJsonObject{{u"table"_s, u"projects"_s}, {u"access"_s, true}}};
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

QStringList storedNames(const DevServer &server)
{
    QStringList names;
    for (const QJsonObject &upload : server.storedUploads()) {
        for (const QJsonValue &file : upload.value(u"files"_s).toArray())
            names << QFileInfo(file.toObject().value(u"filename"_s).toString()).completeBaseName();
    }
    return names;
}

} // namespace

class TestRunEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { TestSupport::failOnFaultWarnings(); }
    void secondOfThreeFailsAndIsRetried();

private:
    FilePtr addProbed(DataManager *session,
                      NotificationRecorder &notifications,
                      const QString &path);

    DevServer m_server;
    QTemporaryDir m_dir;
};

void TestRunEndToEnd::initTestCase()
{
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()
        || QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
    Fonts::installSubstitutions();
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.setDataFile(serverData()));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    ServerSettings::setTrustedCAFile(m_server.caPath());
    for (const char *name : {"alpha", "bravo", "charlie"})
        QVERIFY(TestSupport::makeClip(m_dir.filePath(QLatin1String(name) + u".mov"_s)));
}

FilePtr TestRunEndToEnd::addProbed(DataManager *session,
                                   NotificationRecorder &notifications,
                                   const QString &path)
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
            kLongWait))
        return {};
    if (!file->videoDetail())
        return {};
    file->videoDetail()->setWidthToEncode(160);
    file->videoDetail()->setMinBitrate(u"200k"_s);
    file->videoDetail()->setMaxBitrate(u"300k"_s);
    return file;
}

void TestRunEndToEnd::secondOfThreeFailsAndIsRetried()
{
    ProfileStore profiles;
    auto encoder = std::make_unique<Encoder>();
    encoder->setWorkFolder(m_dir.filePath(u"work"_s));
    DataManager::Dependencies parts;
    parts.serverManager = std::make_unique<ServerManagerHTTP>();
    parts.keychainManager = std::make_shared<MemoryAccountStore>();
    parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>();
    parts.encoder = std::move(encoder);
    parts.profileStore = &profiles;
    parts.workFolder = m_dir.filePath(u"work"_s);
    DataManager session(std::move(parts));
    session.loadProfilesFromBundle();
    NotificationRecorder notifications;

    session.loginWithPavlexUrl(m_server.host(), u"demo"_s, u"demo"_s, false);
    QTRY_COMPARE_WITH_TIMEOUT(notifications.count(kNotificationDidFinishLoggingIn)
                                  + notifications.count(kNotificationDidFailLoggingIn),
                              1,
                              30000);
    QCOMPARE(notifications.count(kNotificationDidFinishLoggingIn), 1);

    QList<FilePtr> files;
    for (const char *name : {"alpha", "bravo", "charlie"}) {
        const FilePtr file = addProbed(&session,
                                       notifications,
                                       m_dir.filePath(QLatin1String(name) + u".mov"_s));
        QVERIFY(file && file->isVideo());
        files << file;
    }

    RunStack stack(&session);
    stack.show();
    auto progress = stack.pushProgress();
    QVERIFY(m_server.setSwitches({{u"refuseUploadAt"_s, 2}}));
    const QVariantMap parameters{{u"category"_s, 1}, {u"username"_s, u"demo"_s}};
    session.startUploadProcessForFiles(files, parameters, true);

    // Encoded, sent, one refused: the results list that one file.
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);
    auto *results = dynamic_cast<FilesUploadedViewController *>(stack.at(6));
    QVERIFY(results);
    QVERIFY(!progress->alert());
    const QStringList firstStored = storedNames(m_server);
    QCOMPARE(firstStored.size(), 2);
    const QList<FilePtr> failed = session.failedFiles();
    QCOMPARE(failed.size(), 1);
    const QString failedName = failed.first()->url().fileName();
    // Uploads go one after another in the order the encodes finish.
    QCOMPARE(failedName, u"bravo.mov"_s);
    QVERIFY(!firstStored.contains(QFileInfo(failedName).completeBaseName()));
    const QList<QLabel *> rows = results->failedFileRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()->text(), failedName);
    QCOMPARE(results->ui()->uploadCountLabel->text(), u"2 file(s) uploaded"_s);
    QVERIFY(results->ui()->tryAgainButton->isVisible());
    QTRY_VERIFY(stack.settled());

    // "Try Again": only that file goes, and the next results show everything done.
    ButtonWithIcon *tryAgain = results->ui()->tryAgainButton;
    QTest::mouseClick(tryAgain, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(stack.size(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);
    auto *second = dynamic_cast<FilesUploadedViewController *>(stack.at(6));
    QVERIFY(second);
    QVERIFY(second->failedFileRows().isEmpty());
    QVERIFY(!second->ui()->tryAgainButton->isVisible());
    QCOMPARE(second->ui()->uploadCountLabel->text(), u"1 file(s) uploaded"_s);
    const QStringList allStored = storedNames(m_server);
    QCOMPARE(allStored.size(), 3);
    QCOMPARE(allStored.last(), QFileInfo(failedName).completeBaseName());
    QCOMPARE(m_server.state().value(u"uploadsReceived"_s).toInt(), 4);
    QVERIFY(!progress->alert());
}

QTEST_MAIN(TestRunEndToEnd)
#include "tst_runendtoend.moc"
