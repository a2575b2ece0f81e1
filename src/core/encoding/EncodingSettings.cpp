/*
 * Reads and writes the encoding engine's numeric settings through QSettings, forcing values into
 * range. The parallel count has a second, in-memory source, an atomic that overrides the stored
 * number for this process while it is above 0.
 */
#include "encoding/EncodingSettings.h"

#include <QSettings>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace EncodingSettings {

namespace {

QSettings settings()
{
    // QSettings cannot be copied; returning the temporary directly constructs it in the caller.
    return QSettings(u"Orrindale"_s, u"Pavlex"_s);
}

int bounded(int count)
{
    return std::clamp(count, 1, kMaximumParallelEncodes);
}

// Set once by a command-line option before any run starts.
std::atomic<int> processParallelEncodes{0};

} // namespace

int parallelEncodes()
{
    if (const int own = processParallelEncodes.load(); own > 0)
        return bounded(own);
    bool ok = false;
    const int count = settings().value(QLatin1StringView(kParallelEncodesKey)).toInt(&ok);
    // A missing or non-numeric entry gives the default, while a stored 0 becomes 1 and 40 becomes
    // 16.
    return ok ? bounded(count) : kDefaultParallelEncodes;
}

void setParallelEncodes(int count)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kParallelEncodesKey), bounded(count));
    s.sync();
}

void setParallelEncodesForThisProcess(int count)
{
    processParallelEncodes.store(count > 0 ? count : 0);
}

int encoderStallSeconds()
{
    bool ok = false;
    const int seconds = settings().value(QLatin1StringView(kEncoderStallKey)).toInt(&ok);
    // Unlike the parallel count, a stored 0 or negative number falls back to 600.
    return ok && seconds > 0 ? seconds : kDefaultEncoderStallSeconds;
}

void setEncoderStallSeconds(int seconds)
{
    QSettings s = settings();
    s.setValue(QLatin1StringView(kEncoderStallKey), std::max(1, seconds));
    s.sync();
}

} // namespace EncodingSettings
