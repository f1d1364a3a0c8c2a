#include "terminal/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include "support/param_name.h"
#include "support/pty_terminal.h"

namespace korvane {
namespace {

using test::ScopedEnv;

// What one environment gives. The columns read: capability table, mouse
// tracking, bright colours, colour depth, then the features as letters
// (A alternate screen, R scroll regions, P bracketed paste, E erase with the
// background, Q mode requests, F focus reports, M meta sends escape, N no
// cursor addressing) and the
// key quirks (D DEL is Delete, S st's keys).
struct ProfileCase {
    const char* term;
    const char* colorterm;
    TTerminalTable table;
    TMouseTracking mouse;
    TBrightColours bright;
    TColourDepth depth;
    const char* features;
    const char* keys;
};

std::string Letters(const TTerminalProfile& p)
{
    std::string s;
    if (p.AlternateScreen) s += 'A';
    if (p.ScrollRegions) s += 'R';
    if (p.BracketedPaste) s += 'P';
    if (p.BackColourErase) s += 'E';
    if (p.ModeRequests) s += 'Q';
    if (p.FocusReports) s += 'F';
    if (p.MetaSendsEscape) s += 'M';
    if (!p.CursorAddressing) s += 'N';
    return s;
}

std::string KeyLetters(const TTerminalProfile& p)
{
    std::string s;
    if (p.HasKeys(kqDelIsDelete)) s += 'D';
    if (p.HasKeys(kqStKeys)) s += 'S';
    return s;
}

std::string CaseName(const ProfileCase& c)
{
    std::string n = c.term ? c.term : "unset";
    if (c.colorterm)
        n += std::string("_") + c.colorterm;
    return test::ParamName(n);
}

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << CaseName(c); }

class TerminalProfiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(TerminalProfiles, EnvironmentGivesTheRowsFeatures)
{
    const ProfileCase& c = GetParam();
    const TTerminalProfile p = TerminalProfileFor(c.term, c.colorterm, false);
    EXPECT_EQ(p.Table, c.table);
    EXPECT_EQ(p.Mouse, c.mouse);
    EXPECT_EQ(p.Bright, c.bright);
    EXPECT_EQ(p.ColourDepth, c.depth);
    EXPECT_EQ(Letters(p), c.features);
    EXPECT_EQ(KeyLetters(p), c.keys);
}

// REP for any narrow character on xterm, for ASCII only on tmux, whatever
// TERM says inside it, and not at all where it is not known to work.
TEST(TerminalProfile, RepeatIsUsedWhereTheTerminalRepeatsCorrectly)
{
    struct Case { const char* term; bool inTmux; TRepeatChars repeat; } cases[] = {
        {"xterm-256color", false, rcAny}, {"xterm-256color", true, rcAscii}, {"tmux-256color", false, rcAscii},
        {"screen-256color", true, rcNone}, {"vt100", false, rcNone},       {"linux", false, rcNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalProfileFor(c.term, nullptr, true, c.inTmux).Repeat, c.repeat) << c.term << " " << c.inTmux;
}

const char* const XtermFeatures = "ARPEQF";
const ProfileCase Cases[] = {
    // The families the driver has tables for.
    {"xterm", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd16, "ARPEQFM", ""},
    {"xterm-256color", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd256, "ARPEQFM", ""},
    {"xterm-direct", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cdDirect, "ARPEQFM", ""},
    {"rxvt-unicode-256color", nullptr, ttXterm, mtNormal, bcHighCodes, cd256, XtermFeatures, ""},
    {"konsole", nullptr, ttXterm, mtNormal, bcHighCodes, cd16, XtermFeatures, ""},
    {"gnome-256color", nullptr, ttXterm, mtNormal, bcHighCodes, cd256, XtermFeatures, ""},
    {"eterm-color", nullptr, ttXterm, mtNormal, bcHighCodes, cd16, XtermFeatures, ""},
    // GNU screen erases with the default colour, not the current one.
    {"screen.xterm-256color", nullptr, ttXterm, mtNormal, bcHighCodes, cd256, "ARPQF", ""},
    {"linux", nullptr, ttLinux, mtNone, bcBold, cd16, "RE", ""},
    {"vt100", nullptr, ttVt100, mtNone, bcBold, cd16, "R", ""},
    {"vt220", nullptr, ttVt220, mtNone, bcBold, cd16, "R", ""},
    {"ansi", nullptr, ttAnsi, mtNone, bcBold, cd16, "", ""},
    {"cons25", nullptr, ttCons, mtNone, bcBold, cd16, "", "D"},
    {"beterm", nullptr, ttBeterm, mtNone, bcNone, cd16, "", ""},
    // Unknown or missing: a vt100. Names are matched case-sensitively.
    {nullptr, nullptr, ttVt100, mtNone, bcBold, cd16, "R", ""},
    // Terminals that cannot place the cursor.
    {"dumb", nullptr, ttVt100, mtNone, bcBold, cd16, "RN", ""},
    {"dumb-emacs-ansi", nullptr, ttVt100, mtNone, bcBold, cd16, "RN", ""},
    {"glasstty", nullptr, ttVt100, mtNone, bcBold, cd16, "RN", ""},
    {"dumbterm", nullptr, ttVt100, mtNone, bcBold, cd16, "R", ""},
    {"Xterm", nullptr, ttVt100, mtNone, bcBold, cd16, "R", ""},
    // Terminals of today under names of their own; "st" alone or with "-".
    {"tmux-256color", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd256, XtermFeatures, ""},
    {"alacritty", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd16, XtermFeatures, ""},
    {"foot-extra", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd16, XtermFeatures, ""},
    {"wezterm", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd16, XtermFeatures, ""},
    {"contour-latest", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd16, XtermFeatures, ""},
    {"st-256color", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd256, XtermFeatures, "S"},
    {"st", nullptr, ttXterm, mtAnyMotion, bcHighCodes, cd16, XtermFeatures, "S"},
    // (A name terminfo does not know either: "stterm" itself has an entry.)
    {"stterm-unknown", nullptr, ttVt100, mtNone, bcBold, cd16, "R", ""},
    // COLORTERM: the colour depth, and the emulator behind xterm's name.
    {"xterm-256color", "truecolor", ttXterm, mtAnyMotion, bcHighCodes, cdDirect, "ARPEQFM", ""},
    {"xterm", "24bit", ttXterm, mtAnyMotion, bcHighCodes, cdDirect, "ARPEQFM", ""},
    {"xterm-256color", "gnome-terminal", ttXterm, mtNormal, bcHighCodes, cd256, "ARPEQFM", ""},
    {"xterm", "rxvt-xpm", ttXterm, mtNormal, bcHighCodes, cd16, "ARPEQFM", ""},
    {"xterm", "cons", ttXterm, mtNone, bcHighCodes, cd16, "ARPEQFM", ""},
    {"xterm", "tmux", ttXterm, mtAnyMotion, bcHighCodes, cd16, "ARPEQFM", ""},
    {"tmux", "gnome-terminal", ttXterm, mtAnyMotion, bcHighCodes, cd16, XtermFeatures, ""},
    {"rxvt", "xterm", ttXterm, mtNormal, bcHighCodes, cd16, XtermFeatures, ""},
};
INSTANTIATE_TEST_SUITE_P(Environments, TerminalProfiles, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return CaseName(info.param); });

TEST(TerminalProfileTable, RowsAreReachableAndNamedOnce)
{
    std::set<std::string> names;
    for (int i = 0; i < TerminalRowCount; ++i) {
        const TTerminalRow& row = TerminalRows[i];
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
        // A row listed after one that takes all its names would never match.
        EXPECT_EQ(TerminalProfileFor(row.Name).Row, &row) << row.Name;
        EXPECT_LT(row.Table, ttCount) << row.Name;
    }
}

// The encodings the screen driver may choose follow the row's sequence
// table: the xterm family has them all, the Linux console its own share,
// vt100 and the SCO console none of the xterm ones.
TEST(TerminalProfileTable, EncodingFeaturesFollowTheSequenceTable)
{
    struct {
        const char* term;
        bool absolute, scrollCommands, lineEditing, margins, marks, plainCursor, sco, cp437;
    } cases[] = {
        {"xterm-256color", true, true, true, true, true, true, false, false},
        {"tmux-256color", true, true, true, true, true, true, false, false},
        {"linux", true, false, true, false, false, false, false, true},
        {"vt100", false, false, false, false, false, false, false, false},
        {"cons25", false, false, false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        const TTerminalProfile p = TerminalProfileFor(c.term);
        EXPECT_EQ(p.AbsoluteMoves, c.absolute) << c.term;
        EXPECT_EQ(p.ScrollCommands, c.scrollCommands) << c.term;
        EXPECT_EQ(p.LineEditing, c.lineEditing) << c.term;
        EXPECT_EQ(p.MarginsRequest, c.margins) << c.term;
        EXPECT_EQ(p.MarksCombine, c.marks) << c.term;
        EXPECT_EQ(p.PlainCursorShow, c.plainCursor) << c.term;
        EXPECT_EQ(p.ScoConsole, c.sco) << c.term;
        EXPECT_EQ(p.Cp437Font, c.cp437) << c.term;
    }
}

// The profile in force is built from the environment once, keeps the
// terminal's answers while the environment stays, and is built afresh (the
// answers forgotten) when TERM, COLORTERM or the locale change.
TEST(TerminalProfileInForce, ResolvedOncePerEnvironment)
{
    ScopedEnv term("TERM", "xterm-256color"), colorterm("COLORTERM", nullptr), all("LC_ALL", nullptr),
        ctype("LC_CTYPE", nullptr), lang("LANG", "C.UTF-8");
    ResetTerminalProfile();
    const TTerminalProfile& p = ResolveTerminalProfile();
    EXPECT_EQ(&p, &TerminalProfile());
    EXPECT_EQ(p.Table, ttXterm);
    EXPECT_TRUE(p.Utf8);
    EXPECT_EQ(p.ColourDepth, cd256);

    TerminalProfileModeAnswer(2026, 2);
    TerminalProfileModeAnswer(69, 1);
    EXPECT_TRUE(ResolveTerminalProfile().SynchronizedOutput);
    EXPECT_EQ(ResolveTerminalProfile().LeftRightMargins, 1);

    {
        ScopedEnv truecolor("COLORTERM", "truecolor");
        EXPECT_EQ(ResolveTerminalProfile().ColourDepth, cdDirect);
        EXPECT_FALSE(TerminalProfile().SynchronizedOutput);
    }
    TerminalProfileModeAnswer(2026, 1);
    {
        ScopedEnv c("LANG", "C");
        EXPECT_FALSE(ResolveTerminalProfile().Utf8);
        EXPECT_FALSE(TerminalProfile().SynchronizedOutput);
    }
    {
        ScopedEnv linux("TERM", "linux");
        EXPECT_EQ(ResolveTerminalProfile().Table, ttLinux);
    }
    EXPECT_EQ(ResolveTerminalProfile().Table, ttXterm);
    ResetTerminalProfile();
}

TEST(TerminalProfileInForce, ModeAnswersAndForgetting)
{
    ScopedEnv term("TERM", "xterm");
    ResetTerminalProfile();
    ResolveTerminalProfile();
    struct Case { unsigned mode, state; bool sync; int margins; } cases[] = {
        {2026, 1, true, 0}, {2026, 2, true, 0}, {2026, 0, false, 0}, {2026, 4, false, 0}, {2025, 1, false, 0},
        {69, 1, false, 1},  {69, 2, false, 2},  {69, 0, false, 0},   {69, 3, false, 0},
    };
    for (const Case& c : cases) {
        ForgetTerminalAnswers();
        TerminalProfileModeAnswer(c.mode, c.state);
        EXPECT_EQ(TerminalProfile().SynchronizedOutput, c.sync) << c.mode << ";" << c.state;
        EXPECT_EQ(TerminalProfile().LeftRightMargins, c.margins) << c.mode << ";" << c.state;
    }
    TerminalProfileModeAnswer(2026, 1);
    TerminalProfileModeAnswer(69, 2);
    ForgetTerminalAnswers();
    EXPECT_FALSE(TerminalProfile().SynchronizedOutput);
    EXPECT_EQ(TerminalProfile().LeftRightMargins, 0);
    ResetTerminalProfile();
}

} // namespace
} // namespace korvane
