#pragma once
// What the About box shows on an 80 x 25 screen: rows 8 to 16, columns 20
// to 59, with its shadow two columns right of it and one row below.
#include <string>

namespace korvane::test {

constexpr int kAboutTop = 8;
constexpr int kAboutLeft = 20;

inline const std::string kAboutBox[] = {
    "╔═[■]════════ Information ═════════════╗",
    "║                                      ║",
    "║         Korvane TUI Framework        ║",
    "║         Test/Demo Application        ║",
    "║  Мога да ям стъкло, то не ми вреди.  ║",
    "║       我能吞下玻璃而不伤身体。       ║",
    "║                  Ok   ▄              ║",
    "║               ▀▀▀▀▀▀▀▀▀              ║",
    "╚══════════════════════════════════════╝",
};

} // namespace korvane::test
