#pragma once
// The screen update: the difference between the cells to show and what
// the terminal shows, turned into bytes row by row (moved bands shifted
// with scroll regions first), with the terminal state carried from one
// update to the next.
#include <cstdint>
#include <vector>

#include "terminal/rendition.h"

namespace korvane::output {

// The cursor, the rendition and automatic wrap as the driver left them,
// carried from one update to the next so that an update sends only what
// differs. Anything else that writes to the terminal makes them unknown.
struct TKnownState {
    int x = -1, y = -1; // cursor, 1-based; -1 unknown (the column alone can be)
    bool lookKnown = false;
    TLook look;
    bool wrapOff = false;
    bool cellsKnown = false; // false: the next update writes every cell
};
extern TKnownState& known;

// Erased cells take the current background colour (so erasing can stand in
// for writing blanks): learnt at start-up.
extern bool& backColourErase;

// Which cells of OldEnhancedVideoBuf start a wide cluster: the terminal's
// layout. Kept from one update to the next; rebuilt when the size changes.
// A wide cluster in the last column is shown as a blank.
extern std::vector<uint8_t>& oldLayout;

// Bands can be shifted with scroll regions on this terminal.
bool ScrollRegionsUsable();

// Forgets everything the update carries (the driver's start calls it).
void ResetUpdateState();

// Brings the terminal in line with EnhancedVideoBuf (every cell with
// force) and OldEnhancedVideoBuf with it.
void TerminalUpdate(bool force);

} // namespace korvane::output
