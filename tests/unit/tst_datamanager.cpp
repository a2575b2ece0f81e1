// The session manager with a fake server client: creation, sign-in and the second-version
// retry, sign-out, permissions, the catalogue pass-through, the quota and the preferences.
#include <QTest>

#include "SessionFixture.h"

#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/User.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Builds an account that already has an ID and a token. Given to SessionFixture, it plays the
// remembered account, and the session then starts signed in without asking for a password.
UserPtr makeUser(const QString &host, const QString &name, qint32 id, const QString &token)
{
    auto user = std::make_shared<User>();
    user->setPavlexUrl(host);
    user->setUsername(name);
    user->setID(id);
    user->setApiToken(token);
    return user;
}

// An error marked as a server error. During sign-in this mark makes the session try again on the
// "/v2" address; refusal() builds the same object without the mark, and the sign-in then ends at
// once.
ErrorResponsePtr requestFailure(const QString &message)
{
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(message);
    error->setIsServerError(true);
    return error;
}

// An answer in which the server said no. The server error mark keeps its default, so the session
// reports the failure and doesn't retry.
ErrorResponsePtr refusal(const QString &message)
{
    auto error = std::make_shared<ErrorResponse>();
    error->setMessage(message);
    return error;
}

// The user ID is sent as text here, so the session has to turn "42" into the number 42.
QJsonObject signInAnswer()
{
    return {{u"userid"_s, u"42"_s}, {u"api_token"_s, u"tok"_s}};
}

// A parent of -1 makes the folder a root. The depth isn't set here, because working it out is the
// session's task.
FolderPtr makeFolder(const QString &name, qint32 id, qint32 parent)
{
    auto folder = std::make_shared<Folder>();
    folder->setName(name);
    folder->setID(id);
    folder->setParentID(parent);
    return folder;
}

ProjectPtr makeProject(const QString &name)
{
    auto project = std::make_shared<Project>();
    project->setName(name);
    return project;
}

// Which notification had just been posted each time a typed signal of the session fired.
class SignalLog final : public QObject
{
public:
    // The observer keeps the name of the latest notification only; follow() reads it when a signal
    // fires.
    SignalLog()
    {
        NotificationCenter::defaultCenter()
            .addObserver(this, [this](const QString &name, const QVariant &) { m_posted = name; });
    }
    // The slot takes no arguments, so one template serves signals with different parameters.
    template<typename Signal>
    void follow(DataManager *session, Signal signal)
    {
        // Taking the name also clears it. A signal that fires without a new notification before it
        // therefore adds an empty string to the list, and the comparison at the end of the test
        // fails.
        connect(session, signal, this, [this] { heard << std::exchange(m_posted, QString()); });
    }

    // The notification names in the order in which the followed signals fired.
    QStringList heard;

private:
    // The latest notification that no signal has claimed yet; empty once it is claimed.
    QString m_posted;
};

} // namespace

class TestDataManager final : public QObject
{
    Q_OBJECT

private slots:
    void freshSessionIsSignedOut()
    {
        SessionFixture s;
        QVERIFY(!s.manager->shouldAutoLogin());
        QVERIFY(!s.manager->isUsingV2());
        // With no remembered account the client hasn't been given any address yet.
        QVERIFY(s.server->baseUrlHistory.isEmpty());
        // The session hears both parts (through adapters of its own).
        QVERIFY(s.server->delegate());
        QVERIFY(s.encoder->delegate());
        QCOMPARE(s.manager->lastPrefsPane(), u"prefsVideoTab"_s);
        QCOMPARE(s.manager->selectedProfile(), u"Pavlex Recommended"_s);
    }

    // In the "v2" row the client gets the plain address first and the one with "/v2" after it, so
    // two addresses are expected where the plain row has one.
    void rememberedAccountIsRestored_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("plain") << false << QStringList{u"media.example:8443"_s};
        QTest::newRow("v2") << true
                            << QStringList{u"media.example:8443"_s, u"media.example:8443/v2"_s};
    }

    void rememberedAccountIsRestored()
    {
        QFETCH(bool, v2);
        QFETCH(QStringList, addresses);
        // The preferences are filled before the fixture is built, because the session restores the
        // account and its settings while it is created.
        auto preferences = std::make_shared<MemoryPreferencesStore>();
        preferences->setShouldUseV2(v2);
        preferences->setAudioMP3(true);
        preferences->setAlwaysPreserveOriginal(true);
        preferences->setSelectedProfile(u"High"_s);
        SessionFixture s(makeUser(u"media.example:8443"_s, u"demo"_s, 7, u"secret-token"_s),
                         preferences);
        QVERIFY(s.manager->shouldAutoLogin());
        QVERIFY(s.manager->shouldRememberUser());
        QCOMPARE(s.server->baseUrlHistory, addresses);
        // The token comes from the stored account, which is why no sign-in request is needed.
        QCOMPARE(s.server->authToken(), u"secret-token"_s);
        QVERIFY(s.server->logins.isEmpty()); // no request to the server
        QCOMPARE(s.manager->isUsingV2(), v2);
        QVERIFY(s.manager->shouldEncodeAudioFilesAsMP3());
        QVERIFY(s.manager->alwaysPreserveOriginal());
        QCOMPARE(s.manager->selectedProfile(), u"High"_s);
    }

    void signIn_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remembered") << true;
        QTest::newRow("not remembered") << false;
    }

    void signIn()
    {
        QFETCH(bool, remember);
        // Starting with another remembered account gives the "not remembered" row something to
        // forget.
        SessionFixture s(makeUser(u"old.example"_s, u"old"_s, 1, u"old-token"_s));
        // The password contains a space, "&" and "=". The session must hand it to the client
        // unchanged, without encoding it.
        s.manager->loginWithPavlexUrl(u"media.example"_s, u"demo"_s, u"p&ss w=rd"_s, remember);
        QCOMPARE(s.server->logins.size(), 1);
        QCOMPARE(s.server->logins[0].username, u"demo"_s);
        QCOMPARE(s.server->logins[0].password, u"p&ss w=rd"_s);
        QCOMPARE(s.server->logins[0].baseUrl, u"media.example"_s);
        // The password is kept while the answer is pending, since a retry on "/v2" would need it
        // again. It has to be gone as soon as the sign-in succeeds.
        QVERIFY(s.manager->hasTempPwd());

        s.serverDelegate()->didFinishLoggingInWithResult(signInAnswer(), true);
        QVERIFY(!s.manager->hasTempPwd());
        const UserPtr user = s.manager->loggedinUser();
        QVERIFY(user);
        // The user that was pending becomes the signed-in user. It is the same object, now with
        // the ID and token from the answer, and not a second one.
        QCOMPARE(user, s.manager->tempUser());
        QCOMPARE(user->ID(), 42);
        QCOMPARE(user->apiToken(), u"tok"_s);
        QCOMPARE(user->pavlexUrl(), u"media.example"_s);
        QCOMPARE(s.notifications.count(kNotificationDidFinishLoggingIn), 1);
        QCOMPARE(s.notifications.last(kNotificationDidFinishLoggingIn).toJsonObject(),
                 signInAnswer());
        // Signing in without "Remember me" forgets the account remembered before.
        QCOMPARE(s.accounts->rememberedUser(), remember ? user : UserPtr());
        // The plain address worked, so the next start mustn't go to "/v2".
        QVERIFY(!s.preferences->shouldUseV2());
    }

    void failedRequestIsRetriedOnV2()
    {
        SessionFixture s;
        s.manager->loginWithPavlexUrl(u"h:8443"_s, u"demo"_s, u"pw"_s, true);
        // The first failure stays silent. The session switches to "/v2" and sends the same name
        // and password again at once, so two sign-ins are recorded and no failure is posted.
        s.serverDelegate()->didFinishLoggingInWithResult(requestFailure(u"404"_s), false);
        QCOMPARE(s.notifications.count(kNotificationDidFailLoggingIn), 0);
        QVERIFY(s.manager->isUsingV2());
        QCOMPARE(s.server->logins.size(), 2);
        QCOMPARE(s.server->logins[1].baseUrl, u"h:8443/v2"_s);
        QCOMPARE(s.server->logins[1].username, u"demo"_s);
        QCOMPARE(s.server->logins[1].password, u"pw"_s);

        // Only now, after the second address has worked, is the choice checked in the stored
        // preferences.
        s.serverDelegate()->didFinishLoggingInWithResult(signInAnswer(), true);
        QVERIFY(s.manager->isUsingV2());
        QVERIFY(s.preferences->shouldUseV2()); // the next start goes to "/v2" at once
        QCOMPARE(s.notifications.count(kNotificationDidFinishLoggingIn), 1);
    }

    void failureOnBothVariantsPostsOnce()
    {
        SessionFixture s;
        s.manager->loginWithPavlexUrl(u"h"_s, u"demo"_s, u"pw"_s, true);
        s.serverDelegate()->didFinishLoggingInWithResult(requestFailure(u"first"_s), false);
        const auto second = requestFailure(u"second"_s);
        // The session is already on "/v2", so there is no third try. The error that gets posted is
        // the one from the last attempt, and the first one isn't reported.
        s.serverDelegate()->didFinishLoggingInWithResult(second, false);
        QCOMPARE(s.server->logins.size(), 2);
        QCOMPARE(s.notifications.count(kNotificationDidFailLoggingIn), 1);
        QCOMPARE(s.notifications.last(kNotificationDidFailLoggingIn).value<ErrorResponsePtr>(),
                 second);
        // Nothing of the failed attempt may stay behind: not the pending user, the password or a
        // stored account, even though "remember" was true.
        QVERIFY(!s.manager->tempUser());
        QVERIFY(!s.manager->hasTempPwd());
        QVERIFY(!s.manager->loggedinUser());
        QVERIFY(!s.accounts->rememberedUser());
    }

    void refusalIsNotRetried()
    {
        SessionFixture s;
        s.manager->loginWithPavlexUrl(u"h"_s, u"demo"_s, u"wrong"_s, false);
        // The server did answer, so the address was right and the same wrong password isn't sent
        // to "/v2" as well.
        s.serverDelegate()->didFinishLoggingInWithResult(refusal(u"Bad password"_s), false);
        QCOMPARE(s.server->logins.size(), 1);
        QVERIFY(!s.manager->isUsingV2());
        QCOMPARE(s.notifications.count(kNotificationDidFailLoggingIn), 1);
        QVERIFY(!s.manager->tempUser());
    }

    void newSignInStartsOnThePlainAddress()
    {
        auto preferences = std::make_shared<MemoryPreferencesStore>();
        preferences->setShouldUseV2(true);
        SessionFixture s(makeUser(u"h"_s, u"u"_s, 1, u"t"_s), preferences);
        // The stored "/v2" choice belongs to the old server. A new sign-in begins without it, and
        // the address becomes "other" and not "other/v2"; a failed request can still lead back to
        // "/v2".
        s.manager->loginWithPavlexUrl(u"other"_s, u"u"_s, u"p"_s, true);
        QVERIFY(!s.manager->isUsingV2());
        QCOMPARE(s.server->logins.constLast().baseUrl, u"other"_s);
    }

    void logout()
    {
        auto preferences = std::make_shared<MemoryPreferencesStore>();
        preferences->setShouldUseV2(true);
        SessionFixture s(makeUser(u"h"_s, u"u"_s, 1, u"t"_s), preferences);
        // Signing out also clears what is stored, both the account and the "/v2" choice. Otherwise
        // the next start would sign in again by itself.
        s.manager->logout();
        QVERIFY(!s.manager->loggedinUser());
        QVERIFY(!s.manager->shouldRememberUser());
        QVERIFY(!s.manager->isUsingV2());
        QVERIFY(!s.preferences->shouldUseV2());
        QVERIFY(!s.accounts->rememberedUser());
        QCOMPARE(s.notifications.count(kNotificationDidFinishLoggingOut), 1);
        // The client keeps its token until the next sign-in.
        QCOMPARE(s.server->authToken(), u"t"_s);
    }

    void permissions()
    {
        SessionFixture s(makeUser(u"h"_s, u"u"_s, 9, u"t"_s));
        s.manager->loadPermissions();
        // The request carries the ID of the signed-in user, 9 here.
        QCOMPARE(s.server->permissionRequests, QList<qint32>{9});
        // One right is granted and the other denied, so a mix-up of the two keys would show.
        s.serverDelegate()
            ->didFinishLoadingPermissionsWithResult(QJsonObject{{u"hasMediaLibAccess"_s, true},
                                                                {u"hasProjectsAccess"_s, false}},
                                                    true);
        QVERIFY(s.manager->hasMediaLibAccess());
        QVERIFY(!s.manager->hasProjectsAccess());
        QCOMPARE(s.notifications.count(kNotificationDidFinishLoadingPermissions), 1);

        // A failure keeps what was known.
        s.serverDelegate()->didFinishLoadingPermissionsWithResult(refusal(u"x"_s), false);
        QVERIFY(s.manager->hasMediaLibAccess());
        QCOMPARE(s.notifications.count(kNotificationDidFailLoadingPermissions), 1);
    }

    void projectsAreSortedIgnoringCase()
    {
        SessionFixture s;
        s.manager->loadProjectList();
        QCOMPARE(s.server->projectRequests, 1);
        s.serverDelegate()->didFinishLoadingProjectList(QList<ProjectPtr>{makeProject(u"beta"_s),
                                                                          makeProject(u"Alpha"_s),
                                                                          makeProject(u"gamma"_s)},
                                                        true);
        // value() gives an empty list when the type held in the variant doesn't fit, so the type
        // named here has to match what the session posts.
        const auto posted = s.notifications.last(kNotificationDidFinishLoadingProjectList)
                                .value<QList<ProjectPtr>>();
        QStringList names;
        for (const auto &p : posted)
            names.append(p->name());
        QCOMPARE(names, (QStringList{u"Alpha"_s, u"beta"_s, u"gamma"_s}));
    }

    void catalogueFailuresArePassedOn()
    {
        SessionFixture s;
        const auto error = refusal(u"offline"_s);
        // Each of these callbacks takes either the content or an error in its first argument, and
        // the flag tells which. The session must read the flag before it unpacks the argument.
        s.serverDelegate()->didFinishLoadingMediaLibraryCategories(error, false);
        s.serverDelegate()->didFinishLoadingCreditsForCategory(error, false);
        s.serverDelegate()->didFinishLoadingTagsForCategory(error, false);
        s.serverDelegate()->didFinishLoadingProjectList(error, false);
        s.serverDelegate()->didFinishLoadingFoldersForProject(error, false);
        for (const auto &name : {kNotificationDidFailLoadingMediaLibraryCategories,
                                 kNotificationDidFailLoadngCreditsForCategory,
                                 kNotificationDidFailLoadingTagsForCategory,
                                 kNotificationDidFailLoadingProjectList,
                                 kNotificationDidFailLoadingFoldersForProject}) {
            QCOMPARE(s.notifications.count(name), 1);
            // Shared pointers are compared by address, so the session has to pass on the very
            // error it was given, not a copy.
            QCOMPARE(s.notifications.last(name).value<ErrorResponsePtr>(), error);
        }
        // Tags keep the order in which they arrive, "b" before "a", whereas projects are sorted.
        s.serverDelegate()->didFinishLoadingTagsForCategory(QStringList{u"b"_s, u"a"_s}, true);
        QCOMPARE(s.notifications.last(kNotificationDidFinishLoadingTagsForCategory).toStringList(),
                 (QStringList{u"b"_s, u"a"_s}));
    }

    void requestsArePassedThrough()
    {
        SessionFixture s;
        s.manager->loadMediaLibraryCategories();
        // Null is enough as the argument here, since the checks below look only at how many
        // requests reached the client.
        s.manager->loadCreditsForCategory(nullptr);
        s.manager->loadTagsForCategory(nullptr);
        s.manager->loadFoldersForProject(nullptr);
        s.manager->checkTaggingOption();
        s.manager->checkForNorvUpdates();
        s.manager->getQuota();
        QCOMPARE(s.server->categoryRequests, 1);
        QCOMPARE(s.server->creditRequests, 1);
        QCOMPARE(s.server->tagRequests, 1);
        QCOMPARE(s.server->folderRequests, 1);
        QCOMPARE(s.server->taggingRequests, 1);
        QCOMPARE(s.server->updateRequests, 1);
        QCOMPARE(s.server->quotaRequests, 1);
    }

    void folderTreeOrder_data()
    {
        QTest::addColumn<QList<FolderPtr>>("folders");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<int>>("depths");
        const auto root = [] { return makeFolder(u"R"_s, 1000000, -1); };
        // The expected order is what results from putting each folder directly behind its parent:
        // R, then R A, then R B A, then R B A A1. A sibling that comes later in the list therefore
        // ends up in front.
        QTest::newRow("children reversed, each followed by its own")
            << QList<FolderPtr>{root(),
                                makeFolder(u"A"_s, 1, 1000000),
                                makeFolder(u"B"_s, 2, 1000000),
                                makeFolder(u"A1"_s, 3, 1)}
            << QStringList{u"R"_s, u"B"_s, u"A"_s, u"A1"_s} << QList<int>{0, 1, 1, 2};
        // A1 can't be placed until A is there, so it has to wait for a later pass. The result is
        // the same as in the row above.
        QTest::newRow("child listed before its parent")
            << QList<FolderPtr>{root(),
                                makeFolder(u"A1"_s, 3, 1),
                                makeFolder(u"A"_s, 1, 1000000),
                                makeFolder(u"B"_s, 2, 1000000)}
            << QStringList{u"R"_s, u"B"_s, u"A"_s, u"A1"_s} << QList<int>{0, 1, 1, 2};
        // No folder in the list has the ID 77, so "lost" can't be placed and is missing from the
        // result.
        QTest::newRow("unknown parent is left out")
            << QList<FolderPtr>{root(), makeFolder(u"A"_s, 1, 1000000), makeFolder(u"lost"_s, 5, 77)}
            << QStringList{u"R"_s, u"A"_s} << QList<int>{0, 1};
        // X and Y name each other as parent, so neither can be reached from a root. The ordering
        // has to stop when nothing more can be placed, or it would go on forever.
        QTest::newRow("cycle is left out")
            << QList<FolderPtr>{root(), makeFolder(u"X"_s, 8, 9), makeFolder(u"Y"_s, 9, 8)}
            << QStringList{u"R"_s} << QList<int>{0};
        // Roots aren't reversed as children are: "top" stays behind R, and T1 follows its own root
        // with depth 1.
        QTest::newRow("several roots keep their order")
            << QList<FolderPtr>{root(), makeFolder(u"top"_s, 4, -1), makeFolder(u"T1"_s, 6, 4)}
            << QStringList{u"R"_s, u"top"_s, u"T1"_s} << QList<int>{0, 0, 1};
    }

    void folderTreeOrder()
    {
        QFETCH(QList<FolderPtr>, folders);
        QFETCH(QStringList, order);
        QFETCH(QList<int>, depths);
        SessionFixture s;
        s.serverDelegate()->didFinishLoadingFoldersForProject(folders, true);
        const auto posted = s.notifications.last(kNotificationDidFinishLoadingFoldersForProject)
                                .value<QList<FolderPtr>>();
        QStringList names;
        QList<int> gotDepths;
        // makeFolder() sets no depth, so the values read here were written by the session while it
        // ordered the folders.
        for (const auto &f : posted) {
            names.append(f->name());
            gotDepths.append(f->depthIndex());
        }
        QCOMPARE(names, order);
        QCOMPARE(gotDepths, depths);
    }

    void deepChainTakesManyPasses()
    {
        // A chain listed deepest first needs one pass per level.
        QList<FolderPtr> folders{makeFolder(u"R"_s, 0, -1)};
        // The root has the ID 0, and folder n has the parent n - 1. Folder 200 comes first in the
        // list but can only be placed after the 199 others, so a small fixed limit on the passes
        // would lose folders.
        for (int level = 200; level >= 1; --level)
            folders.append(makeFolder(QString::number(level), level, level - 1));
        const auto ordered = DataManager::foldersInTreeOrder(folders);
        // The 200 folders and the root make 201, and since the chain never branches, the depth of
        // the last one equals its ID.
        QCOMPARE(ordered.size(), 201);
        QCOMPARE(ordered.constLast()->depthIndex(), 200);
        // In this chain the position of a folder is also its ID, so 150 is found at 150. An ID
        // that isn't in the list gives -1.
        QCOMPARE(DataManager::indexOfParentFolder(150, ordered), 150);
        QCOMPARE(DataManager::indexOfParentFolder(4242, ordered), -1);
    }

    void quotaConversion()
    {
        SessionFixture s;
        // What is used comes first in both lines.
        QTest::ignoreMessage(QtDebugMsg, "Quota values: 1048576 / 2");
        // QTest fails the test if an announced message doesn't appear, so the wording and the
        // order of the two values are part of what is checked.
        QTest::ignoreMessage(QtDebugMsg, "Byte values: 1073741824.000000 / 2147483648.000000");
        // The two values come in different units and types. The total is multiplied by 1024 three
        // times, so 2 gives 2147483648 bytes; the used amount is text and is multiplied by 1024
        // once, so "1048576" gives 1073741824 bytes.
        s.serverDelegate()->didFinishLoadingQuotaInfo(QJsonObject{{u"total"_s, 2},
                                                                  {u"used"_s, u"1048576"_s}},
                                                      true);
        QCOMPARE(s.manager->storageQuota(), 2147483648.0);
        QCOMPARE(s.manager->storageUsed(), 1073741824.0);
        // A failed answer keeps what was known.
        s.serverDelegate()->didFinishLoadingQuotaInfo({}, false);
        QCOMPARE(s.manager->storageQuota(), 2147483648.0);
        QCOMPARE(s.manager->storageUsed(), 1073741824.0);
    }

    // Every notification of the session comes with its typed signal, emitted right after it
    // and carrying the same content.
    void typedSignalsFollowTheirNotifications()
    {
        SessionFixture s;
        DataManager *dm = s.manager.get();
        SignalLog log;
        // The connections are made before anything happens in the session. A signal that isn't
        // followed here would be missing from the list compared at the end.
        log.follow(dm, &DataManager::loggedIn);
        log.follow(dm, &DataManager::loginFailed);
        log.follow(dm, &DataManager::loggedOut);
        log.follow(dm, &DataManager::permissionsLoaded);
        log.follow(dm, &DataManager::permissionsFailed);
        log.follow(dm, &DataManager::newVersionAvailable);
        log.follow(dm, &DataManager::mediaLibraryCategoriesLoaded);
        log.follow(dm, &DataManager::mediaLibraryCategoriesFailed);
        log.follow(dm, &DataManager::creditsLoaded);
        log.follow(dm, &DataManager::creditsFailed);
        log.follow(dm, &DataManager::tagsLoaded);
        log.follow(dm, &DataManager::tagsFailed);
        log.follow(dm, &DataManager::managedTaggingAnnounced);
        log.follow(dm, &DataManager::projectListLoaded);
        log.follow(dm, &DataManager::projectListFailed);
        log.follow(dm, &DataManager::foldersLoaded);
        log.follow(dm, &DataManager::foldersFailed);
        log.follow(dm, &DataManager::detailsLoaded);
        log.follow(dm, &DataManager::toolFailed);
        log.follow(dm, &DataManager::processingStarted);
        log.follow(dm, &DataManager::mediaLibraryUploadStarted);
        log.follow(dm, &DataManager::localEncodeStarted);
        log.follow(dm, &DataManager::encodedPercentChanged);
        log.follow(dm, &DataManager::encodingProblemOccurred);
        log.follow(dm, &DataManager::outOfDiskSpace);
        log.follow(dm, &DataManager::uploadedPercentChanged);
        log.follow(dm, &DataManager::uploadFinished);
        log.follow(dm, &DataManager::uploadFailed);
        // The log keeps only names, so these spies record the arguments of a few signals for the
        // checks on content.
        QSignalSpy loggedIn(dm, &DataManager::loggedIn);
        QSignalSpy credits(dm, &DataManager::creditsLoaded);
        QSignalSpy foldersFailed(dm, &DataManager::foldersFailed);
        QSignalSpy problems(dm, &DataManager::encodingProblemOccurred);
        QSignalSpy uploadFailed(dm, &DataManager::uploadFailed);

        dm->loginWithPavlexUrl(u"media.example"_s, u"demo"_s, u"pw"_s, false);
        ServerDelegate *server = s.serverDelegate();
        server->didFinishLoggingInWithResult(signInAnswer(), true);
        QTRY_COMPARE(loggedIn.size(), 1);
        QCOMPARE(loggedIn.first().first().toJsonObject(), signInAnswer());
        // A second sign-in is started so that the refusal after it answers a pending request, as
        // it would in use.
        dm->loginWithPavlexUrl(u"media.example"_s, u"demo"_s, u"pw"_s, false);
        server->didFinishLoggingInWithResult(refusal(u"no"_s), false);
        server->didFinishLoadingPermissionsWithResult(QJsonObject{}, true);
        server->didFinishLoadingPermissionsWithResult(refusal(u"no"_s), false);
        // The server client posts these two itself before it reports the answer.
        NotificationCenter::defaultCenter().post(kNotificationNewVersionAvailable);
        server->didCheckForUpdates(true, nullptr);
        // An answer of "no new version" must not fire a signal, and the same holds for the tagging
        // answer of false below. An extra signal would add an entry to the log.
        server->didCheckForUpdates(false, nullptr);
        NotificationCenter::defaultCenter().post(kNotificationIsManagedTagging);
        server->didCheckTaggingOption(true);
        server->didCheckTaggingOption(false);
        const auto error = refusal(u"offline"_s);
        server->didFinishLoadingMediaLibraryCategories(QList<MediaLibraryCategoryPtr>{}, true);
        server->didFinishLoadingMediaLibraryCategories(error, false);
        auto credit = std::make_shared<Credit>();
        // The last argument, 7, is the category the answer belongs to. It has to come out again as
        // the second argument of the signal.
        server->didFinishLoadingCreditsForCategory(QList<CreditPtr>{credit}, true, 7);
        server->didFinishLoadingCreditsForCategory(error, false, 7);
        server->didFinishLoadingTagsForCategory(QStringList{u"a"_s}, true, 7);
        server->didFinishLoadingTagsForCategory(error, false, 7);
        server->didFinishLoadingProjectList(QList<ProjectPtr>{}, true);
        server->didFinishLoadingProjectList(error, false);
        // For folders the extra number is the project, and it is passed on in the same way, on
        // failure too.
        server->didFinishLoadingFoldersForProject(QList<FolderPtr>{}, true, 3);
        server->didFinishLoadingFoldersForProject(error, false, 3);
        auto probed = std::make_shared<File>();
        s.encoderDelegate()->didFailToRunTool(probed, u"ffprobe could not be started"_s);
        s.encoderDelegate()->didFinishLoadingDetailsForFile(probed);
        dm->logout();
        // Everything up to the sign-out makes 19 entries, one for each signal expected so far.
        // Checking the count here separates a fault in these answers from one in the runs that
        // follow.
        QTRY_COMPARE(log.heard.size(), 19);

        // An upload run that ends well, one that fails, and a local run.
        auto document = std::make_shared<File>();
        // There is no file at this path, so the size is set by hand.
        document->setUrl(QUrl::fromLocalFile(u"/nonexistent/doc.pdf"_s));
        document->setSize(1000);
        // The last argument chooses the media library. The first run therefore also announces a
        // media library upload, while the second run passes false and doesn't.
        dm->startUploadProcessForFiles({document}, {}, true);
        QCOMPARE(s.server->batches.size(), 1);
        // Reporting the file before its batch is what brings in the entry for the uploaded
        // percentage. The batch is found through the ID that the fake client recorded last.
        server->didFinishUploadingFileInBatch(s.server->batches.last().id, document, true);
        server->didFinishUploadingBatch(s.server->batches.last().id, nullptr, true);
        dm->startUploadProcessForFiles({document}, {}, false);
        // This time the batch ends with an error and no file is reported, so the run gives only a
        // start and a failure.
        server->didFinishUploadingBatch(s.server->batches.last().id, error, false);
        // Builds a video with its detail already filled in, because nothing at that path could be
        // probed.
        const auto makeVideo = [](const QString &name) {
            auto file = std::make_shared<File>();
            file->setUrl(QUrl::fromLocalFile(u"/nonexistent/"_s + name));
            file->setIsVideo(true);
            auto detail = std::make_shared<VideoDetail>();
            detail->setDuration(1000);
            file->setVideoDetail(detail);
            return file;
        };
        const FilePtr video = makeVideo(u"clip.mov"_s);
        const FilePtr second = makeVideo(u"second.mov"_s);
        // With a second clip in the list, the run still has work left after the problem with the
        // first, so the full disk is reported in the middle of a run.
        dm->startLocalEncodeForFiles({video, second},
                                     QUrl::fromLocalFile(s.work.filePath(u"out"_s)));
        s.encoderDelegate()->didOccureProblemWhileEncodingFile(video, false);
        s.encoderDelegate()->didRanOutOfSpaceOnDisk();

        // The list fixes the order as well as the pairing. Note that a media library upload is
        // announced after the start of processing, but a local encode before it.
        QCOMPARE(log.heard,
                 (QStringList{kNotificationDidFinishLoggingIn,
                              kNotificationDidFailLoggingIn,
                              kNotificationDidFinishLoadingPermissions,
                              kNotificationDidFailLoadingPermissions,
                              kNotificationNewVersionAvailable,
                              kNotificationIsManagedTagging,
                              kNotificationDidFinishLoadingMediaLibraryCategories,
                              kNotificationDidFailLoadingMediaLibraryCategories,
                              kNotificationDidFinishLoadngCreditsForCategory,
                              kNotificationDidFailLoadngCreditsForCategory,
                              kNotificationDidFinishLoadingTagsForCategory,
                              kNotificationDidFailLoadingTagsForCategory,
                              kNotificationDidFinishLoadingProjectList,
                              kNotificationDidFailLoadingProjectList,
                              kNotificationDidFinishLoadingFoldersForProject,
                              kNotificationDidFailLoadingFoldersForProject,
                              kNotificationDidFailToRunTool,
                              kNotificationDidFinishLoadingDetailsForFile,
                              kNotificationDidFinishLoggingOut,
                              kNotificationDidStartProcessing,
                              kNotificationIsMediaLibraryUpload,
                              kNotificationDidChangeUploadedPercent,
                              kNotificationDidFinishUploading,
                              kNotificationDidStartProcessing,
                              kNotificationDidFailUploading,
                              kNotificationIsLocalEncode,
                              kNotificationDidStartProcessing,
                              kNotificationDidOccureProblemWhileEncoding,
                              kNotificationDidRanOutOfSpaceOnDisk}));
        // The log has shown that the signals fired in order; these checks show that they carried
        // the content and the IDs handed to the callbacks.
        QCOMPARE(credits.first().at(0).value<QList<CreditPtr>>(), QList<CreditPtr>{credit});
        QCOMPARE(credits.first().at(1).toInt(), 7);
        QCOMPARE(foldersFailed.first().at(0).value<ErrorResponsePtr>(), error);
        QCOMPARE(foldersFailed.first().at(1).toInt(), 3);
        QCOMPARE(problems.first().first().value<FilePtr>(), video);
        QCOMPARE(uploadFailed.first().first().value<ErrorResponsePtr>(), error);
    }

    void probesGoToTheEncodersPool()
    {
        SessionFixture s;
        auto file = std::make_shared<File>();
        s.manager->addVideoDetailsToFileIfNeeded(file);
        s.manager->addVideoDetailsToFileIfNeeded(file); // every call probes
        // The encoder has no other way to probe: every probe goes to the pool.
        QCOMPARE(s.encoder->backgroundProbes, (QList<FilePtr>{file, file}));
        // The encoder reports the finished probe through its delegate, and the session posts it
        // with the same file object.
        s.encoderDelegate()->didFinishLoadingDetailsForFile(file);
        QCOMPARE(s.notifications.last(kNotificationDidFinishLoadingDetailsForFile).value<FilePtr>(),
                 file);
    }

    void preferenceSetters()
    {
        SessionFixture s;
        // One call must reach three places: the session's own answer, the stored preferences, and
        // the answer the encoder gets when it asks its delegate.
        s.manager->setAudioFormat(u"mp3"_s);
        QVERIFY(s.manager->shouldEncodeAudioFilesAsMP3());
        QVERIFY(s.preferences->audioMP3());
        QVERIFY(s.encoderDelegate()->shouldEncodeAudioFilesAsMP3());
        // Any other spelling isn't ignored but turns the setting off again, in the session and in
        // the stored preferences.
        s.manager->setAudioFormat(u"MP3"_s); // exact comparison
        QVERIFY(!s.manager->shouldEncodeAudioFilesAsMP3());
        QVERIFY(!s.preferences->audioMP3());
        s.manager->setAlwaysPreserveOriginal(true);
        QVERIFY(s.preferences->alwaysPreserveOriginal());
        s.manager->setLastPrefsPane(u"prefsAudioTab"_s);
        QCOMPARE(s.preferences->lastPrefsPane(), u"prefsAudioTab"_s);
        // The profile is stored as soon as it is set, with no separate step for saving.
        s.manager->setProfileWithName(u"Ultra"_s);
        QCOMPARE(s.manager->selectedProfile(), u"Ultra"_s);
        QCOMPARE(s.preferences->selectedProfile(), u"Ultra"_s);
    }
};

QTEST_GUILESS_MAIN(TestDataManager)
#include "tst_datamanager.moc"
