#pragma once
// What the driver asks the terminal at start-up and how it reads the
// answers (the public side is in termdriver.h).

namespace korvane::output {

// Learns what the update relies on beyond the family's table, asking the
// terminal where it answers mode requests.
void LearnTerminalFeatures();

} // namespace korvane::output
