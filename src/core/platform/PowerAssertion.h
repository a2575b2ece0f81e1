#pragma once

#include <QString>

// Power assertions that keep the computer from going to sleep on its own while the program
// does long work (an upload run, stopping uploads before the system sleeps).
//
// An assertion is backed by a systemd-logind inhibitor lock ("idle:sleep", mode "block"):
// logind hands out a file descriptor and the lock lasts as long as the descriptor is open.
// Where there is no system bus or logind refuses, the assertion is still created and
// released by id, it just holds nothing: callers never have to deal with failure, and
// their create/release calls stay paired. The attempt is bounded by a short D-Bus time-out
// so that a missing or stuck logind never stalls the caller.
//
// Main thread only.
namespace PowerAssertion {

using AssertionID = quint32;

// The only assertion type the program uses: no idle sleep while held.
inline constexpr QLatin1StringView kTypeNoIdleSleep{"NoIdleSleepAssertion"};

// Creates an assertion of the given type, named after the activity (shown by
// `systemd-inhibit --list`). Returns its id, never 0.
AssertionID create(QLatin1StringView type, const QString &name);

// Releases the assertion with that id; an unknown id (or 0) is ignored.
void release(AssertionID id);

// Whether the id names an assertion created and not yet released.
bool isHeld(AssertionID id);

// Whether logind granted a lock for that assertion (false where it failed soft).
bool isEffective(AssertionID id);

// How many assertions are held at the moment; lets tests see that every path of a run
// releases what it took.
int heldCount();

} // namespace PowerAssertion
