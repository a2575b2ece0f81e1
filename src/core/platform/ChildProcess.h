#pragma once

class QProcess;

// What every child process of the program shares: it must never outlive us. A pavlex-cli or
// an application killed with SIGKILL would otherwise leave its ffmpeg writing on.
namespace ChildProcess {

// Makes the kernel send SIGKILL to the child when the thread that started it ends (the
// parent-death signal), and ends a child whose parent was gone before the signal was armed.
// Call before start(). No effect where the system has no parent-death signal.
//
// With ownGroup the child also leads a process group of its own, so that endGroup() reaches
// whatever it starts in turn (a tool behind a wrapper script) and a terminal's Ctrl-C is left
// to the program, which stops the child itself.
void bindToParent(QProcess &process, bool ownGroup = false);

// Sends the signal to the process group of a running child started with ownGroup, and to
// the child itself.
void signalGroup(const QProcess &process, int signal);

} // namespace ChildProcess
