/*
 * Takes a logind inhibitor lock with one blocking D-Bus call and hands the descriptor that carries
 * it to the caller. No state is kept here, so each call asks for a separate lock, and failure
 * shows only as an invalid descriptor and a debug line.
 */
#include "platform/LogindInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace LogindInhibitor {

namespace {

// logind answers at once when it runs; anything slower means it is not there to help.
constexpr int kCallTimeoutMs = 1500;

} // namespace

QDBusUnixFileDescriptor inhibit(const QString &what, const QString &why, const QString &mode)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qDebug().noquote() << "No system bus, cannot inhibit" << what << "("
                           << bus.lastError().message() << ")";
        return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService,
                                                       kPath,
                                                       kManagerInterface,
                                                       u"Inhibit"_s);
    call << what << u"Pavlex"_s << why << mode;
    // Blocks the calling thread for up to 1.5 seconds; a time-out comes back as an error message,
    // which the type check below catches.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qDebug().noquote() << "logind refused to inhibit" << what << "(" << reply.errorName()
                           << reply.errorMessage() << ")";
        return {};
    }
    // An argument of another type gives a default-constructed, invalid descriptor.
    const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!fd.isValid())
        qDebug().noquote() << "logind answered without a lock for" << what;
    return fd;
}

} // namespace LogindInhibitor
