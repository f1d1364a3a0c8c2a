#pragma once
// Job control for a program that holds the terminal. SIGTSTP (kill -TSTP, or
// the suspend of a job-control shell) hands the terminal back as it was
// before the program (normal screen, cursor shown, wrap on, mouse off, the
// terminal settings found at start) and then stops the process; SIGCONT
// afterwards, or after a SIGSTOP from outside, takes the terminal again.
//
// The handlers only note the signals, which is async-signal-safe; the event
// loop does the work in ServiceSuspend. While no event loop serves them (no
// application holds the terminal), SIGTSTP stops the process at once, as it
// would without the handlers.
namespace korvane {

// Installs the SIGTSTP and SIGCONT handlers, once. A SIGTSTP that is ignored
// at that time stays ignored.
void InstallSuspendHandlers();
// Puts back the dispositions found by InstallSuspendHandlers.
void RemoveSuspendHandlers();

// True while an event loop calls ServiceSuspend and the terminal is held:
// SIGTSTP then waits for ServiceSuspend.
void SetSuspendServiced(bool on);
// Forgets a stop or continue waiting and whether stops are serviced, as at
// program start; the handlers stay installed (ResetDrivers calls this).
void ResetSuspendState();

// For the event loop. After a SIGTSTP: the terminal is handed back (system
// errors, events, the screen and the keyboard stopped as for a shell, the
// keyboard keeping the input it has read), the process stops, and once it
// continues the terminal is taken again. After a SIGCONT with no SIGTSTP
// before it: the terminal is handed back and taken again at once. True when
// that happened: the screen has been started afresh, blank, so the caller
// fits itself to the terminal's current size and repaints everything.
bool ServiceSuspend();
// True while a SIGTSTP or SIGCONT waits for ServiceSuspend.
bool SuspendPending();

} // namespace korvane
