#pragma once
// The event loop's wait when it has nothing to do.
//
// IdleWaitMs is the longest the idle step waits: 10 (the default) wakes the
// loop a hundred times a second at rest, as the idle step always has; -1
// waits without limit, for terminal input (keys, mouse reports, focus
// reports), a posted event, a resize, a stop or continue of the process,
// another signal or the next timer, and for nothing else. A program that
// does its periodic work in Idle needs 10 (or a timer); one driven by
// events and timers takes -1 and makes no system call at rest.
//
// While a mouse button is held the wait stays short, so that auto-repeat
// keeps its pace; so does the wait with the console mouse daemon (gpm),
// whose events come on a connection of their own.
namespace korvane {

constexpr int DefaultIdleWaitMs = 10;
// The idle step's longest wait in milliseconds; below 0: without limit.
extern int& IdleWaitMs;

// Waits at most ms milliseconds (below 0: without limit) for terminal
// input, a wake-up or a signal. When the terminal has gone away for good
// while the keyboard runs, the program ends with TerminalGoneExitCode, as
// GiveUpTimeSlice does.
void WaitForEvents(int ms);

} // namespace korvane
