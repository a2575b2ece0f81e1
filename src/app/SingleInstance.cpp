#include "SingleInstance.h"

#include "ActivationToken.h"

#include "platform/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A hand-over is a few paths; anything much larger is not one of ours.
constexpr qint64 kMaximumMessageBytes = 4 * 1024 * 1024;
// How long a start waits for a running copy that accepted the connection to take the paths.
constexpr int kHandOverTimeoutMs = 5000;
// How long a start that found the lock held waits before it asks again.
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
    // Closing the descriptor releases the lock for the next start.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleInstance::start(const QStringList &paths)
{
    m_paths = paths;
    m_giveUpAt = QDateTime::currentMSecsSinceEpoch() + kHandOverTimeoutMs;
    QMetaObject::invokeMethod(this, &SingleInstance::attempt, Qt::QueuedConnection);
}

bool SingleInstance::tryLock()
{
    if (m_lockFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockFileName());
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        PAVLEX_LOG("Cannot open the instance lock {}: {}", lockFileName(), std::strerror(errno));
        return false;
    }
    // flock() locks belong to the open file, not the process: a second open in this same
    // process is refused as well, and a copy that dies drops its lock with its descriptors.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void SingleInstance::attempt()
{
    if (m_decided)
        return;
    if (tryLock()) {
        becomePrimary();
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() >= m_giveUpAt) {
        // A copy holds the lock but never answers (it hangs): this start runs on its own
        // rather than not at all.
        PAVLEX_LOG("The running copy does not answer on {}; running on its own", m_serverName);
        m_decided = true;
        emit becamePrimary();
        return;
    }
    tryHandOver();
}

void SingleInstance::tryHandOver()
{
    auto *socket = new QLocalSocket(this);
    m_client = socket;

    // Before a connection the holder of the lock may still be setting up its socket: ask
    // again shortly. Once connected, a copy runs; whatever happens to the hand-over, this
    // start ends.
    auto retry = [this, guard = QPointer<QLocalSocket>(socket)] {
        QLocalSocket *socket = guard.data();
        if (m_decided || !socket || socket != m_client || socket->property("reachedPeer").toBool())
            return;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
        QTimer::singleShot(kRetryDelayMs, this, &SingleInstance::attempt);
    };
    // Queued: the socket reports a missing server from inside connectToServer(), where it
    // must not be aborted.
    connect(socket, &QLocalSocket::errorOccurred, this, retry, Qt::QueuedConnection);
    connect(socket, &QLocalSocket::connected, this, [this, socket, retry] {
        if (!peerIsThisUser(socket)) {
            PAVLEX_LOG("The instance socket {} belongs to another user; ignored", m_serverName);
            retry();
            return;
        }
        socket->setProperty("reachedPeer", true);
        QJsonObject message{{u"paths"_s, QJsonArray::fromStringList(m_paths)}};
        // The launcher's token for this start lets the running window take the focus.
        if (const QString token = ActivationToken::fromEnvironment(); !token.isEmpty())
            message.insert(u"activationToken"_s, token);
        socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
        socket->disconnectFromServer();
        // A running copy that accepted the connection but never reads it (it hangs) does
        // not keep this start waiting for ever.
        QTimer::singleShot(kHandOverTimeoutMs, this, [this, guard = QPointer<QLocalSocket>(socket)] {
            if (m_decided || !guard || guard != m_client)
                return;
            m_decided = true;
            QObject::disconnect(guard, nullptr, this, nullptr);
            guard->abort();
            guard->deleteLater();
            emit handedOver();
        });
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        if (m_decided || !socket->property("reachedPeer").toBool())
            return;
        m_decided = true;
        socket->deleteLater();
        emit handedOver();
    });
    socket->connectToServer(m_serverName);
}

void SingleInstance::becomePrimary()
{
    if (m_decided)
        return;
    m_decided = true;
    // This start holds the lock: a socket file under the name is one left behind by a copy
    // that ended without cleaning up.
    QLocalServer::removeServer(m_serverName);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        PAVLEX_LOG("Cannot listen for later starts on {}: {}", m_serverName, server->errorString());
        delete server;
        server = nullptr;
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
    emit reopenRequested(paths,
                         ActivationToken::checked(message.value(u"activationToken"_s).toString()));
}
