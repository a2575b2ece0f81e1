#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <chrono>
#include <optional>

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
    // kMissingArgumentCode, or the secret store's own code (QKeychain::Error).
    int code = 0;
    // A description for the log; never contains the secret.
    QString message;
};

// Stateless operations on the Secret Service through QtKeychain. Each call waits for the
// service, but never longer than timeout(): a missing, locked or hung service makes the
// call fail instead of freezing the program. After one timeout the service is taken as
// unresponsive and later calls of the run fail at once. There is no plain-text fallback.
class BCCKeychain final
{
public:
    BCCKeychain() = delete;

    // Finds the item; a missing item yields nothing without an error, any other failure
    // nothing and an error.
    static std::optional<BCCKeychainItem> getKeychainItemReferenceForUsername(
        const QString &username, const QString &serviceName, BCCKeychainError *error = nullptr);
    static std::optional<QByteArray> getPasswordDataForUsername(const QString &username,
                                                                const QString &serviceName,
                                                                BCCKeychainError *error = nullptr);
    // The secret decoded as UTF-8.
    static std::optional<QString> getPasswordStringForUsername(const QString &username,
                                                               const QString &serviceName,
                                                               BCCKeychainError *error = nullptr);

    // Replaces the secret of the item, or adds the item when there is none. An existing item
    // is always updated, whatever updateExisting says.
    static bool storeUsername(const QString &username,
                              const QByteArray &passwordData,
                              const QString &serviceName,
                              bool updateExisting,
                              BCCKeychainError *error = nullptr);
    static bool storeUsername(const QString &username,
                              const QString &passwordString,
                              const QString &serviceName,
                              bool updateExisting,
                              BCCKeychainError *error = nullptr);

    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);
    // Forgets an earlier timeout, so that the service is asked again (tests).
    static void resetUnresponsiveService();
};
