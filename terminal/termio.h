#pragma once
// Low-level terminal I/O shared by the screen, keyboard and mouse code:
// which descriptors are the terminal, writing to it, its size, and the
// bytes and settings that put it back the way it was found, kept in a form
// that a signal handler can use.
#include <cstddef>
#include <string_view>
#include <termios.h>

namespace korvane {

// The terminal's input and output descriptors (standard input and output
// unless a test points them elsewhere).
extern int& TerminalInputFd;
extern int& TerminalOutputFd;

// Writes all of data to the output descriptor, resuming after signals and
// short writes; gives up quietly when the terminal is gone.
void TermWrite(std::string_view data);
// Number of write calls made so far (for measuring updates).
extern unsigned long& TermWriteCalls;

// The terminal size from the input descriptor; false when it cannot be read.
bool TermGetSize(int& columns, int& rows);

// Restoration kept for abnormal ends. Each owner of terminal state (screen,
// keyboard, mouse) registers the bytes that undo what it switched on and the
// settings to restore (bytes of any length, kept whole); TermEmergencyRestore
// writes them back and is async-signal-safe.
enum TRestoreSlot { rsMouse = 0, rsScreen = 1, rsKeyboard = 2, rsCount = 3 };
void TermSetRestoreBytes(TRestoreSlot slot, std::string_view bytes);
void TermSetRestoreSettings(TRestoreSlot slot, int fd, const termios* settings);
void TermClearRestore(TRestoreSlot slot);
void TermEmergencyRestore();

// Standard input and output as the terminal again, the write count at zero
// and every restore slot empty (their storage is kept). For tests.
void ResetTerminalIo();

} // namespace korvane
