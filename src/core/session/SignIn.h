#pragma once

#include "server/ServerDelegate.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccountStore;
class PreferencesStore;
class ServerInterface;
class User;
using UserPtr = std::shared_ptr<User>;

// Who is signed in and against which server: the remembered account, a sign-in in progress
// (with its single retry on the "/v2" addresses), sign-out. It addresses the server client and
// writes the account store and the "shouldUseV2" preference; the session posts what it says.
class SignIn final
{
public:
    SignIn(ServerInterface *server, AccountStore *accounts, PreferencesStore *preferences);

    // Asks the account store for the remembered account and takes it, if any: signed in
    // without asking the server. `restored` runs once the store has answered (at once for a
    // store in memory, from the event loop for the keychain); nothing runs after this object
    // is gone.
    void restoreRememberedAccount(std::function<void()> restored = {});
    // Called when "Remember me" was asked for and the account store could not keep the
    // account, with the store's reason (possibly empty).
    void setNotRememberedHandler(std::function<void(const QString &why)> handler)
    {
        m_notRemembered = std::move(handler);
    }

    bool shouldAutoLogin() const { return m_loggedinUser != nullptr; }
    void login(const QString &pavlexUrl,
               const QString &username,
               const QString &password,
               bool shouldRememberUser);

    enum class Outcome {
        SignedIn, // the account is stored as asked; post the answer
        Retrying, // the "/v2" request is out; post nothing
        Failed,   // post the failure
    };
    // With SignedIn, the account is being stored (or forgotten) as asked; `stored` runs once
    // the store has answered, and that is when the answer is to be posted.
    Outcome loginAnswered(const ServerResult<QJsonObject> &result,
                          bool success,
                          ErrorResponsePtr *error,
                          std::function<void()> stored = {});
    // `forgotten` runs once the store has forgotten the account.
    void logout(std::function<void()> forgotten = {});

    UserPtr loggedinUser() const { return m_loggedinUser; }
    void setLoggedinUser(const UserPtr &user) { m_loggedinUser = user; }
    UserPtr tempUser() const { return m_tempUser; }
    QString tempPwd() const { return m_tempPwd.value_or(QString()); }
    bool hasTempPwd() const { return m_tempPwd.has_value(); }
    bool shouldRememberUser() const { return m_shouldRememberUser; }
    void setShouldRememberUser(bool remember) { m_shouldRememberUser = remember; }
    bool isUsingV2() const { return m_isUsingV2; }
    // True re-addresses the server client to the host followed by "/v2".
    void setIsUsingV2(bool isUsingV2);

private:
    ServerInterface *m_server = nullptr;
    AccountStore *m_accounts = nullptr;
    std::function<void(const QString &why)> m_notRemembered;
    PreferencesStore *m_preferences = nullptr;
    UserPtr m_loggedinUser;
    UserPtr m_tempUser;
    // The password of a sign-in in progress; memory only, and only until the attempt ends.
    std::optional<QString> m_tempPwd;
    bool m_shouldRememberUser = false;
    bool m_isUsingV2 = false;
    // The store's late answers check this, so that none reaches a sign-in that is gone.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
