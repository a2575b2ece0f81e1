#include "UploadTransport.h"

#include "server/CaTrust.h"
#include "server/TransportErrors.h"
#include "server/UploadBody.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSet>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace {

// Bytes libcurl asks the body for at a time. Large reads keep the per-call cost small; TLS
// cuts them into records of 16 KiB anyway. Also bounds what a transfer holds in memory.
constexpr long kUploadBufferBytes = 512 * 1024;
constexpr int kMaximumRedirects = 5;
// The shortest time between two reports of bytes sent: a progress bar moves smoothly at
// 20 updates a second.
constexpr std::chrono::milliseconds kReportInterval(50);

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isSameOrigin(const QByteArray &from, const QByteArray &to)
{
    const QUrl a(QString::fromUtf8(from));
    const QUrl b(QString::fromUtf8(to));
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

} // namespace

class UploadTransport::Worker
{
public:
    explicit Worker(UploadTransport *owner)
        : m_owner(owner)
    {
        initialiseCurlOnce();
        m_multi = curl_multi_init();
        m_thread = std::thread([this]() { run(); });
    }

    ~Worker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        if (m_uploadEasy)
            curl_easy_cleanup(m_uploadEasy);
        for (CURL *easy : m_spareEasies)
            curl_easy_cleanup(easy);
        curl_multi_cleanup(m_multi);
    }

    quint64 start(Request request)
    {
        auto transfer = std::make_unique<Transfer>();
        transfer->id = ++m_lastId;
        transfer->request = std::move(request);
        transfer->url = transfer->request.url;
        transfer->method = transfer->request.method;
        transfer->inMemory = !transfer->request.body;
        const quint64 id = transfer->id;
        {
            std::lock_guard lock(m_mutex);
            m_starts.push_back(std::move(transfer));
        }
        curl_multi_wakeup(m_multi);
        return id;
    }

    void cancel(quint64 id)
    {
        m_cancelled.insert(id);
        {
            std::lock_guard lock(m_mutex);
            m_cancels.push_back(id);
        }
        curl_multi_wakeup(m_multi);
    }

private:
    struct Transfer
    {
        quint64 id = 0;
        Request request;
        QByteArray url;        // where the request goes now (changes with a redirect)
        QByteArray method;     // the same (a 303 turns a POST into a GET)
        bool inMemory = false; // no streamed body: runs beside the upload queue
        CURL *easy = nullptr;  // the worker's, lent while the transfer runs
        curl_slist *headers = nullptr;
        QByteArray answer;
        QByteArray reasonPhrase;
        QByteArray retryAfter;
        bool answerTooLarge = false;
        int redirects = 0;
        curl_off_t reported = 0;
        // The inactivity time-out: when bytes last moved in either direction.
        curl_off_t uploadedSoFar = 0;
        curl_off_t downloadedSoFar = 0;
        std::chrono::steady_clock::time_point lastActivity;
        std::chrono::steady_clock::time_point lastReport;
        std::chrono::steady_clock::time_point startedAt;
        bool timedOut = false;
        bool deadlineExceeded = false;
        char error[CURL_ERROR_SIZE] = {};
        Worker *worker = nullptr;
        // Bytes sent but not yet reported, and whether a report is on its way.
        std::shared_ptr<std::atomic<quint64>> unreported = std::make_shared<std::atomic<quint64>>(0);
        std::shared_ptr<std::atomic<bool>> reportPosted = std::make_shared<std::atomic<bool>>(false);

        ~Transfer()
        {
            if (headers)
                curl_slist_free_all(headers);
        }
    };

    // ---- Worker thread ----

    void run()
    {
        // A peer that closes the connection must end the transfer, not the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        for (;;) {
            std::vector<std::unique_ptr<Transfer>> starts;
            std::vector<quint64> cancels;
            {
                std::lock_guard lock(m_mutex);
                if (m_quit)
                    break;
                starts.swap(m_starts);
                cancels.swap(m_cancels);
            }
            for (auto &transfer : starts) {
                if (transfer->inMemory) {
                    activate(*transfer);
                    m_requests.push_back(std::move(transfer));
                } else {
                    m_queue.push_back(std::move(transfer));
                }
            }
            for (const quint64 id : cancels)
                drop(id);
            startNextUpload();

            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer *t = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                if (t)
                    completed(*t, message->data.result);
            }
            discardPendingSigpipe();
            if (!m_active && !m_queue.empty())
                continue;
            curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
        }
        if (m_active)
            curl_multi_remove_handle(m_multi, m_active->easy);
        m_active.reset();
        m_queue.clear();
        for (auto &t : m_requests)
            release(*t);
        m_requests.clear();
    }

    static void discardPendingSigpipe()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const struct timespec zero = {0, 0};
        while (sigtimedwait(&pipe, nullptr, &zero) > 0) {
        }
    }

    void startNextUpload()
    {
        if (m_active || m_queue.empty())
            return;
        m_active = std::move(m_queue.front());
        m_queue.pop_front();
        activate(*m_active);
    }

    // Takes a finished or dropped transfer off the multi handle; a request's handle goes back
    // to the spares.
    void release(Transfer &t)
    {
        if (!t.easy)
            return;
        curl_multi_remove_handle(m_multi, t.easy);
        // Back to the defaults, so that nothing of this transfer (its body's address, a
        // custom method) stays with the next; libcurl's caches stay. The reset also clears
        // the count of libcurl's own resends over a new connection when a kept-alive one
        // died under a request: kept, it grows over a long batch with a server that closes
        // idle connections, and the sixth such resend fails the file at once.
        curl_easy_reset(t.easy);
        if (t.inMemory)
            m_spareEasies.push_back(t.easy);
        else
            curl_easy_setopt(t.easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
        t.easy = nullptr;
    }

    void finish(Transfer &t)
    {
        release(t);
        if (m_active.get() == &t) {
            m_active.reset();
            return;
        }
        const auto it = std::find_if(m_requests.begin(), m_requests.end(), [&t](const auto &r) {
            return r.get() == &t;
        });
        if (it != m_requests.end())
            m_requests.erase(it);
    }

    void drop(quint64 id)
    {
        if (m_active && m_active->id == id) {
            finish(*m_active);
            return;
        }
        for (auto &request : m_requests) {
            if (request->id == id) {
                finish(*request);
                return;
            }
        }
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if ((*it)->id == id) {
                m_queue.erase(it);
                return;
            }
        }
    }

    CURL *easyFor(const Transfer &t)
    {
        // One handle for every upload; requests beside it take spare handles of their own.
        // The connection cache is the multi handle's either way. Every option is set again
        // below; the buffer size when the handle is made and after each reset.
        if (!t.inMemory) {
            if (!m_uploadEasy) {
                m_uploadEasy = curl_easy_init();
                curl_easy_setopt(m_uploadEasy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
            }
            return m_uploadEasy;
        }
        if (m_spareEasies.empty())
            return curl_easy_init();
        CURL *easy = m_spareEasies.back();
        m_spareEasies.pop_back();
        return easy;
    }

    void activate(Transfer &t)
    {
        t.worker = this;
        t.easy = easyFor(t);
        CURL *e = t.easy;
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_URL, t.url.constData());
        // HTTP/1.1: a single large body gains nothing from HTTP/2's streams, and its flow
        // control windows would only slow it down. The requests beside it use the same, so
        // that an idle connection serves both.
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // No bundle file (parsing every system certificate would cost each connection tens
        // of milliseconds): the system folder, plus the caller's certificates. Those go in as
        // a blob, which libcurl compares when it looks for a connection to reuse: one opened
        // while another CA was trusted is not taken for a request that no longer trusts it.
        curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(e, CURLOPT_CAPATH, m_certificateFolder.constData());
        QByteArray &pem = t.request.caCertificates;
        curl_blob blob{pem.data(), size_t(pem.size()), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, pem.isEmpty() ? nullptr : &blob);
        // Empty turns off libcurl's own reading of the proxy variables: the caller decides.
        curl_easy_setopt(e, CURLOPT_PROXY, t.request.proxy.constData());
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        const long seconds = std::max(1, t.request.inactivitySeconds);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, seconds);
        // The inactivity time-out itself is kept in progress(): libcurl's low-speed check
        // averages over several seconds, so it would let a short time-out run long.
        t.lastActivity = std::chrono::steady_clock::now();
        t.startedAt = t.lastActivity;
        t.uploadedSoFar = 0;
        t.downloadedSoFar = 0;
        // libcurl holds a transfer to the cap from its first byte (it waits after sending
        // a body that went out too fast), so one transfer after another keeps it for a run.
        curl_easy_setopt(e,
                         CURLOPT_MAX_SEND_SPEED_LARGE,
                         curl_off_t(std::max<qint64>(0, t.request.maxSendBytesPerSecond)));

        for (const QByteArray &header : std::as_const(t.request.headers))
            t.headers = curl_slist_append(t.headers, header.constData());
        // No "Expect: 100-continue": it costs a round trip per request, and a server that
        // does not answer it stalls every upload for a second.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

        if (t.inMemory) {
            // Answers come compressed where the server likes; the size limit counts what
            // they decompress to (the write callback sees the decoded bytes).
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(e, CURLOPT_READFUNCTION, nullptr);
            curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, nullptr);
            setMethod(t);
        } else {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.request.body->size()));
            curl_easy_setopt(e, CURLOPT_READFUNCTION, &Worker::readBody);
            curl_easy_setopt(e, CURLOPT_READDATA, &t);
            curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Worker::seekBody);
            curl_easy_setopt(e, CURLOPT_SEEKDATA, &t);
        }
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::writeAnswer);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Worker::readHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::progress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        curl_multi_add_handle(m_multi, e);
    }

    static void setMethod(Transfer &t)
    {
        if (t.method == "GET") {
            curl_easy_setopt(t.easy, CURLOPT_HTTPGET, 1L);
            return;
        }
        curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.request.data.size()));
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.request.data.constData());
        if (t.method != "POST")
            curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, t.method.constData());
        else
            curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, nullptr);
    }

    // Whether the answer is a redirect to follow; if so, the transfer is sent again there.
    bool followRedirect(Transfer &t, long status)
    {
        const bool keepsMethod = status == 307 || status == 308;
        const bool becomesGet = t.inMemory && (status == 301 || status == 302 || status == 303);
        if ((!keepsMethod && !becomesGet) || t.redirects >= kMaximumRedirects)
            return false;
        // Only within the same origin: another host must never see the body, which
        // carries the password or the account's token.
        char *location = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (!location || !isSameOrigin(t.url, location))
            return false;
        if (!t.inMemory && !t.request.body->rewind())
            return false;
        ++t.redirects;
        t.url = location;
        t.answer.clear();
        t.reasonPhrase.clear();
        t.retryAfter.clear();
        t.reported = 0;
        t.uploadedSoFar = 0;
        t.downloadedSoFar = 0;
        t.lastActivity = std::chrono::steady_clock::now();
        curl_easy_setopt(t.easy, CURLOPT_URL, t.url.constData());
        if (becomesGet && t.method != "GET") {
            t.method = "GET";
            t.request.data.clear();
            curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, nullptr);
            setMethod(t);
        }
        curl_multi_add_handle(m_multi, t.easy);
        return true;
    }

    // What the user reads for a transfer that got no answer.
    static QString describeFailure(const Transfer &t, CURLcode code)
    {
        TransportErrors::Failure failure;
        failure.code = code;
        long osError = 0;
        curl_easy_getinfo(t.easy, CURLINFO_OS_ERRNO, &osError);
        failure.osError = int(osError);
        curl_easy_getinfo(t.easy, CURLINFO_SSL_VERIFYRESULT, &failure.verifyResult);
        curl_easy_getinfo(t.easy, CURLINFO_HTTP_CONNECTCODE, &failure.proxyStatus);
        const QUrl url(QString::fromUtf8(t.url));
        failure.host = url.host();
        failure.port = url.port(url.scheme() == QLatin1String("http") ? 80 : 443);
        // Only the proxy's host: its address may carry a password.
        if (!t.request.proxy.isEmpty())
            failure.proxyHost = QUrl(QString::fromUtf8(t.request.proxy)).host();
        failure.detail = QString::fromUtf8(t.error);
        return TransportErrors::describe(failure);
    }

    void completed(Transfer &t, CURLcode code)
    {
        curl_off_t uploaded = 0;
        curl_easy_getinfo(t.easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        if (!t.inMemory)
            noteSent(t, uploaded);
        curl_multi_remove_handle(m_multi, t.easy);

        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && followRedirect(t, status))
            return;
        Result result;
        if (t.timedOut) {
            result.timedOut = true;
            result.deadlineExceeded = t.deadlineExceeded;
            result.errorString = QCoreApplication::translate("UploadTransport",
                                                             "Operation timed out");
        } else if (t.answerTooLarge) {
            result.answerTooLarge = true;
            result.errorString = QCoreApplication::translate(
                                     "UploadTransport", "The server's answer is larger than %1 MiB.")
                                     .arg(kMaximumAnswerBytes >> 20);
        } else if (!t.inMemory && t.request.body->errorString().size() > 0) {
            result.outcome = Result::Outcome::FileFailed;
            result.errorString = t.request.body->errorString();
        } else if (code == CURLE_OK) {
            result.outcome = Result::Outcome::Answered;
            result.status = int(status);
            result.reasonPhrase = t.reasonPhrase;
            result.retryAfter = t.retryAfter;
            char *contentType = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &contentType);
            result.contentType = contentType;
            result.body = std::move(t.answer);
        } else {
            result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            result.certificateRefused = code == CURLE_PEER_FAILED_VERIFICATION
                                        || code == CURLE_SSL_CACERT_BADFILE
                                        || code == CURLE_SSL_ISSUER_ERROR;
            if (result.certificateRefused) {
                long verifyResult = 0;
                curl_easy_getinfo(t.easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
                result.issuerUnknown = code == CURLE_SSL_ISSUER_ERROR
                                       || CaTrust::isAboutTheIssuer(verifyResult);
            }
            result.errorString = describeFailure(t, code);
        }
        post(t, std::move(result));
        finish(t);
    }

    // Reports on the owner's thread, after any bytes still unreported.
    void post(Transfer &t, Result result)
    {
        const quint64 id = t.id;
        auto unreported = t.unreported;
        // Runs only while the owner lives: its posted events go with it.
        UploadTransport *owner = m_owner;
        QMetaObject::invokeMethod(
            m_owner,
            [this, owner, id, unreported, result = std::move(result)]() {
                if (m_cancelled.remove(id))
                    return;
                const quint64 bytes = unreported->exchange(0);
                if (bytes && owner->onBytesSent)
                    owner->onBytesSent(id, bytes);
                // The report of those bytes may have stopped the transfer.
                if (m_cancelled.remove(id))
                    return;
                if (owner->onFinished)
                    owner->onFinished(id, result);
            },
            Qt::QueuedConnection);
    }

    void noteSent(Transfer &t, curl_off_t total)
    {
        if (total > t.reported) {
            t.unreported->fetch_add(quint64(total - t.reported));
            t.reported = total;
        }
        // At most one report per interval: libcurl calls back for every buffer it sends,
        // and waking the owner's thread for each would cost more than the bytes. What is
        // left over goes with the next call (libcurl calls back at least once a second)
        // or with the result.
        // The body's last bytes go at once: a stop from now on waits for the answer (see
        // ServerManagerHTTP::stopBatch()), and must know.
        const auto now = std::chrono::steady_clock::now();
        const bool wholeBody = t.request.body && total >= curl_off_t(t.request.body->size());
        if (t.unreported->load() == 0 || (now - t.lastReport < kReportInterval && !wholeBody))
            return;
        if (t.reportPosted->exchange(true))
            return;
        t.lastReport = now;
        const quint64 id = t.id;
        auto unreported = t.unreported;
        auto posted = t.reportPosted;
        UploadTransport *owner = m_owner;
        QMetaObject::invokeMethod(
            m_owner,
            [this, owner, id, unreported, posted]() {
                posted->store(false);
                if (m_cancelled.contains(id))
                    return;
                const quint64 bytes = unreported->exchange(0);
                if (bytes && owner->onBytesSent)
                    owner->onBytesSent(id, bytes);
            },
            Qt::QueuedConnection);
    }

    static size_t readBody(char *buffer, size_t size, size_t count, void *data)
    {
        auto *t = static_cast<Transfer *>(data);
        const qint64 got = t->request.body->read(buffer, qint64(size * count));
        return got < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(got);
    }

    static int seekBody(void *data, curl_off_t offset, int origin)
    {
        auto *t = static_cast<Transfer *>(data);
        if (origin != SEEK_SET || offset != 0)
            return CURL_SEEKFUNC_CANTSEEK;
        return t->request.body->rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    }

    static size_t writeAnswer(char *buffer, size_t size, size_t count, void *data)
    {
        auto *t = static_cast<Transfer *>(data);
        const size_t bytes = size * count;
        if (qint64(t->answer.size()) + qint64(bytes) > kMaximumAnswerBytes) {
            t->answerTooLarge = true;
            return 0;
        }
        t->answer.append(buffer, qsizetype(bytes));
        return bytes;
    }

    static size_t readHeader(char *buffer, size_t size, size_t count, void *data)
    {
        auto *t = static_cast<Transfer *>(data);
        const size_t bytes = size * count;
        const QByteArray line = QByteArray(buffer, qsizetype(bytes)).trimmed();
        if (line.startsWith("HTTP/")) {
            // "HTTP/1.1 500 Internal Server Error": the words after the code.
            const qsizetype code = line.indexOf(' ');
            const qsizetype reason = code < 0 ? -1 : line.indexOf(' ', code + 1);
            t->reasonPhrase = reason < 0 ? QByteArray() : line.mid(reason + 1);
            t->retryAfter.clear();
            t->answer.clear();
        } else if (line.size() > 12 && line.first(12).toLower() == "retry-after:") {
            t->retryAfter = line.mid(12).trimmed();
        }
        // A header is a sign of life as well: the answer's head may come long before its
        // body.
        t->lastActivity = std::chrono::steady_clock::now();
        return bytes;
    }

    // Under a send-speed cap libcurl sends a buffer at once and then waits until the cap
    // allows more: that wait is not inactivity.
    static std::chrono::steady_clock::duration inactivityLimit(const Transfer &t)
    {
        auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(std::max(1, t.request.inactivitySeconds)));
        if (const qint64 cap = t.request.maxSendBytesPerSecond; cap > 0)
            limit += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(double(kUploadBufferBytes) / double(cap)));
        return limit;
    }

    static int progress(
        void *data, curl_off_t, curl_off_t downloadNow, curl_off_t, curl_off_t uploadNow)
    {
        auto *t = static_cast<Transfer *>(data);
        if (!t->inMemory)
            t->worker->noteSent(*t, uploadNow);
        const auto now = std::chrono::steady_clock::now();
        if (uploadNow != t->uploadedSoFar || downloadNow != t->downloadedSoFar) {
            t->uploadedSoFar = uploadNow;
            t->downloadedSoFar = downloadNow;
            t->lastActivity = now;
        } else if (now - t->lastActivity > inactivityLimit(*t)) {
            t->timedOut = true;
            return 1; // ends the transfer
        }
        // Bytes that keep moving, however few, do not keep a transfer alive for ever.
        if (t->request.deadlineSeconds > 0
            && now - t->startedAt > std::chrono::seconds(t->request.deadlineSeconds)) {
            t->timedOut = true;
            t->deadlineExceeded = true;
            return 1; // ends the transfer
        }
        return 0;
    }

    UploadTransport *m_owner;
    const QByteArray m_certificateFolder = CaTrust::systemCertificateFolder();
    CURLM *m_multi = nullptr;
    CURL *m_uploadEasy = nullptr;      // worker thread
    std::vector<CURL *> m_spareEasies; // worker thread: idle handles for requests
    std::thread m_thread;
    quint64 m_lastId = 0;      // owner's thread
    QSet<quint64> m_cancelled; // owner's thread: results never to report

    std::mutex m_mutex; // guards the three below
    bool m_quit = false;
    std::vector<std::unique_ptr<Transfer>> m_starts;
    std::vector<quint64> m_cancels;

    std::deque<std::unique_ptr<Transfer>> m_queue;     // worker thread: uploads waiting
    std::unique_ptr<Transfer> m_active;                // worker thread: the upload under way
    std::vector<std::unique_ptr<Transfer>> m_requests; // worker thread: requests in memory
};

// The worker (its thread and libcurl, with the TLS library) starts with the first request, not
// with the session: the window's start has no need of them.
UploadTransport::UploadTransport(QObject *parent)
    : QObject(parent)
{}

UploadTransport::~UploadTransport()
{
    m_worker.reset();
}

quint64 UploadTransport::start(Request request)
{
    if (!m_worker)
        m_worker = std::make_unique<Worker>(this);
    return m_worker->start(std::move(request));
}

void UploadTransport::cancel(quint64 id)
{
    if (m_worker) // else nothing was started
        m_worker->cancel(id);
}

QString UploadTransport::libraryVersion()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && info->version ? QString::fromLatin1(info->version) : QString();
}
