#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

class QLocalServer;
class QLocalSocket;
class QTimer;

// Keeps the program to one running copy per user. The running copy is the start that holds
// an exclusive lock (flock) on a lock file beside the socket: taking the lock is one atomic
// step, so of any number of starts at the same moment exactly one wins, however they
// interleave. The winner (becamePrimary()) then listens on a local socket named per user (in
// $XDG_RUNTIME_DIR, private to the user) for later starts, each of which arrives as
// reopenRequested() with the paths it was given and its launcher's activation token. A start that finds the lock held connects to
// that socket, asking again for a moment while the holder is still setting it up, hands over
// its file and folder paths and is done (handedOver()). The lock ends with the process that
// held it, even a killed one, so a socket file left behind is never mistaken for a copy.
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
    // The lock file that decides which start is the running copy.
    QString lockFileName() const { return m_serverName + u".lock"_s; }

signals:
    void becamePrimary();
    void handedOver();
    // activationToken: the later start's token from its launcher (ActivationToken), or empty.
    void reopenRequested(const QStringList &paths, const QString &activationToken);

private:
    // Takes the lock if nobody holds it; true when this start holds it now.
    bool tryLock();
    void attempt();
    void tryHandOver();
    void becomePrimary();
    void readHandOver(QLocalSocket *socket);

    QString m_serverName;
    QStringList m_paths;
    QPointer<QLocalSocket> m_client;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;
    bool m_decided = false;
    // When this start gives up on a copy that holds the lock but never answers.
    qint64 m_giveUpAt = 0;
};
