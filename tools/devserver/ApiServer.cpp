/*
 * Plays the Pavlex server over TLS on the loopback address and misbehaves on demand. start sets up
 * and binds, run serves until stop, and registerRoutes sends each request to its handler. API,
 * download and crash report handlers open an Exchange, which shapes the answer and logs the
 * request when the handler ends; JSON answers pass through answerDocument, where the answer faults
 * apply. The switches, request log, upload counters and link schedule are shared between
 * connections under m_mutex, which is held for short blocks and not while answering or sleeping.
 * The control endpoint reads and changes this shared state.
 */
#include "ApiServer.h"

#include "Switches.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <cctype>
#include <cstdio>
#include <thread>
#include <vector>

#include <cstdio>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

// 1 MiB, or 1048576 bytes. It bounds a whole url-encoded body in readBody but each single text
// part in the multipart handlers; file parts are not measured against it.
constexpr size_t kMaxFormBytes = 1 << 20;
// The folder_id that handleUpload accepts without looking for a project_category row.
constexpr qint64 kProjectRootFolder = 1000000;

QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toStd(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

using Form = std::vector<std::pair<QString, QString>>;

// The first field of that name wins. A missing field gives a null string, which looks empty to the
// caller; where the difference counts, formHas is asked as well.
QString formValue(const Form &form, const QString &name)
{
    for (const auto &[key, value] : form) {
        if (key == name)
            return value;
    }
    return QString();
}

bool formHas(const Form &form, const QString &name)
{
    return std::any_of(form.begin(), form.end(), [&](const auto &pair) {
        return pair.first == name;
    });
}

// Decodes url-encoded text in one pass: '+' becomes a space and %41 becomes 'A'. A '%' without two
// hex digits after it is kept, so "100%" stays as it is. The result is bytes, since one UTF-8
// character can span several escapes; the caller converts them once the whole text is decoded.
QByteArray percentDecode(const std::string &text)
{
    QByteArray out;
    out.reserve(qsizetype(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(uchar(text[i + 1]))
                   && std::isxdigit(uchar(text[i + 2]))) {
            out.append(char(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Splits before decoding, so an escaped %26 or %3D inside a value does not act as a separator.
// "a=1&b&&c=" gives a with 1, then b and c with empty values; the empty piece between the two
// ampersands is skipped. Order and repeated names are kept.
Form parseForm(const std::string &body)
{
    Form form;
    size_t start = 0;
    // For the last pair end is body.size(), so start becomes size + 1 and the loop ends. An empty
    // body takes one pass that adds nothing.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            const std::string name = pair.substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string()
                                                                  : pair.substr(equals + 1);
            form.emplace_back(QString::fromUtf8(percentDecode(name)),
                              QString::fromUtf8(percentDecode(value)));
        }
        start = end + 1;
    }
    return form;
}

// Secrets never reach the log or the stored records.
bool isSecretField(const QString &name)
{
    return name == u"connect_pw" || name == u"auth_token";
}

// Builds the object kept in the log and the records. A repeated name becomes a list: a=1&a=2 is
// stored as "a": ["1", "2"], while a single value stays a string. Masking happens here, so fields
// reach the log through this function and not straight from the form.
QJsonObject fieldsAsJson(const Form &form)
{
    QJsonObject fields;
    for (const auto &[name, rawValue] : form) {
        const QString value = isSecretField(name) ? u"<hidden>"_s : rawValue;
        const QJsonValue existing = fields.value(name);
        if (existing.isUndefined()) {
            fields.insert(name, value);
        } else {
            QJsonArray list = existing.isArray() ? existing.toArray() : QJsonArray{existing};
            list.append(value);
            fields.insert(name, list);
        }
    }
    return fields;
}

// Drops U+0000 to U+001F and U+007F; other characters, non-ASCII letters among them, pass.
QString withoutControlCharacters(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            out.append(c);
    }
    return out;
}

// Names from the request never leave the upload's folder: no separators, no "." or "..".
QString safeFileName(const QString &name)
{
    // Cuts at both kinds of separator, since the name may come from another platform:
    // "music\song.wav" and "music/song.wav" both leave "song.wav".
    QString last = name.section(u'/', -1).section(u'\\', -1);
    // Cleaned before the comparison below. Otherwise ".." with a control character or a space
    // around it would pass the test and turn into ".." afterwards.
    last = withoutControlCharacters(last).trimmed();
    if (last.isEmpty() || last == u"." || last == u"..")
        return u"file"_s;
    return last;
}

// Returns the folders of a client path without its last component, which counts as the file name:
// "a/b/c.wav" gives a and b, "c.wav" gives none. A ".." is skipped, not resolved, so
// "a/../b/c.wav" gives a and b too.
QStringList safeFolders(const QString &relativePath)
{
    QString normalised = relativePath;
    normalised.replace(u'\\', u'/');
    QStringList folders;
    const QStringList parts = normalised.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString part = withoutControlCharacters(parts.at(i)).trimmed();
        if (!part.isEmpty() && part != u"." && part != u"..")
            folders.append(part);
    }
    return folders;
}

// Two hex digits per byte, so 8 bytes give 16 characters.
QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(data.data()), bytes);
    return QString::fromLatin1(data.toHex());
}

// Written beside and renamed into place, so that a reader never sees half a record; not
// synced to disk, which would cost each small upload milliseconds and protects nothing a
// test server needs.
bool writeJson(const QString &path, const QJsonObject &object)
{
    const QString partial = path + u".partial"_s;
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const bool written = file.write(text) == text.size();
    file.close();
    // The C rename replaces an existing target in one step, whereas QFile::rename refuses if the
    // target exists. On failure the partial file goes away and an earlier record at path is left
    // as it was.
    if (!written
        || ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData())
               != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// SHA-256 with OpenSSL, which keeps up with a fast client where a portable one would not.
class Sha256
{
public:
    // The object owns the OpenSSL context until its destructor; copying is disabled because two
    // owners would free it twice.
    Sha256()
        : m_context(EVP_MD_CTX_new())
    {
        EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
    }
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    Q_DISABLE_COPY_MOVE(Sha256)

    void addData(const char *data, size_t length) { EVP_DigestUpdate(m_context, data, length); }
    // Finishes the digest, 32 bytes for SHA-256. The context takes no more data afterwards, so
    // this is called once per object.
    QByteArray result()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_context, digest, &length);
        return QByteArray(reinterpret_cast<const char *>(digest), int(length));
    }

private:
    EVP_MD_CTX *m_context;
};

// One part of a multipart body as it streams in: text parts are kept, file parts go to disk.
struct Part
{
    QString name;
    QString fileName; // as sent; empty for a text part
    QString contentType;
    // Set from a non-empty file name in the part's header; it decides whether the content goes to
    // value or to file and hash.
    bool isFile = false;
    QByteArray value;
    qint64 size = 0;
    // Empty when the file is not written to disk, which tells removeTemporaries that there is
    // nothing to delete.
    QString tempPath;
    // Open while the part streams in; closeCurrent releases it when the next part begins or the
    // body ends.
    std::unique_ptr<QFile> file;
    std::unique_ptr<Sha256> hash;
};

const char kHtmlPage[] = "<!DOCTYPE html>\n<html><head><title>Pavlex</title></head>"
                         "<body><h1>Service temporarily unavailable</h1>"
                         "<p>The Pavlex server is down for maintenance.</p></body></html>\n";
// answerDocument sends this labelled as JSON, the notJson upload fault labelled as HTML.
const char kNotJson[] = "Upload complete <br> (this answer is not JSON)";

} // namespace

// One request and its answer, recorded in the request log when it ends.
class ApiServer::Exchange
{
public:
    // Holds references to the request and response, so it must not outlive the handler that
    // received them. The handler opens it first, because the start time and the count of active
    // requests begin here.
    Exchange(ApiServer &server, const httplib::Request &request, httplib::Response &response)
        : server(server)
        , request(request)
        , response(response)
    {
        entry.insert(u"method"_s, fromStd(request.method));
        entry.insert(u"path"_s, fromStd(request.path));
        entry.insert(u"started"_s, server.elapsedMs());
        // The client's end of the connection: requests with the same one came over the same
        // TCP connection (and TLS session), for tests of connection reuse.
        entry.insert(u"clientPort"_s, request.remote_port);
        {
            std::lock_guard lock(server.m_mutex);
            // insert tells whether the port is new; one seen before means that its connection is
            // in use again. A reset empties the set, so the next request on a connection still
            // open counts as its first.
            reusedConnection = !server.m_clientPorts.insert(request.remote_port).second;
        }
        // The headers a client sets itself, for tests of what it sends.
        QJsonObject headers;
        for (const char *name :
             {"User-Agent", "Accept-Language", "Content-Type", "Content-Length"}) {
            if (request.has_header(name))
                headers.insert(QString::fromLatin1(name), fromStd(request.get_header_value(name)));
        }
        entry.insert(u"headers"_s, headers);
        ++server.m_active;
    }
    // Runs on each way out of a handler, early returns included, so no answer path has to log by
    // itself. The status is read this late because a handler may set it in its last line. record
    // locks m_mutex, so an Exchange must not end while its thread holds that lock.
    ~Exchange()
    {
        entry.insert(u"finished"_s, server.elapsedMs());
        entry.insert(u"status"_s, response.status);
        // Logged before the count drops, so that when waitUntilIdle sees zero the entry is already
        // there.
        server.record(entry);
        --server.m_active;
    }
    Q_DISABLE_COPY_MOVE(Exchange)

    QString path() const { return fromStd(request.path); }

    // A JSON document, subject to the answer faults that are switched on for this path.
    void answerDocument(QJsonObject document, int status = 200)
    {
        // One snapshot for the whole answer, so a change through the control endpoint cannot mix
        // two sets of faults. Taking it locks m_mutex: do not answer while holding that lock.
        const QJsonObject sw = server.switches();
        // faultOnly is a piece of the path: "get_quota" confines the faults that test `applies` to
        // paths containing it, and an empty value lets them act on all paths.
        const QString only = sw.value(u"faultOnly"_s).toString();
        const bool applies = only.isEmpty() || path().contains(only);
        // Puts an empty list in place of root for "list", and null for any other text.
        if (const QString rootAs = sw.value(u"rootAs"_s).toString(); applies && !rootAs.isEmpty()) {
            entry.insert(u"fault"_s, u"rootAs"_s);
            document.insert(u"root"_s,
                            rootAs == u"list"_s ? QJsonValue(QJsonArray()) : QJsonValue());
        }
        if (applies) {
            const qint64 slow = sw.value(u"slowMs"_s).toInteger();
            if (slow > 0)
                server.pause(slow);
            if (const qint64 forced = sw.value(u"forceStatus"_s).toInteger(); forced > 0)
                status = int(forced);
        }
        response.status = status;
        // One body fault at a time: HTML wins over empty, empty over not JSON, and that over the
        // drip. The winner also replaces a "rootAs" noted in the entry above.
        if (applies && sw.value(u"htmlAnswers"_s).toBool()) {
            entry.insert(u"fault"_s, u"html"_s);
            response.set_content(kHtmlPage, "text/html; charset=utf-8");
        } else if (applies && sw.value(u"emptyAnswers"_s).toBool()) {
            entry.insert(u"fault"_s, u"empty"_s);
            response.set_content(std::string(), "application/json");
        } else if (applies && sw.value(u"notJsonAnswers"_s).toBool()) {
            entry.insert(u"fault"_s, u"notJson"_s);
            response.set_content(kNotJson, "application/json");
        } else if (const qint64 drip = sw.value(u"dripMs"_s).toInteger(); applies && drip > 0) {
            entry.insert(u"fault"_s, u"drip"_s);
            dripAnswer(toStd(document), drip);
        } else {
            const std::string text = toStd(document);
            const qint64 padding = sw.value(u"answerPaddingBytes"_s).toInteger();
            // Padding is spliced in as text just before the closing braces, which needs root to be
            // an object. With root turned into a list or null, the document goes out unpadded.
            if (padding > 0 && document.value(u"root"_s).isObject() && text.size() > 2) {
                padAnswer(text, size_t(padding), !document.value(u"root"_s).toObject().isEmpty());
            } else {
                response.set_content(text, "application/json");
            }
        }
    }
    // The text, one byte every `ms` milliseconds: a server that keeps a connection alive
    // without ever finishing its answer.
    void dripAnswer(const std::string &text, qint64 ms)
    {
        // The library asks for the body after the handler has returned, when this Exchange and
        // `text` are gone. The callback therefore owns the text through a shared_ptr and holds the
        // server instead of the Exchange. For the same reason "finished" in the log is the end of
        // the handler, not the last byte.
        auto body = std::make_shared<std::string>(text);
        const ApiServer *owner = &server;
        response.set_content_provider(body->size(),
                                      "application/json",
                                      [body, owner, ms](size_t offset,
                                                        size_t,
                                                        httplib::DataSink &sink) {
                                          // False ends the transfer, so a stopping server does not
                                          // wait for the rest: at 1000 ms a byte, an answer of 200
                                          // bytes would take more than three minutes.
                                          if (!owner->pause(ms))
                                              return false;
                                          return sink.write(body->data() + offset, 1);
                                      });
    }
    // The document with a "padding" member of that many bytes in root, streamed with its
    // length announced: random hex from a repeated block, so that it is quick to produce
    // and does not compress away.
    void padAnswer(const std::string &text, size_t padding, bool rootHasMembers)
    {
        // Cuts off the two closing braces, which the suffix puts back. {"root":{"a":1}} becomes
        // {"root":{"a":1,"padding":"..."}}; an empty root gets no comma, since {"root":{,"padding"
        // would not parse.
        auto prefix = std::make_shared<std::string>(
            text.substr(0, text.size() - 2) + (rootHasMembers ? "," : "") + "\"padding\":\"");
        auto suffix = std::make_shared<std::string>("\"}}");
        // 512 KiB of random bytes give a block of 1048576 hex characters, shared by all calls of
        // the provider and repeated as often as the padding needs.
        auto block = std::make_shared<std::string>(randomHex(512 * 1024).toStdString());
        const size_t total = prefix->size() + padding + suffix->size();
        response.set_content_provider(
            total,
            "application/json",
            [prefix, suffix, block, padding](size_t offset, size_t length, httplib::DataSink &sink) {
                std::string piece;
                // At most 1 MiB per call, so the memory for a piece stays bounded however large
                // the padding is; the library comes back with a higher offset.
                const size_t end = offset + std::min<size_t>(length, 1 << 20);
                // A call can start and stop anywhere, so each round finds the section that `at`
                // lies in and copies up to its end. With a prefix of 20 bytes, offset 15 takes 5
                // bytes of prefix and then goes on with padding.
                for (size_t at = offset; at < end;) {
                    if (at < prefix->size()) {
                        const size_t n = std::min(end, prefix->size()) - at;
                        piece.append(*prefix, at, n);
                        at += n;
                    } else if (at < prefix->size() + padding) {
                        const size_t inPadding = at - prefix->size();
                        const size_t inBlock = inPadding % block->size();
                        // Three limits: the end of this call, the end of the padding, and the end
                        // of the block, after which inBlock starts again at 0.
                        const size_t n = std::min(
                            {end - at, padding - inPadding, block->size() - inBlock});
                        piece.append(*block, inBlock, n);
                        at += n;
                    } else {
                        const size_t inSuffix = at - prefix->size() - padding;
                        const size_t n = std::min(end - at, suffix->size() - inSuffix);
                        piece.append(*suffix, inSuffix, n);
                        at += n;
                    }
                }
                return sink.write(piece.data(), piece.size());
            });
    }
    void answer(const QJsonObject &root, int status = 200)
    {
        answerDocument(QJsonObject{{u"root"_s, root}}, status);
    }
    // Sends the message and notes it in the log. With the default status 200 the client learns of
    // the refusal from "status": "error" in the body.
    void refuse(const QString &message, int status = 200)
    {
        entry.insert(u"refused"_s, message);
        answer(QJsonObject{{u"status"_s, u"error"_s}, {u"message"_s, message}}, status);
    }
    // Goes past answerDocument, so the answer faults do not touch these texts.
    void answerPlain(int status, const std::string &text)
    {
        response.status = status;
        response.set_content(text, "text/plain; charset=utf-8");
    }

    // Collects a body of at most kMaxFormBytes. On false the caller has just to return: a body
    // that is too large already has its 413, and otherwise the transfer broke off or the server is
    // stopping.
    bool readBody(const httplib::ContentReader &reader, std::string &body)
    {
        bool tooLarge = false;
        const bool ok = reader([&](const char *data, size_t length) {
            if (!server.throttle(length))
                return false;
            if (body.size() + length > kMaxFormBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge)
            answerPlain(413, "Request body too large\n");
        return ok && !tooLarge;
    }

    // Reads and throws away what is left of the body, so that the client sees the answer
    // rather than a connection closed under it.
    bool drain(const httplib::ContentReader &reader)
    {
        const auto discard = [this](const char *, size_t length) { return server.throttle(length); };
        // The library reads a multipart body through two callbacks and any other through one, so
        // the request type decides the call. Thrown-away bytes are throttled like kept ones.
        if (request.is_multipart_form_data()) {
            return reader([](const httplib::MultipartFormData &) { return true; }, discard);
        }
        return reader(discard);
    }

    // Cuts the TCP connection under the client, as a failing network would.
    void dropConnection()
    {
        if (request.ssl) {
            // shutdown and not close, because the descriptor still belongs to the library. It
            // works on the socket below TLS, so both directions end without a TLS goodbye.
            const int fd = SSL_get_fd(request.ssl);
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        }
        entry.insert(u"fault"_s, u"dropped"_s);
    }

    // On nullopt the refusal is already set, so the caller returns without answering again. On
    // success the user name goes into the log entry.
    std::optional<QJsonObject> requireAccount(const Form &form)
    {
        std::optional<QJsonObject> account = server.m_store.accountForToken(
            formValue(form, u"auth_token"_s));
        if (!account) {
            refuse(u"Invalid or expired token"_s, 403);
            return std::nullopt;
        }
        entry.insert(u"user"_s, account->value(u"username"_s));
        return account;
    }

    ApiServer &server;
    const httplib::Request &request;
    httplib::Response &response;
    QJsonObject entry;
    // The connection has carried a request before this one.
    bool reusedConnection = false;
};

// The switches are kept twice: m_switches changes through the control endpoint, m_initialSwitches
// is what a reset goes back to.
ApiServer::ApiServer(Store &store, const QJsonObject &switches, const QString &caPath)
    : m_store(store)
    , m_caPath(caPath)
    , m_initialSwitches(switches)
    , m_switches(switches)
{}

ApiServer::~ApiServer() = default;

// Taken from the steady clock, so a change of the system time cannot make a request end before it
// started.
qint64 ApiServer::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                 - m_started)
        .count();
}

// Binds the port but accepts nothing yet, so a caller learns of failures before run blocks. On
// false, error says what went wrong.
bool ApiServer::start(const std::string &certificate,
                      const std::string &key,
                      int port,
                      QString &error)
{
    m_server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!m_server->is_valid()) {
        error = u"cannot set up TLS with the server certificate"_s;
        return false;
    }
    m_server->set_keep_alive_max_count(1000);
    // Answers go out at once instead of waiting for the client's delayed ACK.
    m_server->set_tcp_nodelay(true);
    m_server->set_read_timeout(30);
    m_server->set_write_timeout(30);
    registerRoutes();
    // Loopback only: this server has fault switches and a control endpoint.
    if (port == 0) {
        // Port 0 lets the system pick a free port, so servers running side by side do not collide.
        // A negative result, which means failure, falls to the check below.
        m_port = m_server->bind_to_any_port("127.0.0.1");
    } else if (m_server->bind_to_port("127.0.0.1", port)) {
        m_port = port;
    }
    if (m_port <= 0) {
        error = u"cannot listen on 127.0.0.1:%1"_s.arg(port);
        return false;
    }
    return true;
}

void ApiServer::run()
{
    m_server->listen_after_bind();
}

void ApiServer::stop()
{
    // Set before the library is told to stop, so that handlers asleep in pause or throttle notice
    // it within about 20 ms and give up instead of holding up the shutdown.
    m_stopping = true;
    if (m_server)
        m_server->stop();
}

// Polls m_active. True means that no Exchange was open at that moment, false that one still was
// after ms milliseconds. Control requests open no Exchange and do not count.
bool ApiServer::waitUntilIdle(int ms) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (m_active > 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Returns a copy that callers read without the lock. A handler that calls this twice may see a
// change in between.
QJsonObject ApiServer::switches() const
{
    std::lock_guard lock(m_mutex);
    return m_switches;
}

void ApiServer::record(const QJsonObject &entry)
{
    std::lock_guard lock(m_mutex);
    QJsonObject numbered = entry;
    // Numbered under the lock, so seq follows the order in which requests ended, not the order in
    // which they began.
    numbered.insert(u"seq"_s, ++m_requestCount);
    m_requests.push_back(numbered);
    // With the 501st entry the oldest one is dropped.
    while (m_requests.size() > 500)
        m_requests.pop_front();
}

bool ApiServer::pause(qint64 ms) const
{
    return pauseUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

// Sleeps in slices of at most 20 ms and looks at m_stopping between them. True means that the time
// has come and the server goes on; a time already past returns at once.
bool ApiServer::pauseUntil(std::chrono::steady_clock::time_point until) const
{
    while (std::chrono::steady_clock::now() < until) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_until(
            std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    }
    return !m_stopping;
}

// Books these bytes on the shared link and sleeps until they would have passed. False means that
// the server is stopping, and the read callbacks hand it on to end the transfer.
bool ApiServer::throttle(size_t bytes)
{
    if (m_stopping)
        return false;
    std::chrono::steady_clock::time_point until;
    {
        std::lock_guard lock(m_mutex);
        // Read again for each piece, so a new rateLimit, in bytes per second, also slows a
        // transfer under way. Zero or a missing switch means no limit.
        const qint64 rate = m_switches.value(u"rateLimit"_s).toInteger();
        if (rate <= 0)
            return true;
        // A token bucket for one link shared by every connection, like a real uplink. The
        // schedule is kept rather than restarted from the present, so time lost to a sleep
        // that ran long is made up by the next pieces; an idle link saves up only a short
        // burst.
        const auto now = std::chrono::steady_clock::now();
        const auto burst = std::chrono::milliseconds(20);
        if (m_linkFree < now - burst)
            m_linkFree = now - burst;
        // Books the piece at the end of the schedule. At 1000000 bytes per second, 16384 bytes
        // take about 16.4 ms: after an idle spell the first piece ends 3.6 ms in the past and
        // passes at once, and one right behind it waits about 12.8 ms.
        m_linkFree += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(double(bytes) / double(rate)));
        until = m_linkFree;
    }
    // The lock is released by now. Sleeping with it would stall the other connections, which need
    // m_mutex even to read the switches.
    return pauseUntil(until);
}

void ApiServer::registerRoutes()
{
    httplib::SSLServer &server = *m_server;
    // A handler with a ContentReader runs before the body is read, so reading or draining it is
    // the handler's job. The pattern has to match the whole path.
    server.Post(R"(/(v2/)?api/.*)",
                [this](const httplib::Request &request,
                       httplib::Response &response,
                       const httplib::ContentReader &reader) {
                    handleApi(request, response, reader);
                });
    server.Get(R"(/(v2/)?api/.*)",
               [this](const httplib::Request &request, httplib::Response &response) {
                   Exchange exchange(*this, request, response);
                   exchange.answerPlain(404, "Not Found\n");
               });

    server.Get("/downloads/norv/version.json",
               [this](const httplib::Request &request, httplib::Response &response) {
                   Exchange exchange(*this, request, response);
                   QJsonObject document{{u"version_mac"_s,
                                         switches().value(u"versionMac"_s).toString()},
                                        {u"release_notes"_s, u"Bug fixes and speed-ups."_s}};
                   // Without a Linux version the member is left out, not sent empty. This document
                   // has no root, so answerPaddingBytes does not change it.
                   const QString linux = switches().value(u"versionLinux"_s).toString();
                   if (!linux.isEmpty())
                       document.insert(u"version_linux"_s, linux);
                   exchange.answerDocument(document);
               });
    // One download page per platform, each naming the version offered there.
    for (const auto &[path, version] : {std::pair{"/download/norv/mac", "versionMac"},
                                        std::pair{"/download/norv/linux", "versionLinux"}}) {
        // The switch's name is copied into the lambda because the loop variables are gone when a
        // request arrives. The version is looked up per request and so follows the switches.
        server.Get(path,
                   [this, key = QString::fromLatin1(version)](const httplib::Request &request,
                                                              httplib::Response &response) {
                       Exchange exchange(*this, request, response);
                       response.status = 200;
                       response.set_content(
                           "<!DOCTYPE html>\n<html><head><title>Download Pavlex</title></head>"
                           "<body><h1>Pavlex "
                               + switches().value(key).toString().toStdString()
                               + "</h1><p>This is the development server's download page.</p>"
                                 "</body></html>\n",
                           "text/html; charset=utf-8");
                   });
    }

    server.Post("/crashreport/submit",
                [this](const httplib::Request &request,
                       httplib::Response &response,
                       const httplib::ContentReader &reader) {
                    handleCrashReport(request, response, reader);
                });

    // Without an Exchange, control requests stay out of the log they report.
    server.Get("/__control", [this](const httplib::Request &request, httplib::Response &response) {
        response.status = 200;
        response.set_content(toStd(controlState()), "application/json");
        (void) request;
    });
    server.Post(R"(/__control(/reset)?)",
                [this](const httplib::Request &request,
                       httplib::Response &response,
                       const httplib::ContentReader &reader) {
                    handleControl(request, response, reader);
                });

    server.set_logger([](const httplib::Request &request, const httplib::Response &response) {
        std::fprintf(stderr,
                     "pavlex-devserver: %s %s -> %d\n",
                     request.method.c_str(),
                     request.path.c_str(),
                     response.status);
    });
    // Answers an exception that escapes a handler. The Exchange is destroyed while the exception
    // unwinds, before this status is set, so the log entry does not show the 500.
    server.set_exception_handler(
        [](const httplib::Request &, httplib::Response &response, const std::exception_ptr &) {
            response.status = 500;
            response.set_content("Internal Server Error\n", "text/plain");
        });
}

// Passes a request through a row of gates: redirect, unknown or disabled path, upload, form body,
// sign-in, and then the endpoints that need a token. The gates that answer without using the body
// drain it first.
void ApiServer::handleApi(const httplib::Request &request,
                          httplib::Response &response,
                          const httplib::ContentReader &reader)
{
    Exchange exchange(*this, request, response);
    const bool v2 = request.path.rfind("/v2/", 0) == 0;
    // Takes what follows the first "api/": "/v2/api/pavlex/get_quota/" gives "pavlex/get_quota/",
    // so both API forms share the comparisons below.
    const QString endpoint = fromStd(request.path).section(u"api/"_s, 1);
    exchange.entry.insert(u"api"_s, v2 ? u"/v2/api"_s : u"/api"_s);
    exchange.entry.insert(u"endpoint"_s, endpoint);

    // Compared exactly, trailing slash included; a path that differs just in the slash gets the
    // 404.
    static const QStringList known = {u"pavlex/get_token/"_s,
                                      u"pavlex/get_permissions"_s,
                                      u"main/select_all/"_s,
                                      u"pavlex/get_tagging_option/"_s,
                                      u"pavlex/get_quota/"_s,
                                      u"pavlex/put_media_library/"_s,
                                      u"pavlex/put_project_file/"_s};
    if (const QString origin = switches().value(u"redirectTo"_s).toString();
        !v2 && !origin.isEmpty()) {
        exchange.drain(reader);
        exchange.entry.insert(u"fault"_s, u"redirect"_s);
        // 307 makes the client repeat the POST with its body. Paths under /v2 are exempt, so a
        // redirect back to this server does not loop: /api/main/select_all/ leads to the origin
        // plus /v2/api/main/select_all/.
        response.status = 307;
        response.set_header("Location",
                            QString(origin + u"/v2"_s + fromStd(request.path)).toStdString());
        response.set_content("Moved\n", "text/plain");
        return;
    }
    if ((!v2 && switches().value(u"v2Only"_s).toBool()) || !known.contains(endpoint)) {
        exchange.drain(reader);
        exchange.answerPlain(404, "Not Found\n");
        return;
    }
    // Uploads branch off before readBody, which would hold the whole body in memory and stop at
    // kMaxFormBytes.
    if (endpoint == u"pavlex/put_media_library/" || endpoint == u"pavlex/put_project_file/") {
        handleUpload(exchange, reader, endpoint == u"pavlex/put_project_file/");
        return;
    }

    std::string body;
    if (!exchange.readBody(reader, body))
        return;
    const Form form = parseForm(body);
    exchange.entry.insert(u"fields"_s, fieldsAsJson(form));

    if (endpoint == u"pavlex/get_token/") {
        QString token;
        std::optional<QJsonObject> account;
        // With refuseLogin the account stays empty, so the client gets the same refusal as for a
        // failed sign-in.
        if (!switches().value(u"refuseLogin"_s).toBool()) {
            account = m_store.signIn(formValue(form, u"connect_un"_s),
                                     formValue(form, u"connect_pw"_s),
                                     token);
        }
        if (!account) {
            exchange.refuse(u"Invalid user name or password."_s);
            return;
        }
        exchange.entry.insert(u"user"_s, account->value(u"username"_s));
        // With numericToken, api_token is a JSON number in place of the token string that signIn
        // filled in.
        exchange.answer(
            QJsonObject{{u"status"_s, u"success"_s},
                        {u"message"_s, u"Signed in"_s},
                        {u"api_token"_s,
                         switches().value(u"numericToken"_s).toBool() ? QJsonValue(4711)
                                                                      : QJsonValue(token)},
                        {u"userid"_s, account->value(u"id"_s)},
                        {u"username"_s, account->value(u"username"_s)},
                        {u"name"_s, account->value(u"name"_s)},
                        {u"email"_s, account->value(u"email"_s)}});
        return;
    }

    const std::optional<QJsonObject> account = exchange.requireAccount(form);
    if (!account)
        return;

    if (endpoint == u"pavlex/get_permissions") {
        if (formValue(form, u"user_id"_s).toLongLong()
            != account->value(u"id"_s).toVariant().toLongLong()) {
            exchange.refuse(u"Permissions of another account"_s);
            return;
        }
        QJsonObject root{{u"status"_s, u"success"_s}};
        // An account without a permissions list gets an answer without api_permissions, not one
        // with an empty list.
        if (account->value(u"permissions"_s).isArray()) {
            root.insert(u"api_permissions"_s,
                        QJsonObject{{u"tables"_s, account->value(u"permissions"_s)}});
        }
        exchange.answer(root);
    } else if (endpoint == u"main/select_all/") {
        const QString section = formValue(form, u"section"_s);
        const QString where = formValue(form, u"where"_s);
        // Chosen listings answer late, so that a client's later request overtakes them.
        const QStringList delayed = switches()
                                        .value(u"delayListings"_s)
                                        .toString()
                                        .split(u',', Qt::SkipEmptyParts);
        // A listing goes by its where value, or by its section when where is empty. The wait holds
        // no lock, so other requests are answered meanwhile.
        if (delayed.contains(where.isEmpty() ? section : where)) {
            exchange.entry.insert(u"fault"_s, u"delayed"_s);
            pause(switches().value(u"delayListingsMs"_s).toInteger());
        }
        QJsonArray rows;
        QString error;
        if (!m_store.listRows(section, where, formValue(form, u"order_by"_s), rows, error)) {
            exchange.refuse(error);
            return;
        }
        // Rows a client should not have to hold: as small as a row gets.
        const qint64 extra = switches().value(u"extraListingRows"_s).toInteger();
        if (extra > 0)
            exchange.entry.insert(u"fault"_s, u"extraRows"_s);
        for (qint64 i = 0; i < extra; ++i)
            rows.append(QJsonObject{{u"id"_s, 900000 + i}});
        // The rows go under a member named after the requested section.
        exchange.answer(QJsonObject{{u"status"_s, u"success"_s}, {section, rows}});
    } else if (endpoint == u"pavlex/get_tagging_option/") {
        exchange.answer(m_store.taggingOption());
    } else if (endpoint == u"pavlex/get_quota/") {
        exchange.answer(m_store.quotaFor(*account));
    }
}

// Handles an upload in stages: number it, apply the faults that cut the connection, stream the
// parts, log the fields, answer the other faults, check account and target, then move the files
// and write the record. Files wait in the incoming folder until they are accepted, so a refusal
// after streaming has to remove them.
void ApiServer::handleUpload(Exchange &exchange,
                             const httplib::ContentReader &reader,
                             bool toProjects)
{
    const httplib::Request &request = exchange.request;
    // HTTP stacks resend a request whose connection closed under it; a resend carries the
    // same multipart boundary. It keeps its upload number and meets the same drop, so that a
    // dropped upload fails for the client instead of being retried away.
    const std::string contentType = request.get_header_value("Content-Type");
    // Without "boundary=" find returns npos, min turns that into the length, and the boundary
    // comes out empty. An empty boundary is not used to recognise a resend.
    const std::string boundary = contentType.substr(
        std::min(contentType.size(), contentType.find("boundary=")));
    int number = 0;
    QJsonObject sw;
    bool resentAfterDrop = false;
    {
        std::lock_guard lock(m_mutex);
        // A connection that dies as it is used again, before any answer: the client resends
        // the request over a new one, which is neither a new upload nor one of its retries.
        if (exchange.reusedConnection && m_switches.value(u"cutReusedUploads"_s).toBool()) {
            // dropConnection notes "dropped", and the next line replaces that with the precise
            // reason, so the order matters. The 500 is for the log, as the connection is already
            // shut.
            exchange.dropConnection();
            exchange.entry.insert(u"fault"_s, u"cut on reuse"_s);
            exchange.response.status = 500;
            return;
        }
        resentAfterDrop = !boundary.empty() && boundary == m_droppedBoundary;
        // Counted under the lock, so parallel uploads get different numbers, starting at 1.
        number = resentAfterDrop ? m_uploadsReceived : ++m_uploadsReceived;
        // Taken together with the number, so later switch changes do not alter the upload faults
        // of this request. The rate limit and the answer faults are read afresh.
        sw = m_switches;
    }
    exchange.entry.insert(u"upload"_s, number);
    // A missing switch reads as 0, a number no upload has, so a fault that is not set does not
    // match.
    const auto faultIs = [&](const char16_t *name) {
        return sw.value(QStringView(name)).toInteger() == number;
    };

    if (faultIs(u"dropUploadAt") || resentAfterDrop) {
        if (resentAfterDrop)
            exchange.entry.insert(u"resent"_s, true);
        {
            std::lock_guard lock(m_mutex);
            m_droppedBoundary = boundary;
        }
        const qulonglong declared = fromStd(request.get_header_value("Content-Length")).toULongLong();
        // Half the announced length: with 10000 bytes declared the cut comes once 5000 are
        // counted. Without a Content-Length declared is 0, and the first piece triggers it.
        const qulonglong dropAt = std::max<qulonglong>(1, declared / 2);
        qulonglong received = 0;
        const auto count = [&](const char *, size_t length) {
            if (!throttle(length))
                return false;
            received += length;
            if (received >= dropAt) {
                exchange.dropConnection();
                return false;
            }
            return true;
        };
        if (request.is_multipart_form_data())
            reader([](const httplib::MultipartFormData &) { return true; }, count);
        else
            reader(count);
        exchange.response.status = 500;
        return;
    }
    if (!request.is_multipart_form_data()) {
        exchange.drain(reader);
        exchange.refuse(u"Expected a multipart/form-data body"_s);
        return;
    }
    // The other upload faults answer once the body is in, so that the log shows its fields.
    QString fault;
    // One fault per upload: if several switches name this number, the first in this order wins.
    if (faultIs(u"failUploadAt"))
        fault = u"http500"_s;
    else if (faultIs(u"refuseUploadAt"))
        fault = u"refused"_s;
    else if (faultIs(u"quotaUploadAt"))
        fault = u"quota"_s;
    else if (faultIs(u"notJsonUploadAt"))
        fault = u"notJson"_s;

    // A flaky upload: the first attempts of the chosen files fail, the later ones go through,
    // as with a network or a server that is briefly away. Decided at the first file part,
    // whose name the multipart header carries.
    const int flakyAttempts = int(sw.value(u"flakyAttempts"_s).toInteger());
    const QStringList flakyFiles = sw.value(u"flakyFiles"_s)
                                       .toString()
                                       .split(u',', Qt::SkipEmptyParts);
    QString flakyFault = sw.value(u"flakyFault"_s).toString();
    if (flakyFault.isEmpty())
        flakyFault = u"drop"_s;
    bool flaky = false;
    bool flakyDecided = false;
    // Called for each file part but decides at the first; flaky ends up true if this attempt is to
    // fail. An empty flakyFiles list means that any file qualifies.
    const auto decideFlaky = [&](const QString &fileName) {
        if (flakyDecided || flakyAttempts <= 0)
            return;
        flakyDecided = true;
        if (!flakyFiles.isEmpty() && !flakyFiles.contains(fileName))
            return;
        std::lock_guard lock(m_mutex);
        // An HTTP stack's own resend of a dropped request (same boundary) is not a new
        // attempt: it meets the same drop, so that the client sees the failure.
        if (flakyFault == u"drop" && !boundary.empty() && m_flakyDropped.contains(boundary)) {
            // Returns before the counter below, so a resend does not use up an attempt.
            exchange.entry.insert(u"resent"_s, true);
            flaky = true;
            return;
        }
        // A reference into the shared map, to be used just while the lock is held. A name not seen
        // before starts at 0.
        int &made = m_flakyAttempts[fileName];
        ++made;
        exchange.entry.insert(u"attempt"_s, made);
        // With flakyAttempts at 2, attempts 1 and 2 fail and the third goes through. Counts are
        // kept per file name until a reset.
        flaky = made <= flakyAttempts;
        if (flaky && flakyFault == u"drop" && !boundary.empty())
            m_flakyDropped.insert(boundary);
    };

    // Stream the body: text parts into memory (they are small), file parts straight to disk.
    const bool discard = sw.value(u"discardFiles"_s).toBool() || !fault.isEmpty();
    std::vector<Part> parts;
    bool tooLarge = false;
    bool diskError = false;
    const auto closeCurrent = [&]() {
        if (!parts.empty() && parts.back().file) {
            // QFile buffers its writes, so a full disk may not show before this flush; the
            // destructor would lose the error.
            if (!parts.back().file->flush())
                diskError = true;
            parts.back().file.reset();
        }
    };
    // Either callback returns false to stop reading, which makes complete false; tooLarge and
    // diskError tell the reasons apart afterwards.
    const bool complete = reader(
        [&](const httplib::MultipartFormData &header) {
            closeCurrent();
            Part part;
            part.name = fromStd(header.name);
            part.fileName = fromStd(header.filename);
            part.contentType = fromStd(header.content_type);
            part.isFile = !header.filename.empty();
            if (part.isFile)
                decideFlaky(part.fileName);
            if (part.isFile) {
                part.hash = std::make_unique<Sha256>();
                if (!discard) {
                    // Upload number and part index: in upload 3 a file after two text parts
                    // becomes 3-2, so the parts of one request do not share a file.
                    part.tempPath = m_store.incomingFolder()
                                    + u"/%1-%2"_s.arg(number).arg(parts.size());
                    part.file = std::make_unique<QFile>(part.tempPath);
                    if (!part.file->open(QIODevice::WriteOnly)) {
                        diskError = true;
                        return false;
                    }
                }
            }
            parts.push_back(std::move(part));
            return true;
        },
        [&](const char *data, size_t length) {
            // Checked before back() below, which needs at least one part.
            if (!throttle(length) || parts.empty())
                return false;
            Part &part = parts.back();
            // Cuts at the first piece of the file, before it is hashed or written.
            if (flaky && flakyFault == u"drop" && part.isFile) {
                exchange.dropConnection();
                return false;
            }
            part.size += qint64(length);
            if (!part.isFile) {
                if (part.value.size() + qsizetype(length) > qsizetype(kMaxFormBytes)) {
                    tooLarge = true;
                    return false;
                }
                part.value.append(data, qsizetype(length));
                return true;
            }
            part.hash->addData(data, length);
            if (part.file && part.file->write(data, qint64(length)) != qint64(length)) {
                diskError = true;
                return false;
            }
            return true;
        });
    // No header follows the last part to close it, and its flush has to be checked before
    // diskError is read.
    closeCurrent();

    const auto removeTemporaries = [&]() {
        for (const Part &part : parts) {
            if (!part.tempPath.isEmpty())
                QFile::remove(part.tempPath);
        }
    };
    // A flaky upload that was dropped ends here too, with complete false and neither flag set, as
    // does a client that went away; both are logged with 400.
    if (!complete || tooLarge || diskError) {
        removeTemporaries();
        if (diskError)
            exchange.answerPlain(507, "Cannot store the file\n");
        else if (tooLarge)
            exchange.answerPlain(413, "Form field too large\n");
        else
            exchange.response.status = 400;
        return;
    }

    Form form;
    QJsonArray partList;
    qint64 fileBytes = 0;
    for (const Part &part : parts) {
        QJsonObject entry{{u"name"_s, part.name}};
        if (part.isFile) {
            entry.insert(u"filename"_s, part.fileName);
            entry.insert(u"contentType"_s, part.contentType);
            entry.insert(u"size"_s, part.size);
            fileBytes += part.size;
        } else {
            // File parts stay out of the form, so formValue does not find them; partList describes
            // them instead.
            form.emplace_back(part.name, QString::fromUtf8(part.value));
        }
        partList.append(entry);
    }
    exchange.entry.insert(u"fields"_s, fieldsAsJson(form));
    exchange.entry.insert(u"parts"_s, partList);
    const QString receivedSession = formValue(form, u"restore_session"_s);
    const bool hasRestore = formHas(form, u"restore_session"_s);
    {
        std::lock_guard lock(m_mutex);
        // null for an upload without restore_session, an empty string for one that sent it empty.
        // Noted before the faults and checks below, so a refused upload shows here as well.
        m_lastRestoreSession = hasRestore ? QJsonValue(receivedSession) : QJsonValue();
    }

    if (flaky && flakyFault != u"drop") {
        removeTemporaries();
        exchange.entry.insert(u"fault"_s, QString(u"flaky "_s + flakyFault));
        if (flakyFault == u"refuse") {
            exchange.refuse(u"The file could not be stored."_s);
        } else if (flakyFault == u"quota") {
            exchange.refuse(u"Storage Quota Exceeded"_s);
        } else {
            const QString retryAfter = sw.value(u"flakyRetryAfter"_s).toString();
            if (!retryAfter.isEmpty())
                exchange.response.set_header("Retry-After", retryAfter.toStdString());
            // "503" gives 503, while text that is no number converts to 0 and ends as 500.
            const int status = flakyFault.toInt();
            exchange.answerPlain(status >= 100 && status <= 599 ? status : 500, "Flaky answer\n");
        }
        return;
    }
    // These four answers come before the account check, so a wrong token does not hide the chosen
    // fault. No temporary file needs removing, because a fault turns on discard.
    if (fault == u"http500") {
        exchange.entry.insert(u"fault"_s, fault);
        exchange.answerPlain(500, "Internal Server Error\n");
        return;
    }
    if (fault == u"refused") {
        exchange.refuse(u"The file could not be stored."_s);
        return;
    }
    if (fault == u"quota") {
        exchange.refuse(u"Storage Quota Exceeded"_s);
        return;
    }
    if (fault == u"notJson") {
        exchange.entry.insert(u"fault"_s, fault);
        exchange.response.status = 200;
        exchange.response.set_content(kNotJson, "text/html; charset=utf-8");
        return;
    }

    const std::optional<QJsonObject> account = exchange.requireAccount(form);
    const auto refuse = [&](const QString &message) {
        removeTemporaries();
        exchange.refuse(message);
    };
    // requireAccount has already set the refusal, so just the files are left to clear away.
    if (!account) {
        removeTemporaries();
        return;
    }
    if (toProjects) {
        const qint64 project = formValue(form, u"project_id"_s).toLongLong();
        const qint64 folder = formValue(form, u"folder_id"_s).toLongLong();
        if (!Store::hasAccess(*account, u"projects"_s))
            return refuse(u"This account may not upload to projects."_s);
        if (!m_store.hasRow(u"project"_s, u"id"_s, project))
            return refuse(u"Unknown project"_s);
        // Other folders must be a row of this very project; a folder of another project is refused
        // as unknown.
        if (folder != kProjectRootFolder
            && !m_store.hasRow(u"project_category"_s, u"id"_s, folder, u"project_id"_s, project))
            return refuse(u"Unknown folder"_s);
    } else {
        if (!Store::hasAccess(*account, u"media"_s))
            return refuse(u"This account may not upload to the Media Library."_s);
        // A category is optional: without one the file goes into the library uncategorised.
        if (formHas(form, u"media_type_id"_s)
            && !m_store.hasRow(u"media_type"_s,
                               u"id"_s,
                               formValue(form, u"media_type_id"_s).toLongLong()))
            return refuse(u"Unknown category"_s);
    }
    // A text field called media_file does not count: the part needs a file name too.
    const bool hasMediaFile = std::any_of(parts.begin(), parts.end(), [](const Part &part) {
        return part.isFile && part.name == u"media_file";
    });
    if (!hasMediaFile)
        return refuse(u"No media_file in the request"_s);
    // fileBytes is the sum of all file parts, including those that discardFiles keeps off the
    // disk.
    if (!m_store.fits(*account, fileBytes))
        return refuse(u"Storage Quota Exceeded"_s);

    // Accepted: the files move into a folder of their own, under the path the client sent.
    const QString session = receivedSession.isEmpty() ? u"S"_s + randomHex(8) : receivedSession;
    const QString relativePath = formValue(form, u"rel_path"_s);
    int id = 0;
    const QString folder = m_store.newUploadFolder(id);
    const QString folderInData = u"uploads/"_s + QFileInfo(folder).fileName();
    QJsonArray files;
    for (Part &part : parts) {
        if (!part.isFile)
            continue;
        // The place is the part's name, the folders of rel_path, then the name from the part's
        // header. media_file sent as c.wav with rel_path "a/b/c.wav" goes to media_file/a/b/c.wav;
        // the last piece of rel_path is not used for the name.
        QStringList pathParts{part.name};
        pathParts.append(safeFolders(relativePath));
        const QString subfolder = pathParts.join(u'/');
        QString name = safeFileName(part.fileName);
        QString stored = subfolder + u'/' + name;
        QJsonObject file{{u"field"_s, part.name},
                         {u"filename"_s, part.fileName},
                         {u"contentType"_s, part.contentType},
                         {u"size"_s, part.size},
                         {u"sha256"_s, QString::fromLatin1(part.hash->result().toHex())}};
        if (!discard) {
            QDir().mkpath(folder + u'/' + subfolder);
            // A second c.wav in the same place becomes 2-c.wav, a third 3-c.wav. A free name is
            // needed because QFile::rename does not overwrite.
            for (int n = 2; QFile::exists(folder + u'/' + stored); ++n)
                stored = subfolder + u'/' + u"%1-%2"_s.arg(n).arg(name);
            QFile::rename(part.tempPath, folder + u'/' + stored);
            file.insert(u"path"_s, QString(folderInData + u'/' + stored));
        }
        files.append(file);
    }
    const QString username = account->value(u"username"_s).toString();
    QJsonObject fieldsToStore = fieldsAsJson(form);
    // In this record rel_path and restore_session are null if the client did not send them and
    // empty strings if it sent them empty, while session holds the one in effect.
    const QJsonObject recordObject{
        {u"id"_s, id},
        {u"upload"_s, number},
        {u"time"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {u"api"_s, exchange.entry.value(u"api"_s)},
        {u"endpoint"_s, exchange.entry.value(u"endpoint"_s)},
        {u"destination"_s, toProjects ? u"projects"_s : u"media_library"_s},
        {u"user"_s, username},
        {u"fields"_s, fieldsToStore},
        {u"parts"_s, partList},
        {u"files"_s, files},
        {u"rel_path"_s, formHas(form, u"rel_path"_s) ? QJsonValue(relativePath) : QJsonValue()},
        {u"restore_session"_s, hasRestore ? QJsonValue(receivedSession) : QJsonValue()},
        {u"session"_s, session},
        {u"storedBytes"_s, discard ? 0 : fileBytes},
    };
    writeJson(folder + u"/request.json"_s, recordObject);
    m_store.addStored(username, discard ? 0 : fileBytes);
    {
        std::lock_guard lock(m_mutex);
        // Lists each session once, in order of first use, for controlState to report.
        if (!m_sessions.contains(session))
            m_sessions.append(session);
    }
    exchange.entry.insert(u"stored"_s, folderInData);
    exchange.answer(QJsonObject{{u"status"_s, u"success"_s},
                                {u"message"_s, u"File uploaded"_s},
                                {u"session"_s, session},
                                {u"upload_id"_s, id}});
}

// Stores a report in a folder of its own: file parts as files, text parts as fields of
// report.json. The folder is made before the body is read, and the record is written even if the
// body breaks off, with complete set to false. No account is asked for.
void ApiServer::handleCrashReport(const httplib::Request &request,
                                  httplib::Response &response,
                                  const httplib::ContentReader &reader)
{
    Exchange exchange(*this, request, response);
    if (!request.is_multipart_form_data()) {
        exchange.drain(reader);
        exchange.answerPlain(400, "Expected a multipart/form-data body\n");
        return;
    }
    int id = 0;
    const QString folder = m_store.newCrashReportFolder(id);
    QJsonObject fields;
    QJsonArray files;
    QString currentName;
    QByteArray currentValue;
    std::unique_ptr<QFile> currentFile;
    qint64 currentSize = 0;
    // Turns what was gathered for one part into an entry and clears it for the next. An open file
    // becomes a file entry, otherwise a named part becomes a text field; before the first header
    // there is neither, and nothing is added.
    const auto finishPart = [&]() {
        if (currentFile) {
            files.append(
                QJsonObject{{u"field"_s, currentName},
                            {u"path"_s,
                             QString(u"crashreports/"_s + QFileInfo(folder).fileName() + u'/'
                                     + QFileInfo(currentFile->fileName()).fileName())},
                            {u"size"_s, currentSize}});
            currentFile.reset();
        } else if (!currentName.isEmpty()) {
            fields.insert(currentName, QString::fromUtf8(currentValue));
        }
        currentName.clear();
        currentValue.clear();
        currentSize = 0;
    };
    const bool ok = reader(
        [&](const httplib::MultipartFormData &header) {
            finishPart();
            currentName = fromStd(header.name);
            if (!header.filename.empty()) {
                currentFile = std::make_unique<QFile>(folder + u'/'
                                                      + safeFileName(fromStd(header.filename)));
                if (!currentFile->open(QIODevice::WriteOnly))
                    return false;
            }
            return true;
        },
        [&](const char *data, size_t length) {
            if (!throttle(length))
                return false;
            currentSize += qint64(length);
            if (currentFile)
                return currentFile->write(data, qint64(length)) == qint64(length);
            // Stopping here makes the whole report incomplete: 400 for the client and complete
            // false in the record.
            if (currentValue.size() + qsizetype(length) > qsizetype(kMaxFormBytes))
                return false;
            currentValue.append(data, qsizetype(length));
            return true;
        });
    // No header follows the last part, so it is finished here, also after a transfer that was cut
    // short.
    finishPart();
    const QJsonObject report{{u"id"_s, id},
                             {u"time"_s,
                              QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                             {u"complete"_s, ok},
                             {u"contentType"_s, fromStd(request.get_header_value("Content-Type"))},
                             {u"userAgent"_s, fromStd(request.get_header_value("User-Agent"))},
                             {u"fields"_s, fields},
                             {u"files"_s, files}};
    writeJson(folder + u"/report.json"_s, report);
    exchange.entry.insert(u"stored"_s, QString(u"crashreports/"_s + QFileInfo(folder).fileName()));
    if (!ok) {
        exchange.answerPlain(400, "Incomplete report\n");
        return;
    }
    exchange.answerPlain(200, "Thank you, the report was received.\n");
}

// Collects everything under one lock, so the parts of the answer fit together; requests run from
// oldest to newest. Call it without holding m_mutex, as handleControl does once its lock blocks
// have ended.
QJsonObject ApiServer::controlState() const
{
    std::lock_guard lock(m_mutex);
    QJsonArray requests;
    for (const QJsonObject &entry : m_requests)
        requests.append(entry);
    return QJsonObject{{u"switches"_s, m_switches},
                       {u"port"_s, m_port},
                       {u"dataDir"_s, m_store.dir()},
                       {u"ca"_s, m_caPath},
                       {u"uploadsReceived"_s, m_uploadsReceived},
                       {u"lastRestoreSession"_s, m_lastRestoreSession},
                       {u"sessions"_s, m_sessions},
                       {u"requests"_s, requests}};
}

// Serves two posts: /__control merges a JSON object of switches into the current ones, and
// /__control/reset restores the starting state whatever the body says. Both answer with the new
// controlState; a body that cannot be merged gets 400 and an error text.
void ApiServer::handleControl(const httplib::Request &request,
                              httplib::Response &response,
                              const httplib::ContentReader &reader)
{
    std::string body;
    reader([&](const char *data, size_t length) {
        body.append(data, length);
        return body.size() <= kMaxFormBytes;
    });
    if (request.path == "/__control/reset") {
        std::lock_guard lock(m_mutex);
        // The reset covers the state held in this class and leaves the store alone, so stored
        // uploads remain. m_requestCount runs on too, so seq numbers do not repeat after a reset.
        m_switches = m_initialSwitches;
        m_uploadsReceived = 0;
        m_lastRestoreSession = QJsonValue();
        m_sessions = QJsonArray();
        m_requests.clear();
        m_droppedBoundary.clear();
        m_clientPorts.clear();
        m_flakyAttempts.clear();
        m_flakyDropped.clear();
        // Otherwise time booked by earlier throttled transfers would delay the first one after the
        // reset.
        m_linkFree = std::chrono::steady_clock::now();
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body),
                                                               &parseError);
        QString error = parseError.errorString();
        bool ok = document.isObject();
        if (ok) {
            std::lock_guard lock(m_mutex);
            // Merged under the lock, so that no handler copies the switches halfway through a
            // change.
            ok = Switches::merge(m_switches, document.object(), error);
        }
        if (!ok) {
            response.status = 400;
            response.set_content(toStd(QJsonObject{{u"error"_s, error}}), "application/json");
            return;
        }
    }
    response.status = 200;
    response.set_content(toStd(controlState()), "application/json");
}
