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
extern uint16_t cursorType;

// The driver's start-up (InitEnhancedDriver) and shut-down (DoneDriver).
void DriverInit();
void DriverDone();

} // namespace korvane::output
