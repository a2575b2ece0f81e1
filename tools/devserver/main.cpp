// pavlex-devserver: a local HTTPS stand-in for the Pavlex server, for tests and the demo.
//
// Prints two machine-readable lines on standard output, in this order:
//   pavlex-devserver ca=<absolute path of the CA certificate>
//   pavlex-devserver listening=127.0.0.1:<port>
// and serves until it receives SIGTERM or SIGINT.

#include "ApiServer.h"
#include "Certificates.h"
#include "Store.h"
#include "Switches.h"

#include <QDir>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void printUsage(FILE *to)
{
    std::fprintf(to,
                 "Usage: pavlex-devserver --data DIR [--port PORT] [switches]\n\n"
                 "  --data DIR             data folder (created; demo data on first start)\n"
                 "  --port PORT            port on 127.0.0.1 (0, the default, picks a free one)\n"
                 "  --demo-user NAME       account name written into new demo data (demo)\n"
                 "  --demo-password TEXT   its password (demo)\n"
                 "  --certificate KIND     serve an 'expired' certificate or one for "
                 "an 'other-host'\n"
                 "                         (signed by the same CA; default: a valid one)\n\n"
                 "Switches (also settable at run time: POST JSON to /__control):\n");
    for (const Switches::Switch &s : Switches::all())
        std::fprintf(to, "  %-20s %s  [%s]\n", s.option, s.help, s.name);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "pavlex-devserver: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Read first, before the parent has much chance to end and hand us to another.
    const pid_t startingParent = getppid();
    QString dataDir;
    int port = 0;
    QString demoUser = u"demo"_s;
    QString demoPassword = u"demo"_s;
    QJsonObject switches = Switches::defaults();
    bool exitWithParent = false;
    Certificates::Served served = Certificates::Served::Valid;

    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= argc)
                return std::nullopt;
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (argument == u"--help" || argument == u"-h") {
            printUsage(stdout);
            return 0;
        }
        if (argument == u"--exit-with-parent") {
            exitWithParent = true;
            continue;
        }
        if (argument == u"--certificate") {
            const QString kind = value().value_or(QString());
            if (kind == u"expired")
                served = Certificates::Served::Expired;
            else if (kind == u"other-host")
                served = Certificates::Served::OtherHost;
            else if (kind != u"valid")
                return fail(u"--certificate needs expired, other-host or valid"_s);
            continue;
        }
        if (argument == u"--data" || argument == u"--port" || argument == u"--demo-user"
            || argument == u"--demo-password") {
            const std::optional<QString> v = value();
            if (!v)
                return fail(argument + u" needs a value"_s);
            if (argument == u"--data") {
                dataDir = *v;
            } else if (argument == u"--port") {
                bool ok = false;
                port = v->toInt(&ok);
                if (!ok || port < 0 || port > 65535)
                    return fail(u"not a port: "_s + *v);
            } else if (argument == u"--demo-user") {
                demoUser = *v;
            } else {
                demoPassword = *v;
            }
            continue;
        }
        const Switches::Switch *option = Switches::findOption(argument);
        if (!option) {
            printUsage(stderr);
            return fail(u"unknown option "_s + argument);
        }
        QJsonObject change;
        if (option->kind == Switches::Kind::Flag) {
            change.insert(QString::fromLatin1(option->name), true);
        } else {
            const std::optional<QString> v = value();
            if (!v)
                return fail(argument + u" needs a value"_s);
            if (option->kind == Switches::Kind::Text) {
                change.insert(QString::fromLatin1(option->name), *v);
            } else {
                bool ok = false;
                const qint64 number = v->toLongLong(&ok);
                if (!ok)
                    return fail(argument + u" needs a number"_s);
                change.insert(QString::fromLatin1(option->name), number);
            }
        }
        QString error;
        if (!Switches::merge(switches, change, error))
            return fail(error);
    }
    if (dataDir.isEmpty()) {
        printUsage(stderr);
        return fail(u"--data DIR is required"_s);
    }
    dataDir = QDir(dataDir).absolutePath();

    // Signals are taken by a thread of their own, so the stop does not run in a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    if (exitWithParent) {
        // A test that crashes or is killed by its time-out cannot stop us; its death can.
        // When the parent ends we are handed to another one, which the watcher notices.
        std::thread([startingParent]() {
            while (getppid() == startingParent)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(getpid(), SIGTERM);
        }).detach();
    }
    std::signal(SIGPIPE, SIG_IGN);

    Store store;
    QString error;
    if (!store.open(dataDir, demoUser, demoPassword, error))
        return fail(error);

    Certificates::Files certificates;
    std::string certificateError;
    if (!Certificates::ensure(dataDir.toStdString(), certificates, certificateError, served))
        return fail(QString::fromStdString(certificateError));

    ApiServer server(store, switches, QString::fromStdString(certificates.caCertificate));
    if (!server.start(certificates.serverCertificate, certificates.serverKey, port, error))
        return fail(error);

    std::printf("pavlex-devserver ca=%s\n", certificates.caCertificate.c_str());
    std::printf("pavlex-devserver listening=127.0.0.1:%d\n", server.port());
    std::fflush(stdout);

    std::thread([&]() {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
        // Requests under way end quickly once stopping (their readers give up); an idle
        // keep-alive connection would hold the library's worker for seconds, and nothing
        // is left to lose by not waiting for it.
        server.waitUntilIdle(10000);
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(0);
    }).detach();
    server.run();
    std::fprintf(stderr, "pavlex-devserver: stopped listening\n");
    std::fflush(stderr);
    ::_exit(1);
    return 0;
}
