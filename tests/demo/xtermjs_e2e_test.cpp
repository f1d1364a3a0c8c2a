// The demo in two terminals at once, tmux and the headless xterm.js
// terminal (which confirms synchronized output, as VS Code's terminal does):
// the same keys go to both, and after each step both show the same text in
// every cell with the same colours, and what the step should show.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "demo/about_box.h"
#include "demo/demo_pane.h"
#include "demo/test_dialog.h"
#include "support/shown_screen.h"
#include "support/xtermjs_pane.h"

using namespace korvane::test;

namespace {

bool StartScreen(const Screen& s) { return s.size() == 25 && s[0] == kBar && s[24] == kStatus && s[12] == kPattern; }

bool TestDialogOpen(const Screen& s)
{
    return s.size() == 25 && s[size_t(kTestDialogTop)].find(kTestDialog[0]) != std::string::npos &&
           s[size_t(kTestDialogTop + 15)].find(kTestDialog[15]) != std::string::npos;
}

bool AboutBoxOpen(const Screen& s)
{
    return s.size() == 25 && s[size_t(kAboutTop)].find(kAboutBox[0]) != std::string::npos &&
           s[size_t(kAboutTop + 5)].find(kAboutBox[5]) != std::string::npos;
}

struct Step {
    const char* name;
    std::vector<std::string> keys;
    std::function<bool(const Screen&)> shows;
};

TEST(DemoXtermJs, DialogsShowTheSameInXtermJsAsInTmux)
{
    const Step steps[] = {
        {"start", {}, StartScreen},
        {"Alt+E, Enter opens the test dialog", {"M-e", "Enter"}, TestDialogOpen},
        {"Tab moves to the next control", {"Tab"}, TestDialogOpen},
        {"typing into the input line", {"Tab", "Tab", "a", "b"}, TestDialogOpen},
        {"Alt+H, Enter opens the About box over it", {"M-h", "Enter"}, AboutBoxOpen},
        {"Enter closes the About box", {"Enter"}, TestDialogOpen},
        {"Alt+F3 closes the test dialog", {"M-F3"}, StartScreen},
    };
    DemoPane tmux("xterm-256color", "C.UTF-8");
    XtermJsPane xterm(KORVANE_DEMO_PATH, "xterm-256color", "C.UTF-8");
    for (const Step& step : steps) {
        for (const std::string& k : step.keys) {
            tmux.Keys({k});
            xterm.Keys({k});
        }
        std::string diff;
        Screen tmuxRows, xtermRows;
        const bool same = PollUntil([&] {
            tmuxRows = tmux.Rows();
            xtermRows = RowsOf(xterm.Screen());
            if (!step.shows(tmuxRows) || !step.shows(xtermRows))
                return false;
            diff = Difference(FromCapture(tmux.ColouredRows()), FromXtermJs(xterm.Screen()));
            return diff.empty();
        });
        ASSERT_TRUE(same) << step.name << ": " << diff << "\ntmux:\n"
                          << Dump(tmuxRows) << "xterm.js:\n"
                          << Dump(xtermRows);
    }
    tmux.Keys({"M-x"});
    xterm.Keys({"M-x"});
    EXPECT_EQ(tmux.ExitStatus(), 0);
    EXPECT_EQ(xterm.ExitStatus(), 0);
}

} // namespace
