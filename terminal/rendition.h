#pragma once
// Cell looks and the SGR sequences that set the terminal's rendition to
// them: attributes, 16 and 256 colours, bright colours by the profile's
// way of writing them.
#include <cstdint>

#include "terminal/cell.h"
#include "terminal/termout.h"

namespace korvane::output {

// What a cell looks like: its colours and attributes.
struct TLook {
    uint8_t fg = 7, bg = 0;
    uint16_t attrs = 0;
    bool operator==(const TLook&) const = default;
};

// Both colours below 16 go through the 16-colour codes, where a bright
// background is shown as blink.
inline bool Path16(unsigned f, unsigned b) { return f <= 15 && b <= 15; }

// Spaces show their foreground only through these attributes.
constexpr uint16_t kForegroundVisibleInBlank = evaUnderlined | evaDoublyUnderlined | evaCrossedOut | evaInverse;

// Appends the SGR sequence that turns the rendition of `from` into that of
// `to`; nothing when they render the same. Without `from` (the terminal's
// rendition is not known) the sequence starts with a reset and names both
// colours.
void AppendAttributes(TOut& out, const TLook* from, const TLook& to);

TLook LookOf(const TEnhancedVideoCell& c);
// Blanks the terminal can erase instead of being sent spaces.
bool Erasable(const TLook& look);
// A blank of look cell can join a run of blanks of look run.
bool BlankJoins(const TLook& run, const TLook& cell);

} // namespace korvane::output
