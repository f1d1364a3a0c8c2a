#pragma once
// Screen and system-error services: starting and stopping the screen while
// keeping its mode and size, passing finished drawing on to the terminal
// unless updates are locked, the exit handler that restores the terminal
// however the process ends, and the system-error switch.
#include <cstdint>
#include <string_view>

#include "terminal/video.h"

namespace korvane {

// Screen size in cells, taken from the terminal layer when the screen is
// started. Held in 16 bits so that screens wider or taller than 255 cells
// keep their real size.
extern uint16_t& DriverScreenWidth;
extern uint16_t& DriverScreenHeight;
extern TVideoMode& ScreenMode;  // the mode in force
extern TVideoMode& StartupMode; // the mode found when the screen was started

// Starts the terminal screen for cell output; false when the terminal layer
// cannot start (standard input or output is not a terminal). Restarting a
// started screen stops it first and switches back to the mode it had.
bool InitScreenDriver();
// Stops the screen when started: start-up mode back, screen cleared, cursor
// home, then the terminal layer shut down (normal screen, cursor shown,
// terminal settings restored).
void DoneScreenDriver();
bool ScreenDriverStarted();
// Forgets the screen driver's state as at program start: not started, no
// size or modes, system errors off and FailSysErrors false. Nothing is
// written to the terminal (ResetDrivers calls this, also after fork).
void ResetScreenState();

// The screen update gate: brings the terminal in line with the cell buffer
// (everything when Force) unless screen updates are locked.
void DriverUpdateScreen(bool Force);

// Show and hide the mouse pointer (forwarded to the terminal mouse).
void ShowMousePointer();
void HideMousePointer();

// System-error handling switch.
extern bool& SysErrActive;
extern bool& FailSysErrors; // when true, SystemError answers 1
void InitSysError();
void DoneSysError();
int SystemError(int errorCode, uint8_t drive);

// Writes s to standard output and flushes it.
void PrintStr(std::string_view s);

// The exit handler: system errors off, events stopped, screen stopped. It is
// registered with std::atexit by the drivers' start-up (InitDrivers) and is
// harmless after an orderly shut-down.
void DriversExitHandler();

// The terminate handler the drivers' start-up installs (once): an uncaught
// C++ exception first puts the terminal back (the emergency restore, after
// which nothing is left to restore), then the handler found before it, by
// default the runtime's, writes the exception's message to standard error
// and aborts. Without it the message would go into the alternate screen and
// be lost with it.
void InstallTerminateHandler();

} // namespace korvane
