#pragma once

#include <QDBusUnixFileDescriptor>
#include <QString>

// The small piece of systemd-logind that the power assertions and the sleep notice use.
namespace LogindInhibitor {

inline constexpr QLatin1StringView kService{"org.freedesktop.login1"};
inline constexpr QLatin1StringView kPath{"/org/freedesktop/login1"};
inline constexpr QLatin1StringView kManagerInterface{"org.freedesktop.login1.Manager"};

// Asks logind for an inhibitor lock (what: "idle:sleep", "sleep", ...; mode: "block" or
// "delay"). The lock lasts while the returned descriptor (or a copy of it) stays open.
// Returns an invalid descriptor, after logging why, when there is no system bus, no logind
// or logind refuses; the call gives up after a short time-out.
QDBusUnixFileDescriptor inhibit(const QString &what, const QString &why, const QString &mode);

} // namespace LogindInhibitor
