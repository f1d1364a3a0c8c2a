// The demo in tmux panes of today's terminals: tmux's own TERM, the locale
// from LC_ALL, size changes compared with fresh starts, a lone Esc, the Esc
// delay, stops and continues under a shell with job control, and pasted
// text. Every pane runs its own tmux server; screens are polled with a
// bounded wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/about_box.h"
#include "demo/demo_screen.h"
#include "support/tmux_pane.h"

using namespace korvane::test;

namespace {

// The demo in a pane of its own.
class DemoPane : public TmuxPane {
public:
    DemoPane(const std::string& term, const std::string& lang, const PaneOptions& options = {})
        : TmuxPane(KORVANE_DEMO_PATH, term, lang, options)
    {
    }
    // The whole pane with its colours, as tmux writes them.
    std::string Styled() { return Tmux({"capture-pane", "-p", "-e", "-t", "demo"}, true); }
};

// The pane's modes while the demo has the terminal: alternate screen, no
// cursor, no wrap, mouse reports of every motion in the SGR form.
const char* const kModesRunning = "alternate=1 cursor=0 wrap=0 mouse=1001\n";

// Opens the Help menu with Alt+H; false when it does not show.
bool OpenHelp(DemoPane& pane, Screen* s)
{
    pane.Keys({"M-h"});
    return pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, s);
}

// Alt+X ends the demo with status 0 and the terminal as it was.
void QuitAndExpectRestored(DemoPane& pane)
{
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

// Under tmux's own TERM the demo is on the alternate screen with the mouse,
// and the shell's screen is as it was once it ends.
TEST(DemoTerminalE2E, TmuxTermUsesTheAlternateScreenAndTheMouse)
{
    PaneOptions o;
    o.prelude = "echo 'the shell was here'";
    DemoPane pane("tmux-256color", "C.UTF-8", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    EXPECT_EQ(pane.Modes(), kModesRunning);
    pane.Click(3, 1); // on 打
    ASSERT_TRUE(pane.WaitFor(ShowsBoxA, &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
    s = pane.Rows();
    EXPECT_EQ(s[0], "the shell was here");
    for (size_t y = 1; y < s.size(); ++y)
        EXPECT_EQ(s[y], "") << "row " << y;
}

// The locale comes from the first of LC_ALL, LC_CTYPE and LANG that is set:
// LC_ALL alone gives UTF-8 output.
TEST(DemoTerminalE2E, LcAllAloneChoosesUtf8)
{
    PaneOptions o;
    o.env = "LC_ALL=C.UTF-8";
    DemoPane pane("xterm-256color", "", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
}

struct PaneSize {
    int columns, rows;
};

// What a fresh start at each size shows, with colours.
std::vector<std::string> FreshScreens(const std::vector<PaneSize>& sizes)
{
    std::vector<std::string> screens;
    for (const PaneSize& z : sizes) {
        PaneOptions o;
        o.columns = z.columns;
        o.rows = z.rows;
        DemoPane fresh("xterm-256color", "C.UTF-8", o);
        Screen s;
        const bool drawn = fresh.WaitFor(
            [&](const Screen& s) { return s[0] == kBar && RowHas(s, z.rows - 1, " F1 ") && !s[1].empty(); }, &s);
        EXPECT_TRUE(drawn) << Dump(s);
        screens.push_back(fresh.Styled());
        fresh.Keys({"M-x"});
        EXPECT_EQ(fresh.ExitStatus(), 0);
    }
    return screens;
}

// A styled capture as characters with the colours and attributes they are
// shown in, one entry per code point. The foreground of a blank is not seen
// and is left out, since the screen driver keeps whichever is set.
std::string Shown(const std::string& styled)
{
    std::string shown;
    std::string fg = "39", bg = "49", attrs;
    for (size_t i = 0; i < styled.size();) {
        if (styled.compare(i, 2, "\x1b[") == 0) {
            const size_t end = styled.find('m', i);
            if (end == std::string::npos)
                break;
            std::stringstream params(styled.substr(i + 2, end - i - 2));
            std::string p;
            while (std::getline(params, p, ';')) {
                const int n = p.empty() ? 0 : std::atoi(p.c_str());
                if (n == 0) {
                    fg = "39", bg = "49", attrs.clear();
                } else if (n == 38 || n == 48) {
                    std::string kind, index;
                    std::getline(params, kind, ';');
                    std::getline(params, index, ';');
                    (n == 38 ? fg : bg) = p + ":" + index;
                } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
                    fg = p;
                } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
                    bg = p;
                } else {
                    attrs += p + ",";
                }
            }
            i = end + 1;
            continue;
        }
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(styled[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        const std::string ch = styled.substr(i, len);
        i += len;
        if (ch == "\n") {
            shown += "\n";
            continue;
        }
        shown += ch + "[" + (ch == " " ? std::string() : fg) + "/" + bg + "/" + attrs + "]";
    }
    return shown;
}

bool ShowsAfterResize(DemoPane& pane, const std::string& expected)
{
    return PollUntil([&] { return Shown(pane.Styled()) == Shown(expected); });
}

// 80x25, 120x40, 40x12 and back: each time the screen is what a fresh start
// at that size shows, with a menu open before the change (it closes) and
// without.
TEST(DemoTerminalE2E, ResizedScreensMatchAFreshStartAtThatSize)
{
    const std::vector<PaneSize> sizes = {{120, 40}, {40, 12}, {80, 25}};
    const std::vector<std::string> fresh = FreshScreens(sizes);
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    for (bool menuOpen : {false, true}) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            SCOPED_TRACE(std::to_string(sizes[i].columns) + "x" + std::to_string(sizes[i].rows) +
                         (menuOpen ? " with a menu open" : ""));
            if (menuOpen) {
                ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s);
            }
            pane.Resize(sizes[i].columns, sizes[i].rows);
            EXPECT_TRUE(ShowsAfterResize(pane, fresh[i])) << pane.Styled() << "\nfresh:\n" << fresh[i];
        }
    }
    QuitAndExpectRestored(pane);
}

// A storm of size changes down to 1x1 and up to 300x100 while the demo runs:
// back at 80x25 it shows what it shows at start and quits cleanly.
TEST(DemoTerminalE2E, ResizeStormEndsAsAFreshStart)
{
    const std::vector<std::string> fresh = FreshScreens({{80, 25}});
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Keys({"M-h"}); // a menu open when it begins
    for (int i = 0; i < 100; ++i) {
        PaneSize z{1 + (i * 37) % 300, 1 + (i * 53) % 100};
        if (i % 10 == 0)
            z = {1, 1};
        else if (i % 10 == 5)
            z = {300, 100};
        pane.Resize(z.columns, z.rows);
    }
    pane.Resize(80, 25);
    EXPECT_TRUE(ShowsAfterResize(pane, fresh[0])) << pane.Styled();
    QuitAndExpectRestored(pane);
}

// A lone Esc waits for its key without holding the program: a resize in the
// meantime is drawn, and the key, when it comes, still completes Alt+X.
TEST(DemoTerminalE2E, LoneEscapeDoesNotStopTheProgram)
{
    const std::vector<std::string> fresh = FreshScreens({{100, 30}});
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Keys({"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // past tmux's own escape time
    pane.Resize(100, 30);
    EXPECT_TRUE(ShowsAfterResize(pane, fresh[0])) << pane.Styled();
    pane.Keys({"x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

// With KORVANE_ESC_DELAY a single Esc closes the menu once the delay has
// passed; the x after it is a plain key.
TEST(DemoTerminalE2E, EscDelayMakesALoneEscapeAnEscape)
{
    PaneOptions o;
    o.env = "KORVANE_ESC_DELAY=100";
    DemoPane pane("xterm-256color", "C.UTF-8", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s);
    pane.Keys({"Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    pane.Keys({"x"});
    ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s); // still running
    pane.Keys({"Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
}

// Stopped, the demo leaves the shell's screen and settings as they were;
// continued, it has the terminal again and repaints; a quick series of
// stops and continues ends the same way.
TEST(DemoTerminalE2E, StopAndContinueHandTheTerminalBackAndTakeItAgain)
{
    PaneOptions o;
    o.jobControl = true;
    o.prelude = "echo 'before the demo'";
    DemoPane pane("xterm-256color", "C.UTF-8", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    ASSERT_TRUE(pane.Signal(SIGTSTP));
    EXPECT_TRUE(PollUntil([&] { return pane.Modes() == TmuxPane::kModesRestored; })) << pane.Modes();
    EXPECT_TRUE(pane.WaitFor(
        [](const Screen& s) { return std::find(s.begin(), s.end(), "before the demo") != s.end(); }, &s))
        << Dump(s);
    EXPECT_EQ(pane.Settings(), pane.File("before"));

    ASSERT_TRUE(pane.Signal(SIGCONT));
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    EXPECT_EQ(pane.Modes(), kModesRunning);

    for (int i = 0; i < 20; ++i) {
        pane.Signal(SIGTSTP);
        pane.Signal(SIGCONT);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pane.Signal(SIGCONT);
    ASSERT_TRUE(pane.WaitFor([&](const Screen& s) { return IsStartScreen(s) && pane.Modes() == kModesRunning; }, &s))
        << Dump(s);
    QuitAndExpectRestored(pane);
}

// Pasted text is text: the hot letter of an open menu, an Alt+X and a line
// break inside it neither choose an entry nor quit.
TEST(DemoTerminalE2E, PastedTextIsNeverAKeyOrAHotLetter)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Tmux({"set-buffer", "-b", "kv", "x\x1bx\rq"});
    pane.Click(3, 1); // the menu whose Exit has the hot letter x
    ASSERT_TRUE(pane.WaitFor(ShowsBoxA, &s)) << Dump(s);
    pane.Tmux({"paste-buffer", "-p", "-b", "kv", "-t", "demo"});
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Tmux({"paste-buffer", "-p", "-b", "kv", "-t", "demo"});
    ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s); // still running
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
}

// The About box drawn with its top-left corner at (left, top), desktop
// pattern around it.
bool ShowsAboutBoxAt(const Screen& s, int left, int top)
{
    const int width = 40;
    for (int i = 0; i < 9; ++i)
        if (s[size_t(top + i)] != Repeat("░", left) + kAboutBox[i] + Repeat("░", 80 - left - width))
            return false;
    return true;
}

// Pasted into the About box, neither the Ok button's hot letter nor a blank
// (Ok has the focus) presses it: the box, dragged by its frame after the
// paste, is still there; a typed k then closes it.
TEST(DemoTerminalE2E, PastedTextPressesNoButton)
{
    const struct {
        const char* name;
        const char* paste;
    } cases[] = {{"hot letter", "k"}, {"upper-case hot letter", "K"}, {"blank", " "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPane pane("xterm-256color", "C.UTF-8");
        Screen s;
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s);
        pane.Keys({"Enter"});
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return ShowsAboutBoxAt(s, kAboutLeft, kAboutTop); }, &s))
            << Dump(s);
        pane.Tmux({"set-buffer", "-b", "kv", c.paste});
        pane.Tmux({"paste-buffer", "-p", "-b", "kv", "-t", "demo"});
        // Dragged by its top frame row 5 columns right and 3 rows down.
        pane.Type("\x1b[<0;31;9M");
        pane.Type("\x1b[<32;36;12M");
        pane.Type("\x1b[<0;36;12m");
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return ShowsAboutBoxAt(s, kAboutLeft + 5, kAboutTop + 3); }, &s))
            << Dump(s);
        pane.Keys({"k"});
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        QuitAndExpectRestored(pane);
    }
}

} // namespace
