#pragma once
// Cursor movement between two positions, the shortest the terminal knows.
#include "terminal/termout.h"

namespace korvane::output {

// The xterm family and the Linux console move to an absolute row (VPA) or
// column (CHA) alone.
bool AbsoluteRowAndColumn();

// Appends the shortest movement from (ox, oy) to (x, y), 1-based; an
// unknown row is -1, and the column alone can be unknown (-1).
void AppendMove(TOut& out, int ox, int oy, int x, int y);

} // namespace korvane::output
