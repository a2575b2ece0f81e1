/*
 * Runs a local HTTPS server as a child process for a test and talks to it in two ways: requests to
 * its control endpoint, and files in a temporary data folder both sides use. start() launches the
 * process and reads the port and CA path from its output; host(), caCertificates() and control()
 * then build on those two values. Data to serve has to be written before start(), while the log
 * and the stored records are read straight from disk, so they stay readable after stop().
 */
#include "DevServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A missing, unreadable or malformed file gives an empty object, which records() takes as no
// record.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

DevServer::DevServer()
    : m_dir(std::make_unique<QTemporaryDir>())
{}

DevServer::~DevServer()
{
    stop();
}

QString DevServer::dataDir() const
{
    return m_dir->path();
}

QString DevServer::host() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

QString DevServer::baseUrl() const
{
    return u"https://"_s + host();
}

QString DevServer::pathInData(const QString &relative) const
{
    return dataDir() + u'/' + relative;
}

QString DevServer::serverLog() const
{
    QFile file(pathInData(u"server.log"_s));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool DevServer::setDataFile(const QJsonObject &data)
{
    QFile file(pathInData(u"data.json"_s));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(QJsonDocument(data).toJson()) > 0;
}

bool DevServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool DevServer::start(const QStringList &arguments)
{
#ifndef PAVLEX_DEVSERVER
    Q_UNUSED(arguments)
    m_error = u"pavlex-devserver was not built"_s;
    return false;
#else
    // A second start() replaces the running server but keeps the data folder, so the log, opened
    // for appending, holds the output of every run.
    stop();
    m_error.clear();
    if (!m_dir->isValid()) {
        m_error = u"cannot create a temporary data folder"_s;
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // The log goes to a file: a pipe nobody reads could fill up and stall the server.
    m_process->setStandardErrorFile(pathInData(u"server.log"_s), QIODevice::Append);
    // With --exit-with-parent the server ends when this process does, even by a crash; it
    // takes its parent to be the one it sees first, so make sure that is still us.
    const pid_t self = ::getpid();
    // Runs in the child between fork and exec. If the parent died in that gap, getppid() already
    // names another process and the child exits instead of adopting it as its parent.
    m_process->setChildProcessModifier([self]() {
        if (::getppid() != self)
            ::_exit(127);
    });
    m_process->start(QStringLiteral(PAVLEX_DEVSERVER),
                     QStringList{u"--data"_s, dataDir(), u"--port"_s, u"0"_s, u"--exit-with-parent"_s}
                         + arguments);

    // Wait for the two lines it prints once it listens; readiness, not a guessed delay.
    QDeadlineTimer deadline(30000);
    QByteArray output;
    // Zero means "not listening yet", so a port left from an earlier run has to be cleared or the
    // loop would not wait at all.
    m_port = 0;
    m_caPath.clear();
    while (m_port == 0) {
        // Check for a buffered line first, because waitForReadyRead() waits for new data only. It
        // gives false on a timeout or when the process ends, which ends the wait early.
        if (!m_process->canReadLine() && !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (m_process->canReadLine()) {
            const QByteArray line = m_process->readLine().trimmed();
            output += line + '\n';
            if (line.startsWith("pavlex-devserver ca="))
                m_caPath = QString::fromLocal8Bit(line.mid(20));
            else if (line.startsWith("pavlex-devserver listening=127.0.0.1:"))
                m_port = line.mid(37).toUShort();
        }
        if (deadline.hasExpired())
            break;
    }
    if (m_port == 0 || m_caPath.isEmpty()) {
        m_error = u"pavlex-devserver did not start: "_s + QString::fromLocal8Bit(output)
                  + serverLog();
        stop();
        return false;
    }
    return true;
#endif
}

// Does nothing without a process, so start() and the destructor can call it at any time. It blocks
// for up to 15 seconds after the polite request and 5 more after the kill.
void DevServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(15000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

QList<QSslCertificate> DevServer::caCertificates() const
{
    return QSslCertificate::fromPath(m_caPath, QSsl::Pem);
}

// The CA is added to a copy; the process-wide default configuration stays as it was.
QSslConfiguration DevServer::sslConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(caCertificates());
    return configuration;
}

// Sends one request and blocks until it is answered. When the server is not running, it returns
// false and leaves both the error text and result untouched.
bool DevServer::control(const QByteArray &path, const QByteArray &body, QJsonObject *result)
{
    if (!isRunning())
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl() + QString::fromLatin1(path)));
    request.setSslConfiguration(sslConfiguration());
    request.setTransferTimeout(30000);
    QNetworkReply *reply = nullptr;
    // Null, not empty, selects GET: QByteArray() reads the state, while QByteArray("") from
    // reset() is a POST without content.
    if (body.isNull()) {
        reply = manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        reply = manager.post(request, body);
    }
    // The reply finishes through the event loop, so connecting after the request was issued misses
    // nothing; the transfer timeout ends a stalled request and with it this loop.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    const QByteArray answer = reply->readAll();
    if (!ok)
        m_error = reply->errorString() + u' ' + QString::fromUtf8(answer);
    // Filled on failure too; an answer that is not a JSON object gives an empty one.
    if (result)
        *result = QJsonDocument::fromJson(answer).object();
    reply->deleteLater();
    return ok;
}

bool DevServer::setSwitches(const QJsonObject &switches)
{
    return control("/__control", QJsonDocument(switches).toJson(QJsonDocument::Compact), nullptr);
}

bool DevServer::reset()
{
    return control("/__control/reset", QByteArray(""), nullptr);
}

QJsonObject DevServer::state()
{
    QJsonObject result;
    control("/__control", QByteArray(), &result);
    return result;
}

// Reads folder/<entry>/file for each subfolder in name order, so the records are oldest first as
// far as the folder names sort by age. Entries whose file is absent or empty are left out.
QList<QJsonObject> DevServer::records(const QString &folder, const QString &file) const
{
    QList<QJsonObject> list;
    QDir dir(pathInData(folder));
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QJsonObject record = readObject(dir.filePath(entry + u'/' + file));
        if (!record.isEmpty())
            list.append(record);
    }
    return list;
}

QList<QJsonObject> DevServer::storedUploads() const
{
    return records(u"uploads"_s, u"request.json"_s);
}

QList<QJsonObject> DevServer::crashReports() const
{
    return records(u"crashreports"_s, u"report.json"_s);
}
