#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Keeps the program to one running copy per user. A start first tries to reach a running copy
// over a local socket named per user (in $XDG_RUNTIME_DIR, private to the user): when one
// answers, the start hands it its file and folder paths and is done (handedOver()); otherwise
// it becomes the running copy (becamePrimary()) and listens for later starts, each of which
// arrives as reopenRequested() with the paths it was given.
//
// Both ends check that the other end runs as the same user. Nothing here waits: the
// connection attempt, the hand-over and every later start go through the event loop.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // The socket the program uses: "com.orrindale.Pavlex.instance" in the user's runtime
    // folder, or a user-specific name in the temporary folder where there is none.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Starts the attempt; exactly one of becamePrimary() and handedOver() follows.
    void start(const QStringList &paths);
    bool isPrimary() const { return m_server != nullptr; }
    QString serverName() const { return m_serverName; }

signals:
    void becamePrimary();
    void handedOver();
    void reopenRequested(const QStringList &paths);

private:
    void becomePrimary();
    void readHandOver(QLocalSocket *socket);

    QString m_serverName;
    QStringList m_paths;
    QPointer<QLocalSocket> m_client;
    QLocalServer *m_server = nullptr;
    bool m_decided = false;
    bool m_retried = false;
};
