#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// A generic-password item of the Secret Service, named by account and service.
struct BCCKeychainItem
{
    QString username;
    QString serviceName;
    QByteArray passwordData;
};

struct BCCKeychainError
{
    static constexpr QLatin1StringView kDomain{"BCCKeychainErrorDomain"};
    // The account, the service or the secret was missing.
    static constexpr int kMissingArgumentCode = -2000;

    QString domain = kDomain;
    // 0 (no error), kMissingArgumentCode, or the secret store's own code (QKeychain::Error).
    int code = 0;
    // A description for the log; never contains the secret.
    QString message;
};

// Stateless operations on the Secret Service through QtKeychain's jobs, asynchronous: each
// call returns at once and its handler runs exactly once, later, from the main thread's event
// loop (never from inside the call), unless `context` is destroyed first. Nothing waits for
// the service. An operation the service does not answer within timeout() makes the service
// be asked a question it answers at once: when it answers, it is busy (a prompt for a first
// keyring's password or an unlock is the user's work) and the operation waits without a time
// limit; when it does not, the operation fails, the service is taken as unresponsive and later
// calls of the run fail at once, so start-up waits for a hung service at most once. There is
// no plain-text fallback.
//
// Main thread only.
class BCCKeychain final
{
public:
    using ReadHandler = std::function<void(const std::optional<QByteArray> &secret,
                                           const BCCKeychainError &error)>;
    using StringHandler = std::function<void(const std::optional<QString> &secret,
                                             const BCCKeychainError &error)>;
    using ItemHandler = std::function<void(const std::optional<BCCKeychainItem> &item,
                                           const BCCKeychainError &error)>;
    using StoreHandler = std::function<void(bool stored, const BCCKeychainError &error)>;

    BCCKeychain() = delete;

    // Finds the item; a missing item yields nothing without an error, any other failure
    // nothing and an error.
    static void getKeychainItemReferenceForUsername(const QString &username,
                                                    const QString &serviceName,
                                                    QObject *context,
                                                    ItemHandler done);
    static void getPasswordDataForUsername(const QString &username,
                                           const QString &serviceName,
                                           QObject *context,
                                           ReadHandler done);
    // The secret decoded as UTF-8.
    static void getPasswordStringForUsername(const QString &username,
                                             const QString &serviceName,
                                             QObject *context,
                                             StringHandler done);

    // Replaces the secret of the item, or adds the item when there is none. An existing item
    // is always updated, whatever updateExisting says.
    static void storeUsername(const QString &username,
                              const QByteArray &passwordData,
                              const QString &serviceName,
                              bool updateExisting,
                              QObject *context,
                              StoreHandler done);
    static void storeUsername(const QString &username,
                              const QString &passwordString,
                              const QString &serviceName,
                              bool updateExisting,
                              QObject *context,
                              StoreHandler done);

    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);
    // Forgets an earlier timeout, so that the service is asked again (tests).
    static void resetUnresponsiveService();
    // Jobs started and not yet ended: those waiting for the service's answer, and those the
    // service never answered.
    static int heldJobCount();
    // At the end of the program, on the main thread: frees the jobs the service never
    // answered. A keychain call after this works as before.
    static void shutdown();
};
