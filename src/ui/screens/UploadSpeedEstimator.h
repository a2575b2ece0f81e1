#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// Estimates the upload speed and the time left from samples of the bytes sent so far, taken
// at regular times. The speed is the slope over the last window (several seconds), so one
// slow or quick moment does not make the estimate jump; there is no estimate until the
// window has some length and bytes have moved within it.
class UploadSpeedEstimator
{
public:
    static constexpr qint64 kWindowMs = 6000;
    static constexpr qint64 kMinimumSpanMs = 2000;

    struct Estimate
    {
        double bytesPerSecond = 0;
        double secondsLeft = 0;
    };

    // A sample: at timeMs, `written` of `total` bytes were sent. Samples that go back in
    // bytes (a new run) start over.
    void addSample(qint64 timeMs, quint64 written, quint64 total);
    void reset();

    std::optional<Estimate> estimate() const;

    // "8.4 MB/s, about 2 min left"; empty without an estimate.
    QString text() const;
    static QString textForEstimate(const Estimate &estimate);
    // "a few seconds left", "about 40 s left", "about 2 min left", "about 1 h 5 min left".
    static QString timeLeftText(double seconds);

private:
    struct Sample
    {
        qint64 timeMs;
        quint64 written;
    };
    QList<Sample> m_samples;
    quint64 m_total = 0;
};
