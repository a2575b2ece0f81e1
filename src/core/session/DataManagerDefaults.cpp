// The application's own session parts, kept apart from the session logic so
// that the logic builds and is tested with any parts.
#include "session/DataManager.h"

#include "encoding/ParallelEncoder.h"
#include "encoding/ProfileStore.h"
#include "platform/Paths.h"
#include "platform/RunFolder.h"
#include "server/ServerManagerHTTP.h"
#include "session/KeychainAccountStore.h"
#include "session/UserDefaultsPreferencesStore.h"

#include <QCoreApplication>
#include <QPointer>

DataManager::Dependencies DataManager::defaultDependencies()
{
    // In the order in which the session takes them: server client, account store,
    // preferences, encoder.
    Dependencies parts;
    parts.serverManager = std::make_unique<ServerManagerHTTP>();
    parts.keychainManager = std::make_shared<KeychainAccountStore>();
    parts.userDefaultsManager = std::make_shared<UserDefaultsPreferencesStore>();
    parts.encoder = std::make_unique<ParallelEncoder>();
    parts.profileStore = &ProfileStore::sharedInstance();
    // A sub-folder of the work folder of this process's own, so that a pavlex-cli running
    // beside the application never writes the same encoded file.
    parts.workFolder = RunFolder::forThisProcess();
    return parts;
}

DataManager *DataManager::sharedInstance()
{
    // Created once, also when several threads ask first. It belongs to the
    // application object, so that the encoder and the server client go before the
    // application does.
    static QPointer<DataManager> instance(
        new DataManager(defaultDependencies(), QCoreApplication::instance()));
    return instance.data();
}
