/*
 * Keeps recent samples of a running byte count and turns the slope between the oldest and newest
 * of them into a speed and a time left. Each new sample also trims the old ones, so the estimate
 * only has to look at both ends of the list. The text is built from that estimate and stays empty
 * while there is none.
 */
#include "UploadSpeedEstimator.h"

#include <QCoreApplication>

#include "session/ByteCountFormatter.h"

#include <cmath>

using namespace Qt::StringLiterals;

void UploadSpeedEstimator::addSample(qint64 timeMs, quint64 written, quint64 total)
{
    // Equal values are accepted: a stalled upload keeps adding samples, which lowers the speed
    // instead of starting over.
    if (!m_samples.isEmpty()
        && (written < m_samples.last().written || timeMs < m_samples.last().timeMs))
        m_samples.clear();
    m_samples.append({timeMs, written});
    m_total = total;
    // Testing the second sample keeps one that is at least a window old as the start. With samples
    // every 1000 ms, the one at 7000 drops 0 and keeps 1000, a span of 6000.
    while (m_samples.size() > 2 && timeMs - m_samples.at(1).timeMs >= kWindowMs)
        m_samples.removeFirst();
}

void UploadSpeedEstimator::reset()
{
    m_samples.clear();
    m_total = 0;
}

std::optional<UploadSpeedEstimator::Estimate> UploadSpeedEstimator::estimate() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const Sample &first = m_samples.first();
    const Sample &last = m_samples.last();
    const qint64 span = last.timeMs - first.timeMs;
    // Requiring progress also keeps the speed above zero for the division below.
    if (span < kMinimumSpanMs || last.written <= first.written)
        return std::nullopt;
    Estimate result;
    result.bytesPerSecond = double(last.written - first.written) * 1000.0 / double(span);
    // The count sent may pass the total by the bytes of the request framing.
    const double left = m_total > last.written ? double(m_total - last.written) : 0.0;
    result.secondsLeft = left / result.bytesPerSecond;
    return result;
}

QString UploadSpeedEstimator::text() const
{
    const auto value = estimate();
    return value ? textForEstimate(*value) : QString();
}

QString UploadSpeedEstimator::textForEstimate(const Estimate &estimate)
{
    const ByteCountFormatter formatter;
    const QString speed = formatter.stringFromByteCount(
        quint64(std::llround(estimate.bytesPerSecond)));
    return speed + u"/s, "_s + timeLeftText(estimate.secondsLeft);
}

QString UploadSpeedEstimator::timeLeftText(double seconds)
{
    if (seconds < 10)
        return QCoreApplication::translate("UploadSpeedEstimator", "a few seconds left");
    if (seconds < 60) {
        // In steps of five seconds: a count that changes every second reads as noise.
        const int rounded = int(std::ceil(seconds / 5.0)) * 5;
        // 56 s rounds up to 60, which is worded as a minute.
        return rounded >= 60
                   ? QCoreApplication::translate("UploadSpeedEstimator", "about 1 min left")
                   : QCoreApplication::translate("UploadSpeedEstimator", "about %1 s left")
                         .arg(rounded);
    }
    // Rounded up before the split into hours: 3541 s gives 60, shown as 1 h 0 min.
    const int minutes = int(std::ceil(seconds / 60.0));
    if (minutes < 60)
        return QCoreApplication::translate("UploadSpeedEstimator", "about %1 min left").arg(minutes);
    return QCoreApplication::translate("UploadSpeedEstimator", "about %1 h %2 min left")
        .arg(minutes / 60)
        .arg(minutes % 60);
}
