/*
 * Holds one power assertion between constructor and destructor, with m_id linking the create call
 * to its release.
 */
#include "session/IdleSleepGuard.h"

#include "session/SessionLog.h"

using namespace Qt::StringLiterals;

IdleSleepGuard::IdleSleepGuard()
{
    qCDebug(lcSession) << "disable sleep";
    m_id = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep, u"Upload"_s);
}

IdleSleepGuard::~IdleSleepGuard()
{
    qCDebug(lcSession) << "enable sleep";
    PowerAssertion::release(m_id);
}
