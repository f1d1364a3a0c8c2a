#pragma once
// What a fresh test dialog shows on an 80 x 25 screen: rows 3 to 18,
// columns 32 to 76, the button focused. The input lines (rows 13 and 16,
// columns 37 to 51) are blank and show only by their colour.
#include <string>

namespace korvane::test {

constexpr int kTestDialogTop = 3;
constexpr int kTestDialogLeft = 32;

inline const std::string kTestDialog[] = {
    "╔═[■]════════ 테스트 대화 상자 ═════════════╗",
    "║                                           ║",
    "║    ◄▒▒▒▒▒▒■▒▒▒▒▒▒►             好的  ▄    ║",
    "║                              ▀▀▀▀▀▀▀▀▀    ║",
    "║                                           ║",
    "║     [ ] Test                              ║",
    "║     [ ] Item 2                            ║",
    "║                                           ║",
    "║                         Зебра         ▲   ║",
    "║                         林檎          ■   ║",
    "║                         Third         ▒   ║",
    "║                         Peach         ▒   ║",
    "║                         За́ек          ▒   ║",
    "║                         Item six      ▼   ║",
    "║                                           ║",
    "╚═══════════════════════════════════════════╝",
};

} // namespace korvane::test
