#include "settings/BCCKeychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcKeychain, "pavlex.keychain")

namespace {

// Read when a job's timer starts; the initial 5000 gives the service five seconds for each job.
std::atomic<qint64> timeoutMilliseconds{5000};
// Checked only before a job starts: jobs already under way when it is set still get their answer
// or their own timeout.
std::atomic<bool> serviceUnresponsive{false};

// Leaves `domain` at its default, also for codes that come from QKeychain::Error.
BCCKeychainError makeError(int code, const QString &message)
{
    BCCKeychainError error;
    error.code = code;
    error.message = message;
    return error;
}

// Holds the jobs: one the service never answers stays here until BCCKeychain::shutdown(),
// and one that answers late deletes itself. Used on the main thread only.
QObject *g_jobKeeper = nullptr;

QObject &jobKeeper()
{
    if (!g_jobKeeper)
        g_jobKeeper = new QObject;
    return *g_jobKeeper;
}

// Runs `done` from the event loop, unless the context goes first.
void later(QObject *context, std::function<void()> done)
{
    // Without a context the application object receives the call. Without an application there is
    // no event loop to post to, so `done` runs at once.
    QObject *target = context ? context : QCoreApplication::instance();
    if (!target) {
        done();
        return;
    }
    // Queued even when the target lives on the current thread, so the caller's own call ends
    // before the handler runs. Qt discards the queued call if the target is destroyed before
    // delivery.
    QMetaObject::invokeMethod(target, std::move(done), Qt::QueuedConnection);
}

bool onMainThread()
{
    // False as well when there is no application object, so runJob starts no job without one.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// How long the service has to answer a question it answers at once, when a job of ours is
// slow: a service that does not answer that either is hung.
constexpr int kAliveAnswerMilliseconds = 5000;

// Asks the Secret Service for one of its properties, a question even a service that is
// prompting the user answers at once, and calls `done` with whether it answered.
void askWhetherServiceAnswers(QObject *context, std::function<void(bool answers)> done)
{
    QDBusMessage question = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s,
                                                           u"/org/freedesktop/secrets"_s,
                                                           u"org.freedesktop.DBus.Properties"_s,
                                                           u"Get"_s);
    question << u"org.freedesktop.Secret.Service"_s << u"Collections"_s;
    const QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(question,
                                                                          kAliveAnswerMilliseconds);
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher,
                     &QDBusPendingCallWatcher::finished,
                     watcher,
                     [watcher, done](QDBusPendingCallWatcher *) {
                         watcher->deleteLater();
                         done(!watcher->isError());
                     });
}

// Starts the job and calls `finished` once: with true when the job ended (its error() says
// how), with false and an error when it could not run or the service did not answer in time.
void runJob(QKeychain::Job *job,
            QObject *context,
            std::function<void(bool ended, const BCCKeychainError &error)> finished)
{
    if (!onMainThread()) {
        delete job;
        finished(false,
                 makeError(QKeychain::OtherError,
                           u"the secret service is only used from the main thread"_s));
        return;
    }
    if (serviceUnresponsive) {
        delete job;
        later(context, [finished] {
            finished(false,
                     makeError(QKeychain::OtherError,
                               u"the secret service did not answer earlier in this run"_s));
        });
        return;
    }

    job->setParent(&jobKeeper());
    job->setAutoDelete(true);
    auto answered = std::make_shared<bool>(false);
    const QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    const auto alive = [guard, hasContext] { return !hasContext || guard; };

    QObject::connect(job, &QKeychain::Job::finished, job, [job, answered, alive, finished] {
        if (std::exchange(*answered, true) || !alive())
            return;
        finished(true, {});
        Q_UNUSED(job)
    });
    auto *timer = new QTimer(job);
    timer->setSingleShot(true);
    const auto giveUp = [answered, alive, finished] {
        if (std::exchange(*answered, true))
            return;
        serviceUnresponsive = true;
        qCWarning(lcKeychain) << "The secret service did not answer in time; the keychain is"
                                 " not used for the rest of this run";
        if (!alive())
            return;
        finished(false,
                 makeError(QKeychain::OtherError,
                           u"the secret service did not answer within %1 ms"_s.arg(
                               timeoutMilliseconds.load())));
    };
    // A slow answer is not yet a hung service: creating a first keyring or unlocking one
    // prompts the user, and a prompt takes as long as the user takes. The service still
    // answers other questions meanwhile; only when it answers nothing is it given up.
    QObject::connect(timer, &QTimer::timeout, job, [job, answered, giveUp] {
        if (*answered)
            return;
        askWhetherServiceAnswers(job, [answered, giveUp](bool answers) {
            if (*answered)
                return;
            if (!answers) {
                giveUp();
                return;
            }
            qCInfo(lcKeychain) << "The secret service is busy (prompting, most likely);"
                                  " waiting for its answer without a time limit";
        });
    });
    timer->start(std::chrono::milliseconds(timeoutMilliseconds.load()));
    // QtKeychain starts its work from the event loop; its finished signal never comes from
    // inside start().
    job->start();
}

} // namespace

void BCCKeychain::getPasswordDataForUsername(const QString &username,
                                             const QString &serviceName,
                                             QObject *context,
                                             ReadHandler done)
{
    if (username.isEmpty() || serviceName.isEmpty()) {
        later(context, [done] {
            done(std::nullopt,
                 makeError(BCCKeychainError::kMissingArgumentCode,
                           u"missing account or service name"_s));
        });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(username);
    job->setInsecureFallback(false);
    runJob(job,
           context,
           [job, username, serviceName, done](bool ended, const BCCKeychainError &error) {
               if (!ended) {
                   qCWarning(lcKeychain).nospace()
                       << "Could not read the keychain item " << username << " of " << serviceName
                       << ": " << error.message;
                   done(std::nullopt, error);
                   return;
               }
               const QKeychain::Error code = job->error();
               if (code == QKeychain::NoError) {
                   done(job->binaryData(), {});
               } else if (code == QKeychain::EntryNotFound) {
                   done(std::nullopt, {});
               } else {
                   qCWarning(lcKeychain).nospace()
                       << "Could not read the keychain item " << username << " of " << serviceName
                       << ": " << job->errorString() << " (" << int(code) << ")";
                   done(std::nullopt, makeError(code, job->errorString()));
               }
           });
}

// Makes an item from the names asked for and the secret read; the service is not asked for
// anything more. A missing item or an error is passed on unchanged.
void BCCKeychain::getKeychainItemReferenceForUsername(const QString &username,
                                                      const QString &serviceName,
                                                      QObject *context,
                                                      ItemHandler done)
{
    getPasswordDataForUsername(username,
                               serviceName,
                               context,
                               [username, serviceName, done](const std::optional<QByteArray> &secret,
                                                             const BCCKeychainError &error) {
                                   if (!secret) {
                                       done(std::nullopt, error);
                                       return;
                                   }
                                   done(BCCKeychainItem{username, serviceName, *secret}, error);
                               });
}

void BCCKeychain::getPasswordStringForUsername(const QString &username,
                                               const QString &serviceName,
                                               QObject *context,
                                               StringHandler done)
{
    getPasswordDataForUsername(username,
                               serviceName,
                               context,
                               [done](const std::optional<QByteArray> &secret,
                                      const BCCKeychainError &error) {
                                   if (!secret) {
                                       done(std::nullopt, error);
                                       return;
                                   }
                                   // An item with an empty secret still yields a value here, so it
                                   // stays distinct from a missing item. Bytes that are not valid
                                   // UTF-8 become replacement characters instead of an error.
                                   done(QString::fromUtf8(*secret), error);
                               });
}

void BCCKeychain::storeUsername(const QString &username,
                                const QByteArray &passwordData,
                                const QString &serviceName,
                                bool updateExisting,
                                QObject *context,
                                StoreHandler done)
{
    // The Secret Service replaces the secret of an item with the same attributes, so an
    // existing item is updated in place and never duplicated.
    Q_UNUSED(updateExisting)
    if (username.isEmpty() || serviceName.isEmpty() || passwordData.isNull()) {
        later(context, [done] {
            done(false,
                 makeError(BCCKeychainError::kMissingArgumentCode,
                           u"missing account, service name or secret"_s));
        });
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(username);
    job->setInsecureFallback(false);
    job->setBinaryData(passwordData);
    runJob(job,
           context,
           [job, username, serviceName, done](bool ended, const BCCKeychainError &error) {
               if (!ended) {
                   qCWarning(lcKeychain).nospace()
                       << "Could not store the keychain item " << username << " of " << serviceName
                       << ": " << error.message;
                   done(false, error);
                   return;
               }
               const QKeychain::Error code = job->error();
               if (code != QKeychain::NoError) {
                   qCWarning(lcKeychain).nospace()
                       << "Could not store the keychain item " << username << " of " << serviceName
                       << ": " << job->errorString() << " (" << int(code) << ")";
                   done(false, makeError(code, job->errorString()));
                   return;
               }
               done(true, {});
           });
}

void BCCKeychain::storeUsername(const QString &username,
                                const QString &passwordString,
                                const QString &serviceName,
                                bool updateExisting,
                                QObject *context,
                                StoreHandler done)
{
    if (passwordString.isNull()) {
        later(context, [done] {
            done(false, makeError(BCCKeychainError::kMissingArgumentCode, u"missing secret"_s));
        });
        return;
    }
    // An empty text is a secret too (it is how an account is forgotten); keep it non-null
    // through the conversion.
    QByteArray data = passwordString.toUtf8();
    if (data.isNull())
        data = QByteArray("");
    storeUsername(username, data, serviceName, updateExisting, context, std::move(done));
}

std::chrono::milliseconds BCCKeychain::timeout()
{
    return std::chrono::milliseconds(timeoutMilliseconds.load());
}

void BCCKeychain::setTimeout(std::chrono::milliseconds timeout)
{
    // Applies to jobs started from now on.
    timeoutMilliseconds = timeout.count();
}

void BCCKeychain::resetUnresponsiveService()
{
    // Starts no job itself; the next call finds the flag cleared and tries the service again.
    serviceUnresponsive = false;
}

int BCCKeychain::heldJobCount()
{
    return g_jobKeeper ? int(g_jobKeeper->children().size()) : 0;
}

void BCCKeychain::shutdown()
{
    // What is left are jobs the service never answered; their callers were told of the
    // timeout long ago.
    delete std::exchange(g_jobKeeper, nullptr);
}
