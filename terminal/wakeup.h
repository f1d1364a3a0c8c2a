#pragma once
// The event loop's wake-up: a descriptor its wait watches besides the
// terminal, made readable by Wake from any thread or from a signal handler,
// so that a wait without a time limit still ends at once for a posted
// event, a resize (SIGWINCH) or a stop and continue of the process.
//
// An eventfd (non-blocking, closed on exec); without one the loop's wait
// still ends on the signal that interrupts it.
namespace korvane {

// The descriptor, made on first use (thread-safe); -1 when none could be
// made.
int WakeupFd();
// Makes the descriptor readable. Async-signal-safe and thread-safe; does
// nothing before the descriptor is made.
void Wake();
// Waits at most timeoutMs (-1: without limit) for fd to be readable (fd < 0:
// for nothing but the wake-up). 1 when fd is readable (data, end or error);
// 0 on time-out, on a wake-up (which is taken: the descriptor reads empty
// again) or on a signal.
int WaitForFdOrWakeup(int fd, int timeoutMs);
// Wakes the loop on SIGWINCH, so that a resize is seen at once; chains to a
// handler installed before. Once.
void InstallWakeupSignals();
// How many wake-ups WaitForFdOrWakeup has taken, and how many waits it has
// made: counters for checking that a program at rest does not wake.
unsigned long WakeupsTaken();
unsigned long WaitsMade();
// Drops a wake-up not yet taken and sets both counters to 0 (for tests,
// with the keyboard's reset). The descriptor and the SIGWINCH handler
// stay: they are made once for the process.
void ResetWakeupState();

} // namespace korvane
