#pragma once

#include <memory>
#include <optional>

class AccountStore;
class PreferencesStore;
class ServerInterface;

// The application's own parts of a session, made for the command-line front end.
namespace SessionParts {

// The real server client; `retryAttempts` in place of the setting when given.
std::unique_ptr<ServerInterface> serverClient(std::optional<int> retryAttempts = std::nullopt);
// The remembered account (the keychain item the application uses).
std::shared_ptr<AccountStore> rememberedAccount();
// The stored preferences the application uses.
std::shared_ptr<PreferencesStore> storedPreferences();

} // namespace SessionParts
