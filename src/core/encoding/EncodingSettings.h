#pragma once

// Settings of the encoding engine, kept in the application's QSettings beside the user
// preferences. They are read when a run starts, so a change applies to the next run without
// a restart.
namespace EncodingSettings {

// "Encode up to N files at once": 1 by default, one encode after the other.
inline constexpr char kParallelEncodesKey[] = "parallelEncodes";
inline constexpr int kDefaultParallelEncodes = 1;
inline constexpr int kMaximumParallelEncodes = 16;
// The stored setting, unless this process was given its own count (pavlex-cli --jobs),
// which is never stored. Always within 1 ... kMaximumParallelEncodes.
int parallelEncodes();
void setParallelEncodes(int count);
// A count for this process only (0 or less: back to the stored setting).
void setParallelEncodesForThisProcess(int count);

// An encoder tool that prints nothing for this many seconds is taken for hung: it is ended
// and its file fails with "the encoder stopped responding". Ten minutes by default, far
// beyond the longest silence of a working ffmpeg (it reports its position every half
// second), yet short enough that a hung tool never holds a run for good.
inline constexpr char kEncoderStallKey[] = "encoderStallSeconds";
inline constexpr int kDefaultEncoderStallSeconds = 600;
// Always at least 1.
int encoderStallSeconds();
void setEncoderStallSeconds(int seconds);

} // namespace EncodingSettings
