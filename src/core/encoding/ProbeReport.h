#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

class File;

// Reading ffprobe's JSON report. Pure functions, no processes.
namespace ProbeReport {

// The probe's command line for a file-system path. The tool's old -show_format_entry option
// is gone; -show_entries format=duration asks for the same container duration.
QStringList arguments(const QString &path);

// Seconds as the tools print them, to milliseconds rounded to hundredths of a second:
// round(seconds × 100) / 100 × 1000, halves away from zero.
double millisecondsFromSeconds(double seconds);

// Copies what the report says into the file's records and classifies the file as video or
// audio. Returns false when the report is not a JSON object; the file is then marked as not
// video and left otherwise unchanged.
bool applyToFile(File &file, const QByteArray &report);

// The container duration of a report in milliseconds (0 when the report has none), or
// nothing when the report is not a JSON object.
std::optional<double> formatDuration(const QByteArray &report);

} // namespace ProbeReport
