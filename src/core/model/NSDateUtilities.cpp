/*
 * Converts colon-separated elapsed time into milliseconds through one shared instance that holds
 * no data.
 */
#include "model/NSDateUtilities.h"

#include <QStringList>

#include <cmath>

NSDateUtilities &NSDateUtilities::sharedInstance()
{
    static NSDateUtilities instance;
    return instance;
}

double NSDateUtilities::millisecondsFromString(const QString &string) const
{
    const QStringList parts = string.trimmed().split(u':');
    const auto component = [&parts](qsizetype index) {
        bool ok = false;
        // A missing part leaves ok false, so it yields 0 just like unreadable text.
        const double value = index < parts.size() ? parts.at(index).trimmed().toDouble(&ok) : 0.0;
        return ok && std::isfinite(value) ? value : 0.0;
    };
    const double hours = std::trunc(component(0));
    const double minutes = std::trunc(component(1));
    // "00:01:02.346" gives 60000 for the minute plus 2350 for the rounded seconds, 62350 in all.
    const double seconds = component(2);
    // std::round rounds halves away from zero.
    return hours * 3600000.0 + minutes * 60000.0 + std::round(seconds * 100.0) / 100.0 * 1000.0;
}
