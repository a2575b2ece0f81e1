// Runs against a real Secret Service: CTest starts it under scripts/with-keyring, which
// provides a private D-Bus session with an unlocked, throwaway gnome-keyring.
#include "model/User.h"
#include "settings/BCCKeychain.h"
#include "settings/KeychainManager.h"

#include "KeychainWait.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kToken = u"tok-3f9c2e71-secret"_s;

UserPtr makeUser(int id, const QString &token)
{
    auto user = std::make_shared<User>();
    user->setID(id);
    user->setPavlexUrl(u"media.example.org"_s);
    user->setUsername(u"ada"_s);
    user->setApiToken(token);
    return user;
}

// Items of the Secret Service with the attributes QtKeychain gives an entry: the key as
// "user" and the service as "server". Locked and unlocked items both count.
int secretServiceItemCount(const QString &service, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s,
                                                       u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s,
                                                       u"SearchItems"_s);
    QMap<QString, QString> attributes{{u"user"_s, key}, {u"server"_s, service}};
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    int count = 0;
    for (const QVariant &paths : reply.arguments())
        count += int(qdbus_cast<QList<QDBusObjectPath>>(paths).size());
    return count;
}

// The messages logged while the test runs, to show that no secret reaches the log.
QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedMessages << message;
    previousHandler(type, context, message);
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void roundTripAcrossProcesses();
    void updateKeepsOneItem();
    void forgetLeavesEmptyItem();
    void forgettingNothingWritesNothing();
    void textThatIsNotJson();
    void bccKeychainErrors();
    void slowAnswerOfAServiceThatAnswersIsWaitedFor();
    void operationsAnswerFromTheEventLoopInOrder();

private:
    // Reads the remembered account in a new process of this test program.
    QString rememberedUserInFreshProcess();
};

void TestKeychain::initTestCase()
{
    if (qEnvironmentVariable("PAVLEX_IN_KEYRING_SESSION") != u"1"_s)
        QSKIP("needs the private Secret Service of scripts/with-keyring");
    qDBusRegisterMetaType<QMap<QString, QString>>();
    previousHandler = qInstallMessageHandler(captureMessage);
}

void TestKeychain::init()
{
    TestSupport::failOnFaultWarnings();
}

void TestKeychain::cleanupTestCase()
{
    if (previousHandler)
        qInstallMessageHandler(previousHandler);
    for (const QString &message : std::as_const(capturedMessages))
        QVERIFY2(!message.contains(kToken), qPrintable(message));
}

QString TestKeychain::rememberedUserInFreshProcess()
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--print-remembered-user"_s});
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return u"<timed out>"_s;
    }
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

void TestKeychain::roundTripAcrossProcesses()
{
    KeychainManager &keychain = KeychainManager::sharedInstance();
    QCOMPARE(keychain.serviceName(), u"Pavlex"_s);
    KeychainWait::saveUserInfoForUser(keychain, makeUser(17, kToken));

    const UserPtr user = KeychainWait::rememberedUser(keychain);
    QVERIFY(user);
    QCOMPARE(user->ID(), 17);
    QCOMPARE(user->pavlexUrl(), u"media.example.org"_s);
    QCOMPARE(user->username(), u"ada"_s);
    QCOMPARE(user->apiToken(), kToken);

    // The account survives the process: another run of the program finds it.
    QCOMPARE(rememberedUserInFreshProcess(), u"17|media.example.org|ada|"_s + kToken);

    // The stored text is the JSON object of the four fields.
    const QJsonObject stored = QJsonDocument::fromJson(
                                   KeychainWait::itemForKey(keychain, u"userInfo"_s).toUtf8())
                                   .object();
    QCOMPARE(stored.value(u"userID"_s).toInt(), 17);
    QCOMPARE(stored.value(u"apiToken"_s).toString(), kToken);
    QCOMPARE(stored.keys().size(), 4);
}

void TestKeychain::updateKeepsOneItem()
{
    KeychainManager &keychain = KeychainManager::sharedInstance();
    KeychainWait::saveUserInfoForUser(keychain, makeUser(1, u"first-token"_s));
    KeychainWait::saveUserInfoForUser(keychain, makeUser(2, u"second-token"_s));
    QCOMPARE(secretServiceItemCount(u"Pavlex"_s, u"userInfo"_s), 1);
    QCOMPARE(KeychainWait::rememberedUser(keychain)->ID(), 2);
    QCOMPARE(KeychainWait::rememberedUser(keychain)->apiToken(), u"second-token"_s);
}

void TestKeychain::forgetLeavesEmptyItem()
{
    KeychainManager &keychain = KeychainManager::sharedInstance();
    KeychainWait::saveUserInfoForUser(keychain, makeUser(3, kToken));
    KeychainWait::deleteDataSavedInKeychain(keychain);

    QVERIFY(!KeychainWait::rememberedUser(keychain));
    QCOMPARE(rememberedUserInFreshProcess(), u"none"_s);
    // The item stays, with empty data.
    QCOMPARE(secretServiceItemCount(u"Pavlex"_s, u"userInfo"_s), 1);
    BCCKeychainError error;
    const std::optional<QByteArray> data = KeychainWait::passwordData(u"userInfo"_s,
                                                                      u"Pavlex"_s,
                                                                      &error);
    QVERIFY(data.has_value());
    QVERIFY(data->isEmpty());
    QCOMPARE(error.code, 0);
}

// A sign-in that is not remembered forgets the account; where none was ever stored, nothing
// is written, so a desktop's secret service is not made to set up a keyring for it.
void TestKeychain::forgettingNothingWritesNothing()
{
    KeychainManager keychain(u"Pavlex-forget-nothing"_s);
    QVERIFY(KeychainWait::deleteDataSavedInKeychain(keychain));
    QCOMPARE(secretServiceItemCount(u"Pavlex-forget-nothing"_s, u"userInfo"_s), 0);
    QVERIFY(!KeychainWait::rememberedUser(keychain));

    // Once an account was stored, forgetting it leaves the empty item as before.
    KeychainWait::saveUserInfoForUser(keychain, makeUser(4, kToken));
    QVERIFY(KeychainWait::deleteDataSavedInKeychain(keychain));
    QVERIFY(KeychainWait::deleteDataSavedInKeychain(keychain));
    QCOMPARE(secretServiceItemCount(u"Pavlex-forget-nothing"_s, u"userInfo"_s), 1);
    QVERIFY(!KeychainWait::rememberedUser(keychain));
}

void TestKeychain::textThatIsNotJson()
{
    KeychainManager keychain(u"Pavlex test"_s);
    KeychainWait::saveItem(keychain, u"not { json"_s, u"userInfo"_s);
    // A damaged item still yields an account, with every field empty.
    const UserPtr user = KeychainWait::rememberedUser(keychain);
    QVERIFY(user);
    QCOMPARE(user->ID(), 0);
    QVERIFY(user->pavlexUrl().isEmpty());
    QVERIFY(user->username().isEmpty());
    QVERIFY(user->apiToken().isEmpty());

    // Tolerant reads: a user id stored as text still reads.
    KeychainWait::saveItem(keychain, uR"({"userID":"42","username":"bob"})"_s, u"userInfo"_s);
    QCOMPARE(KeychainWait::rememberedUser(keychain)->ID(), 42);
    QCOMPARE(KeychainWait::rememberedUser(keychain)->username(), u"bob"_s);
    QVERIFY(KeychainWait::rememberedUser(keychain)->apiToken().isNull());
}

void TestKeychain::bccKeychainErrors()
{
    BCCKeychainError error;
    // A missing item is no error.
    QVERIFY(!KeychainWait::item(u"nobody"_s, u"Pavlex"_s, &error));
    QCOMPARE(error.code, 0);

    QVERIFY(!KeychainWait::store(QString(), u"x"_s, u"Pavlex"_s, true, &error));
    QCOMPARE(error.domain, u"BCCKeychainErrorDomain"_s);
    QCOMPARE(error.code, -2000);
    error = {};
    QVERIFY(!KeychainWait::store(u"a"_s, QString(), u"Pavlex"_s, true, &error));
    QCOMPARE(error.code, -2000);
    error = {};
    QVERIFY(!KeychainWait::store(u"a"_s, QByteArray(), u"Pavlex"_s, false, &error));
    QCOMPARE(error.code, -2000);
    error = {};
    QVERIFY(!KeychainWait::passwordString(u"a"_s, QString(), &error));
    QCOMPARE(error.code, -2000);

    // Binary secrets come back byte for byte; the update flag does not stop an update.
    const QByteArray bytes("\x00\xff\x10secret", 9);
    QVERIFY(KeychainWait::store(u"binary"_s, bytes, u"Pavlex test"_s, false));
    QVERIFY(KeychainWait::store(u"binary"_s, bytes + "2", u"Pavlex test"_s, false));
    const std::optional<BCCKeychainItem> item = KeychainWait::item(u"binary"_s, u"Pavlex test"_s);
    QVERIFY(item);
    QCOMPARE(item->passwordData, bytes + "2");
    QCOMPARE(item->username, u"binary"_s);
    QCOMPARE(item->serviceName, u"Pavlex test"_s);
    QCOMPARE(secretServiceItemCount(u"Pavlex test"_s, u"binary"_s), 1);
}

// A service slower than the time limit that still answers (as one does while it prompts the
// user for a first keyring's password) is waited for: the secret is stored, and the keychain
// stays in use for the rest of the run.
void TestKeychain::slowAnswerOfAServiceThatAnswersIsWaitedFor()
{
    const std::chrono::milliseconds before = BCCKeychain::timeout();
    const auto restore = qScopeGuard([before] {
        BCCKeychain::setTimeout(before);
        BCCKeychain::resetUnresponsiveService();
    });
    // Far shorter than any store takes.
    BCCKeychain::setTimeout(std::chrono::milliseconds(1));
    BCCKeychainError error;
    QVERIFY2(KeychainWait::store(u"slow"_s, u"secret"_s, u"Pavlex test"_s, true, &error),
             qPrintable(error.message));
    BCCKeychain::setTimeout(before);
    const std::optional<BCCKeychainItem> item = KeychainWait::item(u"slow"_s, u"Pavlex test"_s);
    QVERIFY(item);
    QCOMPARE(item->passwordData, QByteArray("secret"));
}

// Nothing waits inside a call: each returns at once and its handler runs later from the
// event loop, one operation after the other in the order they were asked for.
void TestKeychain::operationsAnswerFromTheEventLoopInOrder()
{
    KeychainManager keychain(u"Pavlex order"_s);
    bool returned = false;
    QStringList order;
    keychain.saveItem(u"one"_s, u"userInfo"_s, [&](bool stored) {
        QVERIFY(returned);
        QVERIFY(stored);
        order << u"saved one"_s;
    });
    QObject context;
    keychain.itemForKey(u"userInfo"_s, &context, [&](const QString &text) {
        order << u"read "_s + text;
    });
    keychain.saveItem(u"two"_s, u"userInfo"_s, [&](bool) { order << u"saved two"_s; });
    keychain.itemForKey(u"userInfo"_s, &context, [&](const QString &text) {
        order << u"read "_s + text;
    });
    // A handler whose context is gone is dropped; the operations after it still run.
    {
        QObject gone;
        keychain.itemForKey(u"userInfo"_s, &gone, [&](const QString &) { order << u"dropped"_s; });
    }
    keychain.deleteItemForKey(u"userInfo"_s, [&](bool) { order << u"forgot"_s; });
    returned = true;
    QVERIFY(order.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 5, 30000);
    QCOMPARE(order,
             QStringList(
                 {u"saved one"_s, u"read one"_s, u"saved two"_s, u"read two"_s, u"forgot"_s}));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--print-remembered-user") == 0) {
        const UserPtr user = KeychainWait::rememberedUser(KeychainManager::sharedInstance());
        const QString line = user ? u"%1|%2|%3|%4"_s.arg(user->ID())
                                        .arg(user->pavlexUrl(), user->username(), user->apiToken())
                                  : u"none"_s;
        std::fputs(qPrintable(line + u'\n'), stdout);
        return 0;
    }
    TestKeychain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain.moc"
