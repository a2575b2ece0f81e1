// fakeffmpeg: behaves like ffmpeg or ffprobe in ways the tests choose, so that the encoder's
// handling of progress, a full disk, hung and crashing tools and short outputs can be tested
// on demand. Invoked with "-show_streams" among its arguments it acts as ffprobe, otherwise
// as ffmpeg. Tests only; never shipped.
//
// Environment:
//   FAKEFFMPEG_MODE       encode behaviour:
//                           progress   (default) status lines, then writes the output file
//                           nospace    a status line that also reports a full disk, then
//                                      waits to be stopped
//                           hang       a status line, then waits to be stopped
//                           hang-hard  as hang, but ignores SIGTERM (only SIGKILL ends it)
//                           crash      a status line, then dies of SIGSEGV
//                           stubborn   ignores SIGTERM and prints status lines until killed
//                           nooutput   status lines, exits 0 without writing any output
//   FAKEFFMPEG_STEPS      number of status lines in progress mode (default 3)
//   FAKEFFMPEG_ARGS_FILE  if set, the arguments are written there, one per line
//   FAKEFFPROBE_MODE      probe behaviour: json (default), hang, hang-hard, crash, garbage
//   FAKEFFPROBE_REPORT    in json mode: the exact report to print
//   FAKEFFPROBE_DURATION  in json mode without a report: the format duration, in seconds,
//                         as text (default "2.00"); the report then has one video stream
//   FAKEFFMPEG_DURATION   seconds of media the status lines count up to (default 2)
//   FAKEFFMPEG_NOSPACE_MATCH  if set, nospace mode applies only to inputs whose path
//                         contains this text; the others take FAKEFFMPEG_MODE's progress
//   FAKEFFPROBE_DELAY_MS  the probe answers after this many milliseconds
//   FAKEFFPROBE_SLOW_MATCH  if set, the delay applies only to paths containing this text

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string env(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

// Unbuffered, so that every call reaches the reader as its own piece where timing allows.
void say(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

void pauseBriefly()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

[[noreturn]] void waitToBeStopped(bool ignoreTerminate)
{
    if (ignoreTerminate)
        std::signal(SIGTERM, SIG_IGN);
    for (;;)
        ::pause();
}

[[noreturn]] void crash()
{
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

std::string timeText(double seconds)
{
    const int hours = int(seconds / 3600);
    const int minutes = int(seconds / 60) % 60;
    const double rest = seconds - hours * 3600 - minutes * 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%05.2f", hours, minutes, rest);
    return buffer;
}

std::string statusLine(int frame, double seconds)
{
    return "frame=" + std::to_string(frame) + " fps=25 q=28.0 size=     256kB time="
           + timeText(seconds) + " bitrate= 800.0kbits/s speed=1.0x    ";
}

bool anyContains(const std::vector<std::string> &args, const std::string &text)
{
    for (const std::string &arg : args) {
        if (arg.find(text) != std::string::npos)
            return true;
    }
    return false;
}

int probe(const std::vector<std::string> &args)
{
    const int delay = std::atoi(env("FAKEFFPROBE_DELAY_MS", "0").c_str());
    const std::string slow = env("FAKEFFPROBE_SLOW_MATCH", "");
    if (delay > 0 && (slow.empty() || anyContains(args, slow)))
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const std::string mode = env("FAKEFFPROBE_MODE", "json");
    if (mode == "hang")
        waitToBeStopped(false);
    if (mode == "hang-hard")
        waitToBeStopped(true);
    if (mode == "crash") {
        say(1, "{\n    \"streams\": [");
        crash();
    }
    if (mode == "garbage") {
        say(1, "this is not a report\n");
        return 1;
    }
    std::string report = env("FAKEFFPROBE_REPORT", "");
    if (report.empty()) {
        const std::string duration = env("FAKEFFPROBE_DURATION", "2.00");
        report = "{\n    \"streams\": [\n        {\n            \"index\": 0,\n"
                 "            \"codec_type\": \"video\",\n            \"width\": 320,\n"
                 "            \"height\": 180,\n            \"bit_rate\": \"2000000\"\n"
                 "        }\n    ],\n    \"format\": {\n        \"duration\": \""
                 + duration + "\"\n    }\n}\n";
    }
    say(1, report);
    return 0;
}

int encode(const std::vector<std::string> &args)
{
    std::string mode = env("FAKEFFMPEG_MODE", "progress");
    const std::string noSpaceFor = env("FAKEFFMPEG_NOSPACE_MATCH", "");
    if (!noSpaceFor.empty())
        mode = args.size() > 1 && args[1].find(noSpaceFor) != std::string::npos ? "nospace"
                                                                                : "progress";
    const double duration = std::atof(env("FAKEFFMPEG_DURATION", "2").c_str());
    const int steps = std::max(1, std::atoi(env("FAKEFFMPEG_STEPS", "3").c_str()));

    say(2, "ffmpeg version fake Copyright (c) the tests\n  configuration: none\n");
    pauseBriefly();
    say(2, "Output #0, mp4, to 'out.mp4':\n");
    pauseBriefly();

    if (mode == "nospace") {
        // One piece with both texts: only the full disk may be reported.
        say(2,
            statusLine(10, 0.4)
                + "\r[mp4 @ 0x1] Error writing trailer: "
                  "No space left on device\n");
        waitToBeStopped(false);
    }
    if (mode == "hang" || mode == "hang-hard") {
        say(2, statusLine(10, 0.4) + "\r");
        waitToBeStopped(mode == "hang-hard");
    }
    if (mode == "crash") {
        say(2, statusLine(10, 0.4) + "\r");
        pauseBriefly();
        crash();
    }
    if (mode == "stubborn") {
        // Ignores SIGTERM and goes on printing progress until killed.
        std::signal(SIGTERM, SIG_IGN);
        for (int frame = 1;; ++frame) {
            say(2, statusLine(frame, frame * 0.04) + "\r");
            pauseBriefly();
        }
    }

    say(2, "frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    \r");
    pauseBriefly();
    for (int step = 1; step <= steps; ++step) {
        const std::string line = statusLine(step * 10, duration * step / steps) + "\r";
        if (step == 2) {
            // A status line cut in the middle of its time, as a pipe may deliver it.
            const size_t cut = line.find("time=") + 8;
            say(2, line.substr(0, cut));
            pauseBriefly();
            say(2, line.substr(cut));
        } else {
            say(2, line);
        }
        pauseBriefly();
    }
    say(2, "\n");

    if (mode != "nooutput" && !args.empty()) {
        std::ofstream out(args.back(), std::ios::binary | std::ios::trunc);
        out << "fake encoded media\n";
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);

    const std::string argsFile = env("FAKEFFMPEG_ARGS_FILE", "");
    bool isProbe = false;
    for (const std::string &arg : args)
        isProbe = isProbe || arg == "-show_streams";
    if (!argsFile.empty() && !isProbe) {
        std::ofstream out(argsFile, std::ios::trunc);
        for (const std::string &arg : args)
            out << arg << '\n';
    }
    return isProbe ? probe(args) : encode(args);
}
