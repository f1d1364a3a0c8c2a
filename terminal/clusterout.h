#pragma once
// The bytes of one cell's text: UTF-8, or a single-byte code page with
// line-drawing letters and ASCII stand-ins; and what is known of the width
// terminals give a cluster.
#include <string>
#include <string_view>

#include "terminal/cell.h"
#include "terminal/termout.h"

namespace korvane::output {

// The switch strings of the line-drawing character set, set at start-up;
// both empty when it is not used.
extern std::string &LineDrawOn, &LineDrawOff;

// Appends the bytes of one cell's text; true when terminals may still
// disagree on the width of what was written.
bool AppendCluster(TOut& out, std::u16string_view text);

// The columns past its cells a cluster of uncertain width may cover.
int UncertainOverhang(std::u16string_view text);
// A cell whose cluster terminals may draw at another width than its own
// or join in part to the cell before it.
bool UncertainCell(const TEnhancedVideoCell& cell);

} // namespace korvane::output
