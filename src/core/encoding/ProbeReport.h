#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class File;

// Reading ffprobe's JSON report. Pure functions, no processes.
namespace ProbeReport {

// What a report says, as a plain value: parsed on a probe worker and applied to the records
// on the main thread, which alone touches them.
struct Parsed
{
    // False when the report is not a JSON object.
    bool isObject = false;
    // The last video stream of the report, if any.
    bool hasVideo = false;
    double videoWidth = 0;
    double videoHeight = 0;
    int videoBitrate = 0;
    QString colorRange;
    QString colorSpace;
    QString colorTransfer;
    QString colorPrimaries;
    // The stream index of each audio stream, in report order.
    QList<int> audioStreamIndexes;
    // The container duration in milliseconds, rounded to hundredths of a second.
    double duration = 0;
};

// The probe's command line for a file-system path. The tool's old -show_format_entry option
// is gone; -show_entries format=duration asks for the same container duration.
QStringList arguments(const QString &path);

// Seconds as the tools print them, to milliseconds rounded to hundredths of a second:
// round(seconds × 100) / 100 × 1000, halves away from zero.
double millisecondsFromSeconds(double seconds);

// Reads a report; any thread.
Parsed parse(const QByteArray &report);

// Copies what the report said into the file's records and classifies the file as video or
// audio. Returns false when the report was not a JSON object; the file is then marked as not
// video and left otherwise unchanged.
bool apply(File &file, const Parsed &parsed);

// parse() and apply() in one.
bool applyToFile(File &file, const QByteArray &report);

// The container duration of a report in milliseconds (0 when the report has none), or
// nothing when the report is not a JSON object.
std::optional<double> formatDuration(const QByteArray &report);

} // namespace ProbeReport
