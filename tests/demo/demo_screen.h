#pragma once
// What the demo shows in an 80 x 25 pane: its menu bar, status lines, the
// desktop pattern and the drop-down box of the first bar entry.
#include <string>

#include "support/tmux_pane.h"

namespace korvane::test {

inline const std::string kBar = " 打开  Edit  Help";
inline const std::string kStatus = " F1 По пъ́тя  F2 打开  F3 Отваряне  F4 Νέος  Alt+F3 Zavřít  Alt-X Exit";
inline const std::string kStatusF6 = " F6 Next  Shift+F6 Pref";
inline const std::string kPattern = Repeat("░", 80);

inline bool RowHas(const Screen& s, int y, const std::string& text)
{
    return s[size_t(y)].find(text) != std::string::npos;
}

// The bar, the desktop pattern on every row between and the status line.
inline bool IsStartScreen(const Screen& s)
{
    if (s[0] != kBar || s[24] != kStatus)
        return false;
    for (int y = 1; y < 24; ++y)
        if (s[size_t(y)] != kPattern)
            return false;
    return true;
}

// The drop-down box of the first bar entry, with the pattern right of it.
inline const std::string kBoxA[] = {
    " ┌──────────────────────────┐ ",
    " │ Нов打тест по пъ́тя    Еф2 │ ",
    " │ Open                  💩 │ ",
    " ├──────────────────────────┤ ",
    " │ Exit               ъ́ъ́ъ́打 │ ",
    " └──────────────────────────┘ ",
};

inline bool ShowsBoxA(const Screen& s)
{
    for (int i = 0; i < 6; ++i)
        if (s[size_t(1 + i)] != kBoxA[i] + Repeat("░", 50))
            return false;
    return true;
}

} // namespace korvane::test
