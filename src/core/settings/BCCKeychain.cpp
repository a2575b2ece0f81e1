#include "settings/BCCKeychain.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <atomic>

Q_LOGGING_CATEGORY(lcKeychain, "pavlex.keychain")

namespace {

std::atomic<qint64> timeoutMilliseconds{5000};
std::atomic<bool> serviceUnresponsive{false};

void setError(BCCKeychainError *error, int code, const QString &message)
{
    if (!error)
        return;
    error->domain = BCCKeychainError::kDomain;
    error->code = code;
    error->message = message;
}

// Runs the job to its end within the time limit. Returns false on a timeout, leaving the
// job to delete itself if the service ever answers.
bool runJob(QKeychain::Job *job, BCCKeychainError *error)
{
    if (serviceUnresponsive) {
        job->deleteLater();
        setError(error,
                 QKeychain::OtherError,
                 QStringLiteral("the secret service did not answer earlier in this run"));
        return false;
    }
    if (!QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        job->deleteLater();
        setError(error,
                 QKeychain::OtherError,
                 QStringLiteral("the secret service is only used from the main thread"));
        return false;
    }

    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(std::chrono::milliseconds(timeoutMilliseconds.load()),
                       &loop,
                       &QEventLoop::quit);
    job->setAutoDelete(false);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        serviceUnresponsive = true;
        job->setAutoDelete(true);
        setError(error,
                 QKeychain::OtherError,
                 QStringLiteral("the secret service did not answer within %1 ms")
                     .arg(timeoutMilliseconds.load()));
        qCWarning(lcKeychain) << "The secret service did not answer in time; the remembered"
                                 " account is not used in this run";
        return false;
    }
    return true;
}

std::optional<QByteArray> readSecret(const QString &username,
                                     const QString &serviceName,
                                     BCCKeychainError *error)
{
    if (username.isEmpty() || serviceName.isEmpty()) {
        setError(error,
                 BCCKeychainError::kMissingArgumentCode,
                 QStringLiteral("missing account or service name"));
        return std::nullopt;
    }
    auto *job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(username);
    job->setInsecureFallback(false);
    if (!runJob(job, error))
        return std::nullopt;

    std::optional<QByteArray> secret;
    const QKeychain::Error code = job->error();
    if (code == QKeychain::NoError) {
        secret = job->binaryData();
    } else if (code != QKeychain::EntryNotFound) {
        setError(error, code, job->errorString());
        qCWarning(lcKeychain).nospace()
            << "Could not read the keychain item " << username << " of " << serviceName << ": "
            << job->errorString() << " (" << int(code) << ")";
    }
    delete job;
    return secret;
}

} // namespace

std::optional<BCCKeychainItem> BCCKeychain::getKeychainItemReferenceForUsername(
    const QString &username, const QString &serviceName, BCCKeychainError *error)
{
    std::optional<QByteArray> secret = readSecret(username, serviceName, error);
    if (!secret)
        return std::nullopt;
    return BCCKeychainItem{username, serviceName, *secret};
}

std::optional<QByteArray> BCCKeychain::getPasswordDataForUsername(const QString &username,
                                                                  const QString &serviceName,
                                                                  BCCKeychainError *error)
{
    return readSecret(username, serviceName, error);
}

std::optional<QString> BCCKeychain::getPasswordStringForUsername(const QString &username,
                                                                 const QString &serviceName,
                                                                 BCCKeychainError *error)
{
    const std::optional<QByteArray> secret = readSecret(username, serviceName, error);
    if (!secret)
        return std::nullopt;
    return QString::fromUtf8(*secret);
}

bool BCCKeychain::storeUsername(const QString &username,
                                const QByteArray &passwordData,
                                const QString &serviceName,
                                bool updateExisting,
                                BCCKeychainError *error)
{
    // The Secret Service replaces the secret of an item with the same attributes, so an
    // existing item is updated in place and never duplicated.
    Q_UNUSED(updateExisting)
    if (username.isEmpty() || serviceName.isEmpty() || passwordData.isNull()) {
        setError(error,
                 BCCKeychainError::kMissingArgumentCode,
                 QStringLiteral("missing account, service name or secret"));
        return false;
    }
    auto *job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(username);
    job->setInsecureFallback(false);
    job->setBinaryData(passwordData);
    if (!runJob(job, error))
        return false;

    const QKeychain::Error code = job->error();
    if (code != QKeychain::NoError) {
        setError(error, code, job->errorString());
        qCWarning(lcKeychain).nospace()
            << "Could not store the keychain item " << username << " of " << serviceName << ": "
            << job->errorString() << " (" << int(code) << ")";
    }
    delete job;
    return code == QKeychain::NoError;
}

bool BCCKeychain::storeUsername(const QString &username,
                                const QString &passwordString,
                                const QString &serviceName,
                                bool updateExisting,
                                BCCKeychainError *error)
{
    if (passwordString.isNull()) {
        setError(error, BCCKeychainError::kMissingArgumentCode, QStringLiteral("missing secret"));
        return false;
    }
    // An empty text is a secret too (it is how an account is forgotten); keep it non-null
    // through the conversion.
    QByteArray data = passwordString.toUtf8();
    if (data.isNull())
        data = QByteArray("");
    return storeUsername(username, data, serviceName, updateExisting, error);
}

std::chrono::milliseconds BCCKeychain::timeout()
{
    return std::chrono::milliseconds(timeoutMilliseconds.load());
}

void BCCKeychain::setTimeout(std::chrono::milliseconds timeout)
{
    timeoutMilliseconds = timeout.count();
}

void BCCKeychain::resetUnresponsiveService()
{
    serviceUnresponsive = false;
}
