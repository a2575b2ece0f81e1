#pragma once

class QProcess;

// What every child process of the program shares: it must never outlive us. A pavlex-cli or
// an application killed with SIGKILL would otherwise leave its ffmpeg writing on.
namespace ChildProcess {

// Makes the kernel send SIGKILL to the child when the thread that started it ends (the
// parent-death signal), and ends a child whose parent was gone before the signal was armed.
// Call before start(). No effect where the system has no parent-death signal.
void bindToParent(QProcess &process);

} // namespace ChildProcess
