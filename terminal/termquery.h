#pragma once
// The questions the screen driver asks a terminal of the xterm family at
// start-up, and the wait for their answers.
//
// One batch: the modes the driver uses (2026 synchronized output, 69 left
// and right margins, 2004 bracketed paste, 1004 focus reports, each as
// DECRQM), the kitty keyboard query, XTVERSION, and last the primary device
// attributes (DA1), which every such terminal answers. Answers are read
// until DA1's comes or the wait is over; the key reader drops whatever
// comes later (terminal/controlsequence.h), so no answer ever becomes a key.
#include <string_view>

namespace korvane {

constexpr std::string_view kTerminalQueryBatch = "\e[?2026$p\e[?69$p\e[?2004$p\e[?1004$p\e[?u\e[>0q\e[c";
// The longest the start-up waits for the batch's answers.
constexpr int kTerminalQueryWaitMs = 100;

// The kitty keyboard protocol's "disambiguate escape codes" (push), and
// back to what was in force before (pop).
constexpr std::string_view kKittyKeyboardPush = "\e[>1u";
constexpr std::string_view kKittyKeyboardPop = "\e[<u";
// Focus reports (mode 1004).
constexpr std::string_view kFocusReportsOn = "\e[?1004h";
constexpr std::string_view kFocusReportsOff = "\e[?1004l";

// Reads the terminal's answers to the batch for at most waitMs on the key
// reader's clock, handing them to the profile, and stops at the DA1 answer.
// It also stops at the first byte that begins no answer (a key typed
// ahead): that byte and the rest stay for the key reader, and answers
// behind it are taken when the key reader comes to them.
void AwaitTerminalAnswers(int waitMs);

} // namespace korvane
