// The application's own session: made once from the real parts, owned by the application
// object, reading the remembered account from the (throwaway) keyring.
#include <QCoreApplication>
#include <QTest>

#include "encoding/ProfileStore.h"
#include "model/User.h"
#include "session/DataManager.h"
#include "settings/KeychainManager.h"

#include "KeychainWait.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"

using namespace Qt::StringLiterals;

// The test takes one account through its life in order: stored in the keyring, restored by the
// session, then forgotten on logout.
class TestSharedSession final : public QObject
{
    Q_OBJECT

private slots:
    void createdOnceWithTheRememberedAccount()
    {
        // The account has to be stored before the first sharedInstance() call below, because the
        // session restores it from the keyring.
        auto user = std::make_shared<User>();
        user->setPavlexUrl(u"media.example"_s);
        user->setUsername(u"demo"_s);
        user->setID(5);
        user->setApiToken(u"token"_s);
        QVERIFY(KeychainWait::saveUserInfoForUser(KeychainManager::sharedInstance(), user));

        DataManager *session = DataManager::sharedInstance();
        QVERIFY(session);
        // The keychain answers from the event loop: start-up waits for it without blocking.
        bool restored = false;
        // The callback sets a local by reference, so the wait below must come before the function
        // returns.
        session->whenAccountRestored(this, [&] { restored = true; });
        QTRY_VERIFY_WITH_TIMEOUT(restored, 30000);
        QVERIFY(!session->isRestoringAccount());
        QCOMPARE(DataManager::sharedInstance(), session);
        QCOMPARE(session->parent(), QCoreApplication::instance());
        QCOMPARE(session->profileStore(), &ProfileStore::sharedInstance());
        QVERIFY(session->shouldAutoLogin());
        QCOMPARE(session->loggedinUser()->username(), u"demo"_s);
        QCOMPARE(session->serverManager()->authToken(), u"token"_s);

        bool loggedOut = false;
        // Declared after loggedOut and therefore destroyed before it, since the callback
        // registered for this object writes to that local.
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer,
                                                        kNotificationDidFinishLoggingOut,
                                                        [&](const QVariant &) { loggedOut = true; });
        session->logout();
        QTRY_VERIFY_WITH_TIMEOUT(loggedOut, 30000);
        // Logging out also removes the remembered account, so a later start finds none to sign in
        // with.
        QVERIFY(!KeychainWait::rememberedUser(KeychainManager::sharedInstance()));
    }
};

// Creates the QCoreApplication that the session takes as its parent and whose event loop delivers
// the keyring's answers.
QTEST_GUILESS_MAIN(TestSharedSession)
#include "tst_sharedsession_keychain.moc"
