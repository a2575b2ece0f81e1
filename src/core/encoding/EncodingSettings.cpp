#include "encoding/EncodingSettings.h"

#include <QSettings>

#include <algorithm>
#include <atomic>

namespace EncodingSettings {

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Orrindale"), QStringLiteral("Pavlex"));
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
    const int count = settings().value(QLatin1String(kParallelEncodesKey)).toInt(&ok);
    return ok ? bounded(count) : kDefaultParallelEncodes;
}

void setParallelEncodes(int count)
{
    QSettings s = settings();
    s.setValue(QLatin1String(kParallelEncodesKey), bounded(count));
    s.sync();
}

void setParallelEncodesForThisProcess(int count)
{
    processParallelEncodes.store(count > 0 ? count : 0);
}

int encoderStallSeconds()
{
    bool ok = false;
    const int seconds = settings().value(QLatin1String(kEncoderStallKey)).toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultEncoderStallSeconds;
}

void setEncoderStallSeconds(int seconds)
{
    QSettings s = settings();
    s.setValue(QLatin1String(kEncoderStallKey), std::max(1, seconds));
    s.sync();
}

} // namespace EncodingSettings
