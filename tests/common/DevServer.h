#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;

class QProcess;
class QTemporaryDir;

// Runs pavlex-devserver, the local HTTPS stand-in for the Pavlex server, for one test.
//
//     DevServer server;
//     QVERIFY2(server.start(), qPrintable(server.errorString()));
//     client.setKBaseUrl(server.host());              // "127.0.0.1:PORT"
//     trust server.caPath() (or server.sslConfiguration())
//     server.setSwitches({{"failUploadAt", 2}});       // fault switches, at run time
//     server.storedUploads();                          // what the server received and kept
//
// The data folder is a fresh temporary folder (kept across stop() and start(), removed with
// the object); the server is stopped by stop() or the destructor. See
// tools/devserver/README.md for the switches and the data folder layout.
class DevServer
{
public:
    DevServer();
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Data to serve instead of the demo data (accounts, tables, tagging option); written to
    // DIR/data.json. Call before start(). Accounts may give "password" in clear here.
    bool setDataFile(const QJsonObject &data);

    // Starts the server on a free port with extra command-line switches (e.g. "--v2-only")
    // and waits until it listens. False with errorString() when it cannot. The server also
    // ends by itself when this process ends, so a crashed or killed test leaves none behind.
    bool start(const QStringList &arguments = {});
    // Ends the server (SIGTERM, then SIGKILL after a grace period) and waits for it.
    void stop();
    bool isRunning() const;

    QString host() const; // "127.0.0.1:PORT", the host text a user would type
    quint16 port() const { return m_port; }
    QString baseUrl() const; // "https://127.0.0.1:PORT"
    QString caPath() const { return m_caPath; }
    QString dataDir() const;
    QString errorString() const { return m_error; }
    // The server's own log of requests (stderr), for failure messages.
    QString serverLog() const;

    QList<QSslCertificate> caCertificates() const;
    // The default configuration with the server's CA added to the trusted ones.
    QSslConfiguration sslConfiguration() const;

    // The control endpoint: changes switches by their JSON names, e.g. {"slowMs": 2000}.
    bool setSwitches(const QJsonObject &switches);
    // Switches back to the start values; counters and the request log cleared.
    bool reset();
    // Switches, "uploadsReceived", "lastRestoreSession", "sessions" and "requests" (the log:
    // method, path, status, headers, fields without secrets, started/finished in ms).
    QJsonObject state();
    QJsonArray requests() { return state().value(u"requests"_s).toArray(); }

    // DIR/uploads/*/request.json of the stored uploads, oldest first.
    QList<QJsonObject> storedUploads() const;
    // DIR/crashreports/*/report.json, oldest first.
    QList<QJsonObject> crashReports() const;
    // Absolute path of a path that a record gives relative to the data folder.
    QString pathInData(const QString &relative) const;

private:
    bool control(const QByteArray &path, const QByteArray &body, QJsonObject *result);
    QList<QJsonObject> records(const QString &folder, const QString &file) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_caPath;
    QString m_error;
};
