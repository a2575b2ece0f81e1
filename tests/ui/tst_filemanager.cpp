// "Show in File Manager" against a file manager on a private session bus: the encoded files
// are selected with ShowItems, a folder alone goes with ShowFolders, and without a file
// manager on the bus the folder goes to the desktop's default handler.

#include "PrivateBus.h"
#include "RunFiles.h"
#include "RunStack.h"
#include "SessionFixture.h"
#include "TestSupport.h"

#include "encoding/EncoderDelegate.h"
#include "model/File.h"
#include "model/User.h"
#include "model/VideoDetail.h"
#include "screens/FilesLocalEncodedViewController.h"
#include "screens/RunDestinations.h"
#include "views/Fonts.h"
#include "views/RoundedButton.h"

#include "ui_FilesLocalEncodedViewController.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks what RunDestinations::showItems sends to a file manager, once through the results
// screen's button and twice by a direct call. initTestCase() points the process at a private bus,
// and a test that wants a file manager puts the fake on it over a second connection. D-Bus calls
// land in m_fileManager.calls and opened folders in m_catcher.urls; init() empties both, so each
// test reads just its own traffic.
const QString kService = u"org.freedesktop.FileManager1"_s;
const QString kPath = u"/org/freedesktop/FileManager1"_s;

// Answers the file manager's calls and keeps what they asked to show.
class FakeFileManager final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Call
    {
        QString method;
        QStringList uris;
    };
    QList<Call> calls;

    QString introspect(const QString &) const override { return {}; }
    // Returning false tells QtDBus that the message was not handled here, so calls on other
    // interfaces are not recorded. The first argument carries the URIs; a call without arguments
    // is kept with an empty list. The reply ends the wait of a caller that asked for one.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != kService)
            return false;
        calls.append({message.member(), message.arguments().value(0).toStringList()});
        connection.send(message.createReply());
        return true;
    }
};

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices invokes its handler by method name through the meta-object, so this has to
    // stay a slot that takes one QUrl.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

class TestFileManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showInFileManagerSelectsTheEncodedFiles();
    void aFolderAloneGoesAsAFolder();
    void withoutAFileManagerTheFolderOpensAsBefore();

private:
    void registerFileManager();
    void unregisterFileManager();

    PrivateBus m_bus;
    FakeFileManager m_fileManager;
    bool m_registered = false;
    std::unique_ptr<QTemporaryDir> m_files;
    UrlCatcher m_catcher;
};

void TestFileManager::initTestCase()
{
    Fonts::installSubstitutions();
    if (!m_bus.start())
        QSKIP("dbus-daemon is not available");
    QVERIFY(!m_bus.address().isEmpty());
    // The program's session bus is this private one, before anything has used one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    // sessionBus() opens its connection on first use and keeps it, so asking here ties it to the
    // private address for the rest of the process.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestFileManager::cleanupTestCase()
{
    unregisterFileManager();
    m_bus.stop();
}

void TestFileManager::init()
{
    TestSupport::failOnFaultWarnings();
    m_files = std::make_unique<QTemporaryDir>();
    m_fileManager.calls.clear();
    m_catcher.urls.clear();
    // The handler is set for the whole process: until cleanup() unsets it, opening a file URL
    // calls the catcher and starts no desktop program.
    QDesktopServices::setUrlHandler(u"file"_s, &m_catcher, "open");
}

void TestFileManager::cleanup()
{
    QDesktopServices::unsetUrlHandler(u"file"_s);
    unregisterFileManager();
    m_files.reset();
}

void TestFileManager::registerFileManager()
{
    // A named connection of its own keeps the service apart from sessionBus(), so the calls really
    // cross the bus. The object is registered before the name, so whoever sees the name finds the
    // object behind it.
    QDBusConnection service = QDBusConnection::connectToBus(m_bus.address(), u"filemanager"_s);
    QVERIFY(service.isConnected());
    QVERIFY(service.registerVirtualObject(kPath, &m_fileManager));
    QVERIFY(service.registerService(kService));
    m_registered = true;
}

void TestFileManager::unregisterFileManager()
{
    // Both cleanup() and cleanupTestCase() come here, and the last test registers nothing, so a
    // call without a registration has to do nothing.
    if (!m_registered)
        return;
    QDBusConnection service(u"filemanager"_s);
    service.unregisterService(kService);
    service.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(u"filemanager"_s);
    m_registered = false;
}

void TestFileManager::showInFileManagerSelectsTheEncodedFiles()
{
    registerFileManager();
    SessionFixture session;
    auto user = std::make_shared<User>();
    user->setUsername(u"alice"_s);
    session.manager->setLoggedinUser(user);
    RunStack stack(session.manager.get());
    stack.show();

    // A local run of two clips, the second of which fails to encode.
    QList<FilePtr> files;
    for (const QString &name : {u"day one.mov"_s, u"b.mov"_s})
        files << RunFiles::videoAt(m_files->filePath(name), 1000, 10'000, 640);
    const QString output = m_files->filePath(u"out"_s);
    session.manager->startLocalEncodeForFiles(files, QUrl::fromLocalFile(output));
    // The test plays the encoder: the file has to be on disk, with its URL and success set, before
    // didFinishEncodingVideo() reports it.
    const QString encoded = session.manager->workFolder() + u"/job/day one.mp4"_s;
    QVERIFY(QDir().mkpath(QFileInfo(encoded).absolutePath()));
    QFile out(encoded);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("encoded");
    out.close();
    files.at(0)->videoDetail()->setEncodedVideoUrl(QUrl::fromLocalFile(encoded));
    files.at(0)->videoDetail()->setEncodeSuccess(true);
    session.encoderDelegate()->didFinishEncodingVideo(files.at(0), false);
    session.encoderDelegate()->didOccureProblemWhileEncodingFile(files.at(1), true);
    QVERIFY(!session.manager->isRunInProgress());

    auto results = BaseViewController::create<FilesLocalEncodedViewController>(stack.context);
    stack.nav->pushViewController(results, false);
    RoundedButton *show = results->ui()->accountButton;
    QTest::mouseClick(show, Qt::LeftButton, {}, show->rect().center());

    QTRY_COMPARE(m_fileManager.calls.size(), 1);
    QCOMPARE(m_fileManager.calls.at(0).method, u"ShowItems"_s);
    // The expected URI lies in the output folder, not in the work folder where the file was
    // written, and its space is encoded: it ends in out/day%20one.mp4. The failed b.mov must not
    // be in the list.
    QCOMPARE(m_fileManager.calls.at(0).uris,
             QStringList{
                 QUrl::fromLocalFile(output + u"/day one.mp4"_s).toString(QUrl::FullyEncoded)});
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestFileManager::aFolderAloneGoesAsAFolder()
{
    registerFileManager();
    const QUrl folder = QUrl::fromLocalFile(m_files->path());
    RunDestinations::showItems({}, folder);
    QTRY_COMPARE(m_fileManager.calls.size(), 1);
    QCOMPARE(m_fileManager.calls.at(0).method, u"ShowFolders"_s);
    QCOMPARE(m_fileManager.calls.at(0).uris, QStringList{folder.toString(QUrl::FullyEncoded)});
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestFileManager::withoutAFileManagerTheFolderOpensAsBefore()
{
    const QUrl folder = QUrl::fromLocalFile(m_files->path());
    RunDestinations::showItems({QUrl::fromLocalFile(m_files->filePath(u"a.mp4"_s))}, folder);
    // The item a.mp4 is not opened itself: one URL is expected, the folder's.
    QTRY_COMPARE(m_catcher.urls, QList<QUrl>{folder});
}

QTEST_MAIN(TestFileManager)
#include "tst_filemanager.moc"
