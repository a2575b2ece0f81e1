#pragma once

#include <QString>

// Reads the elapsed times the encoder prints in its progress lines.
class NSDateUtilities final
{
public:
    static NSDateUtilities &sharedInstance();

    // "hh:mm:ss.fff" -> milliseconds: hours and minutes as integers, seconds rounded to
    // hundredths (half away from zero). A missing or unreadable component counts as 0.
    double millisecondsFromString(const QString &string) const;

private:
    NSDateUtilities() = default;
    Q_DISABLE_COPY_MOVE(NSDateUtilities)
};
