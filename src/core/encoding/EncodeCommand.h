#pragma once

#include <QStringList>

#include <optional>

class File;
class VideoDetail;

// The encoder tool's command line for one job. Pure functions apart from log lines; the
// Encoder runs what they build.
namespace EncodeCommand {

// The output's file name: the source's base name, "_proxy" when the original is kept beside
// it, and "mp4" for video, "mp3" or "m4a" for audio.
QString outputFileName(const File &file, bool audioAsMP3);

// Sources below 1500 kbit/s are encoded at their own rate: the range becomes k and k + 5
// kilobits with k = originalBitrate / 1024. A source that reports no bit rate keeps the range
// of its chosen option. Returns whether the range was replaced.
bool applyLowBitrateRule(VideoDetail &detail);

// What the encoded copy of a video is expected to weigh, in bytes: its duration at the
// target bit rates of its encode (the video's rate after the low-bit-rate rule, plus the
// audio's when it has sound). Nothing when it cannot be told: no duration, no video rate, or
// not a video (an audio encode has no fixed rate to go by).
std::optional<double> expectedBytes(const File &file);
// A rate as the encoder's options write it ("2500k", "3M", "800000") in bits per second;
// nothing when it is not one.
std::optional<double> bitsPerSecond(const QString &rate);

// -color_range, -color_primaries and -color_trc from the source's colour description.
QStringList colorArguments(const VideoDetail &detail);

// The whole argument list: the case's arguments, the colour arguments, "-y" and the output.
QStringList arguments(const File &file, const QString &outputPath, bool audioAsMP3);

} // namespace EncodeCommand
