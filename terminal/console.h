#pragma once
// Linux virtual console support. The console number is known only when the
// program runs on a virtual console and console handling is active; -1
// means an ordinary terminal, and every console-only path is skipped.
#include <cstdint>

namespace korvane {

extern int ConsoleNumber;

} // namespace korvane
