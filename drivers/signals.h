#pragma once
// Terminal restoration on signals that end the process.
//
// Every signal whose default action ends the process is covered: the
// requests to stop (SIGTERM, SIGHUP, SIGINT, SIGQUIT), the crash signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), the others
// (SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
// SIGIO, SIGPWR, SIGSTKFLT) and the real-time signals. The stop and continue
// signals and those ignored by default are not: they do not end the process.
//
// The handler writes back the reset bytes and terminal settings that the
// screen, keyboard and mouse registered (TermEmergencyRestore, which is
// async-signal-safe), puts back the disposition found before it and lets
// the signal take its course again, so the process ends with that signal's
// usual status (and core dump). It runs on an alternate signal stack, so a
// stack overflow restores the terminal as well.
#include <csignal>

namespace korvane {

// Installs the handlers (once). Left alone are signals that were ignored
// when the handlers were installed (nohup and the like), and signals other
// than the crash signals for which the program already had a handler of
// its own: those it uses for something else. A handler found for a crash
// signal (a sanitizer's, a crash reporter's) runs after the terminal is
// restored; when it returns (it dealt with the signal: the program goes
// on) the handlers stay installed and restore the terminal again on the
// next signal.
void InstallTerminalSignalHandlers();
// Puts back the dispositions found by InstallTerminalSignalHandlers and the
// alternate signal stack found before it. A signal whose disposition was
// changed since by someone else, or that is claimed, is left as it is.
void RemoveTerminalSignalHandlers();

// Takes sig out of the set above and installs action for it; the
// disposition it replaces goes to *old when old is not null. Meant for a
// signal the program uses while it runs: the Linux console's
// virtual-console switching claims SIGUSR1 this way while the console is in
// process-controlled switching mode, and gives it back with
// ReleaseTerminalSignal when it leaves that mode. Until it is released, the
// signal stays with its claimer: InstallTerminalSignalHandlers and
// RemoveTerminalSignalHandlers do not touch it. False when sigaction fails
// (the signal is then not claimed).
//
// Code of the terminal layer, which cannot call up into the drivers, gets
// the same with sigaction alone: install its handler over this one, keep
// the disposition it replaced, and put that back when done;
// RemoveTerminalSignalHandlers leaves a disposition it finds changed alone.
// As at program start: the handlers removed (as above), every claim released
// (the disposition found before the claim put back), and what was kept of
// the dispositions forgotten, so the next InstallTerminalSignalHandlers
// takes them afresh. For test fixtures.
void ResetSignalState();
bool ClaimTerminalSignal(int sig, const struct sigaction& action, struct sigaction* old = nullptr);
// Puts back the disposition the claim replaced, and the signal into the
// set: while the handlers are installed, it restores the terminal and ends
// the process again (unless it was ignored or handled elsewhere before it
// was claimed). Both
// are async-signal-safe, so a claimer may give the signal back from its
// handler.
void ReleaseTerminalSignal(int sig);

} // namespace korvane
