#pragma once

#include "session/AccountStore.h"

// An account store that lives as long as the session: nothing outlives the process and the
// keychain is never touched.
class MemoryAccountStore final : public AccountStore
{
public:
    MemoryAccountStore() = default;
    explicit MemoryAccountStore(UserPtr user)
        : m_user(std::move(user))
    {}

    UserPtr rememberedUser() override { return m_user; }
    void saveUserInfoForUser(const UserPtr &user) override { m_user = user; }
    void deleteDataSavedInKeychain() override { m_user.reset(); }

private:
    UserPtr m_user;
};
