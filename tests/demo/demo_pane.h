#pragma once
// The demo program in a tmux pane, and what its start screen shows: the
// menu bar, the desktop pattern and the status line.
#include <string>

#include "support/tmux_pane.h"

namespace korvane::test {

class DemoPane : public TmuxPane {
public:
    DemoPane(const std::string& term, const std::string& lang, bool outputToFile = false)
        : TmuxPane(KORVANE_DEMO_PATH, term, lang, outputToFile)
    {
    }
};

inline const std::string kBar = " 打开  Edit  Help";
inline const std::string kStatus = " F1 По пъ́тя  F2 打开  F3 Отваряне  F4 Νέος  Alt+F3 Zavřít  Alt-X Exit";
inline const std::string kStatusF6 = " F6 Next  Shift+F6 Pref";
inline const std::string kPattern = Repeat("░", 80);

inline bool IsStartScreen(const Screen& s)
{
    if (s[0] != kBar || s[24] != kStatus)
        return false;
    for (int y = 1; y < 24; ++y)
        if (s[size_t(y)] != kPattern)
            return false;
    return true;
}

inline bool RowHas(const Screen& s, int y, const std::string& text)
{
    return s[size_t(y)].find(text) != std::string::npos;
}

} // namespace korvane::test
