#pragma once

#include "FakeEncoder.h"
#include "FakeServer.h"
#include "NotificationRecorder.h"

#include "encoding/ProfileStore.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"

#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// A session built around fakes: the server client and the encoder answer only when the test
// makes them, the stores live in memory, encoded files go to a temporary work folder, and
// every session notification is recorded.
struct SessionFixture
{
    explicit SessionFixture(UserPtr rememberedUser = {},
                            std::shared_ptr<MemoryPreferencesStore> preferences = {})
        : accounts(std::make_shared<MemoryAccountStore>(std::move(rememberedUser)))
        , preferences(preferences ? std::move(preferences)
                                  : std::make_shared<MemoryPreferencesStore>())
    {
        auto serverFake = std::make_unique<FakeServer>();
        auto encoderFake = std::make_unique<FakeEncoder>();
        server = serverFake.get();
        encoder = encoderFake.get();
        DataManager::Dependencies parts;
        parts.serverManager = std::move(serverFake);
        parts.keychainManager = accounts;
        parts.userDefaultsManager = this->preferences;
        parts.encoder = std::move(encoderFake);
        parts.profileStore = &profiles;
        parts.workFolder = work.filePath(u"work"_s);
        manager = std::make_unique<DataManager>(std::move(parts));
    }

    ServerDelegate *serverDelegate() const { return server->delegate(); }
    EncoderDelegate *encoderDelegate() const { return encoder->delegate(); }

    QTemporaryDir work;
    std::shared_ptr<MemoryAccountStore> accounts;
    std::shared_ptr<MemoryPreferencesStore> preferences;
    ProfileStore profiles;
    NotificationRecorder notifications;
    FakeServer *server = nullptr;
    FakeEncoder *encoder = nullptr;
    std::unique_ptr<DataManager> manager;
};
