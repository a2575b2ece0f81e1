// The application's own session: made once from the real parts, owned by the application
// object, reading the remembered account from the (throwaway) keyring.
#include <QCoreApplication>
#include <QTest>

#include "encoding/ProfileStore.h"
#include "model/User.h"
#include "session/DataManager.h"
#include "settings/KeychainManager.h"

class TestSharedSession final : public QObject
{
    Q_OBJECT

private slots:
    void createdOnceWithTheRememberedAccount()
    {
        auto user = std::make_shared<User>();
        user->setPavlexUrl(QStringLiteral("media.example"));
        user->setUsername(QStringLiteral("demo"));
        user->setID(5);
        user->setApiToken(QStringLiteral("token"));
        KeychainManager::sharedInstance().saveUserInfoForUser(user);

        DataManager *session = DataManager::sharedInstance();
        QVERIFY(session);
        QCOMPARE(DataManager::sharedInstance(), session);
        QCOMPARE(session->parent(), QCoreApplication::instance());
        QCOMPARE(session->profileStore(), &ProfileStore::sharedInstance());
        QVERIFY(session->shouldAutoLogin());
        QCOMPARE(session->loggedinUser()->username(), QStringLiteral("demo"));
        QCOMPARE(session->serverManager()->authToken(), QStringLiteral("token"));

        session->logout();
        QVERIFY(!KeychainManager::sharedInstance().rememberedUser());
    }
};

QTEST_GUILESS_MAIN(TestSharedSession)
#include "tst_sharedsession_keychain.moc"
