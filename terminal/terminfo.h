#pragma once
// A terminal that no row of the profile knows, as the terminfo database
// describes it: the strings the screen driver sends for the cursor,
// clearing, the alternate screen, wrapping and line drawing; its colours;
// and the sequences its keys send.
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/profile.h"

namespace korvane {

struct TTerminfoEntry {
    std::string Caps[capCount]; // empty: the entry has no such string
    int Colours = 0;            // "colors"; 0 when not given
    bool DirectColour = false;  // the "RGB" or "Tc" flag
    std::vector<TTerminfoKey> Keys;
};

// Reads the entry for term from the terminfo database; false when there is
// none (or term is empty). Padding ("$<5>") is left out of the strings.
bool ReadTerminfo(const char* term, TTerminfoEntry& entry);

} // namespace korvane
