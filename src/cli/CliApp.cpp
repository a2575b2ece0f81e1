#include "CliApp.h"

#include "ExitStatus.h"
#include "Printable.h"
#include "RetryPolicy.h"
#include "SessionParts.h"
#include "Terminal.h"
#include "WatchFolder.h"
#include "WatchLedger.h"
#include "WatchedServer.h"

#include "encoding/Encoder.h"
#include "encoding/EncoderInterface.h"
#include "encoding/EncodingSettings.h"
#include "encoding/FFmpegUtilities.h"
#include "encoding/ParallelEncoder.h"
#include "encoding/ProfileStore.h"
#include "intake/FolderWalk.h"
#include "intake/UploadPreparation.h"
#include "model/Credit.h"
#include "model/ErrorResponse.h"
#include "model/File.h"
#include "model/Folder.h"
#include "model/MediaLibraryCategory.h"
#include "model/Project.h"
#include "model/User.h"
#include "model/VideoDetail.h"
#include "notifications/NotificationCenter.h"
#include "notifications/Notifications.h"
#include "platform/Paths.h"
#include "platform/RunFolder.h"
#include "server/CaTrust.h"
#include "server/ServerSettings.h"
#include "session/AccountStore.h"
#include "session/DataManager.h"
#include "session/MemoryAccountStore.h"
#include "session/MemoryPreferencesStore.h"
#include "session/RunJournal.h"
#include "session/RunJournalKeeper.h"
#include "session/RunModel.h"
#include "session/RunResume.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString yesNo(bool value)
{
    return value ? QCoreApplication::translate("CliApp", "yes")
                 : QCoreApplication::translate("CliApp", "no");
}

// The path is also the key by which m_uploaded, m_failed, m_notAttempted, m_states and m_reasons
// know a file, so an entry made from a differently written path would not match the others.
// toLocalFile() gives an empty string for a URL that is not a local file.
QString pathOf(const FilePtr &file)
{
    return file->url().toLocalFile();
}

// Keeps a null string apart from an empty one: null becomes JSON null (nothing known), while an
// empty but non-null string stays "".
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A missing error object is allowed and leaves the message in the brackets empty.
QString cannotConnect(const ErrorResponsePtr &error)
{
    return QCoreApplication::translate("CliApp",
                                       "Cannot connect to the Pavlex server. (Message: %1)")
        .arg(error ? error->message() : QString());
}

// Categories and credits list the same three columns.
const auto statusRowJson = [](const auto &item) {
    return QJsonObject{{u"ID"_s, item->ID()},
                       {u"name"_s, item->name()},
                       {u"status"_s, item->status()}};
};
const auto statusRowLine = [](const auto &item) {
    // The ID goes in first, then name and status in a single arg() call. That call fills both
    // places in one pass, so a name that itself contains "%3" is printed as it is and does not
    // swallow the status.
    return u"%1\t%2\t%3"_s.arg(item->ID()).arg(printable(item->name()), printable(item->status()));
};

// The keys are the same for every file, whatever could be found out about it, except relativePath,
// which is left out when empty. Without video details the numbers are 0 and the colour values
// null, so a reader must not take a width of 0 for a measurement.
QJsonObject probeJson(const FilePtr &file)
{
    const auto detail = file->videoDetail();
    QJsonObject o;
    o[u"path"_s] = pathOf(file);
    o[u"isVideo"_s] = file->isVideo();
    o[u"isAudio"_s] = file->isAudio();
    // In milliseconds, the session's own unit; probeText() divides the same value by 1000 to show
    // seconds.
    o[u"duration"_s] = detail ? detail->duration() : 0.0;
    o[u"width"_s] = detail ? detail->width() : 0.0;
    o[u"height"_s] = detail ? detail->height() : 0.0;
    o[u"originalBitrate"_s] = detail ? detail->originalBitrate() : 0;
    o[u"audioStreamCount"_s] = file->audioStreamCount();
    o[u"audioStreams"_s] = file->audioStreams();
    o[u"colorRange"_s] = detail ? textOrNull(detail->colorRange()) : QJsonValue();
    o[u"colorSpace"_s] = detail ? textOrNull(detail->colorSpace()) : QJsonValue();
    o[u"colorTransfer"_s] = detail ? textOrNull(detail->colorTransfer()) : QJsonValue();
    o[u"colorPrimaries"_s] = detail ? textOrNull(detail->colorPrimaries()) : QJsonValue();
    if (!file->relativePath().isEmpty())
        o[u"relativePath"_s] = file->relativePath();
    return o;
}

QString probeText(const FilePtr &file)
{
    const auto detail = file->videoDetail();
    // Video is asked first, so a file that answers yes to both questions is listed as video.
    QString kind = file->isVideo() ? u"video"_s : file->isAudio() ? u"audio"_s : u"other"_s;
    QString line = pathOf(file) + u": "_s + kind;
    if (detail && file->isVideo())
        line += u" %1x%2"_s.arg(detail->width()).arg(detail->height());
    // A duration of 12340 is shown as "12.34 s": milliseconds become seconds with two decimals.
    if (detail && (file->isVideo() || file->isAudio()))
        line += u", %1 s"_s.arg(detail->duration() / 1000.0, 0, 'f', 2);
    // Filled in two steps: translate() chooses the plural form and replaces %n with the stream
    // count, then arg() puts the stream description in place of %1.
    if (file->audioStreamCount() > 0)
        line += QCoreApplication::translate("CliApp",
                                            ", %n audio stream(s) %1",
                                            nullptr,
                                            file->audioStreamCount())
                    .arg(file->audioStreams());
    return line;
}

QJsonObject optionJson(const EncodingOption &option)
{
    QJsonObject o;
    o[u"width"_s] = option.width;
    o[u"height"_s] = option.height;
    // An option that leaves the file unencoded has no bitrate range, so both keys are left out
    // rather than given as 0.
    if (!option.isDoNotEncode()) {
        o[u"minBitrate"_s] = option.minBitrate;
        o[u"maxBitrate"_s] = option.maxBitrate;
    }
    o[u"sizeDescription"_s] = option.sizeDescription;
    return o;
}

// The first line of standard input; on a terminal it is asked for without echo.
QString readPassword(Terminal &terminal)
{
    // Blocks until a line or the end of input arrives; the event loop stands still meanwhile, so
    // this must come before the request that uses the password. Input that is not a terminal is
    // read the same way, without a prompt and without touching terminal settings. An end of input
    // straight away gives an empty password.
    const bool interactive = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (interactive) {
        terminal.message(QCoreApplication::translate("CliApp", "Password: "));
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            // Only ECHO is switched off. Line mode stays on, so Backspace works and Enter ends the
            // input as usual. TCSAFLUSH also drops what was typed before the prompt, which would
            // otherwise become part of the password.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    std::string line;
    std::getline(std::cin, line);
    if (interactive)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // getline() removes only the line feed. Input "abc" ended by CR LF arrives here as "abc" plus
    // CR, and the sign-in would be tried with that extra character.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The bytes are read as UTF-8, whatever the locale says.
    return QString::fromStdString(line);
}

// The account store of `login --remember`, which also keeps whether the account could be
// stored: the session itself goes on either way, as the screens do.
class StoreOutcome final : public AccountStore
{
public:
    // The outcome is shared and not owned: the creator keeps the other pointer and reads it after
    // the session has taken this store over.
    StoreOutcome(std::shared_ptr<AccountStore> inner, std::shared_ptr<std::optional<bool>> outcome)
        : m_inner(std::move(inner))
        , m_outcome(std::move(outcome))
    {}

    UserPtr rememberedUser() override { return m_inner->rememberedUser(); }
    void saveUserInfoForUser(const UserPtr &user) override { m_inner->saveUserInfoForUser(user); }
    void deleteDataSavedInKeychain() override { m_inner->deleteDataSavedInKeychain(); }
    void loadRememberedUser(UserHandler done) override
    {
        m_inner->loadRememberedUser(std::move(done));
    }
    void storeUserInfoForUser(const UserPtr &user, StoreHandler done) override
    {
        // The outcome is written before the session's own handler runs, because that handler leads
        // to the sign-in notification and so to runLogin(), which reads it. The lambda holds the
        // shared pointer and not this object, so an answer may still arrive after the store is
        // gone.
        m_inner->storeUserInfoForUser(user, [outcome = m_outcome, done](bool stored) {
            *outcome = stored;
            if (done)
                done(stored);
        });
    }
    void forgetRememberedUser(StoreHandler done) override
    {
        m_inner->forgetRememberedUser(std::move(done));
    }

private:
    std::shared_ptr<AccountStore> m_inner;
    // Empty until the inner store has answered; runLogin() counts empty as not remembered.
    std::shared_ptr<std::optional<bool>> m_outcome;
};

} // namespace

// Only a reference to the terminal is kept, so it has to outlive this object. Nothing is sent or
// read here; the work begins with start().
CliApp::CliApp(Invocation invocation, Terminal &terminal, QObject *parent)
    : QObject(parent)
    , m_inv(std::move(invocation))
    , m_terminal(terminal)
{
    // The progress bars get their elapsed times from this clock. It is not restarted for a retry,
    // so the times only ever grow.
    m_clock.start();
}

CliApp::~CliApp() = default;

// -------------------------------------------------------------------------------------------
// Plumbing

void CliApp::observe(QLatin1StringView name, OnObject handler)
{
    // Stays registered as long as this object lives and is called for each post, unlike await(),
    // which takes one answer and is gone. Calling this twice for one name would run the handler
    // twice.
    NotificationCenter::defaultCenter().addObserver(this, name, std::move(handler));
}

// Takes the first of the two notifications and ignores whatever follows. Call it before sending
// the request, as the callers here do, so that an answer posted from inside the request call is
// not missed.
void CliApp::await(QLatin1StringView finished,
                   QLatin1StringView failed,
                   OnObject onFinished,
                   OnError onFailed)
{
    // A context object per wait: deleting it drops both observers, so a late answer of the
    // other kind is not taken for the next step's.
    auto *context = new QObject(this);
    // Shared by both handlers. The first to run swaps it to true and gets false back, so it goes
    // on; a later one gets true and returns.
    auto done = std::make_shared<bool>(false);
    NotificationCenter::defaultCenter()
        .addObserver(context, finished, [context, done, onFinished](const QVariant &object) {
            if (std::exchange(*done, true))
                return;
            // deleteLater() and not delete, since this runs inside a callback that belongs to the
            // context. Until the event loop removes it the observers still exist, and the done
            // flag keeps them quiet even when onFinished starts another wait for the same names.
            context->deleteLater();
            onFinished(object);
        });
    NotificationCenter::defaultCenter()
        .addObserver(context, failed, [context, done, onFailed](const QVariant &object) {
            if (std::exchange(*done, true))
                return;
            context->deleteLater();
            // A notification that carries no error object gives a null pointer here, so each
            // failure handler has to check before it reads the message.
            onFailed(object.value<ErrorResponsePtr>());
        });
}

// The short form for plain loading steps: any failure ends the command with the message that the
// server cannot be reached.
void CliApp::await(QLatin1StringView finished, QLatin1StringView failed, OnObject onFinished)
{
    await(finished, failed, std::move(onFinished), [this](const ErrorResponsePtr &error) {
        fail(ExitStatus::RunFailed, cannotConnect(error));
    });
}

// Only one of the two arguments is used: the JSON value with --json, otherwise the text. Callers
// pass both and need not ask which mode is on.
void CliApp::printResult(const QJsonValue &json, const QString &text)
{
    if (m_inv.json) {
        // Every object document says which layout of keys it follows; listings stay arrays.
        QJsonObject object = json.toObject();
        // toObject() of an array is an empty object, so the schema key is added only for a real
        // object and listings are written unchanged.
        if (json.isObject())
            object.insert(u"schema"_s, kJsonSchema);
        const QJsonDocument doc = json.isArray() ? QJsonDocument(json.toArray())
                                                 : QJsonDocument(object);
        m_terminal.writeResult(doc.toJson(QJsonDocument::Indented));
    } else if (!text.isEmpty()) {
        // The text ends in a newline, added only if it lacks one. Empty text writes nothing at
        // all, whereas an empty listing in JSON mode still writes an empty array, so a reader of
        // JSON has something to parse.
        m_terminal.writeResult(text.endsWith(u'\n') ? text.toUtf8() : (text + u'\n').toUtf8());
    }
}

// Builds both forms in one pass over the items and keeps their order. printResult() then uses one
// of them.
template<typename Item, typename ToJson, typename ToLine>
void CliApp::printRows(const QList<Item> &items, ToJson toJson, ToLine toLine)
{
    QJsonArray array;
    QString text;
    for (const Item &item : items) {
        array.append(toJson(item));
        text += toLine(item) + u'\n';
    }
    printResult(array, text);
}

template<typename Ptr>
Ptr CliApp::findByName(const QList<Ptr> &items, const QString &name, const QString &missing)
{
    QStringList names;
    for (const Ptr &item : items) {
        if (item->name() == name)
            return item;
        names << item->name();
    }
    fail(ExitStatus::Usage, missing.arg(name, quotedList(names)));
    return nullptr;
}

void CliApp::failUsage(const QString &message)
{
    m_terminal.message(u"pavlex-cli: "_s + printable(message));
    failQuietly(ExitStatus::Usage, message);
}

void CliApp::fail(int status, const QString &message)
{
    m_terminal.message(printable(message));
    failQuietly(status, message);
}

void CliApp::failQuietly(int status, const QString &message)
{
    if (m_inv.json) {
        QJsonObject o = m_inv.isRun() ? runFiles() : QJsonObject();
        o[u"error"_s] = message;
        printResult(o, {});
    } else if (m_inv.isRun()) {
        // A line for every file met so far, also when the run ends early: a script reading
        // the output learns of each refused file.
        printResult({}, runLines());
    }
    finish(status);
}

void CliApp::finish(int status)
{
    if (m_session && m_leftForResume) {
        // The run is left for a resume before the encoder stops: the encode it cuts off
        // must not end the run first. Its finished copies stay (the run is paused).
        m_session->deleteEncodedFilesIfNecessary();
        m_session->stopEncoding();
    } else if (m_session) {
        // As the application does at exit: no encoder left running, no encoded video of
        // this run left behind in the work folder.
        m_session->stopEncoding();
        m_session->deleteEncodedFilesIfNecessary();
    }
    QCoreApplication::exit(status);
}

void CliApp::createSession()
{
    // The window's advice names its trusted-CA setting; here it is an option or a command.
    CaTrust::setUnknownIssuerTextForThisProcess([](const QString &errors) {
        return QCoreApplication::translate(
                   "CliApp",
                   "The server's certificate could not be verified (%1). If the server uses a "
                   "private certificate authority, name its certificate file with --ca-file "
                   "PEM, or trust it for good with 'pavlex-cli trust PEM'.")
            .arg(errors);
    });
    if (!m_inv.caFile.isEmpty()) {
        // Trusted for this command only, beside the system store and the trusted-CA
        // setting, and never stored. A file that cannot be read is a wrong command line,
        // said as the parser says one.
        if (QFile file(m_inv.caFile); !file.open(QIODevice::ReadOnly)) {
            failUsage(QCoreApplication::translate("CliApp", "cannot read the CA file %1")
                          .arg(m_inv.caFile));
            return;
        }
        if (CaTrust::trustFileForThisProcess(m_inv.caFile) == 0) {
            failUsage(QCoreApplication::translate("CliApp", "No certificate found in %1")
                          .arg(m_inv.caFile));
            return;
        }
    }

    // --limit-rate holds for this command's whole run and is never stored.
    if (m_inv.limitRate >= 0)
        ServerSettings::setUploadSpeedLimitForThisProcess(m_inv.limitRate);
    // So does --jobs.
    if (m_inv.jobs > 0)
        EncodingSettings::setParallelEncodesForThisProcess(m_inv.jobs);

    DataManager::Dependencies parts;
    auto server = std::make_unique<WatchedServer>(SessionParts::serverClient(
        m_inv.attempts >= 0 ? std::optional<int>(m_inv.attempts) : std::nullopt));
    m_server = server.get();
    parts.serverManager = std::move(server);
    parts.encoder = std::make_unique<ParallelEncoder>();
    parts.profileStore = &ProfileStore::sharedInstance();
    parts.workFolder = RunFolder::forThisProcess();
    const bool isolated = m_inv.hasSignInOptions()
                          && !(m_inv.command == "login"_L1 && m_inv.remember);
    if (isolated) {
        // A sign-in for this command only: the remembered account and the stored
        // preferences stay as they are, whatever the session writes.
        parts.keychainManager = std::make_shared<MemoryAccountStore>();
        parts.userDefaultsManager = std::make_shared<MemoryPreferencesStore>(
            *SessionParts::storedPreferences());
    } else {
        // Commands that need no account do not wake the keychain either.
        const bool usesAccount = m_inv.needsSignIn() || m_inv.command == "logout"_L1;
        parts.keychainManager = usesAccount ? SessionParts::rememberedAccount()
                                            : std::make_shared<MemoryAccountStore>();
        if (m_inv.command == "login"_L1 && m_inv.remember)
            parts.keychainManager = std::make_shared<StoreOutcome>(parts.keychainManager,
                                                                   m_remembered);
        parts.userDefaultsManager = SessionParts::storedPreferences();
    }
    m_session = new DataManager(std::move(parts), this);
    // A run of a watch folder is the watch's to follow (its ledger), not one to resume.
    if (qEnvironmentVariableIsSet("PAVLEX_WATCH_RUN"))
        m_session->setKeepsRunJournals(false);
    // A file sent again after a failure on the way is news for whoever watches the run.
    connect(m_session,
            &DataManager::uploadRetryScheduled,
            this,
            [this](const FilePtr &file, const UploadRetryNotice &notice) {
                // By the file's name, as the run's other lines about one file.
                m_terminal.message(u"%1: %2"_s.arg(printable(QFileInfo(pathOf(file)).fileName()),
                                                   notice.stepLine()));
            });
    connect(m_session, &DataManager::networkWaitChanged, this, [this](bool waiting) {
        m_terminal.message(waiting
                               ? QCoreApplication::translate("CliApp", "Waiting for the network…")
                               : QCoreApplication::translate("CliApp", "The network is back."));
    });
    // The session's per-step upload lines: on standard error with --verbose only, beside
    // the log's echo, never on standard output, which carries the result.
    if (m_inv.verbose) {
        connect(m_session, &DataManager::uploadStepLogged, this, [this](const QString &line) {
            m_terminal.message(line);
        });
    }
    m_session->loadProfilesFromBundle();
}

// Calls next once somebody is signed in and not at all otherwise: each failure ends the command
// here, so next may rely on loggedinUser().
void CliApp::signIn(Next next)
{
    if (m_inv.hasSignInOptions()) {
        // Read before the wait is set up, as this blocks until the password is there.
        const QString password = readPassword(m_terminal);
        await(
            kNotificationDidFinishLoggingIn,
            kNotificationDidFailLoggingIn,
            [next](const QVariant &) { next(); },
            [this](const ErrorResponsePtr &error) {
                // A server that could not be reached is a network failure (4), not a refused
                // sign-in (3): a script retries the one and asks for a password on the other.
                const bool unreachable = error && error->isServerError();
                // Without an error object the failure counts as a refused sign-in, because
                // unreachable is true only for an error that says so.
                fail(unreachable ? ExitStatus::RunFailed : ExitStatus::NotSignedIn,
                     QCoreApplication::translate("CliApp", "Sign-in failed: %1")
                         .arg(error ? error->message()
                                    : QCoreApplication::translate("CliApp", "unknown error")));
            });
        // The last argument asks for the account to be stored. Only login may do that; any other
        // command with sign-in options passes false.
        m_session->loginWithPavlexUrl(m_inv.server,
                                      m_inv.user,
                                      password,
                                      m_inv.command == "login"_L1 && m_inv.remember);
        return;
    }
    // The remembered account arrives from the keychain through the event loop.
    m_session->whenAccountRestored(this, [this, next] {
        // Asked only inside this callback: before the keychain has answered, an account that is
        // remembered would look like none.
        if (!m_session->shouldAutoLogin()) {
            fail(ExitStatus::NotSignedIn,
                 QCoreApplication::translate(
                     "CliApp",
                     "Not signed in. Sign in with: pavlex-cli --server HOST --user NAME "
                     "--password-stdin login --remember (or give those options to this command)."));
            return;
        }
        next();
    });
}

void CliApp::start()
{
    createSession();
    if (!m_session)
        return;

    static const QHash<QString, void (CliApp::*)()> commands{
        {u"login"_s, &CliApp::runLogin},
        {u"logout"_s, &CliApp::runLogout},
        {u"permissions"_s, &CliApp::runPermissions},
        {u"categories"_s, &CliApp::runCategories},
        {u"projects"_s, &CliApp::runProjects},
        {u"folders"_s, &CliApp::runFolders},
        {u"quota"_s, &CliApp::runQuota},
        {u"probe"_s, &CliApp::runProbe},
        {u"options"_s, &CliApp::runOptions},
        {u"profile"_s, &CliApp::runProfile},
        {u"audio-format"_s, &CliApp::runAudioFormat},
        {u"trust"_s, &CliApp::runTrust},
        {u"upload"_s, &CliApp::runUpload},
        {u"encode"_s, &CliApp::runEncode},
        {u"watch"_s, &CliApp::runWatch},
        {u"status"_s, &CliApp::runStatus},
        {u"resume"_s, &CliApp::runResume},
        {u"discard"_s, &CliApp::runDiscard},
    };
    const auto run = [this] {
        if (m_inv.command == "credits"_L1 || m_inv.command == "tags"_L1)
            runCreditsOrTags(m_inv.command == "credits"_L1);
        else
            (this->*commands.value(m_inv.command))();
    };
    if (m_inv.command == "upload"_L1)
        takeInFilesAhead();
    if (m_inv.needsSignIn())
        signIn(run);
    else
        run();
}

// -------------------------------------------------------------------------------------------
// Account and catalogue

void CliApp::runLogin()
{
    const UserPtr user = m_session->loggedinUser();
    // The sign-in is announced once the account store has answered; the secret service
    // fails without a word otherwise (no keyring, a locked one, no D-Bus session).
    const bool remembered = m_inv.remember && m_remembered->value_or(false);
    QJsonObject o;
    o[u"ID"_s] = user->ID();
    o[u"username"_s] = user->username();
    o[u"pavlexUrl"_s] = user->pavlexUrl();
    o[u"remembered"_s] = remembered;
    o[u"isUsingV2"_s] = m_session->isUsingV2();
    const QString signedIn = QCoreApplication::translate("CliApp", "Signed in to %1 as %2")
                                 .arg(printable(user->pavlexUrl()), printable(user->username()));
    // The sign-in itself worked, so the result is printed in full, with an error key added. The
    // exit status is still the one for not signed in, because a script that asked for --remember
    // would find no account at its next command.
    if (m_inv.remember && !remembered) {
        const QString message = QCoreApplication::translate(
            "CliApp", "The account was not remembered: the secret service could not store it.");
        o[u"error"_s] = message;
        printResult(o, signedIn + QCoreApplication::translate("CliApp", " (not remembered)"));
        m_terminal.message(message);
        m_terminal.message(
            QCoreApplication::translate(
                "CliApp",
                "Either sign in for each command with --server %1 --user %2 --password-stdin, "
                "or start a keyring (for example gnome-keyring-daemon --unlock "
                "--components=secrets in your D-Bus session) and run login --remember again.")
                .arg(printable(user->pavlexUrl()), printable(user->username())));
        finish(ExitStatus::NotSignedIn);
        return;
    }
    printResult(o,
                signedIn
                    + (remembered ? QCoreApplication::translate("CliApp", " (remembered)")
                                  : QString()));
    finish(ExitStatus::Done);
}

void CliApp::runLogout()
{
    // Waits for the keychain twice: to read the account, then to forget it.
    m_session->whenAccountRestored(this, [this] {
        // Read before logout() and captured by value, since afterwards nobody is signed in
        // whatever the case was. Logging out with no account is no error: it prints signedOut as
        // false and ends with Done.
        const bool wasSignedIn = m_session->shouldAutoLogin();
        // Registered before logout() is called, so the notification finds its handler.
        observe(kNotificationDidFinishLoggingOut, [this, wasSignedIn](const QVariant &) {
            QJsonObject o;
            o[u"signedOut"_s] = wasSignedIn;
            printResult(o,
                        wasSignedIn
                            ? QCoreApplication::translate("CliApp", "Signed out")
                            : QCoreApplication::translate("CliApp", "Nobody was signed in"));
            finish(ExitStatus::Done);
        });
        m_session->logout();
    });
}

void CliApp::runPermissions()
{
    await(
        kNotificationDidFinishLoadingPermissions,
        kNotificationDidFailLoadingPermissions,
        [this](const QVariant &) {
            QJsonObject o;
            o[u"hasMediaLibAccess"_s] = m_session->hasMediaLibAccess();
            o[u"hasProjectsAccess"_s] = m_session->hasProjectsAccess();
            printResult(o,
                        QCoreApplication::translate("CliApp", "Media Library: %1\nProjects: %2")
                            .arg(yesNo(m_session->hasMediaLibAccess()),
                                 yesNo(m_session->hasProjectsAccess())));
            finish(ExitStatus::Done);
        },
        [this](const ErrorResponsePtr &error) {
            fail(ExitStatus::RunFailed, error ? error->message() : QString());
        });
    m_session->loadPermissions();
}

void CliApp::runCategories()
{
    await(kNotificationDidFinishLoadingMediaLibraryCategories,
          kNotificationDidFailLoadingMediaLibraryCategories,
          [this](const QVariant &object) {
              printRows(object.value<QList<MediaLibraryCategoryPtr>>(),
                        statusRowJson,
                        statusRowLine);
              finish(ExitStatus::Done);
          });
    m_session->loadMediaLibraryCategories();
}

// Passes the category object on, since the session loads credits and tags by category and not by
// name. If the name is unknown, findByName() ends the command and next is not called.
void CliApp::findCategory(const QString &name,
                          std::function<void(const MediaLibraryCategoryPtr &)> next)
{
    await(kNotificationDidFinishLoadingMediaLibraryCategories,
          kNotificationDidFailLoadingMediaLibraryCategories,
          [this, name, next](const QVariant &object) {
              if (const auto category = findByName(
                      object.value<QList<MediaLibraryCategoryPtr>>(),
                      name,
                      QCoreApplication::translate(
                          "CliApp", "No Media Library category named \"%1\". Categories: %2")))
                  next(category);
          });
    m_session->loadMediaLibraryCategories();
}

void CliApp::runCreditsOrTags(bool credits)
{
    // Two requests in a row: the list of categories to find the one named, then that category's
    // credits or tags. The flag is captured because the second request is sent long after this
    // method has returned.
    findCategory(m_inv.category, [this, credits](const MediaLibraryCategoryPtr &cat) {
        if (credits) {
            await(kNotificationDidFinishLoadngCreditsForCategory,
                  kNotificationDidFailLoadngCreditsForCategory,
                  [this](const QVariant &object) {
                      printRows(object.value<QList<CreditPtr>>(), statusRowJson, statusRowLine);
                      finish(ExitStatus::Done);
                  });
            m_session->loadCreditsForCategory(cat);
        } else {
            await(kNotificationDidFinishLoadingTagsForCategory,
                  kNotificationDidFailLoadingTagsForCategory,
                  [this](const QVariant &object) {
                      const QStringList tags = object.toStringList();
                      QStringList lines;
                      for (const QString &tag : tags)
                          lines << printable(tag);
                      // JSON carries the tags unchanged; the text form makes each printable first
                      // and puts one on a line.
                      printResult(QJsonArray::fromStringList(tags), lines.join(u'\n'));
                      finish(ExitStatus::Done);
                  });
            m_session->loadTagsForCategory(cat);
        }
    });
}

void CliApp::runProjects()
{
    await(kNotificationDidFinishLoadingProjectList,
          kNotificationDidFailLoadingProjectList,
          [this](const QVariant &object) {
              printRows(
                  object.value<QList<ProjectPtr>>(),
                  [](const ProjectPtr &p) {
                      return QJsonObject{{u"ID"_s, p->ID()}, {u"name"_s, p->name()}};
                  },
                  [](const ProjectPtr &p) {
                      return u"%1\t%2"_s.arg(p->ID()).arg(printable(p->name()));
                  });
              finish(ExitStatus::Done);
          });
    m_session->loadProjectList();
}

// The counterpart of findCategory() for projects; uploads and the folder listing share it, so both
// report an unknown name in the same way.
void CliApp::findProject(const QString &name, std::function<void(const ProjectPtr &)> next)
{
    await(kNotificationDidFinishLoadingProjectList,
          kNotificationDidFailLoadingProjectList,
          [this, name, next](const QVariant &object) {
              if (const auto project = findByName(
                      object.value<QList<ProjectPtr>>(),
                      name,
                      QCoreApplication::translate("CliApp",
                                                  "No project named \"%1\". Projects: %2")))
                  next(project);
          });
    m_session->loadProjectList();
}

void CliApp::runFolders()
{
    findProject(m_inv.project, [this](const ProjectPtr &project) {
        await(kNotificationDidFinishLoadingFoldersForProject,
              kNotificationDidFailLoadingFoldersForProject,
              [this](const QVariant &object) {
                  printRows(
                      object.value<QList<FolderPtr>>(),
                      [](const FolderPtr &f) {
                          return QJsonObject{{u"ID"_s, f->ID()},
                                             {u"name"_s, f->name()},
                                             {u"parentID"_s, f->parentID()},
                                             {u"depthIndex"_s, f->depthIndex()}};
                      },
                      [](const FolderPtr &f) -> QString {
                          // The flat list is shown as a tree by indenting two spaces a level: a
                          // depth index of 3 gives six spaces. qMax() turns a negative index into
                          // no indent, as a string cannot have a negative length.
                          return QString(2 * qMax(0, f->depthIndex()), u' ') + printable(f->name())
                                 + u"  (%1)"_s.arg(f->ID());
                      });
                  finish(ExitStatus::Done);
              });
        m_session->loadFoldersForProject(project);
    });
}

void CliApp::refreshQuota(Next next)
{
    // Every quota request ends, answered or failed (the client's inactivity time-out
    // included), with the session's quotaRequestFinished().
    auto *context = new QObject(this);
    // One-shot like await(), but on a signal of the session: deleting the context ends the
    // connection, so a later quota request does not call this next again.
    connect(m_session, &DataManager::quotaRequestFinished, context, [this, context, next](bool ok) {
        context->deleteLater();
        if (!ok) {
            // The session's own reason, if it has one, is printed first as a line of its own; the
            // general message then goes into the result.
            if (!m_session->quotaError().isEmpty())
                m_terminal.message(printable(m_session->quotaError()));
            fail(ExitStatus::RunFailed,
                 QCoreApplication::translate(
                     "CliApp", "The storage quota could not be loaded from the server."));
            return;
        }
        next();
    });
    m_session->getQuota();
}

void CliApp::runQuota()
{
    refreshQuota([this] {
        const double quota = m_session->storageQuota();
        const double used = m_session->storageUsed();
        QJsonObject o;
        o[u"storageQuota"_s] = quota;
        o[u"storageUsed"_s] = used;
        // Not held at zero: an account that uses more than its quota shows a negative value. For a
        // quota of 100 and 130 used, free is -30.
        o[u"free"_s] = quota - used;
        printResult(o,
                    QCoreApplication::translate("CliApp", "%1 used of %2 (%3 free)")
                        .arg(ProgressBars::formatBytes(used),
                             ProgressBars::formatBytes(quota),
                             ProgressBars::formatBytes(quota - used)));
        finish(ExitStatus::Done);
    });
}

// -------------------------------------------------------------------------------------------
// Files

void CliApp::addFiles(FileAcceptance::Destination destination, Next next)
{
    if (!m_intake)
        startIntake(destination);
    if (m_intakeDone) {
        reportIntake(next);
        return;
    }
    m_afterIntake = [this, next] { reportIntake(next); };
}

void CliApp::takeInFilesAhead()
{
    m_takeInAhead = true;
    startIntake(m_inv.mediaLibrary ? FileAcceptance::Destination::MediaLibrary
                                   : FileAcceptance::Destination::Projects);
}

void CliApp::startIntake(FileAcceptance::Destination destination)
{
    // The same intake as the forms'. Probing is what the forms do for every file not taken
    // as it is; `probe` and `options` probe everything they are given.
    const bool probeAll = m_inv.command == "probe"_L1 || m_inv.command == "options"_L1;
    m_intake = new FileIntake(m_session, destination, this);
    // One command line is one selection batch; a path given twice (or a file given beside
    // its folder) is taken once.
    m_intake->setSkipDuplicatesInBatch(true);
    m_intake->setProbeEverything(probeAll);
    connect(m_intake, &FileIntake::batchReady, this, &CliApp::acceptBatch);
    m_intake->addNativePaths(nativeArguments());
}

void CliApp::acceptBatch(const IntakeBatch &batch)
{
    m_batch = batch;
    m_files = FileIntake::withoutFolderEntries(batch.files);
    // Files of a watched folder keep their path from its name, as a dropped folder's do.
    if (!m_inv.relativeTo.isEmpty()) {
        for (const FilePtr &file : std::as_const(m_files)) {
            if (file->relativePath().isEmpty())
                file->setRelativePath(
                    FileAcceptance::relativePathForFile(pathOf(file), m_inv.relativeTo));
        }
    }
    m_intakeDone = true;
    m_intakeToolFailure = m_session->toolFailure();
    if (m_takeInAhead && m_intakeToolFailure.isEmpty() && !m_files.isEmpty()) {
        // Sizes as the project form or the media library form would choose them.
        m_configuredAhead = configureFiles(!m_inv.mediaLibrary, true);
        m_session->encodeFilesAhead(m_files);
    }
    if (const Next after = std::exchange(m_afterIntake, {}))
        after();
}

void CliApp::reportIntake(const Next &next)
{
    for (const IntakeRefusal &refusal : std::as_const(m_batch.refused)) {
        m_refused << refusal.path;
        m_reasons.insert(refusal.path, refusal.reason);
        switch (refusal.kind) {
        case IntakeRefusal::Kind::Missing:
            // The screens skip such a path quietly; a script should hear of its typo.
            m_terminal.message(QCoreApplication::translate("CliApp", "No such file or folder: %1")
                                   .arg(printable(refusal.path)));
            break;
        case IntakeRefusal::Kind::Unreadable:
            m_terminal.message(u"%1: %2"_s.arg(printable(refusal.path), printable(refusal.reason)));
            break;
        case IntakeRefusal::Kind::NotSupported:
        case IntakeRefusal::Kind::ToolFailed:
            break;
        }
    }
    // A missing, crashing or hung ffprobe is said once, and the files are not blamed.
    if (!m_intakeToolFailure.isEmpty()) {
        fail(ExitStatus::RunFailed, m_intakeToolFailure);
        return;
    }
    const QString message = m_batch.notSupportedMessage();
    if (!message.isEmpty() && m_inv.isRun())
        m_terminal.message(printable(message));
    next();
}

QList<QByteArray> CliApp::nativeArguments() const
{
    // QCoreApplication decodes argv as UTF-8 and turns bytes that are not into U+FFFD; the
    // raw argument it came from names the real file.
    QList<QByteArray> unused = m_rawArguments;
    QList<QByteArray> out;
    for (const QString &argument : std::as_const(m_inv.arguments)) {
        // Right for any argument that was decoded without loss. Only one with a replacement
        // character in it has to be looked up among the raw bytes.
        QByteArray native = QFile::encodeName(argument);
        if (argument.contains(QChar::ReplacementCharacter)) {
            for (qsizetype k = 0; k < unused.size(); ++k) {
                // A file name may properly contain U+FFFD, and its raw form is then valid UTF-8.
                // Such an entry is passed over, and the name keeps the encoding made above.
                if (!FolderWalk::isValidUtf8(unused.at(k))
                    && QString::fromUtf8(unused.at(k)) == argument) {
                    // Taken out of the list so that it is used once. The names "a" plus byte FF
                    // and "a" plus byte FE both decode to the same text; the first argument takes
                    // the first raw name and the second takes the other.
                    native = unused.takeAt(k);
                    break;
                }
            }
        }
        out << native;
    }
    return out;
}

void CliApp::runProbe()
{
    addFiles(FileAcceptance::Destination::Projects, [this] {
        // In the order given, not in the order the probes answered.
        QJsonArray array;
        QString text;
        for (const FilePtr &file : std::as_const(m_batch.probed)) {
            array.append(probeJson(file));
            text += printable(probeText(file)) + u'\n';
        }
        printResult(array, text);
        // Files that could be probed are printed even if others were refused; the status alone
        // tells that the list is not complete.
        finish(m_refused.isEmpty() ? ExitStatus::Done : ExitStatus::SomeFailed);
    });
}

void CliApp::runOptions()
{
    addFiles(FileAcceptance::Destination::Projects, [this] {
        if (m_batch.probed.isEmpty()) {
            fail(ExitStatus::SomeFailed, QCoreApplication::translate("CliApp", "Nothing to probe."));
            return;
        }
        // Only the first file is looked at, however many were given: the sizes on offer depend on
        // the file, so one list could not stand for several.
        const FilePtr file = m_batch.probed.first();
        const QList<EncodingOption> options = UploadPreparation::sizeOptions(file,
                                                                             m_inv.withDoNotEncode);
        QJsonArray array;
        QString text;
        for (const EncodingOption &option : options) {
            array.append(optionJson(option));
            text += option.isDoNotEncode() ? option.sizeDescription + u'\n'
                                           : u"%1\t%2 - %3\n"_s.arg(option.sizeDescription,
                                                                    option.minBitrate,
                                                                    option.maxBitrate);
        }
        // Not an error: the message explains the list, and the command still ends with Done.
        if (!file->isVideo())
            m_terminal.message(
                QCoreApplication::translate("CliApp", "%1 is not a video: no sizes to choose.")
                    .arg(printable(pathOf(file))));
        printResult(array, text);
        finish(ExitStatus::Done);
    });
}

void CliApp::runProfile()
{
    const QStringList names = m_session->getProfileNames();
    if (!m_inv.select.isEmpty()) {
        if (!names.contains(m_inv.select)) {
            fail(ExitStatus::Usage,
                 QCoreApplication::translate("CliApp", "No profile named \"%1\". Profiles: %2")
                     .arg(m_inv.select, quotedList(names)));
            return;
        }
        m_session->setProfileWithName(m_inv.select);
    }
    const QString selected = m_session->selectedProfile();
    QJsonObject o;
    o[u"profiles"_s] = QJsonArray::fromStringList(names);
    o[u"selected"_s] = selected;
    QString text;
    for (const QString &name : names)
        text += (name == selected ? u"* "_s : u"  "_s) + name + u'\n';
    printResult(o, text);
    finish(ExitStatus::Done);
}

void CliApp::runAudioFormat()
{
    if (!m_inv.arguments.isEmpty())
        m_session->setAudioFormat(m_inv.arguments.first());
    // Also read back after setting. The output is "mp3" or "m4a" and nothing else, whatever the
    // argument was; without an argument the command only reports.
    const QString format = m_session->shouldEncodeAudioFilesAsMP3() ? u"mp3"_s : u"m4a"_s;
    printResult(QJsonObject{{u"audioFormat"_s, format}}, format);
    finish(ExitStatus::Done);
}

void CliApp::runTrust()
{
    // Made absolute because the setting outlives this command: a relative path would mean another
    // file as soon as a program starts in another folder.
    const QString path = QFileInfo(m_inv.arguments.first()).absoluteFilePath();
    // Read before anything is stored, so a file without a PEM certificate leaves the earlier
    // setting in place.
    const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty()) {
        fail(ExitStatus::Usage,
             QCoreApplication::translate("CliApp", "No certificate found in %1").arg(path));
        return;
    }
    ServerSettings::setTrustedCAFile(path);
    QJsonObject o;
    o[u"trustedCAFile"_s] = path;
    o[u"certificates"_s] = int(certificates.size());
    printResult(o,
                QCoreApplication::translate("CliApp",
                                            "Trusting %n certificate(s) from %1",
                                            nullptr,
                                            int(certificates.size()))
                    .arg(path));
    finish(ExitStatus::Done);
}

// -------------------------------------------------------------------------------------------
// Runs

QStringList CliApp::configureFiles(bool hasDoNotEncode, bool applyPreservePreference)
{
    QStringList notes;
    const bool preserve = m_inv.preserveOriginal
                          || (applyPreservePreference && m_session->alwaysPreserveOriginal());
    for (const FilePtr &file : std::as_const(m_files)) {
        if (preserve)
            UploadPreparation::applyPreserveOriginal(file, true);
        // As the row's size menu: the first option unless another is asked for.
        const auto choice = UploadPreparation::chooseSize(
            UploadPreparation::sizeOptions(file, hasDoNotEncode), m_inv.size, m_inv.doNotEncode);
        if (!choice)
            continue;
        if (!choice->exact && m_inv.size > 0)
            notes << QCoreApplication::translate("CliApp", "%1: no %2 wide option, encoding at %3")
                         .arg(printable(QFileInfo(pathOf(file)).fileName()),
                              QString::number(m_inv.size),
                              choice->option.sizeDescription);
        UploadPreparation::applySize(file, choice->option);
    }
    return notes;
}

// Compares against the figures the session holds, so refreshQuota() has to have finished first. On
// false the command has already been ended, and the caller only has to stop.
bool CliApp::checkQuota()
{
    if (!UploadPreparation::fitsInQuota(m_files,
                                        m_session->storageQuota(),
                                        m_session->storageUsed())) {
        fail(ExitStatus::RunFailed, QString::fromLatin1(UploadPreparation::kStorageLimitMessage));
        return false;
    }
    return true;
}

void CliApp::checkManagedTags(const MediaLibraryCategoryPtr &category, Next next)
{
    // As the media library form: when the server manages tags, a tag can only be picked from
    // the chosen category's own list, so anything else is a usage error here.
    if (m_inv.tags.isEmpty()) {
        next();
        return;
    }
    m_server->setTaggingListener([this, category, next](bool managed) {
        if (!managed) {
            next();
            return;
        }
        if (!category) {
            fail(ExitStatus::Usage,
                 QCoreApplication::translate(
                     "CliApp",
                     "The server manages tags: give a --category to choose from its tags."));
            return;
        }
        await(kNotificationDidFinishLoadingTagsForCategory,
              kNotificationDidFailLoadingTagsForCategory,
              [this, next](const QVariant &object) {
                  const QStringList offered = object.toStringList();
                  if (const auto missing = UploadPreparation::firstTagNotOffered(m_inv.tags,
                                                                                 offered)) {
                      fail(ExitStatus::Usage,
                           QCoreApplication::translate(
                               "CliApp",
                               "The server manages tags and the category has no tag \"%1\". "
                               "Tags: %2")
                               .arg(*missing, quotedList(offered)));
                      return;
                  }
                  next();
              });
        m_session->loadTagsForCategory(category);
    });
    m_session->checkTaggingOption();
}

void CliApp::runUpload()
{
    const bool toMediaLibrary = m_inv.mediaLibrary;
    // What the form's fields would hold once the user has chosen; the parameters are built
    // from it as the form builds them when the upload button is pressed.
    struct Choice
    {
        MediaLibraryCategoryPtr category;
        QList<CreditPtr> credits;
        ProjectPtr project;
        FolderPtr folder;
    };
    auto choice = std::make_shared<Choice>();

    const auto addAndGo = [this, toMediaLibrary, choice] {
        const QString username = m_session->loggedinUser()->username();
        m_parameters = toMediaLibrary ? UploadPreparation::mediaLibraryParameters(choice->category,
                                                                                  m_inv.tags,
                                                                                  choice->credits,
                                                                                  username)
                                      : UploadPreparation::projectParameters(choice->project,
                                                                             choice->folder,
                                                                             m_inv.tags,
                                                                             m_inv.description,
                                                                             username);
        addFiles(toMediaLibrary ? FileAcceptance::Destination::MediaLibrary
                                : FileAcceptance::Destination::Projects,
                 [this, toMediaLibrary] {
                     if (m_files.isEmpty()) {
                         fail(ExitStatus::SomeFailed,
                              QCoreApplication::translate("CliApp", "Please Select a File"));
                         return;
                     }
                     const QStringList notes = m_configuredAhead
                                                   ? *m_configuredAhead
                                                   : configureFiles(!toMediaLibrary, true);
                     for (const QString &note : notes)
                         m_terminal.message(note);
                     refreshQuota([this] {
                         if (checkQuota())
                             startRun();
                     });
                 });
    };

    const auto withPermission = [this, toMediaLibrary, choice, addAndGo] {
        if (toMediaLibrary) {
            if (!m_session->hasMediaLibAccess()) {
                fail(ExitStatus::RunFailed,
                     QCoreApplication::translate(
                         "CliApp", "This account has no access to the Media Library."));
                return;
            }
            if (m_inv.category.isEmpty()) {
                checkManagedTags(nullptr, addAndGo);
                return;
            }
            findCategory(m_inv.category, [this, choice, addAndGo](const MediaLibraryCategoryPtr &cat) {
                choice->category = cat;
                m_session->setPreviousCategory(cat->name());
                if (m_inv.credits.isEmpty()) {
                    checkManagedTags(cat, addAndGo);
                    return;
                }
                await(kNotificationDidFinishLoadngCreditsForCategory,
                      kNotificationDidFailLoadngCreditsForCategory,
                      [this, cat, choice, addAndGo](const QVariant &object) {
                          const auto credits = object.value<QList<CreditPtr>>();
                          for (const auto &[name, value] : std::as_const(m_inv.credits)) {
                              const auto credit = findByName(
                                  credits,
                                  name,
                                  QCoreApplication::translate("CliApp",
                                                              "The category has no credit \"%1\". "
                                                              "Credits: %2"));
                              if (!credit)
                                  return;
                              credit->setStringValue(value);
                          }
                          // In the category's order; empty ones are not sent.
                          choice->credits = credits;
                          checkManagedTags(cat, addAndGo);
                      });
                m_session->loadCreditsForCategory(cat);
            });
            return;
        }

        if (!m_session->hasProjectsAccess()) {
            fail(ExitStatus::RunFailed,
                 QCoreApplication::translate("CliApp", "This account has no access to Projects."));
            return;
        }
        findProject(m_inv.project, [this, choice, addAndGo](const ProjectPtr &proj) {
            await(kNotificationDidFinishLoadingFoldersForProject,
                  kNotificationDidFailLoadingFoldersForProject,
                  [this, proj, choice, addAndGo](const QVariant &object) {
                      const auto folder = findByName(
                          object.value<QList<FolderPtr>>(),
                          m_inv.folder,
                          QCoreApplication::translate(
                              "CliApp", "The project has no folder \"%1\". Folders: %2"));
                      if (!folder)
                          return;
                      choice->project = proj;
                      choice->folder = folder;
                      m_session->setPreviousProject(proj->name());
                      m_session->setPreviousFolder(folder->name());
                      addAndGo();
                  });
            m_session->loadFoldersForProject(proj);
        });
    };

    // As the destination screen: the account's permissions decide what it may use.
    await(kNotificationDidFinishLoadingPermissions,
          kNotificationDidFailLoadingPermissions,
          [withPermission](const QVariant &) { withPermission(); });
    m_session->loadPermissions();
}

void CliApp::runEncode()
{
    // A folder that cannot be made or written fails every file only after all were encoded:
    // say so before the first encode.
    const QString output = m_inv.output;
    if (!QDir().mkpath(output) || !QFileInfo(output).isDir() || !QFileInfo(output).isWritable()) {
        fail(ExitStatus::RunFailed,
             QCoreApplication::translate("CliApp",
                                         "The output folder %1 cannot be created or written to.")
                 .arg(printable(output)));
        return;
    }
    addFiles(FileAcceptance::Destination::Local, [this] {
        if (m_files.isEmpty()) {
            fail(ExitStatus::SomeFailed,
                 QCoreApplication::translate("CliApp", "Please Select a File"));
            return;
        }
        for (const QString &note : configureFiles(false, false))
            m_terminal.message(note);
        startRun();
    });
}

void CliApp::runWatch()
{
    // Read once, here, and handed over, because standard input cannot be read a second time.
    // Without sign-in options the password stays null.
    const QString password = m_inv.hasSignInOptions() ? readPassword(m_terminal) : QString();
    m_watch = new WatchFolder(m_inv,
                              QCoreApplication::applicationFilePath(),
                              password,
                              m_terminal,
                              this);
    // The command goes on until the watch reports that it has finished, and that status becomes
    // the exit status. cancel() does not end it directly but asks the watch to stop.
    connect(m_watch, &WatchFolder::finished, this, [this](int status) { finish(status); });
    m_watch->start();
}

void CliApp::reportSetAside(const QStringList &paths)
{
    for (const QString &path : paths)
        m_terminal.message(
            QCoreApplication::translate("CliApp",
                                        "A run journal could not be read and was set aside: %1")
                .arg(printable(path)));
}

void CliApp::runStatus()
{
    QJsonArray array;
    QString text;
    // The runs that did not finish, newest first, for resume or discard.
    QStringList setAside;
    const QList<RunJournal> runs = DataManager::unfinishedRuns(&setAside);
    reportSetAside(setAside);
    for (const RunJournal &journal : runs) {
        array.append(QJsonObject{{u"run"_s, journal.id},
                                 {u"result"_s, u"unfinished"_s},
                                 {u"kind"_s, journal.isLocalEncode ? u"encode"_s : u"upload"_s},
                                 {u"destination"_s, journal.destinationName},
                                 {u"files"_s, int(journal.files.size())},
                                 {u"remaining"_s, journal.openCount()},
                                 {u"time"_s, journal.started},
                                 {u"reason"_s, journal.unfinishedText()}});
        text += u"unfinished\t"_s + journal.id + u'\t' + printable(journal.unfinishedText())
                + u'\n';
    }
    // What the watch folders could not take: failed and refused files, with the reason.
    for (const WatchLedger &ledger : WatchLedger::all()) {
        const QMap<QString, WatchLedger::Entry> &entries = ledger.entries();
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            if (it->result != "failed"_L1 && it->result != "refused"_L1)
                continue;
            const QString path = QDir(ledger.folder()).filePath(it.key());
            array.append(QJsonObject{{u"folder"_s, ledger.folder()},
                                     {u"path"_s, path},
                                     {u"result"_s, it->result},
                                     {u"reason"_s, it->reason},
                                     {u"time"_s, it->time}});
            text += it->result + u'\t' + printable(path) + u'\t' + printable(it->reason) + u'\n';
        }
    }
    printResult(array, text);
    finish(ExitStatus::Done);
}

void CliApp::runResume()
{
    QStringList setAside;
    const QList<RunJournal> runs = DataManager::unfinishedRuns(&setAside);
    std::optional<RunJournal> journal;
    if (m_inv.run.isEmpty()) {
        if (!runs.isEmpty())
            journal = runs.first();
    } else {
        journal = RunJournal::find(m_inv.run, &setAside);
    }
    reportSetAside(setAside);
    if (!journal && m_inv.run.isEmpty()) {
        m_terminal.message(QCoreApplication::translate("CliApp", "No unfinished run to resume."));
        finish(ExitStatus::Done);
        return;
    }
    if (!canTakeUp(journal))
        return;
    // From here on it is the run it was.
    m_inv.command = journal->isLocalEncode ? u"encode"_s : u"upload"_s;
    m_inv.mediaLibrary = journal->toMediaLibrary;
    m_inv.output = journal->outputFolder;
    const auto go = [this, journal = *journal] {
        m_terminal.message(QCoreApplication::translate("CliApp", "Resuming %1: %2")
                               .arg(journal.id, printable(journal.unfinishedText())));
        auto *resume = new RunResume(m_session, journal, this);
        connect(resume, &RunResume::prepared, this, [this, resume](const QList<FilePtr> &files) {
            for (const IntakeRefusal &refusal : resume->refused()) {
                m_refused << refusal.path;
                m_reasons.insert(refusal.path, refusal.reason);
                m_terminal.message(
                    u"%1: %2"_s.arg(printable(refusal.path), printable(refusal.reason)));
            }
            m_files = files;
            if (m_files.isEmpty()) {
                // Nothing left that can be sent: the journal has served its purpose.
                DataManager::discardUnfinishedRun(resume->journal());
                finishRun();
                return;
            }
            if (resume->reusedCopies() > 0)
                m_terminal.message(QCoreApplication::translate("CliApp",
                                                               "%n encoded file(s) used again",
                                                               nullptr,
                                                               resume->reusedCopies()));
            const RunJournal journal = resume->journal();
            startRun([this, journal] { m_session->startResumedRun(journal, m_files); });
        });
        resume->start();
    };
    if (journal->isLocalEncode)
        go();
    else
        signIn(go);
}

bool CliApp::canTakeUp(const std::optional<RunJournal> &journal)
{
    if (!journal) {
        fail(ExitStatus::Usage,
             QCoreApplication::translate("CliApp",
                                         "No unfinished run %1 (pavlex-cli status lists them).")
                 .arg(printable(m_inv.run)));
        return false;
    }
    if (journal->isRunning()) {
        fail(ExitStatus::RunFailed,
             QCoreApplication::translate("CliApp", "The run %1 is still going on (process %2).")
                 .arg(journal->id)
                 .arg(journal->pid));
        return false;
    }
    return true;
}

void CliApp::runDiscard()
{
    QStringList setAside;
    const std::optional<RunJournal> journal = RunJournal::find(m_inv.run, &setAside);
    reportSetAside(setAside);
    if (!canTakeUp(journal))
        return;
    DataManager::discardUnfinishedRun(*journal);
    printResult(QJsonObject{{u"run"_s, journal->id}, {u"discarded"_s, true}},
                QCoreApplication::translate("CliApp", "Discarded %1").arg(journal->id));
    finish(ExitStatus::Done);
}

void CliApp::startRun(const std::function<void()> &starter)
{
    const bool local = m_inv.command == "encode"_L1;
    m_bars.setWithUploadBar(!local);

    observe(kNotificationDidChangeEncodedPercent, [this](const QVariant &object) {
        if (!m_runActive || !object.canConvert<double>())
            return;
        const double percent = object.toDouble();
        const double total = m_session->totalDuration();
        m_bars.setEncoded(percent, total * percent / 100.0, total, m_clock.elapsed());
        if (m_terminal.isInteractive())
            updateBars();
        else
            progressLine(m_bars.encodedLine());
    });
    observe(kNotificationDidChangeUploadedPercent, [this](const QVariant &object) {
        if (!m_runActive || !object.canConvert<double>())
            return;
        const double percent = object.toDouble();
        // The run's closing 100 comes without a byte text of its own: show the final count.
        const QString bytes = percent >= 100.0
                                  ? ProgressBars::formatBytes(double(m_session->bytesWritten()))
                                        + u" / "_s
                                        + ProgressBars::formatBytes(
                                            double(m_session->totalBytesToWrite()))
                                  : m_session->uploadFsString();
        m_bars.setUploaded(percent, bytes, m_session->bytesWritten(), m_clock.elapsed());
        if (m_terminal.isInteractive())
            updateBars();
        else
            progressLine(m_bars.uploadedLine());
    });
    observe(kNotificationDidOccureProblemWhileEncoding, [this](const QVariant &object) {
        const auto file = object.value<FilePtr>();
        if (file)
            m_encodeProblems
                .insert(file.get(),
                        !file->encodeFailure().isEmpty()
                            ? file->encodeFailure()
                            : QCoreApplication::translate("CliApp",
                                                          "Something went wrong while encoding"));
        m_terminal.message(
            QCoreApplication::translate(
                "CliApp",
                "Ooops! Something went wrong while encoding video: %1. Video will be skipped.")
                .arg(file ? printable(QFileInfo(pathOf(file)).fileName()) : QString()));
    });
    observe(kNotificationDidRanOutOfSpaceOnDisk, [this](const QVariant &) {
        const QString message = QCoreApplication::translate(
            "CliApp", "No space left on device. Upload will be aborted.");
        m_terminal.message(message);
        m_diskFull = true;
        // A batch already out goes on and ends the run; otherwise nothing else will.
        if (!m_session->isUploading())
            onRunEnded(message);
        else
            m_runError = message;
    });
    observe(kNotificationDidFinishUploading,
            [this](const QVariant &) { onRunEnded(m_diskFull ? m_runError : QString()); });
    observe(kNotificationDidFailUploading, [this](const QVariant &object) {
        if (!m_runActive)
            return;
        if (m_cancelled) {
            // The failure that stopping causes: not a message of its own, as on the screen.
            onRunEnded(QCoreApplication::translate("CliApp", "Cancelled."));
            return;
        }
        const auto error = object.value<ErrorResponsePtr>();
        const QString message = error ? error->message()
                                      : QCoreApplication::translate("CliApp", "The upload failed.");
        m_terminal.message(printable(message));
        onRunEnded(message);
    });

    m_runActive = true;
    if (starter)
        starter();
    else if (local)
        m_session->startLocalEncodeForFiles(m_files,
                                            QUrl::fromLocalFile(
                                                QFileInfo(m_inv.output).absoluteFilePath()));
    else
        m_session->startUploadProcessForFiles(m_files, m_parameters, m_inv.mediaLibrary);
}

void CliApp::progressLine(const QString &line)
{
    // The last encode posts 100 twice (its own progress, then the end of encoding).
    if (line == m_lastProgressLine)
        return;
    m_lastProgressLine = line;
    m_terminal.message(line);
}

void CliApp::updateBars()
{
    m_terminal.showBars(m_bars.render(m_terminal.columns()));
}

void CliApp::onRunEnded(const QString &error)
{
    if (!m_runActive)
        return;
    m_runActive = false;
    m_runError = error;
    // A tool that could not run (a missing ffmpeg) fails every file alike: said once, and
    // no retry can mend it.
    if (m_runError.isEmpty() && !m_session->toolFailure().isEmpty()) {
        m_runError = m_session->toolFailure();
        m_terminal.message(m_runError);
        m_inv.retry = m_attempt;
    }
    if (m_terminal.isInteractive()) {
        updateBars();
        m_terminal.finishBars();
    }

    for (const FilePtr &file : m_session->uploadedFiles()) {
        const QString path = pathOf(file);
        if (!m_uploaded.contains(path))
            m_uploaded << path;
    }
    for (const QString &path : std::as_const(m_failed) + m_stopped + m_notAttempted)
        m_reasons.remove(path);
    m_failed.clear();
    m_stopped.clear();
    m_notAttempted.clear();
    const RunModel *model = m_session->runModel();
    // What became of each file of this attempt; those of earlier attempts keep theirs.
    for (const RunModel::Row &row : model->rows())
        m_states.insert(pathOf(row.file), RunModel::stateKey(row.state));
    QList<FilePtr> failed = m_session->failedFiles();
    if (m_cancelled || m_leftForResume) {
        // The stopped batch has not reported yet, so the rows tell what was not done. A stop
        // is no failure: only a file that had failed before it counts as failed; the file cut
        // off is stopped, and those whose turn had not come were not attempted.
        failed.clear();
        const QList<FilePtr> done = m_session->uploadedFiles();
        for (const RunModel::Row &row : model->rows()) {
            if (done.contains(row.file))
                continue;
            const QString path = pathOf(row.file);
            if (row.state == RunModel::State::Failed) {
                failed << row.file;
                continue;
            }
            const bool cutOff = m_underWay.contains(path) || RunModel::wasSentWhole(row);
            (cutOff ? m_stopped : m_notAttempted) << path;
            m_reasons.insert(path, failureReason(row.file));
            m_states.insert(path,
                            cutOff ? (m_cancelled ? u"cancelled"_s : u"stopped"_s)
                                   : RunModel::stateKey(RunModel::State::NotAttempted));
        }
    }
    for (const FilePtr &file : std::as_const(failed)) {
        m_failed << pathOf(file);
        m_reasons.insert(pathOf(file), failureReason(file));
    }
    if (!m_cancelled && !m_leftForResume) {
        // After a failure the files never tried are among the failed, to be tried again.
        for (const RunModel::Row &row : model->rows()) {
            const QString path = pathOf(row.file);
            if (row.state == RunModel::State::NotAttempted && m_failed.contains(path))
                m_notAttempted << path;
        }
    }

    if (!failed.isEmpty() && !m_diskFull && m_attempt < m_inv.retry) {
        ++m_attempt;
        const int delay = retryDelayMs(m_attempt);
        m_terminal.message(
            QCoreApplication::translate("CliApp",
                                        "%n file(s) failed; trying again in %1 s (%2 of %3)",
                                        nullptr,
                                        int(failed.size()))
                .arg(QString::number(delay / 1000),
                     QString::number(m_attempt),
                     QString::number(m_inv.retry)));
        QTimer::singleShot(delay, this, [this] {
            m_runError.clear();
            m_encodeProblems.clear();
            m_server->clearRefusals();
            m_runActive = true;
            m_bars = ProgressBars(m_inv.command != "encode"_L1);
            m_session->retryUploadForFailedFiles();
        });
        return;
    }
    finishRun();
}

void CliApp::cancel()
{
    if (m_watch) {
        m_watch->stop();
        return;
    }
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_terminal.message(QCoreApplication::translate("CliApp", "Cancelled."));
    if (m_session && m_runActive) {
        noteFilesUnderWay();
        m_session->markRunCancelled();
        m_session->stopEncoding();
        m_session->stopUploading();
        m_session->clearQueues();
        m_inv.retry = 0;
        // A file sent whole may still be answered: the stopped batch then ends the run when
        // the answer (or the wait's end) comes, with the file counted as the server says.
        if (m_session->isUploading())
            return;
        // A batch that was out ends as a failure; a run that was only encoding ends here.
        onRunEnded(QCoreApplication::translate("CliApp", "Cancelled."));
        return;
    }
    fail(ExitStatus::RunFailed, QCoreApplication::translate("CliApp", "Cancelled."));
}

void CliApp::stopForResume()
{
    if (m_watch) {
        m_watch->stop();
        return;
    }
    if (m_cancelled || m_leftForResume)
        return;
    const RunJournalKeeper *journal = m_session ? m_session->runJournal() : nullptr;
    if (!m_runActive || !journal) {
        cancel();
        return;
    }
    m_leftForResume = true;
    m_inv.retry = 0;
    noteFilesUnderWay();
    const QString message = QCoreApplication::translate(
                                "CliApp",
                                "Stopped. The run is kept: 'pavlex-cli resume --run %1' "
                                "continues it.")
                                .arg(journal->journal().id);
    const auto leave = [this, message] {
        m_terminal.message(message);
        onRunEnded(message);
    };
    m_session->stopUploadForQuit(true);
    if (!m_session->isUploading()) {
        leave();
        return;
    }
    // The upload under way ends first: a file sent whole may still be confirmed.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_session, &DataManager::uploadSettled, this, [connection, leave] {
        QObject::disconnect(*connection);
        leave();
    });
}

void CliApp::noteFilesUnderWay()
{
    // Taken before stopping: a stopped upload's row goes back to waiting at once.
    m_underWay.clear();
    for (const RunModel::Row &row : m_session->runModel()->rows()) {
        if (row.state == RunModel::State::Encoding || row.state == RunModel::State::Uploading)
            m_underWay.insert(pathOf(row.file));
    }
}

QJsonObject CliApp::runFiles() const
{
    QJsonObject o;
    o[u"uploaded"_s] = QJsonArray::fromStringList(m_uploaded);
    o[u"failed"_s] = QJsonArray::fromStringList(m_failed);
    o[u"refused"_s] = QJsonArray::fromStringList(m_refused);
    // Why each file was not done, by path.
    QJsonObject reasons;
    for (const QString &path : m_failed + m_refused + m_stopped + m_notAttempted)
        reasons[path] = m_reasons.value(path);
    o[u"reasons"_s] = reasons;
    // The files the run never tried: it ended before their turn. After a failure they are
    // among the failed as well; after a stop (Ctrl-C, SIGTERM) they are only here.
    o[u"notAttempted"_s] = QJsonArray::fromStringList(m_notAttempted);
    // The files a stop cut off while they were encoded or sent.
    o[u"stopped"_s] = QJsonArray::fromStringList(m_stopped);
    // Each file's last state: "uploaded", "saved", "failed", "notAttempted", "cancelled",
    // "stopped" (cut off, kept for a resume), "refused" (not taken into the run).
    QJsonObject states;
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it)
        states[it.key()] = it.value();
    for (const QString &path : m_refused)
        states[path] = u"refused"_s;
    o[u"states"_s] = states;
    return o;
}

QString CliApp::runLines() const
{
    const QString done = m_inv.command == "encode"_L1 ? u"encoded"_s : u"uploaded"_s;
    QString text;
    // One line per file: what became of it, the path, and the reason when it was not done.
    for (const QString &path : std::as_const(m_uploaded))
        text += done + u'\t' + printable(path) + u'\n';
    for (const QString &path : std::as_const(m_failed))
        text += u"failed\t"_s + printable(path) + u'\t' + printable(m_reasons.value(path)) + u'\n';
    for (const QString &path : std::as_const(m_refused))
        text += u"refused\t"_s + printable(path) + u'\t' + printable(m_reasons.value(path)) + u'\n';
    // A stop's files: neither done nor failed. Those never tried after a failure are
    // listed as failed above.
    if (m_cancelled || m_leftForResume) {
        for (const QString &path : std::as_const(m_stopped))
            text += u"stopped\t"_s + printable(path) + u'\t' + printable(m_reasons.value(path))
                    + u'\n';
        for (const QString &path : std::as_const(m_notAttempted))
            text += u"notAttempted\t"_s + printable(path) + u'\t' + printable(m_reasons.value(path))
                    + u'\n';
    }
    return text;
}

QString CliApp::failureReason(const FilePtr &file) const
{
    if (const QString refused = m_server ? m_server->refusalMessage(file) : QString();
        !refused.isEmpty())
        return refused;
    if (const QString problem = m_encodeProblems.value(file.get()); !problem.isEmpty())
        return problem;
    if (m_cancelled) {
        for (const RunModel::Row &row : m_session->runModel()->rows()) {
            if (row.file == file && row.state == RunModel::State::Uploading
                && RunModel::wasSentWhole(row))
                return RunModel::sentBeforeTheStopReason();
        }
    }
    if (!m_runError.isEmpty())
        return m_runError;
    return QCoreApplication::translate("CliApp", "not uploaded");
}

void CliApp::finishRun()
{
    const bool local = m_inv.command == "encode"_L1;
    QJsonObject o = runFiles();
    o[u"error"_s] = m_runError.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_runError);

    const QString done = local ? u"encoded"_s : u"uploaded"_s;
    printResult(o, runLines());

    const int count = int(m_uploaded.size());
    QString summary = local
                          ? QCoreApplication::translate("CliApp",
                                                        "%n file(s) encoded into %1",
                                                        nullptr,
                                                        count)
                                .arg(printable(m_session->localEncodeOutputDirUrl().toLocalFile()))
                          : QCoreApplication::translate("CliApp",
                                                        "%n file(s) uploaded",
                                                        nullptr,
                                                        count);
    if (!m_failed.isEmpty())
        summary += QCoreApplication::translate("CliApp",
                                               ", %n failed",
                                               nullptr,
                                               int(m_failed.size()));
    // Files a stop left undone, whether cut off or never tried.
    if (const int left = int(
            (m_cancelled || m_leftForResume) ? m_stopped.size() + m_notAttempted.size() : 0);
        left > 0) {
        summary += m_cancelled
                       ? QCoreApplication::translate("CliApp", ", %n cancelled", nullptr, left)
                       : QCoreApplication::translate("CliApp", ", %n stopped", nullptr, left);
    }
    if (!m_refused.isEmpty())
        summary += QCoreApplication::translate("CliApp",
                                               ", %n refused",
                                               nullptr,
                                               int(m_refused.size()));
    m_terminal.message(summary);

    if (!m_runError.isEmpty())
        finish(ExitStatus::RunFailed);
    else if (!m_failed.isEmpty() || !m_refused.isEmpty())
        finish(ExitStatus::SomeFailed);
    else
        finish(ExitStatus::Done);
}
