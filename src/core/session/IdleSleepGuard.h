#pragma once

#include "platform/PowerAssertion.h"

#include <QString>
#include <QtGlobal>

using namespace Qt::StringLiterals;

// Keeps the computer from idle sleep for as long as it lives: the assertion is taken when
// the guard is made and released when it goes, on every path (end, failure, cancel,
// destruction of the run that holds it). Logs "disable sleep" and "enable sleep".
class IdleSleepGuard final
{
    Q_DISABLE_COPY_MOVE(IdleSleepGuard)

public:
    // why: the activity that logind lists for the lock ("Upload", "Encode").
    explicit IdleSleepGuard(const QString &why = u"Upload"_s);
    ~IdleSleepGuard();

    PowerAssertion::AssertionID assertionID() const { return m_id; }

private:
    PowerAssertion::AssertionID m_id = 0;
};
