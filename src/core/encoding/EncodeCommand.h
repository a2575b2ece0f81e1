#pragma once

#include <QStringList>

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

// -color_range, -color_primaries and -color_trc from the source's colour description.
QStringList colorArguments(const VideoDetail &detail);

// The whole argument list: the case's arguments, the colour arguments, "-y" and the output.
QStringList arguments(const File &file, const QString &outputPath, bool audioAsMP3);

} // namespace EncodeCommand
