/*
 * Turns calls that answer through a handler into plain blocking ones. Each helper keeps an empty
 * optional on its stack, starts the operation with a handler that fills it, and hands it to
 * until(), which runs the event loop meanwhile. The optional records whether the handler ran,
 * apart from the value it brought. When no answer comes in time, the helper returns a fallback:
 * null, an empty text, false or nullopt.
 */
#pragma once

#include "settings/BCCKeychain.h"
#include "settings/KeychainManager.h"

#include <QTest>

#include <optional>
#include <utility>

// The keychain's asynchronous operations, waited for the way tests wait: by running the
// event loop until the handler has run (or 60 s have passed).
namespace KeychainWait {

// Takes the slot by reference because the handler fills it during the wait. If the handler has
// already run inside the starting call, the wait ends at once.
template<typename T>
std::optional<T> until(std::optional<T> &slot)
{
    // The outcome of the wait needs no check here, because a slot that is still empty tells the
    // caller of the timeout.
    [[maybe_unused]] const bool answered = QTest::qWaitFor([&] { return slot.has_value(); }, 60000);
    return slot;
}

// A null user means either that the handler brought none or that no answer came.
inline UserPtr rememberedUser(KeychainManager &keychain)
{
    std::optional<UserPtr> result;
    QObject context;
    keychain.rememberedUser(&context, [&](const UserPtr &user) { result = user; });
    return until(result).value_or(nullptr);
}

inline QString itemForKey(KeychainManager &keychain, const QString &key)
{
    std::optional<QString> result;
    QObject context;
    keychain.itemForKey(key, &context, [&](const QString &text) { result = text; });
    return until(result).value_or(QString());
}

inline bool saveUserInfoForUser(KeychainManager &keychain, const UserPtr &user)
{
    std::optional<bool> result;
    keychain.saveUserInfoForUser(user, [&](bool stored) { result = stored; });
    // No answer in time counts as not stored.
    return until(result).value_or(false);
}

inline bool saveItem(KeychainManager &keychain, const QString &text, const QString &key)
{
    std::optional<bool> result;
    keychain.saveItem(text, key, [&](bool stored) { result = stored; });
    return until(result).value_or(false);
}

inline bool deleteDataSavedInKeychain(KeychainManager &keychain)
{
    std::optional<bool> result;
    keychain.deleteDataSavedInKeychain([&](bool stored) { result = stored; });
    return until(result).value_or(false);
}

inline std::optional<QByteArray> passwordData(const QString &username,
                                              const QString &service,
                                              BCCKeychainError *error = nullptr)
{
    // Two levels of optional: the outer one is empty until the handler runs, the inner one is
    // empty when it ran but brought no secret.
    std::optional<std::pair<std::optional<QByteArray>, BCCKeychainError>> result;
    QObject context;
    BCCKeychain::getPasswordDataForUsername(username,
                                            service,
                                            &context,
                                            [&](const std::optional<QByteArray> &secret,
                                                const BCCKeychainError &e) {
                                                result = std::make_pair(secret, e);
                                            });
    until(result);
    // After a timeout the caller's error is left as it was, so nullopt with an unchanged error can
    // mean that no answer came.
    if (error && result)
        *error = result->second;
    return result ? result->first : std::nullopt;
}

inline std::optional<QString> passwordString(const QString &username,
                                             const QString &service,
                                             BCCKeychainError *error = nullptr)
{
    std::optional<std::pair<std::optional<QString>, BCCKeychainError>> result;
    QObject context;
    BCCKeychain::getPasswordStringForUsername(username,
                                              service,
                                              &context,
                                              [&](const std::optional<QString> &secret,
                                                  const BCCKeychainError &e) {
                                                  // Secret and error go in with one assignment, so a
                                                  // filled slot has both.
                                                  result = std::make_pair(secret, e);
                                              });
    until(result);
    if (error && result)
        *error = result->second;
    return result ? result->first : std::nullopt;
}

inline std::optional<BCCKeychainItem> item(const QString &username,
                                           const QString &service,
                                           BCCKeychainError *error = nullptr)
{
    std::optional<std::pair<std::optional<BCCKeychainItem>, BCCKeychainError>> result;
    QObject context;
    BCCKeychain::getKeychainItemReferenceForUsername(username,
                                                     service,
                                                     &context,
                                                     [&](const std::optional<BCCKeychainItem> &found,
                                                         const BCCKeychainError &e) {
                                                         result = std::make_pair(found, e);
                                                     });
    until(result);
    if (error && result)
        *error = result->second;
    // An empty find and a missing answer both end as nullopt here; the inner optional is passed on
    // as it is.
    return result ? result->first : std::nullopt;
}

// Secret is a template parameter so that one helper serves the different secret types that
// storeUsername() takes.
template<typename Secret>
bool store(const QString &username,
           const Secret &secret,
           const QString &service,
           bool updateExisting,
           BCCKeychainError *error = nullptr)
{
    std::optional<std::pair<bool, BCCKeychainError>> result;
    QObject context;
    BCCKeychain::storeUsername(username,
                               secret,
                               service,
                               updateExisting,
                               &context,
                               [&](bool stored, const BCCKeychainError &e) {
                                   result = std::make_pair(stored, e);
                               });
    until(result);
    if (error && result)
        *error = result->second;
    // The first test guards the second, since an empty optional must not be dereferenced. True
    // needs both an answer and a stored flag in it.
    return result && result->first;
}

} // namespace KeychainWait
