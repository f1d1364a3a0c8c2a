#pragma once
// The demo program in a tmux pane; what it shows is in demo_screen.h.
#include <string>

#include "demo/demo_screen.h"
#include "support/tmux_pane.h"

namespace korvane::test {

class DemoPane : public TmuxPane {
public:
    DemoPane(const std::string& term, const std::string& lang, bool outputToFile = false)
        : TmuxPane(KORVANE_DEMO_PATH, term, lang, outputToFile)
    {
    }
};

} // namespace korvane::test
