#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class User;
using UserPtr = std::shared_ptr<User>;

// The remembered account: one Secret Service item of service "Pavlex" and account
// "userInfo" whose secret is the JSON text {"userID", "pavlexUrl", "username", "apiToken"}.
// An item with empty text means no account is remembered. Every failure is silent here
// (and logged, without the secret, by BCCKeychain): no account, or the old item stays.
//
// Asynchronous, main thread only: each operation returns at once and its handler (if any)
// runs once from the event loop. Operations are carried out one after the other in the
// order they were asked for, so that a read after a save sees the saved account.
class KeychainManager final
{
public:
    static constexpr QLatin1StringView kServiceName{"Pavlex"};
    static constexpr QLatin1StringView kUserInfoKey{"userInfo"};

    using UserHandler = std::function<void(const UserPtr &user)>;
    using TextHandler = std::function<void(const QString &text)>;
    // Whether the item was written.
    using StoreHandler = std::function<void(bool stored)>;

    static KeychainManager &sharedInstance();

    // Another service name keeps tests apart from the real item.
    explicit KeychainManager(const QString &serviceName = kServiceName);
    ~KeychainManager();
    Q_DISABLE_COPY_MOVE(KeychainManager)

    QString serviceName() const { return m_serviceName; }

    // The remembered account, or null when none is remembered or the keychain cannot be
    // read. Text that is not JSON yields a User whose fields are all empty. The handler is
    // dropped when `context` is destroyed first.
    void rememberedUser(QObject *context, UserHandler done);
    void saveUserInfoForUser(const UserPtr &user, StoreHandler done = {});
    // Forgets the account by storing the empty text; the item stays.
    void deleteDataSavedInKeychain(StoreHandler done = {});

    // The text of the item of that account; null when absent or unreadable.
    void itemForKey(const QString &key, QObject *context, TextHandler done);
    void saveItem(const QString &text, const QString &key, StoreHandler done = {});
    void deleteItemForKey(const QString &key, StoreHandler done = {});

    // Why the last store that failed could not be done (the service's own words, without the
    // secret); empty while none has failed.
    QString lastStoreFailure() const { return m_lastStoreFailure; }

    // The secret text of a user, as saveUserInfoForUser stores it.
    static QByteArray userInfoText(const User &user);
    // The account of a secret text, as rememberedUser reads it; null for an empty text.
    static UserPtr userFromText(const QString &text);

private:
    using Operation = std::function<void(std::function<void()> next)>;
    void enqueue(Operation operation);
    void runNext();
    // Writes the item's text, then answers `done` and goes on with `next`.
    void store(const QString &text,
               const QString &key,
               const StoreHandler &done,
               const std::function<void()> &next);

    const QString m_serviceName;
    // The context of every keychain call, so that nothing reaches a destroyed manager.
    std::unique_ptr<QObject> m_guard;
    std::deque<Operation> m_operations;
    bool m_running = false;
    QString m_lastStoreFailure;
};
