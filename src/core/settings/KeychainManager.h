#pragma once

#include <QLatin1StringView>
#include <QString>

#include <memory>

class User;
using UserPtr = std::shared_ptr<User>;

// The remembered account: one Secret Service item of service "Pavlex" and account
// "userInfo" whose secret is the JSON text {"userID", "pavlexUrl", "username", "apiToken"}.
// An item with empty text means no account is remembered. Every failure is silent here
// (and logged, without the secret, by BCCKeychain): no account, or the old item stays.
class KeychainManager final
{
public:
    static constexpr QLatin1StringView kServiceName{"Pavlex"};
    static constexpr QLatin1StringView kUserInfoKey{"userInfo"};

    static KeychainManager &sharedInstance();

    // Another service name keeps tests apart from the real item.
    explicit KeychainManager(const QString &serviceName = kServiceName);
    Q_DISABLE_COPY_MOVE(KeychainManager)

    QString serviceName() const { return m_serviceName; }

    // The remembered account, or null when none is remembered or the keychain cannot be
    // read. Text that is not JSON yields a User whose fields are all empty.
    UserPtr rememberedUser() const;
    void saveUserInfoForUser(const UserPtr &user);
    // Forgets the account by storing the empty text; the item stays.
    void deleteDataSavedInKeychain();

    // The text of the item of that account; null when absent or unreadable.
    QString itemForKey(const QString &key) const;
    void saveItem(const QString &text, const QString &key);
    void deleteItemForKey(const QString &key);

    // The secret text of a user, as saveUserInfoForUser stores it.
    static QByteArray userInfoText(const User &user);

private:
    const QString m_serviceName;
};
