// Terminals no row of the profile knows, as their terminfo entries describe
// them (the entries come with Debian's ncurses-term; a missing one skips).
#include "terminal/terminfo.h"

#include <gtest/gtest.h>

#include <string>

#include "key_cases.h"
#include "output_fixture.h"
#include "support/pty_terminal.h"
#include "terminal/profile.h"
#include "terminal/video.h"

namespace korvane {
namespace {

using namespace testing;

// Only the result counts; the entry read into e is thrown away.
bool Installed(const char* term)
{
    TTerminfoEntry e;
    return ReadTerminfo(term, e);
}

// A macro because GTEST_SKIP returns from the function it expands in: inside a helper it would
// leave only the helper, and the test body would run on without the entry.
#define SKIP_WITHOUT_ENTRY(term)                                                   \
    if (!Installed(term))                                                          \
    GTEST_SKIP() << "no terminfo entry for " << term << " (package ncurses-term)"

struct TerminfoCase {
    const char* term;
    const char* clear;
    const char* lineDrawingOn;
    const char* altScreenOff;
    TColourDepth depth;
};

class TerminfoProfiles : public ::testing::TestWithParam<TerminfoCase> {};

TEST_P(TerminfoProfiles, TakeTheEntrysStrings)
{
    const TerminfoCase& c = GetParam();
    SKIP_WITHOUT_ENTRY(c.term);
    const TTerminalProfile p = TerminalProfileFor(c.term);
    EXPECT_EQ(nullptr, p.Row);
    // Stops the test here on failure, since the strings compared below have meaning only when the
    // profile was filled from an entry.
    ASSERT_TRUE(p.FromTerminfo);
    EXPECT_EQ(c.clear, p.TerminfoCaps[capClearScreen]);
    EXPECT_EQ(c.lineDrawingOn, p.TerminfoCaps[capEnterLineDrawing]);
    // Compares just the first 8 characters, the length of ESC [?1049h, so an entry may append more
    // to its enter string. The exit string is compared whole, as in the vte row, where a second
    // sequence follows ESC [?1049l.
    EXPECT_EQ("\e[?1049h", p.TerminfoCaps[capEnterAltScreen].substr(0, 8));
    EXPECT_EQ(c.altScreenOff, p.TerminfoCaps[capExitAltScreen]);
    EXPECT_EQ("\e[?25l", p.TerminfoCaps[capCursorHidden]);
    EXPECT_TRUE(p.AlternateScreen);
    EXPECT_EQ(c.depth, p.ColourDepth);
    EXPECT_FALSE(p.TerminfoKeys.empty());
}

// The rows differ on purpose: clearing ends in J or 2J, and line drawing starts with the single
// byte 0x0E or with the sequence ESC (0.
const TerminfoCase Entries[] = {
    {"putty-256color", "\e[H\e[J", "\x0E", "\e[?1049l", cd256},
    {"vte-256color", "\e[H\e[2J", "\x0E", "\e[?1049l\e[23;0;0t", cd256},
    {"stterm-256color", "\e[H\e[2J", "\e(0", "\e[?1049l", cd256},
};
INSTANTIATE_TEST_SUITE_P(Entries, TerminfoProfiles, ::testing::ValuesIn(Entries),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // putty-256color becomes putty_256color.
                             std::string n = info.param.term;
                             for (char& ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

// The parameterized suite runs as Entries/TerminfoProfiles, so this plain test can share the name
// without sharing the fixture.
TEST(TerminfoProfiles, NamesARowKnowsOrNoEntryHasStayAsTheyWere)
{
    EXPECT_FALSE(TerminalProfileFor("xterm-256color").FromTerminfo);
    EXPECT_FALSE(TerminalProfileFor("linux").FromTerminfo);
    const TTerminalProfile none = TerminalProfileFor("no-such-terminal-anywhere");
    EXPECT_FALSE(none.FromTerminfo);
    // An unknown name falls back to the VT100 table, without the alternate screen.
    EXPECT_EQ(ttVt100, none.Table);
    EXPECT_FALSE(none.AlternateScreen);
    EXPECT_FALSE(TerminalProfileFor("").FromTerminfo);
}

// The keys an entry names that the built-in table lacks or has otherwise.
class TerminfoKeyDecoding : public KeyDecoding {};

TEST_P(TerminfoKeyDecoding, GivesTheEntrysKeys)
{
    SKIP_WITHOUT_ENTRY(GetParam().term);
    RunCase(GetParam());
}

// Each row gives a name, the input, the expected keys and the terminal. Different input may mean
// one key: [11~ under putty and OP under vte both give 0x3B00.
const KeyCase TerminfoKeys[] = {
    // PuTTY's keypad centre; elsewhere Alt+O and "r".
    {"Putty_keypad_centre", {{E + "Or", 0}}, {{0x4C00, 0, 0}}, "putty-256color"},
    {"Putty_F1", {{E + "[11~", 0}}, {{0x3B00, 0, 0}}, "putty-256color"},
    // st's keypad centre, F6 in the built-in table.
    {"Stterm_keypad_centre", {{E + "Ou", 0}}, {{0x4C00, 0, 0}}, "stterm-256color"},
    {"Vte_F1", {{E + "OP", 0}}, {{0x3B00, 0, 0}}, "vte-256color"},
    {"Vte_Shift_Tab", {{E + "[Z", 0}}, {{0x0F00, 0, 0}}, "vte-256color"},
};
INSTANTIATE_TEST_SUITE_P(Terminfo, TerminfoKeyDecoding, ::testing::ValuesIn(TerminfoKeys), KeyCaseName);

TEST(TerminfoScreen, StartsAndEndsWithTheEntrysStrings)
{
    SKIP_WITHOUT_ENTRY("putty-256color");
    // Set before the reset and the start of video below, so that both run with putty's TERM.
    test::ScopedEnv term("TERM", "putty-256color"), lang("LANG", "C.UTF-8"), colorTerm("COLORTERM", "");
    test::OutputStateGuard output;
    test::PtyTerminal pty(20, 4);
    ResetTerminalProfile();
    InitEnhancedVideo();
    const std::string start = pty.Drain();
    // Position 0 means nothing is written before the switch to the alternate screen; a missing
    // sequence gives npos and fails too. The printed size tells empty output from misplaced
    // output.
    EXPECT_EQ(0u, start.find("\e[?1049h")) << start.size();
    DoneEnhancedVideo();
    EXPECT_NE(std::string::npos, pty.Drain().find("\e[?1049l"));
    ResetTerminalProfile();
}

} // namespace
} // namespace korvane
