/*
 * Ties one power assertion to the guard's lifetime through m_id, which links create() in the
 * constructor to release() in the destructor.
 */
#include "session/IdleSleepGuard.h"

#include "session/SessionLog.h"

using namespace Qt::StringLiterals;

IdleSleepGuard::IdleSleepGuard(const QString &why)
{
    qCDebug(lcSession) << "disable sleep";
    m_id = PowerAssertion::create(PowerAssertion::kTypeNoIdleSleep, why);
}

IdleSleepGuard::~IdleSleepGuard()
{
    qCDebug(lcSession) << "enable sleep";
    PowerAssertion::release(m_id);
}
