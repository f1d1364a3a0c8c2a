#pragma once
// The escape-sequence screen driver: terminal families and their
// capability tables, start-up and shut-down, and the screen update that
// sends only what changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/video.h"

namespace korvane {

enum TTerminalKind { tmOrdinary = 0, tmConsoleDevice = 1, tmCons = 2 };

enum TTerminalCapability {
    capEnterLineDrawing = 0,
    capExitLineDrawing,
    capClearScreen,
    capCursorHome,
    capCursorNormal,
    capCursorReset,
    capCursorBlock,
    capCursorHidden,
    capEnterAltScreen,
    capExitAltScreen,
    capWrapOff,
    capCharsetSetup,
    capCount
};

struct TTerminalCapabilities {
    const char* Name; // the family's table name
    const char* Entries[capCount];
};

enum TTerminalTable { ttAnsi, ttCons, ttLinux, ttVt100, ttVt220, ttXterm, ttBeterm, ttCount };
extern const TTerminalCapabilities TerminalTables[ttCount];

// The table TERM selects (vt100 when unset or unknown).
TTerminalTable TerminalTableFor(const char* term);

// Driver state, readable for tests and the console code.
extern uint16_t OutputCodePage;
extern TTerminalKind TerminalKind;
extern TTerminalTable TerminalTable;
extern bool BrightViaBold;
extern bool BrightViaHighCodes;

// DEC special-graphics letter for a character, 0 when there is none.
char LineDrawingChar(char16_t c);

// The driver's slot table, installed at program start.
TVideoDriver TerminalVideoDriver();
void InstallTerminalDriver();

// Hook for the console-device mode: when set and the driver runs on a
// console device, these replace the terminal update and cursor moves.
struct TConsoleDeviceHooks {
    bool (*Open)() = nullptr;   // try the device; true on success
    void (*Close)() = nullptr;
    void (*Update)(bool Force) = nullptr;
    void (*SetCursor)(uint16_t x, uint16_t y) = nullptr;
};
extern TConsoleDeviceHooks ConsoleDeviceHooks;

} // namespace korvane
