#pragma once
// Console-device screen mode: on a Linux virtual console (and single-byte
// output) the screen driver writes the screen straight into the console's
// screen device, "/dev/vcsa" + ConsoleNumber. The device holds a 4-byte
// header (rows, columns, cursor column, cursor row) followed by one
// (character, attribute) byte pair per cell, row by row.
//
// Each update turns the cells to show and the cells shown into such pairs
// (the legacy form: attribute byte and character byte in ActiveCodePage)
// and writes, with positioned writes, each run of changed pairs; more than
// MaxDeviceRuns runs, or Force, write the whole screen in one write. Writes
// follow the device's own geometry from its header and never go past its
// pairs or the screen's. The screen driver reaches these through
// ConsoleDeviceHooks.
#include <cstdint>

namespace korvane {

// Above this many changed runs an update writes every pair at once.
constexpr int MaxDeviceRuns = 64;

// Opens the device read-write; when that fails, runs the console-access
// program (consoleaccess.h) from PATH and tries once more. False (and no
// device) when it still fails or the device has no header.
bool ConsoleDeviceOpen();
// Closes the device; its state is then as at program start (the reset for
// tests too).
void ConsoleDeviceClose();
bool ConsoleDeviceIsOpen();
// Brings the device in line with EnhancedVideoBuf (OldEnhancedVideoBuf is
// what it shows).
void ConsoleDeviceUpdate(bool Force);
// The cursor: the two bytes (column, row) at offset 2.
void ConsoleDeviceSetCursor(uint16_t X, uint16_t Y);
// The software mouse pointer: the cell under it is shown with its
// attribute byte inverted (exclusive-or 0x7F). Moves or hides it at once;
// updates keep it in place.
void ConsoleDeviceShowPointer(bool Visible, uint16_t X, uint16_t Y);

} // namespace korvane
