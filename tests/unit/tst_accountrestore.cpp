// A session over an account store that answers later, as the keychain does: the remembered
// account arrives through the event loop, and sign-in and sign-out are announced once the
// store has answered.
#include "FakeEncoder.h"
#include "FakeServer.h"
#include "NotificationRecorder.h"

#include "encoding/ProfileStore.h"
#include "model/User.h"
#include "notifications/Notifications.h"
#include "session/AccountStore.h"
#include "session/DataManager.h"
#include "session/MemoryPreferencesStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Answers each call from the event loop after a moment, like a slow keychain.
class SlowAccountStore final : public AccountStore
{
public:
    // The synchronous calls act at once and count nothing, so reads and writes record only traffic
    // through the delayed calls below.
    UserPtr rememberedUser() override { return user; }
    void saveUserInfoForUser(const UserPtr &u) override { user = u; }
    void deleteDataSavedInKeychain() override { user.reset(); }

    void loadRememberedUser(UserHandler done) override
    {
        // The context object ties the pending timer to this store: once the store is destroyed,
        // the lambda that holds this is dropped instead of run.
        QTimer::singleShot(50, &context, [this, done] {
            done(user);
            // Counted after the handler returns, so a test that waits for reads to reach 1 knows
            // the answer has been delivered in full.
            ++reads;
        });
    }
    void storeUserInfoForUser(const UserPtr &u, StoreHandler done) override
    {
        // The user is captured by value, which keeps it alive until the timer fires, and the
        // stored account stays the old one until then.
        QTimer::singleShot(50, &context, [this, u, done] {
            user = u;
            ++writes;
            done(true);
        });
    }
    void forgetRememberedUser(StoreHandler done) override
    {
        QTimer::singleShot(50, &context, [this, done] {
            user.reset();
            ++writes;
            done(true);
        });
    }

    UserPtr user;
    int reads = 0;
    int writes = 0;
    // Declared last and so destroyed first, which cancels pending timers while the members they
    // use still exist.
    QObject context;
};

struct Session
{
    explicit Session(UserPtr remembered, bool v2 = false)
    {
        accounts->user = std::move(remembered);
        auto serverFake = std::make_unique<FakeServer>();
        // The raw pointer is taken before the move below leaves serverFake empty.
        server = serverFake.get();
        auto preferences = std::make_shared<MemoryPreferencesStore>();
        preferences->setShouldUseV2(v2);
        DataManager::Dependencies parts;
        parts.serverManager = std::move(serverFake);
        // The store is shared with the manager, so a test can watch it after the manager has gone.
        parts.keychainManager = accounts;
        parts.userDefaultsManager = preferences;
        parts.encoder = std::make_unique<FakeEncoder>();
        parts.profileStore = &profiles;
        parts.workFolder = work.filePath(u"work"_s);
        manager = std::make_unique<DataManager>(std::move(parts));
    }

    QTemporaryDir work;
    std::shared_ptr<SlowAccountStore> accounts = std::make_shared<SlowAccountStore>();
    ProfileStore profiles;
    NotificationRecorder notifications;
    FakeServer *server = nullptr;
    // Declared last, so it is destroyed before the profile store whose address it was given.
    std::unique_ptr<DataManager> manager;
};

UserPtr rememberedUser()
{
    auto user = std::make_shared<User>();
    user->setPavlexUrl(u"media.example"_s);
    user->setUsername(u"ada"_s);
    user->setApiToken(u"token"_s);
    return user;
}

} // namespace

class TestAccountRestore final : public QObject
{
    Q_OBJECT

private slots:
    void rememberedAccountArrivesLater_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << false << u"media.example"_s;
        QTest::newRow("second version") << true << u"media.example/v2"_s;
    }

    void rememberedAccountArrivesLater()
    {
        QFETCH(bool, v2);
        QFETCH(QString, address);
        Session s(rememberedUser(), v2);
        // No event has been processed since construction, so the 50 ms timer cannot have fired and
        // the account is still on its way.
        QVERIFY(s.manager->isRestoringAccount());
        QVERIFY(!s.manager->shouldAutoLogin());
        int calls = 0;
        s.manager->whenAccountRestored(s.manager.get(), [&] { ++calls; });
        QTRY_COMPARE(calls, 1);
        QVERIFY(!s.manager->isRestoringAccount());
        QVERIFY(s.manager->shouldAutoLogin());
        QVERIFY(s.manager->shouldRememberUser());
        QCOMPARE(s.server->authToken(), u"token"_s);
        // The stored address is the same in both rows; the preference alone turns media.example
        // into media.example/v2.
        QCOMPARE(s.server->kBaseUrl(), address);
        // Once restored, a waiter is answered at once.
        s.manager->whenAccountRestored(s.manager.get(), [&] { ++calls; });
        QCOMPARE(calls, 2);
    }

    void signInIsAnnouncedOnceTheAccountIsStored()
    {
        Session s(nullptr);
        // A store without an account still answers later, with null, and that ends the restore
        // too.
        QTRY_VERIFY(!s.manager->isRestoringAccount());
        s.manager->loginWithPavlexUrl(u"media.example"_s, u"ada"_s, u"pw"_s, true);
        // The test plays the server's part by handing the delegate its result directly.
        s.server->delegate()->didFinishLoggingInWithResult(QJsonObject{{u"userid"_s, 7},
                                                                       {u"api_token"_s, u"t"_s}},
                                                           true);
        // The store needs the event loop to answer, and it has not run since the result came in,
        // so nothing may be announced yet.
        QCOMPARE(s.notifications.count(kNotificationDidFinishLoggingIn), 0);
        QTRY_COMPARE(s.notifications.count(kNotificationDidFinishLoggingIn), 1);
        QCOMPARE(s.accounts->writes, 1);
        // Shared pointers compare by address: the store holds the manager's own user object, not
        // an equal copy.
        QCOMPARE(s.accounts->user, s.manager->loggedinUser());

        s.manager->logout();
        // Automatic sign-in is off as soon as logout returns, while the stored account goes only
        // when the timer fires.
        QVERIFY(!s.manager->shouldAutoLogin());
        QTRY_COMPARE(s.notifications.count(kNotificationDidFinishLoggingOut), 1);
        QVERIFY(!s.accounts->user);
    }

    void sessionGoneBeforeTheStoreAnswers()
    {
        auto s = std::make_unique<Session>(rememberedUser());
        std::shared_ptr<SlowAccountStore> accounts = s->accounts;
        // Only the manager goes; the store and its pending timer live on, so the handler is still
        // called.
        s->manager.reset();
        // The store answers into nothing; no crash, no notification.
        QTRY_COMPARE(accounts->reads, 1);
        QCOMPARE(s->notifications.entries().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAccountRestore)
#include "tst_accountrestore.moc"
