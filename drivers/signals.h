#pragma once
// Terminal restoration on signals that end the process: SIGTERM, SIGHUP,
// SIGINT and SIGQUIT, and the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL
// and SIGABRT. The handler writes back the reset bytes and terminal settings
// that the screen, keyboard and mouse registered (TermEmergencyRestore, which
// is async-signal-safe), puts back the disposition found before it and
// raises the signal again, so the process ends with that signal's usual
// status (and core dump).
namespace korvane {

// Installs the handlers (once). A signal that was ignored when the handlers
// were installed stays ignored.
void InstallTerminalSignalHandlers();
// Puts back the dispositions found by InstallTerminalSignalHandlers.
void RemoveTerminalSignalHandlers();

} // namespace korvane
