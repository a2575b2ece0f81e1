#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class UploadBody;

// Sends the server's requests with libcurl on a worker thread of its own and reports on the
// thread that created it (the main thread). Every request goes through one multi handle, so
// that they share its connections: a command that signs in, lists and uploads makes one TLS
// handshake, not one per transport.
//
// Why not QNetworkAccessManager: it hands an upload's body from the thread of the device to
// its network thread 16 KiB at a time, and its sockets never set TCP_NODELAY, so every small
// request waits for a delayed ACK. libcurl writes the body from large buffers on the thread
// that reads it, keeps the connection alive between requests and sets TCP_NODELAY.
//
// Uploads (requests with a streamed body) run one after another in the order started.
// Requests with a body in memory (forms, listings) run at once, beside an upload under way:
// a listing must not wait behind a file of gigabytes. An idle connection is reused; one
// running beside another opens a connection of its own. Certificates are always verified
// (peer and host name) against the system store and the CA certificates the caller adds.
// Redirects are followed only to the same origin (scheme, host and port): for an upload only
// 307 and 308, which keep the method and body; for a request in memory also 301, 302 and
// 303, which turn a POST into a GET without its body.
class UploadTransport final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UploadTransport)

public:
    // The version of the libcurl in use (the one loaded, not the one built against), for the
    // About box.
    static QString libraryVersion();

    struct Request
    {
        QByteArray url;
        // "GET" or "POST"; an upload is always a POST.
        QByteArray method = "POST";
        QList<QByteArray> headers; // "Name: value"
        // The body of an upload, streamed; runs in the upload queue.
        std::unique_ptr<UploadBody> body;
        // Without `body`: the body of a request held in memory, which runs at once.
        QByteArray data;
        // CA certificates (PEM) trusted beside the system store (which is looked up by
        // subject, file by file, so that a connection does not parse every system
        // certificate first).
        QByteArray caCertificates;
        QByteArray proxy; // a libcurl proxy address; empty: no proxy
        int inactivitySeconds = 60;
        // The whole transfer ends as failed after this many seconds (0: no limit).
        int deadlineSeconds = 0;
        // The send-speed cap in bytes per second (0: none).
        qint64 maxSendBytesPerSecond = 0;
    };

    struct Result
    {
        enum class Outcome {
            Answered,  // the server answered; status and body are its answer
            Failed,    // no answer: errorString says why
            FileFailed // a file of the body changed or could not be read; no complete body was sent
        };
        Outcome outcome = Outcome::Failed;
        int status = 0;
        QByteArray reasonPhrase;
        QByteArray contentType;
        QByteArray body;
        // The answer's Retry-After header, as sent; empty when there was none.
        QByteArray retryAfter;
        QString errorString;
        bool timedOut = false;
        // timedOut because the transfer outlived its deadline, not for inactivity.
        bool deadlineExceeded = false;
        bool certificateRefused = false;
        // certificateRefused only because its issuer is unknown (a trusted CA would mend it).
        bool issuerUnknown = false;
        bool answerTooLarge = false;
    };

    // Answers larger than this are refused as a failure rather than held in memory.
    static constexpr qint64 kMaximumAnswerBytes = qint64(64) << 20;

    explicit UploadTransport(QObject *parent = nullptr);
    ~UploadTransport() override;

    // Called on this object's thread, in order, for the transfer of the given id (bytes sent
    // only for uploads).
    std::function<void(quint64 id, quint64 bytes)> onBytesSent;
    std::function<void(quint64 id, const Result &result)> onFinished;

    // Queues the request; returns its id (never 0).
    quint64 start(Request request);
    // Ends the transfer at once; its result is never reported. Unknown ids are ignored.
    void cancel(quint64 id);

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
};
