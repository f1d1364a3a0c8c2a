#pragma once
// What the driver asks the terminal at start-up and how it reads the
// answers (the public side is in termdriver.h).
#include <string>

namespace korvane::output {

// Learns what the update relies on beyond the family's table, asking the
// terminal where it answers mode requests, and switches on the kitty
// keyboard protocol and focus reports where the answers and the profile
// say so. True when it switched something on (the emergency restore then
// has more to undo).
bool LearnTerminalFeatures();
// What LearnTerminalFeatures switched on, switched off again (for the
// shut-down and the emergency restore).
std::string UnlearnBytes();
// Forgets what was switched on (after the shut-down has sent UnlearnBytes).
void ForgetLearnedModes();

} // namespace korvane::output
