/*
 * Keeps the signed-in user, the user being tried and the server client's address in step. login()
 * starts an attempt, and each answer must be handed to loginAnswered(), which ends the attempt or
 * sends it once more to the "/v2" address. Store answers may come late, so their callbacks hold a
 * weak reference to m_alive and check it before they touch this object or call back.
 */
#include "session/SignIn.h"

#include "model/ErrorResponse.h"
#include "model/User.h"
#include "model/ValidObjects.h"
#include "server/ServerInterface.h"
#include "session/AccountStore.h"
#include "session/PreferencesStore.h"

using namespace Qt::StringLiterals;

SignIn::SignIn(ServerInterface *server, AccountStore *accounts, PreferencesStore *preferences)
    : m_server(server)
    , m_accounts(accounts)
    , m_preferences(preferences)
{}

void SignIn::restoreRememberedAccount(std::function<void()> restored)
{
    const std::weak_ptr<char> alive = m_alive;
    m_accounts->loadRememberedUser([this, alive, restored](const UserPtr &user) {
        // Has to come before any member is read, because the captured this may be gone by now.
        if (alive.expired())
            return;
        // A sign-in begun while the store was still reading wins over the remembered account.
        if (user && !m_loggedinUser && !m_tempUser) {
            m_loggedinUser = user;
            m_shouldRememberUser = true;
            m_server->setKBaseUrl(user->pavlexUrl());
            m_server->setAuthToken(user->apiToken());
            // Arriving after the preferences, it is re-addressed as they say.
            if (m_isUsingV2)
                setIsUsingV2(true);
        }
        // Runs as well when there was no account or a sign-in got ahead of it, so the caller is
        // not left waiting.
        if (restored)
            restored();
    });
}

// Passing false only clears the flag and leaves the client's address alone, which is why login()
// sets the plain address itself. With no user yet, true is just remembered until
// restoreRememberedAccount() has one to address.
void SignIn::setIsUsingV2(bool isUsingV2)
{
    m_isUsingV2 = isUsingV2;
    if (!isUsingV2)
        return;
    // The user being tried comes first, so a retry goes to the server of this attempt and not to
    // that of an earlier account. The suffix is added to the user's own URL, which stays plain, so
    // repeated calls do not pile up "/v2".
    const UserPtr user = m_tempUser ? m_tempUser : m_loggedinUser;
    if (user)
        m_server->setKBaseUrl(user->pavlexUrl() + u"/v2"_s);
}

void SignIn::login(const QString &pavlexUrl,
                   const QString &username,
                   const QString &password,
                   bool shouldRememberUser)
{
    m_shouldRememberUser = shouldRememberUser;
    m_tempUser = std::make_shared<User>();
    m_tempUser->setUsername(username);
    m_tempUser->setPavlexUrl(pavlexUrl);
    m_server->setKBaseUrl(pavlexUrl);
    m_tempPwd = password;
    // Each attempt starts on the plain address with its one retry available.
    setIsUsingV2(false);
    m_server->loginWithUsername(username, password);
}

SignIn::Outcome SignIn::loginAnswered(const ServerResult<QJsonObject> &result,
                                      bool success,
                                      ErrorResponsePtr *error,
                                      std::function<void()> stored)
{
    const QJsonObject *root = std::get_if<QJsonObject>(&result);
    // A success without a JSON body, or with no attempt under way, falls through to the failure
    // path.
    if (success && root && m_tempUser) {
        m_tempPwd.reset();
        m_tempUser->setID(ValidObjects::intForKey(*root, u"userid"_s));
        m_tempUser->setApiToken(ValidObjects::stringForKey(*root, u"api_token"_s));
        m_loggedinUser = m_tempUser;
        const std::weak_ptr<char> alive = m_alive;
        // Whether the store succeeded is ignored here: the sign-in stands even if the account
        // could not be kept.
        const auto answered = [alive, stored](bool) {
            if (!alive.expired() && stored)
                stored();
        };
        if (m_shouldRememberUser) {
            m_preferences->setShouldUseV2(m_isUsingV2);
            AccountStore *accounts = m_accounts;
            // Copied, so the callback uses the handler set at this moment; one installed later is
            // not called for this sign-in.
            const auto notRemembered = m_notRemembered;
            m_accounts->storeUserInfoForUser(m_loggedinUser,
                                             [alive, accounts, notRemembered, answered](bool kept) {
                                                 // The next start will ask again: the user is
                                                 // told by whoever shows the sign-in.
                                                 if (!kept && !alive.expired() && notRemembered)
                                                     notRemembered(accounts->lastStoreFailure());
                                                 answered(kept);
                                             });
        } else {
            m_preferences->setShouldUseV2(false);
            m_accounts->forgetRememberedUser(answered);
        }
        return Outcome::SignedIn;
    }

    // Stays null when the result holds no ErrorResponse; such an answer is not retried and the
    // caller receives a null error.
    const ErrorResponsePtr failure = std::holds_alternative<ErrorResponsePtr>(result)
                                         ? std::get<ErrorResponsePtr>(result)
                                         : nullptr;
    // The plain address failed as a request: the server may only answer on the second
    // version of the API. Try that once, silently.
    if (failure && failure->isServerError() && !m_isUsingV2 && m_tempUser) {
        // Raising the flag before sending is what limits the retry to one. A first server error
        // finds it false and returns Retrying; a second finds it true and ends as Failed.
        setIsUsingV2(true);
        m_server->loginWithUsername(m_tempUser->username(), m_tempPwd.value_or(QString()));
        return Outcome::Retrying;
    }
    // The password is kept up to here because the retry needs it. An account signed in earlier is
    // left in m_loggedinUser.
    m_tempPwd.reset();
    m_tempUser.reset();
    if (error)
        *error = failure;
    return Outcome::Failed;
}

// The user is gone from memory as soon as this returns, while `forgotten` waits for the store.
void SignIn::logout(std::function<void()> forgotten)
{
    m_shouldRememberUser = false;
    setIsUsingV2(false);
    m_preferences->setShouldUseV2(false);
    m_loggedinUser.reset();
    const std::weak_ptr<char> alive = m_alive;
    m_accounts->forgetRememberedUser([alive, forgotten](bool) {
        if (!alive.expired() && forgotten)
            forgotten();
    });
}
