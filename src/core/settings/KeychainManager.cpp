/*
 * Keeps the remembered user as a JSON text in the keychain and runs the keychain operations one at
 * a time, in the order they were asked for. The public calls wrap their work in an operation and
 * put it in a queue; each operation gets a callback that starts the following one once its own
 * answer is in. Handlers are tied to m_guard, so answers arriving after the manager is gone are
 * dropped instead of reaching a dead object.
 */
#include "settings/KeychainManager.h"

#include "model/User.h"
#include "model/ValidObjects.h"
#include "settings/BCCKeychain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace Qt::StringLiterals;

KeychainManager &KeychainManager::sharedInstance()
{
    static KeychainManager instance;
    return instance;
}

KeychainManager::KeychainManager(const QString &serviceName)
    : m_serviceName(serviceName)
    , m_guard(std::make_unique<QObject>())
{}

KeychainManager::~KeychainManager() = default;

// An operation must call the callback it is given exactly once, or the queue stalls. Example: on
// an idle manager a save starts at once and sets m_running; a read asked for meanwhile only waits,
// starts when the save calls next, and so sees the saved text.
void KeychainManager::enqueue(Operation operation)
{
    m_operations.push_back(std::move(operation));
    if (!m_running)
        runNext();
}

void KeychainManager::runNext()
{
    if (m_operations.empty()) {
        m_running = false;
        return;
    }
    m_running = true;
    // Taken off the queue before it runs, so the front is already the following operation when
    // next is called.
    Operation operation = std::move(m_operations.front());
    m_operations.pop_front();
    // Every operation's handler runs from the event loop, so this never recurses deeply.
    operation([this] { runNext(); });
}

// Null means that no user is remembered; a text that is not empty gives a user even when its
// fields are missing.
UserPtr KeychainManager::userFromText(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    // Text that is not a JSON object reads as an empty object: every field stays empty.
    const QJsonObject info = QJsonDocument::fromJson(text.toUtf8()).object();
    auto user = std::make_shared<User>();
    user->setUsername(ValidObjects::stringForKey(info, u"username"_s));
    user->setID(ValidObjects::intForKey(info, u"userID"_s));
    user->setPavlexUrl(ValidObjects::stringForKey(info, u"pavlexUrl"_s));
    user->setApiToken(ValidObjects::stringForKey(info, u"apiToken"_s));
    return user;
}

void KeychainManager::rememberedUser(QObject *context, UserHandler done)
{
    itemForKey(kUserInfoKey, context, [done](const QString &text) { done(userFromText(text)); });
}

// The keys must match those userFromText() reads, or the field is lost on the next start.
QByteArray KeychainManager::userInfoText(const User &user)
{
    const QJsonObject info{{u"userID"_s, user.ID()},
                           {u"pavlexUrl"_s, user.pavlexUrl()},
                           {u"username"_s, user.username()},
                           {u"apiToken"_s, user.apiToken()}};
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

void KeychainManager::saveUserInfoForUser(const UserPtr &user, StoreHandler done)
{
    if (!user) {
        // Answered from the event loop like a real save, but outside the queue, so this answer can
        // overtake operations still waiting.
        if (done)
            QMetaObject::invokeMethod(
                m_guard.get(), [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    saveItem(QString::fromUtf8(userInfoText(*user)), kUserInfoKey, std::move(done));
}

void KeychainManager::deleteDataSavedInKeychain(StoreHandler done)
{
    deleteItemForKey(kUserInfoKey, std::move(done));
}

// A missing item, a failed read and an empty secret all reach done as an empty text. Unlike the
// store handlers, done is called without a check and has to be callable.
void KeychainManager::itemForKey(const QString &key, QObject *context, TextHandler done)
{
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    enqueue([this, key, guard, hasContext, done](std::function<void()> next) {
        BCCKeychain::getPasswordStringForUsername(key,
                                                  m_serviceName,
                                                  m_guard.get(),
                                                  [guard,
                                                   hasContext,
                                                   done,
                                                   next](const std::optional<QString> &text,
                                                         const BCCKeychainError &) {
                                                      // A caller that has gone misses its answer, but next
                                                      // still runs, so the operations behind it are not
                                                      // held up.
                                                      if (!hasContext || guard)
                                                          done(text.value_or(QString()));
                                                      next();
                                                  });
    });
}

// Does not queue itself: call it only from inside a running operation, whose next it takes over.
void KeychainManager::store(const QString &text,
                            const QString &key,
                            const StoreHandler &done,
                            const std::function<void()> &next)
{
    BCCKeychain::storeUsername(key,
                               text,
                               m_serviceName,
                               true,
                               m_guard.get(),
                               [this, done, next](bool stored, const BCCKeychainError &error) {
                                   // Set before done runs, so the handler can already look up the
                                   // reason; a later success leaves the text as it is.
                                   if (!stored)
                                       m_lastStoreFailure = error.message;
                                   if (done)
                                       done(stored);
                                   next();
                               });
}

void KeychainManager::saveItem(const QString &text, const QString &key, StoreHandler done)
{
    enqueue([this, text, key, done](std::function<void()> next) { store(text, key, done, next); });
}

void KeychainManager::deleteItemForKey(const QString &key, StoreHandler done)
{
    // Writing is what makes a desktop's secret service set up a keyring (and ask the user
    // for its password), so nothing is written where there is nothing to forget: no item, or
    // an item that is empty already. A read that fails still leads to the write.
    enqueue([this, key, done](std::function<void()> next) {
        BCCKeychain::getPasswordDataForUsername(
            key,
            m_serviceName,
            m_guard.get(),
            [this, key, done, next](const std::optional<QByteArray> &secret,
                                    const BCCKeychainError &error) {
                // A missing item comes back with code 0 and no secret, so it counts as forgotten;
                // a failed read has another code and goes on to the write.
                const bool nothingToForget = error.code == 0 && (!secret || secret->isEmpty());
                if (nothingToForget) {
                    if (done)
                        done(true);
                    next();
                    return;
                }
                // Passing next along keeps the read and the write one operation, so no other
                // queued call gets between them.
                store(QString::fromLatin1(""), key, done, next);
            });
    });
}
