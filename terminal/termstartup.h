#pragma once
// Start-up and shut-down of the escape-sequence driver: the terminal's
// settings, the family's capability table, the modes switched on and off,
// the code pages, and the bytes that restore the terminal if the process
// dies.
#include <cstdint>
#include <string_view>

#include "terminal/profile.h"

namespace korvane::output {

// Entry c of the selected capability table, and sending it at once
// (nothing when it is empty).
std::string_view Cap(TTerminalCapability c);
void SendCap(TTerminalCapability c);

// The cursor shape last sent; 255 when not known.
extern uint16_t& cursorType;

// The driver's start-up (InitEnhancedDriver) and shut-down (DoneDriver).
void DriverInit();
void DriverDone();
// Between a successful DriverInit and DriverDone.
bool DriverRunning();

// The driver's run-time state as before its first start: what the start-up
// found (the terminal's settings, the cursor shape) here, and with
// ResetDriverRun (termdriver.cpp) the rest: the table and code page chosen,
// the update's carried state, the learnt modes, the line-drawing strings.
// DriverInit begins with ResetDriverRun.
void ResetStartupState();
void ResetDriverRun();

} // namespace korvane::output
