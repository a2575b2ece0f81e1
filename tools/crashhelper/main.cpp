// pavlex-crashhelper: installs the crash handler as the application does, then dies the way
// its argument says, so that the tests can check what the handler leaves behind.
//
//     pavlex-crashhelper segv | abort | overflow | fpe | threads
//
// "threads" lets several threads fault at the same moment, as a corrupted heap does.
//
// The crash log folder comes from HOME / XDG_STATE_HOME, as for the application.

#include "diagnostics/CrashHandler.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Kept out of line and opaque to the optimiser, so that the fault really happens.
[[gnu::noinline]] void writeThrough(volatile int *pointer)
{
    *pointer = 42;
}

volatile int g_stop = -1;

[[gnu::noinline]] int recurse(int depth)
{
    if (depth == g_stop)
        return 0;
    volatile char frame[4096];
    frame[0] = char(depth);
    return recurse(depth + 1) + frame[0];
}

void crashTogether()
{
    constexpr int kThreads = 8;
    static std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            writeThrough(static_cast<volatile int *>(nullptr));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: pavlex-crashhelper segv|abort|overflow|fpe|threads\n", stderr);
        return 2;
    }
    if (!CrashHandler::install()) {
        std::fputs("pavlex-crashhelper: the crash handler could not be installed\n", stderr);
        return 3;
    }
    const char *how = argv[1];
    if (std::strcmp(how, "segv") == 0) {
        writeThrough(static_cast<volatile int *>(nullptr));
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "overflow") == 0) {
        return recurse(0);
    } else if (std::strcmp(how, "fpe") == 0) {
        std::raise(SIGFPE);
    } else if (std::strcmp(how, "threads") == 0) {
        crashTogether();
    }
    std::fputs("pavlex-crashhelper: still alive\n", stderr);
    return 1;
}
