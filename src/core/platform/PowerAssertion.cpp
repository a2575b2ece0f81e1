#include "platform/PowerAssertion.h"

#include "platform/LogindInhibitor.h"

#include <QDBusUnixFileDescriptor>
#include <QHash>

using namespace Qt::StringLiterals;

namespace PowerAssertion {

namespace {

struct Assertion
{
    QDBusUnixFileDescriptor lock; // invalid when logind gave none
};

QHash<AssertionID, Assertion> &assertions()
{
    static QHash<AssertionID, Assertion> table;
    return table;
}

AssertionID g_lastID = 0;

} // namespace

AssertionID create(QLatin1StringView type, const QString &name)
{
    Assertion assertion;
    // Only one kind is known; an unknown type still gets an id so that callers stay paired.
    if (type == kTypeNoIdleSleep)
        assertion.lock = LogindInhibitor::inhibit(u"idle:sleep"_s, name, u"block"_s);
    do {
        ++g_lastID;
    } while (g_lastID == 0 || assertions().contains(g_lastID));
    assertions().insert(g_lastID, assertion);
    return g_lastID;
}

void release(AssertionID id)
{
    // Dropping the last copy of the descriptor closes it, which ends logind's lock.
    assertions().remove(id);
}

bool isHeld(AssertionID id)
{
    return assertions().contains(id);
}

bool isEffective(AssertionID id)
{
    const auto it = assertions().constFind(id);
    return it != assertions().constEnd() && it->lock.isValid();
}

int heldCount()
{
    return int(assertions().size());
}

} // namespace PowerAssertion
