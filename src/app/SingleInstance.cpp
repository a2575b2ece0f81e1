#include "SingleInstance.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A hand-over is a few paths; anything much larger is not one of ours.
constexpr qint64 kMaximumMessageBytes = 4 * 1024 * 1024;
// How long a start waits for a running copy that accepted the connection to take the paths.
constexpr int kHandOverTimeoutMs = 5000;
// How long a start that found the name taken waits before it asks again.
constexpr int kRetryDelayMs = 100;

// Whether the process at the other end of the socket runs as this user.
bool peerIsThisUser(const QLocalSocket *socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0)
        return false;
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(u"com.orrindale.Pavlex.instance"_s);
    return QDir(QDir::tempPath()).filePath(u"com.orrindale.Pavlex.instance-%1"_s.arg(::getuid()));
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

void SingleInstance::start(const QStringList &paths)
{
    m_paths = paths;
    auto *socket = new QLocalSocket(this);
    m_client = socket;

    // Before a connection, no running copy answered: this start becomes the running copy.
    // Once connected, a copy runs; whatever happens to the hand-over, this start ends (a
    // second listener would take the name from the first).
    auto giveUp = [this, guard = QPointer<QLocalSocket>(socket)] {
        // An earlier attempt's socket may be gone (the start asked again since).
        QLocalSocket *socket = guard.data();
        if (m_decided || !socket || socket != m_client)
            return;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
        if (socket->property("reachedPeer").toBool()) {
            m_decided = true;
            emit handedOver();
            return;
        }
        becomePrimary();
    };
    // Queued: the socket reports a missing server from inside connectToServer(), where it
    // must not be aborted.
    connect(
        socket,
        &QLocalSocket::errorOccurred,
        this,
        [socket, giveUp] {
            if (!socket->property("reachedPeer").toBool())
                giveUp();
        },
        Qt::QueuedConnection);
    connect(socket, &QLocalSocket::connected, this, [this, socket, giveUp] {
        if (!peerIsThisUser(socket)) {
            PAVLEX_LOG("The instance socket {} belongs to another user; ignored", m_serverName);
            giveUp();
            return;
        }
        socket->setProperty("reachedPeer", true);
        QJsonObject message{{u"paths"_s, QJsonArray::fromStringList(m_paths)}};
        socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        socket->disconnectFromServer();
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (m_decided)
            return;
        m_decided = true;
        socket->deleteLater();
        emit handedOver();
    });
    // A running copy that accepted the connection but never reads it (it hangs) does not
    // keep this start waiting for ever: it then runs on its own.
    QTimer::singleShot(kHandOverTimeoutMs, this, giveUp);
    socket->connectToServer(m_serverName);
}

void SingleInstance::becomePrimary()
{
    if (m_decided)
        return;
    m_decided = true;
    // Another start may have taken the name a moment ago: ask once more before treating a
    // socket file there as one left behind by a copy that ended without cleaning up.
    if (QFileInfo::exists(m_serverName) && !m_retried) {
        m_retried = true;
        m_decided = false;
        QTimer::singleShot(kRetryDelayMs, this, [this] { start(m_paths); });
        return;
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        QLocalServer::removeServer(m_serverName);
        if (!server->listen(m_serverName)) {
            PAVLEX_LOG("Cannot listen for later starts on {}: {}",
                       m_serverName,
                       server->errorString());
            delete server;
            server = nullptr;
        }
    }
    m_server = server;
    if (m_server) {
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                if (!peerIsThisUser(socket)) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    readHandOver(socket);
                });
                connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                    readHandOver(socket);
                    socket->deleteLater();
                });
                readHandOver(socket);
            }
        });
    }
    emit becamePrimary();
}

void SingleInstance::readHandOver(QLocalSocket *socket)
{
    if (socket->property("handled").toBool())
        return;
    if (socket->bytesAvailable() > kMaximumMessageBytes) {
        socket->setProperty("handled", true);
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    socket->setProperty("handled", true);
    const QByteArray line = socket->readLine(kMaximumMessageBytes);
    const QJsonObject message = QJsonDocument::fromJson(line).object();
    QStringList paths;
    for (const QJsonValue &value : message.value(u"paths"_s).toArray()) {
        const QString path = value.toString();
        if (!path.isEmpty() && QFileInfo(path).isAbsolute())
            paths << path;
    }
    emit reopenRequested(paths);
}
