#pragma once

#include "Store.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <set>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

// The Pavlex API under /api and /v2/api, the version document, the crash-report endpoint and
// the control endpoint /__control, served over HTTPS on 127.0.0.1.
class ApiServer
{
public:
    ApiServer(Store &store, const QJsonObject &switches, const QString &caPath);
    ~ApiServer();

    bool start(const std::string &certificate, const std::string &key, int port, QString &error);
    int port() const { return m_port; }
    // Serves until stop() is called from another thread.
    void run();
    void stop();
    // After stop(): waits until no request is being handled any more (connections that
    // only idle in keep-alive do not count). False when `ms` passed first.
    bool waitUntilIdle(int ms) const;
    bool isStopping() const { return m_stopping; }

private:
    class Exchange;
    friend class Exchange;

    void registerRoutes();
    void handleApi(const httplib::Request &request,
                   httplib::Response &response,
                   const httplib::ContentReader &reader);
    void handleUpload(Exchange &exchange, const httplib::ContentReader &reader, bool toProjects);
    void handleCrashReport(const httplib::Request &request,
                           httplib::Response &response,
                           const httplib::ContentReader &reader);
    void handleControl(const httplib::Request &request,
                       httplib::Response &response,
                       const httplib::ContentReader &reader);

    QJsonObject switches() const;
    qint64 elapsedMs() const;
    QJsonObject controlState() const;
    void record(const QJsonObject &entry);

    // Waits `ms`, in small steps so that a stop does not hang on it. False when stopping.
    bool pause(qint64 ms) const;
    bool pauseUntil(std::chrono::steady_clock::time_point until) const;
    // Holds a reader back so that bodies arrive no faster than the configured link.
    bool throttle(size_t bytes);

    Store &m_store;
    QString m_caPath;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_active{0};
    const std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();

    mutable std::mutex m_mutex; // guards everything below
    QJsonObject m_initialSwitches;
    QJsonObject m_switches;
    int m_uploadsReceived = 0;
    QJsonValue m_lastRestoreSession;
    QJsonArray m_sessions;
    std::deque<QJsonObject> m_requests;
    int m_requestCount = 0;
    std::string m_droppedBoundary;
    // The client ports of the connections that have carried a request (cutReusedUploads).
    std::set<int> m_clientPorts;
    // Attempts of the flaky uploads so far, by file name.
    QHash<QString, int> m_flakyAttempts;
    // The boundaries of the flaky uploads dropped so far.
    std::set<std::string> m_flakyDropped;
    std::chrono::steady_clock::time_point m_linkFree = std::chrono::steady_clock::now();
};
