// The real demo program in a tmux pane: what it draws, how it answers keys
// and clicks, and that it leaves the terminal as it found it. Every test runs
// its own tmux server (a socket of its own) and kills it at the end; screens
// are polled with a bounded wait.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "demo/about_box.h"
#include "demo/demo_pane.h"

using namespace korvane::test;

namespace {

TEST(DemoE2E, DrawsBarStatusLineAndDesktopAndQuitsOnAltX)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    // Keys nobody binds, F1 (cmHelp, acted on by nothing) and F6 (the other
    // status definition is not in force) change nothing. The Help menu,
    // opened after them, shows they have been read.
    pane.Keys({"q", "F1", "F6", "S-F6", "Enter", "M-h"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"}); // ESC alone waits for the next key
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, AltEAndAltHOpenTheirMenus)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    const struct {
        const char* key;
        const char* item;
    } cases[] = {{"M-e", "│ Window 3"}, {"M-h", "│ About..."}};
    for (const auto& c : cases) {
        pane.Keys({c.key});
        ASSERT_TRUE(pane.WaitFor(
            [&](const Screen& s) { return RowHas(s, 1, "┌") && RowHas(s, 2, c.item) && RowHas(s, 3, "└"); }, &s))
            << c.key << "\n" << Dump(s);
        EXPECT_EQ(s[0], kBar);
        EXPECT_EQ(s[4], kPattern);
        pane.Keys({"Escape", "Escape"}); // ESC alone waits for the next key
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    }
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}

TEST(DemoE2E, ClickOpensTheFirstMenuWhoseFirstItemsSwitchTheStatusLine)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    pane.Click(3, 1); // on 打
    ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return ShowsBoxA(s) && s[24] == kStatusF6; }, &s)) << Dump(s);
    EXPECT_EQ(s[0], kBar);
    EXPECT_EQ(s[7], kPattern);

    pane.Keys({"Down"}); // "Open": still the F6 keys
    pane.Keys({"Down"}); // past the line to "Exit": the common keys again
    ASSERT_TRUE(pane.WaitForRow(24, kStatus, &s)) << Dump(s);
    EXPECT_TRUE(ShowsBoxA(s)) << Dump(s);
    pane.Keys({"Up"}); // back over the line to "Open"
    ASSERT_TRUE(pane.WaitForRow(24, kStatusF6, &s)) << Dump(s);
    pane.Keys({"Down"});
    ASSERT_TRUE(pane.WaitForRow(24, kStatus, &s)) << Dump(s);

    pane.Keys({"Enter"}); // Exit
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, ClickOnTheAltXStatusKeyQuits)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    // " Alt-X Exit " takes columns 58 to 69 (counting from 0).
    pane.Click(60, 25);
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, OutputToAFileCannotStartTheScreen)
{
    DemoPane pane("xterm-256color", "C.UTF-8", true);
    EXPECT_EQ(pane.ExitStatus(), 1);
    EXPECT_EQ(pane.File("out"), "Video initialization failed.\n");
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, OtherTerminalsAndSingleByteOutputStartDrawAndQuit)
{
    const struct {
        const char* term;
        const char* lang;
    } cases[] = {{"xterm-256color", "C"}, {"linux", "C.UTF-8"}, {"vt100", "C.UTF-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.lang);
        DemoPane pane(c.term, c.lang);
        Screen s;
        // The desktop rows each hold one pattern character 80 times, however
        // this terminal shows it.
        const bool drawn = pane.WaitFor(
            [](const Screen& s) {
                if (!RowHas(s, 0, "Edit  Help") || !RowHas(s, 24, "Alt-X Exit") || s[1].empty())
                    return false;
                for (int y = 1; y < 24; ++y)
                    if (s[size_t(y)] != s[1])
                        return false;
                return s[1].size() % 80 == 0 && s[1] == Repeat(s[1].substr(0, s[1].size() / 80), 80);
            },
            &s);
        ASSERT_TRUE(drawn) << Dump(s);
        pane.Keys({"M-h"});
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, &s)) << Dump(s);
        pane.Keys({"Escape", "Escape"}); // ESC alone waits for the next key
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return !RowHas(s, 2, "About..."); }, &s)) << Dump(s);
        pane.Keys({"M-x"});
        EXPECT_EQ(pane.ExitStatus(), 0);
        pane.ExpectSettingsKept();
    }
}

// The About box on the start screen: the desktop pattern left and right of
// it, the rest of the screen unchanged.
bool ShowsAboutBox(const Screen& s)
{
    if (s[0] != kBar || s[24] != kStatus)
        return false;
    using korvane::test::kAboutBox;
    using korvane::test::kAboutTop;
    for (int y = 1; y < 24; ++y) {
        const int i = y - kAboutTop;
        const std::string want = i >= 0 && i < 9 ? Repeat("░", 20) + kAboutBox[i] + Repeat("░", 20) : kPattern;
        if (s[size_t(y)] != want)
            return false;
    }
    return true;
}

TEST(DemoE2E, AboutBoxOpensFromTheHelpMenuAndEveryWayOfClosingRestoresTheScreen)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    // Rows 8 to 17, colours included: the box and its shadow cover them.
    auto under = [&] { return pane.ColouredRows(8, 17); };
    const std::string before = under();
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Enter", [&] { pane.Keys({"Enter"}); }},
        {"Space", [&] { pane.Keys({"Space"}); }},
        {"Alt+K", [&] { pane.Keys({"M-k"}); }},
        {"Esc Esc", [&] { pane.Keys({"Escape", "Escape"}); }}, // ESC alone waits for the next key
        {"click on the button", [&] { pane.Click(40, 15); }},
        {"click on its shadow row", [&] { pane.Click(36, 16); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        pane.Keys({"M-h"});
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, &s)) << Dump(s);
        pane.Keys({"Enter"});
        ASSERT_TRUE(pane.WaitFor(ShowsAboutBox, &s)) << Dump(s);
        // Keys the box does not know change nothing.
        pane.Keys({"x", "F6"});
        w.close();
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        EXPECT_EQ(under(), before);
    }
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

} // namespace
