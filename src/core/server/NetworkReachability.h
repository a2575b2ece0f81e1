#pragma once

#include <QObject>

// Whether the system has a network at all, so that a run waits for it to come back instead
// of failing its files one after another. Behind an interface so that tests (and systems
// without a reachability service) decide it themselves.
class NetworkReachability : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkReachability)

public:
    using QObject::QObject;
    ~NetworkReachability() override = default;

    // False only when the system says there is no network. Not knowing counts as online: a
    // system that cannot tell must not keep a run waiting.
    virtual bool isOnline() const = 0;

signals:
    void onlineChanged(bool online);
};

// The system's word, through QNetworkInformation (NetworkManager on Linux). Only
// "disconnected" is offline: a local network may well be the way to the server.
class SystemNetworkReachability final : public NetworkReachability
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemNetworkReachability)

public:
    explicit SystemNetworkReachability(QObject *parent = nullptr);
    bool isOnline() const override { return m_online; }

private:
    bool m_online = true;
};

// Set by hand: tests.
class ManualNetworkReachability final : public NetworkReachability
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManualNetworkReachability)

public:
    using NetworkReachability::NetworkReachability;
    bool isOnline() const override { return m_online; }
    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        emit onlineChanged(online);
    }

private:
    bool m_online = true;
};
