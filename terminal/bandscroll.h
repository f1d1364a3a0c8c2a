#pragma once
// The bytes that shift a band of rows on the terminal, for the screen
// update: with a scroll region (and left and right margins), or with
// deleted and inserted lines.
#include "terminal/scrollbands.h"
#include "terminal/termout.h"

namespace korvane::output {

// Appends "\e[" n final, n left out when it is 1.
void AppendControl(TOut& out, unsigned n, char final);

// Shifts band b with a scroll region. x and y hold where the cursor is
// (as the update knows it) and become where it is left.
void AppendRegionScroll(TOut& out, const TScrollBand& b, int& x, int& y);

// Shifts band b, as wide as the screen, with deleted and inserted lines.
// Returns the row (1-based) the cursor is left in, its column not known.
int AppendLineScroll(TOut& out, const TScrollBand& b);

} // namespace korvane::output
