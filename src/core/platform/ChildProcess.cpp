#include "platform/ChildProcess.h"

#include <QProcess>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace ChildProcess {

void bindToParent(QProcess &process)
{
#if defined(Q_OS_LINUX)
    // Taken before the fork: in the child, getppid() then tells whether the parent died
    // between the fork and prctl(), which the signal would not cover.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Only async-signal-safe calls here: this runs in the child between fork and exec.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            return;
        if (::getppid() != parent)
            ::_exit(127);
    });
#else
    Q_UNUSED(process)
#endif
}

} // namespace ChildProcess
