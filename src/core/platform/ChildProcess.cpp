#include "platform/ChildProcess.h"

#include <QProcess>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace ChildProcess {

void bindToParent(QProcess &process, bool ownGroup)
{
#if defined(Q_OS_LINUX)
    // Taken before the fork: in the child, getppid() then tells whether the parent died
    // between the fork and prctl(), which the signal would not cover.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, ownGroup] {
        // Only async-signal-safe calls here: this runs in the child between fork and exec.
        if (ownGroup)
            ::setpgid(0, 0);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            return;
        if (::getppid() != parent)
            ::_exit(127);
    });
#else
    Q_UNUSED(process)
    Q_UNUSED(ownGroup)
#endif
}

void signalGroup(const QProcess &process, int signal)
{
    const qint64 pid = process.processId();
    if (pid <= 0 || process.state() == QProcess::NotRunning)
        return;
#if defined(Q_OS_UNIX)
    // The group is the child's own only when it leads it; never signal ours.
    if (::getpgid(pid_t(pid)) == pid_t(pid))
        ::kill(-pid_t(pid), signal);
    ::kill(pid_t(pid), signal);
#else
    Q_UNUSED(signal)
#endif
}

} // namespace ChildProcess
