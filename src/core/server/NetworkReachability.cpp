/*
 * Translates QNetworkInformation's reachability into one online flag and emits onlineChanged()
 * only when that flag flips.
 */
#include "server/NetworkReachability.h"

#include "platform/Logging.h"

#include <QNetworkInformation>

SystemNetworkReachability::SystemNetworkReachability(QObject *parent)
    : NetworkReachability(parent)
{
    // One backend per process, shared by every client; loading it again is cheap.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        PAVLEX_LOG("The system does not tell whether there is a network; uploads never wait "
                   "for it");
        // Without a backend m_online keeps its initial true and no signal is ever emitted.
        return;
    }
    QNetworkInformation *information = QNetworkInformation::instance();
    const auto apply = [this](QNetworkInformation::Reachability reachability) {
        const bool online = reachability != QNetworkInformation::Reachability::Disconnected;
        if (online == m_online)
            return;
        m_online = online;
        PAVLEX_LOG("The system reports {}", online ? "a network again" : "no network");
        emit onlineChanged(online);
    };
    // Takes over the present state, since reachabilityChanged reports only later changes. Nobody
    // can be connected to onlineChanged() yet, so users must read isOnline() once themselves.
    apply(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this, apply);
}
