#pragma once
// The keyboard on a Linux virtual console: taking the console over as the
// controlling terminal, the keymap patch that makes Alt, Shift and Ctrl
// with F1-F12 and Esc send sequences the key reader recognises, the
// kernel's shift state, and process-controlled virtual-console switching.
//
// The keymap is global to all virtual consoles, so it is patched only while
// the program's console is shown: switching away (SIGUSR1 in
// process-controlled mode) restores the entries found at start-up and
// allows the switch, switching back acknowledges, patches again and asks
// for a full redraw. The signal handler only makes ioctl calls and sets
// flags; the key reader empties its input and the screen is redrawn on the
// main thread (ConsoleKeysService).
//
// Every call goes through ConsoleSystem (console.h) on TerminalInputFd, so
// tests run this against a fake ioctl table.
#include <cstdint>

#include "terminal/keyboard.h"

namespace korvane {

// Makes the console "/dev/tty" + ConsoleNumber the controlling terminal
// and standard input, output and error, unless standard input already is
// a console tty. Only a process that leads its session tries: any other
// keeps its controlling terminal, and gets false. False when that fails
// (no console mode then); the terminal given up is taken back if the
// console cannot be had.
bool ConsoleTakeOver();

// The keymap entries the patch changes.
constexpr int KeymapPatchEntries = 36; // Alt, Shift, Ctrl with F1-F12
constexpr int KeymapEscEntries = 5;    // Esc in the plain, Shift, AltGr, Ctrl, Alt tables
// The function-key string Esc is mapped to, and what it sends.
constexpr uint8_t EscFunctionString = 31;
inline constexpr char EscFunctionSequence[] = "\033[0~";

// Saves the meta mode, the patched entries with their plain sources, the
// Esc entries and the Esc function-key string. Queries that fail (not a
// console) leave their entry unsaved, and unsaved entries are never set.
void ConsoleSaveKeymap();
// Meta mode "escape prefix"; the 36 entries := their key's plain entry;
// Esc := function-key string 31, which sends "\e[0~".
void ConsolePatchKeymap();
// Everything saved back as it was found.
void ConsoleRestoreKeymap();

// Process-controlled switching with SIGUSR1 as release and acquire signal;
// Stop puts back the switching mode and the SIGUSR1 disposition found. Only
// a SIGUSR1 the kernel sent (a positive si_code) switches; one sent by a
// process (kill, sigqueue) is ignored.
void ConsoleStartSwitching();
void ConsoleStopSwitching();
// True while the program's console has been switched away from.
bool ConsoleReleased();
// Puts the console keyboard's state back as at program start (for tests,
// with the keyboard's reset): the SIGUSR1 disposition found, when
// switching was on, and nothing saved. Makes no console calls.
void ResetConsoleKeys();

// Main-thread part of a switch: runs the full redraw asked for by an
// acquire (when the screen is started and not locked) and answers true
// once after each switch: the input typed around it is to be dropped.
bool ConsoleKeysService();

// The kernel's shift state (TIOCLINUX 6) as a shift set / as the legacy
// shift byte (Alt 8, Ctrl 4, AltGr 12, Shift 3). 0 when it cannot be read.
TEnhancedShiftState ConsoleShiftState();
uint8_t ConsoleLegacyShiftState();
// The same from a kernel shift byte.
TEnhancedShiftState ShiftStateFromKernel(uint8_t Kernel);
uint8_t LegacyShiftFromKernel(uint8_t Kernel);

} // namespace korvane
