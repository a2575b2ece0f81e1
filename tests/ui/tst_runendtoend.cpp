// Whole runs followed from the window: real ffmpeg encodes three clips, pavlex-devserver
// refuses the second upload, the results screen lists that file, and "Try Again" sends only
// it; or the connection drops under each file once and the files are sent again. The forms are not needed: the run is started on the session, as a form starts it.

#include "DevServer.h"
#include "DevServerSession.h"
#include "NotificationRecorder.h"
#include "RunStack.h"
#include "TestSupport.h"

#include "encoding/ProfileStore.h"
#include "model/File.h"
#include "model/VideoDetail.h"
#include "notifications/Notifications.h"
#include "screens/FilesUploadedViewController.h"
#include "screens/UploadProgressViewController.h"
#include "server/ServerManagerHTTP.h"
#include "session/DataManager.h"
#include "views/ButtonWithIcon.h"
#include "views/Fonts.h"

#include "ui_FilesUploadedViewController.h"
#include "ui_UploadProgressViewController.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Two minutes in milliseconds, used both for probing a clip and for a whole run. It is an upper
// limit: the waits end as soon as their condition is met.
constexpr int kLongWait = 120000;

QJsonObject serverData()
{
    return DevServerSession::demoData({u"media"_s, u"projects"_s});
}

// Keeps the server's order and any duplicates, on which both tests rely: last() is taken as the
// newest file, mid() cuts off the names of earlier uploads, and a file stored twice shows up as
// two names.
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

// Both tests follow one path: sign in, probe three clips, put the progress screen on a RunStack,
// set the server's fault, start the run on the session and wait for the results screen. The server
// is shared and init() does not reset it, so a test that needs a fresh one must reset it itself.
class TestRunEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { TestSupport::failOnFaultWarnings(); }
    void secondOfThreeFailsAndIsRetried();
    void lostConnectionShowsOnTheStepLine();

private:
    // Takes over the client, so retry settings have to be made on it before the call, as the lost
    // connection test does.
    std::unique_ptr<DataManager> signedInSession(std::unique_ptr<ServerManagerHTTP> client,
                                                 NotificationRecorder &notifications);
    QList<FilePtr> threeClips(DataManager *session, NotificationRecorder &notifications);
    FilePtr addProbed(DataManager *session,
                      NotificationRecorder &notifications,
                      const QString &path);

    DevServer m_server;
    QTemporaryDir m_dir;
    ProfileStore m_profiles;
};

void TestRunEndToEnd::initTestCase()
{
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()
        || QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
    Fonts::installSubstitutions();
    QVERIFY(m_dir.isValid());
    QVERIFY(DevServerSession::startTrusted(m_server, serverData()));
    for (const char *name : {"alpha", "bravo", "charlie"})
        QVERIFY(TestSupport::makeClip(m_dir.filePath(QLatin1StringView(name) + u".mov"_s)));
}

// The result may be null, which threeClips() checks before it uses the file.
FilePtr TestRunEndToEnd::addProbed(DataManager *session,
                                   NotificationRecorder &notifications,
                                   const QString &path)
{
    return DevServerSession::probedClip(session, notifications, path, kLongWait);
}

std::unique_ptr<DataManager> TestRunEndToEnd::signedInSession(
    std::unique_ptr<ServerManagerHTTP> client, NotificationRecorder &notifications)
{
    return DevServerSession::signIn(m_server.host(),
                                    m_dir.filePath(u"work"_s),
                                    &m_profiles,
                                    notifications,
                                    std::move(client));
}

// All or nothing: one clip that could not be probed, or is not seen as video, gives an empty list,
// and the caller's check for 3 fails. The order of the list matters, as it makes bravo the second
// file of the run.
QList<FilePtr> TestRunEndToEnd::threeClips(DataManager *session, NotificationRecorder &notifications)
{
    QList<FilePtr> files;
    for (const char *name : {"alpha", "bravo", "charlie"}) {
        const FilePtr file = addProbed(session,
                                       notifications,
                                       m_dir.filePath(QLatin1StringView(name) + u".mov"_s));
        if (!file || !file->isVideo())
            return {};
        files << file;
    }
    return files;
}

void TestRunEndToEnd::secondOfThreeFailsAndIsRetried()
{
    NotificationRecorder notifications;
    const std::unique_ptr<DataManager> owner = signedInSession(std::make_unique<ServerManagerHTTP>(),
                                                               notifications);
    QVERIFY(owner);
    DataManager &session = *owner;
    const QList<FilePtr> files = threeClips(&session, notifications);
    QCOMPARE(files.size(), 3);

    RunStack stack(&session);
    stack.show();
    // The progress screen is pushed before the run starts, so that it is there for the run's first
    // report.
    auto progress = stack.pushProgress();
    // The server refuses the second upload it gets. Of three clips the first and third are stored
    // and the second fails, which gives the 2 stored names and 1 failed file checked below.
    QVERIFY(m_server.setSwitches({{u"refuseUploadAt"_s, 2}}));
    const QVariantMap parameters{{u"category"_s, 1}, {u"username"_s, u"demo"_s}};
    session.startUploadProcessForFiles(files, parameters, true);

    // Encoded, sent, one refused: the results list that one file.
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);
    auto *results = dynamic_cast<FilesUploadedViewController *>(stack.at(6));
    QVERIFY(results);
    // One refused file does not stop the run, so it must be reported on the results screen and not
    // in an alert.
    QVERIFY(!progress->alert());
    const QStringList firstStored = storedNames(m_server);
    QCOMPARE(firstStored.size(), 2);
    const QList<FilePtr> failed = session.failedFiles();
    QCOMPARE(failed.size(), 1);
    // Kept as text, since it is needed again after the retry, when the session's list of failed
    // files belongs to another run.
    const QString failedName = failed.first()->url().fileName();
    // Uploads go one after another in the order the encodes finish.
    QCOMPARE(failedName, u"bravo.mov"_s);
    // Base names are compared because the server has the encoded copy, whose suffix need not be
    // that of the clip.
    QVERIFY(!firstStored.contains(QFileInfo(failedName).completeBaseName()));
    const QList<QLabel *> rows = results->failedFileRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()->text(), failedName);
    QCOMPARE(results->ui()->uploadCountLabel->text(), u"2 files uploaded"_s);
    QVERIFY(results->ui()->tryAgainButton->isVisible());
    // The results must have finished sliding in before the button on them is clicked.
    QTRY_VERIFY(stack.settled());

    // "Try Again": only that file goes, and the next results show everything done.
    ButtonWithIcon *tryAgain = results->ui()->tryAgainButton;
    QTest::mouseClick(tryAgain, Qt::LeftButton, {}, QPoint(10, 10));
    // The click itself takes the results off, seven screens becoming six. Checking this first also
    // keeps the next wait honest: it could otherwise be met at once by the old results.
    QCOMPARE(stack.size(), 6);
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);
    // Looked up anew, as the earlier results screen left the stack with the click.
    auto *second = dynamic_cast<FilesUploadedViewController *>(stack.at(6));
    QVERIFY(second);
    QVERIFY(second->failedFileRows().isEmpty());
    QVERIFY(!second->ui()->tryAgainButton->isVisible());
    // The label counts the latest run alone, so it says 1 although the server now holds 3.
    QCOMPARE(second->ui()->uploadCountLabel->text(), u"1 file uploaded"_s);
    const QStringList allStored = storedNames(m_server);
    QCOMPARE(allStored.size(), 3);
    QCOMPARE(allStored.last(), QFileInfo(failedName).completeBaseName());
    // Received counts the refused upload as well: three in the first run and one in the second
    // make 4, against 3 stored. A fifth would mean that a finished file was sent again.
    QCOMPARE(m_server.state().value(u"uploadsReceived"_s).toInt(), 4);
    QVERIFY(!progress->alert());
}

// A connection lost under an upload: the progress screen says that the file is sent again,
// and the run ends with every file on the server once.
void TestRunEndToEnd::lostConnectionShowsOnTheStepLine()
{
    // The test before this one leaves its uploads and its refusal switch on the shared server.
    QVERIFY(m_server.reset());
    const qsizetype storedBefore = m_server.storedUploads().size();
    auto client = std::make_unique<ServerManagerHTTP>();
    // This is the 3 in the "attempt 1 of 3" expected below.
    client->setRetryAttempts(3);
    // Short, as waits go; the line rounds it up to whole seconds.
    client->setRetryDelay([](int, std::optional<std::chrono::milliseconds>) {
        return std::chrono::milliseconds(300);
    });
    NotificationRecorder notifications;
    const std::unique_ptr<DataManager> session = signedInSession(std::move(client), notifications);
    QVERIFY(session);
    const QList<FilePtr> files = threeClips(session.get(), notifications);
    QCOMPARE(files.size(), 3);

    RunStack stack(session.get());
    stack.show();
    auto progress = stack.pushProgress();
    // Every file loses its connection once.
    QVERIFY(m_server.setSwitches({{u"flakyFault"_s, u"drop"_s}, {u"flakyAttempts"_s, 1}}));
    // The screen heard of each retry before this does: its line is what the user reads.
    QStringList shown;
    // Qt calls slots in the order they were connected, so this has to come after pushProgress().
    // Connected earlier, it would read the text from before the retry.
    connect(session.get(),
            &DataManager::uploadRetryScheduled,
            this,
            [&](const FilePtr &, const UploadRetryNotice &) {
                shown << progress->ui()->uploadSpeedTextField->text();
            });
    const QVariantMap parameters{{u"category"_s, 1}, {u"username"_s, u"demo"_s}};
    session->startUploadProcessForFiles(files, parameters, true);
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 7, kLongWait);
    const QString line = u"Connection lost. Trying again in 1 s (attempt 1 of 3)"_s;
    // One line for each of the three files, each at its first retry. An "attempt 2" would mean
    // that a file was dropped twice, and fewer lines that a drop went unreported.
    QCOMPARE(shown, (QStringList{line, line, line}));
    auto *results = dynamic_cast<FilesUploadedViewController *>(stack.at(6));
    QVERIFY(results);
    QVERIFY(results->failedFileRows().isEmpty());
    const QStringList stored = storedNames(m_server).mid(storedBefore);
    QCOMPARE(stored.size(), 3);
    // Three names could still be alpha, alpha and charlie. Three different ones show that no file
    // is missing and none was stored twice.
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), 3);
}

QTEST_MAIN(TestRunEndToEnd)
#include "tst_runendtoend.moc"
