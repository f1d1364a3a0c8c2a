// Exact output of the escape-sequence screen driver on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

#include "support/param_name.h"
#include "support/pty_terminal.h"
#include "output_fixture.h"
#include "terminal/keyboard.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;
using korvane::test::PtyTerminal;
using korvane::test::ScopedEnv;

namespace {

// What the first cell written after start-up needs: automatic wrap off,
// and a rendition from a reset that names both colours.
const std::string kFirst = "\e[?7l\e[0;37;40m";

class Screen {
public:
    Screen(const char* term, const char* lang, int cols, int rows)
        : termEnv("TERM", term), langEnv("LANG", lang), fontEnv("CONSOLEFONT_CP", nullptr), pty(cols, rows)
    {
        InitEnhancedVideo();
        startup = pty.Drain();
    }
    ~Screen() { DoneEnhancedVideo(); }

    TEnhancedVideoCell& At(int x, int y) { return EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))]; }
    void Set(int x, int y, std::u16string_view text, uint8_t fg = 7, uint8_t bg = 0, uint16_t attrs = 0)
    {
        auto& c = At(x, y);
        c.SetText(text);
        c.SetForegroundColor(fg);
        c.SetBackgroundColor(bg);
        c.SetAttributes(attrs);
    }
    std::string Update(bool force = false)
    {
        UpdateScreen(force);
        return pty.Drain();
    }

    korvane::test::OutputStateGuard output; // outlives the pty
    ScopedEnv termEnv, langEnv, fontEnv;
    PtyTerminal pty;
    std::string startup;
};

std::string Shown(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == 0x1B) out += "\\e";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\b') out += "\\b";
        else if (c < 0x20) { char b[8]; snprintf(b, sizeof b, "\\x%02X", c); out += b; }
        else out += char(c);
    }
    return out;
}

#define EXPECT_BYTES(expected, actual) EXPECT_EQ(Shown(expected), Shown(actual))

} // namespace

TEST(TerminalDriver, StartupOnXtermEntersAlternateScreenAndUnchangedFramesWriteNothing)
{
    Screen s("xterm-256color", "C.UTF-8", 10, 3);
    EXPECT_BYTES("\e[?1049h\e[?2004h\e[H\e[?12l\e[?25h\e[?12;25h\e[?12l\e[?25h\e(B\e)0\e[0m\e[H\e[2J", s.startup);
    EXPECT_EQ(10, ScreenWidth);
    EXPECT_EQ(3, ScreenHeight);
    EXPECT_EQ(cpUtf8, OutputCodePage);
    EXPECT_TRUE(BrightViaHighCodes);
    EXPECT_FALSE(BrightViaBold);
    // The screen was cleared and the cursor is home: nothing to send.
    EXPECT_BYTES("", s.Update());
    EXPECT_BYTES("", s.Update());
}

TEST(TerminalDriver, ForceWritesEveryCellWithLineBreaksBetweenRows)
{
    Screen s("xterm", "C.UTF-8", 3, 2);
    s.Set(0, 0, u"a");
    s.Set(2, 1, u"z");
    EXPECT_BYTES(kFirst + "a  \r\n  z\e[H", s.Update(true));
}

TEST(TerminalDriver, CursorMovementsBetweenChangedCells)
{
    Screen s("xterm", "C.UTF-8", 12, 3);
    s.Update();
    s.Set(1, 0, u"a");
    s.Set(2, 0, u"b"); // follows directly: no movement
    s.Set(7, 0, u"c"); // further along: relative right
    s.Set(0, 1, u"d"); // first column of the next row: CR LF
    s.Set(5, 1, u"e");
    s.Set(5, 2, u"f");
    s.Set(1, 2, u"g"); // another row and column: absolute
    CursorX = 3;
    CursorY = 2;
    // Between g and f three unchanged blanks are sent again, being cheaper
    // than a movement over them.
    EXPECT_BYTES("\e[C" + kFirst + "ab\e[4Cc\r\nd\e[4Ce\e[3;2Hg   f\e[3D", s.Update());
}

// The bytes of an update depend only on the frame and on the terminal
// state the driver carries (cursor, rendition, wrap, what is shown), not
// on what earlier updates happened to leave behind: after a clear, which
// sets that state, the same frame gives the same bytes whatever came
// before.
TEST(TerminalDriver, TheSameFrameAfterDifferentHistoriesGivesTheSameBytes)
{
    struct History {
        const char* name;
        void (*draw)(Screen&);
    };
    const History histories[] = {
        {"none", [](Screen&) {}},
        {"blanks on blue", [](Screen& s) { for (int x = 0; x < 8; ++x) s.Set(x, 1, u" ", 7, 1); }},
        {"underlined blanks", [](Screen& s) { for (int x = 2; x < 9; ++x) s.Set(x, 0, u" ", 3, 0, evaUnderlined); }},
        {"blanks then text", [](Screen& s) {
             for (int x = 0; x < 4; ++x) s.Set(x, 2, u" ", 1, 6);
             s.Set(4, 2, u"k", 14, 6);
         }},
        {"a wide and an uncertain cluster", [](Screen& s) {
             s.Set(0, 0, u"打");
             s.Set(4, 1, u"\U0001F468\u200D\U0001F469");
         }},
    };
    std::string first;
    for (const History& h : histories) {
        Screen s("xterm", "C.UTF-8", 12, 3);
        s.Set(0, 0, u"x"); // switches wrap off, which is carried by design
        s.Update();
        h.draw(s);
        s.Update();
        ClearScreen();
        s.pty.Drain();
        s.Set(1, 2, u"g");
        s.Set(5, 2, u"f");
        s.Set(9, 1, u"h", 2, 0);
        CursorX = 3;
        CursorY = 2;
        const std::string bytes = s.Update();
        if (first.empty())
            first = bytes;
        EXPECT_BYTES(first, bytes) << h.name;
    }
}

// Where tab stops are every 8 columns (the xterm family), a move forward to
// a stop within two of them is made with horizontal tabs.
TEST(TerminalDriver, ForwardMovesToATabStopUseTabs)
{
    struct Case {
        const char* term;
        int from, to; // 0-based columns of the two changed cells in row 0
        std::string move;
    } cases[] = {
        {"xterm", 0, 8, "\t"},       // to column 9
        {"xterm", 3, 16, "\t\t"},   // to column 17, over two stops
        {"xterm", 0, 24, "\e[23C"},  // three stops: the sequence is shorter
        {"xterm", 2, 9, "\e[6C"},    // not a stop
        {"vt100", 0, 8, "\e[7C"},    // tab stops not known
    };
    for (const Case& c : cases) {
        Screen s(c.term, "C.UTF-8", 40, 2);
        s.Set(0, 1, u"x"); // wrap and rendition set, as in every later update
        s.Update();
        s.Set(c.from, 0, u"a");
        s.Set(c.to, 0, u"b");
        const std::string out = s.Update();
        const size_t a = out.find('a');
        ASSERT_NE(std::string::npos, a) << Shown(out);
        EXPECT_BYTES("a" + c.move + "b", out.substr(a, c.move.size() + 2)) << c.term << " " << c.from << " " << c.to;
    }
}

TEST(TerminalDriver, RelativeMovesBackwardsAndVertical)
{
    Screen s("xterm", "C.UTF-8", 10, 4);
    s.Update();
    s.Set(3, 1, u"x");
    CursorX = 3; // the cursor ends in another row and column
    CursorY = 3;
    // Down two rows and back one column: shorter than the absolute form.
    EXPECT_BYTES("\e[2;4H" + kFirst + "x\e[2B\b", s.Update());
    // The next update starts where the cursor was left.
    CursorX = 0;
    CursorY = 3;
    s.Set(5, 3, u"y"); // back to column 1 of the same row: CR
    EXPECT_BYTES("\e[2Cy\r", s.Update());
    s.Set(9, 3, u"q"); // written in the last column; the cursor stays there
    CursorX = 7;
    EXPECT_BYTES("\e[9Cq\e[2D", s.Update());
}

TEST(TerminalDriver, SetCursorPosUsesShortestMovementAndSkipsNoChange)
{
    Screen s("xterm", "C.UTF-8", 20, 5);
    SetCursorPos(0, 0);
    EXPECT_BYTES("", s.pty.Drain());
    SetCursorPos(4, 0);
    EXPECT_BYTES("\e[4C", s.pty.Drain());
    SetCursorPos(4, 3);
    EXPECT_BYTES("\e[3B", s.pty.Drain());
    SetCursorPos(0, 4);
    EXPECT_BYTES("\r\n", s.pty.Drain());
    SetCursorPos(9, 1);
    EXPECT_BYTES("\e[2;10H", s.pty.Drain());
}

TEST(TerminalDriver, WideClustersTakeTwoColumns)
{
    Screen s("xterm", "C.UTF-8", 8, 2);
    s.Update();
    s.Set(0, 0, u"打");
    s.Set(1, 0, u"?"); // the hidden second column is never written
    s.Set(2, 0, u"b");
    EXPECT_BYTES(kFirst + "\xE6\x89\x93" "b\r", s.Update());
    // Changing only the hidden column rewrites the wide cell.
    s.Set(1, 0, u"!");
    EXPECT_BYTES("\xE6\x89\x93\r", s.Update());
    // A narrow cell over the left half of the old wide one: the terminal
    // blanks the right half, so that column is written too.
    s.Set(0, 0, u"x");
    s.Set(1, 0, u"y");
    s.Update();
    s.Set(0, 0, u"打");
    s.Update();
    s.Set(0, 0, u"z");
    EXPECT_BYTES("zy\r", s.Update());
}

struct ColourCase {
    const char* term;
    uint8_t fg, bg;
    uint16_t attrs;
    const char* expected; // the attribute sequence written before "X"
};

std::string ColourCaseName(const ColourCase& c)
{
    return std::string(c.term) + " fg" + std::to_string(c.fg) + " bg" + std::to_string(c.bg) +
           (c.attrs ? " attrs" + std::to_string(c.attrs) : "");
}

void PrintTo(const ColourCase& c, std::ostream* os) { *os << ColourCaseName(c); }

class TerminalColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColours, AttributeSequenceFromDefaultLook)
{
    const ColourCase& c = GetParam();
    Screen s(c.term, "C.UTF-8", 4, 1);
    s.Set(1, 0, u"x"); // leaves the terminal in the default look
    s.Update();
    s.Set(0, 0, u"X", c.fg, c.bg, c.attrs);
    EXPECT_BYTES(c.expected + std::string("X\r"), s.Update());
}

INSTANTIATE_TEST_SUITE_P(
    Looks, TerminalColours,
    ::testing::Values(ColourCase{"linux", 1, 0, 0, "\e[34m"}, ColourCase{"xterm", 1, 0, 0, "\e[34m"},
                      ColourCase{"linux", 12, 0, 0, "\e[1;31m"}, ColourCase{"xterm", 12, 0, 0, "\e[91m"},
                      ColourCase{"xterm", 15, 0, 0, "\e[97m"}, ColourCase{"linux", 7, 9, 0, "\e[5;44m"},
                      ColourCase{"xterm", 7, 9, 0, "\e[5;44m"}, ColourCase{"xterm", 200, 0, 0, "\e[38;5;200m"},
                      ColourCase{"xterm", 7, 17, 0, "\e[48;5;17m"},
                      // A PC colour on the 256-colour path keeps its colour: red 4 is palette 1.
                      ColourCase{"xterm", 4, 100, 0, "\e[31;48;5;100m"},
                      ColourCase{"xterm", 7, 0, evaBold | evaUnderlined, "\e[1;4m"},
                      ColourCase{"xterm", 7, 0, evaInverse, "\e[7m"},
                      ColourCase{"xterm", 7, 0, evaDoublyUnderlined | evaCrossedOut, "\e[21;9m"},
                      ColourCase{"beterm", 12, 0, 0, "\e[31m"}),
    [](const auto& info) { return test::ParamName(ColourCaseName(info.param)); });

// RGB colours by what the terminal shows: direct colour, the nearest of the
// 256 (cube or grey ramp), or the nearest of the sixteen, where a
// background stays among the eight that do not blink.
TEST(TerminalDriver, RgbColoursByColourDepth)
{
    const TColour orange = TColour::Rgb(0xFF, 0x80, 0x00), grey = TColour::Rgb(0x80, 0x80, 0x80);
    const TColour white = TColour::Rgb(0xFF, 0xFF, 0xFF), red = TColour::Rgb(0xFF, 0x00, 0x00);
    const TColour seven = TColour::Index(7), zero = TColour::Index(0);
    struct Case { const char* term; const char* colorTerm; TColour fg, bg; const char* expected; } cases[] = {
        {"xterm-256color", "truecolor", orange, zero, "\e[38;2;255;128;0m"},
        {"xterm", "24bit", seven, TColour::Rgb(1, 2, 3), "\e[48;2;1;2;3m"},
        {"xterm-256color", "truecolor", TColour::Default(), TColour::Default(), "\e[39;49m"},
        {"xterm-256color", "truecolor", orange, grey, "\e[38;2;255;128;0;48;2;128;128;128m"},
        {"xterm-256color", nullptr, orange, zero, "\e[38;5;208m"},
        {"xterm-256color", nullptr, seven, grey, "\e[48;5;244m"},
        {"xterm-256color", nullptr, TColour::Rgb(0, 0, 1), TColour::Rgb(0, 0, 0xFF), "\e[38;5;16;48;5;21m"},
        {"xterm", nullptr, red, zero, "\e[91m"},
        {"xterm", nullptr, seven, white, "\e[47m"},
        {"xterm", nullptr, TColour::Rgb(0x80, 0, 0), TColour::Rgb(0, 0, 0x80), "\e[31;44m"},
        {"linux", nullptr, red, zero, "\e[1;31m"},
        {"linux", nullptr, seven, TColour::Rgb(0, 0xFF, 0), "\e[42m"},
    };
    for (const Case& c : cases) {
        ScopedEnv colorTerm("COLORTERM", c.colorTerm);
        Screen s(c.term, "C.UTF-8", 4, 1);
        s.Set(1, 0, u"x"); // leaves the terminal in the default look
        s.Update();
        s.Set(0, 0, u"X");
        s.At(0, 0).SetForeground(c.fg);
        s.At(0, 0).SetBackground(c.bg);
        EXPECT_BYTES(c.expected + std::string("X\r"), s.Update()) << c.term << " " << (c.colorTerm ? c.colorTerm : "");
    }
}

// Colours the driver wrote are known: an unchanged RGB look is not sent
// again, and a change of one channel is.
TEST(TerminalDriver, RgbLookIsKnown)
{
    ScopedEnv colorTerm("COLORTERM", "truecolor");
    Screen s("xterm-256color", "C.UTF-8", 4, 1);
    s.Update();
    for (int x = 0; x < 3; ++x) {
        s.Set(x, 0, x == 1 ? u"b" : u"a");
        s.At(x, 0).SetForeground(TColour::Rgb(10, 20, x == 2 ? 31 : 30));
    }
    EXPECT_BYTES("\e[?7l\e[0;38;2;10;20;30;40mab\e[38;2;10;20;31ma\r", s.Update());
}

TEST(TerminalDriver, BrightToNormalForegroundOnLinuxSwitchesBoldOff)
{
    Screen s("linux", "C.UTF-8", 4, 1);
    s.Update();
    s.Set(0, 0, u"A", 12);
    s.Set(1, 0, u"B", 4);
    s.Set(2, 0, u"C", 4, 0, evaBold); // bold kept through a later brightness change
    s.Set(3, 0, u"D", 12, 0, evaBold);
    EXPECT_BYTES("\e[?7l\e[0;1;31;40mA\e[22mB\e[1mCD\r", s.Update());
}

TEST(TerminalDriver, OnlyChangedParametersAreSent)
{
    Screen s("xterm", "C.UTF-8", 4, 1);
    s.Update();
    s.Set(0, 0, u"A", 1, 2);
    s.Set(1, 0, u"B", 1, 3);
    s.Set(2, 0, u"C", 1, 3, evaUnderlined);
    s.Set(3, 0, u"D", 2, 3);
    EXPECT_BYTES("\e[?7l\e[0;34;42mA\e[46mB\e[4mC\e[24;32mD\r", s.Update());
}

TEST(TerminalDriver, UnderlineStylesSwitchOffBeforeTheOther)
{
    // Terminals that keep single and double underline apart go on showing a
    // double one after a bare "4".
    struct Case { uint16_t from, to; const char* expected; } cases[] = {
        {evaDoublyUnderlined, evaUnderlined, "\e[24;4m"},
        {evaUnderlined, evaDoublyUnderlined, "\e[24;21m"},
        {evaDoublyUnderlined, 0, "\e[24m"},
        {0, evaDoublyUnderlined, "\e[21m"},
    };
    for (const Case& c : cases) {
        Screen s("xterm", "C.UTF-8", 4, 1);
        s.Set(0, 0, u"A", 7, 0, c.from);
        s.Set(1, 0, u"B", 7, 0, c.to);
        std::string out = s.Update();
        EXPECT_NE(std::string::npos, out.find("A" + std::string(c.expected) + "B")) << Shown(out);
    }
}

// A run of one narrow character is printed once and repeated with REP
// where that is shorter, on the terminals that repeat it correctly: any
// character on xterm, only ASCII on tmux, none on a vt100. Never a wide or
// combined cluster, never across a change of rendition.
TEST(TerminalDriver, RunsOfOneCharacterAreRepeated)
{
    struct Case {
        const char* term;
        std::u16string run; // written from column 0 of row 0, then "z"
        std::string sent;   // from the first byte of the run to the "z"
    } cases[] = {
        {"xterm", std::u16string(60, u'='), "=\e[59bz"},
        {"tmux-256color", std::u16string(60, u'='), "=\e[59bz"},
        {"vt100", std::u16string(60, u'='), std::string(60, '=') + "z"},
        {"xterm", u"=====", "=====z"},         // "\e[4b" is no shorter
        {"xterm", u"======", "=\e[5bz"},
        {"xterm", u"═══", "═\e[2bz"},
        {"tmux", u"═══", "═══z"}, // tmux repeats only ASCII
        {"xterm", u"中中中中", "中中中中z"},
    };
    ScopedEnv notInTmux("TMUX", nullptr);
    for (const Case& c : cases) {
        Screen s(c.term, "C.UTF-8", 70, 2);
        s.Set(0, 1, u"x"); // wrap and rendition set, as in every later update
        s.Update();
        const int step = c.run[0] == u'\u4E2D' ? 2 : 1;
        for (size_t i = 0; i < c.run.size(); ++i)
            s.Set(int(i) * step, 0, c.run.substr(i, 1));
        s.Set(int(c.run.size()) * step, 0, u"z");
        const std::string out = s.Update();
        const size_t z = out.find('z');
        ASSERT_NE(std::string::npos, z) << Shown(out);
        ASSERT_GE(z + 1, c.sent.size()) << Shown(out);
        EXPECT_BYTES(c.sent, out.substr(z + 1 - c.sent.size(), c.sent.size())) << c.term << " " << Shown(out);
    }
    // Combined clusters are not repeated, and a run stops where the
    // rendition changes; equal cells the terminal shows already at its end
    // are left alone.
    Screen s("xterm", "C.UTF-8", 30, 2);
    s.Set(0, 1, u"x");
    for (int x = 20; x < 30; ++x)
        s.Set(x, 0, u"-", x < 26 ? 7 : 2);
    s.Update();
    for (int x = 0; x < 6; ++x)
        s.Set(x, 0, u"e\u0301");
    for (int x = 6; x < 20; ++x)
        s.Set(x, 0, u"-", x < 12 ? 7 : 2);
    for (int x = 20; x < 26; ++x)
        s.Set(x, 0, u"-", 2);
    std::string combined;
    for (int i = 0; i < 6; ++i)
        combined += "e\u0301";
    EXPECT_BYTES(combined + "-\e[5b\e[32m-\e[13b\r", s.Update());
}

TEST(TerminalDriver, BlankRunsAreGathered)
{
    Screen s("xterm", "C.UTF-8", 8, 1);
    s.Update();
    for (int x = 1; x < 6; ++x)
        s.Set(x, 0, u" ", uint8_t(x), 1); // foregrounds of blanks are not seen
    s.Set(6, 0, u"z", 7, 1);
    EXPECT_BYTES("\e[C\e[?7l\e[0;37;44m     z\r", s.Update());
    // Under inverse the foreground of a blank shows, so runs split on it.
    for (int x = 1; x < 4; ++x)
        s.Set(x, 0, u" ", x < 3 ? 2 : 5, 0, evaInverse);
    EXPECT_BYTES("\e[C\e[7;32;40m  \e[35m \r", s.Update());
}

TEST(TerminalDriver, LineDrawingAndReplacementsOnSingleByteOutput)
{
    {
        Screen s("vt100", "C", 6, 1);
        EXPECT_EQ(cpLatin1, OutputCodePage);
        EXPECT_NE(std::string::npos, s.startup.find("\e%@\e(B"));
        s.Update();
        s.Set(0, 0, u"─");
        s.Set(1, 0, u"é");
        s.Set(2, 0, u"e\u0301"); // composes to é
        s.Set(3, 0, u"ж\u0301"); // no composed form: the base alone, which Latin-1 lacks
        s.Set(4, 0, u"→");
        s.Set(5, 0, u"x\u0302");
        EXPECT_BYTES(kFirst + "\x0Eq\x0F\xE9\xE9?>x\r", s.Update());
        // A wide cluster keeps its two columns: a placeholder and a blank.
        s.Set(0, 0, u"打");
        s.Set(2, 0, u"b");
        EXPECT_BYTES("? b\r", s.Update());
    }
    {
        Screen s("beterm", "C", 6, 1);
        s.Update();
        s.Set(0, 0, u"→");
        s.Set(1, 0, u"▲");
        s.Set(2, 0, u"─"); // no line-drawing strings: converted, not shown
        s.Set(3, 0, u"■");
        EXPECT_BYTES(kFirst + ">^?*\r", s.Update());
    }
    {
        Screen s("vt100", "en_US.UTF-8", 6, 1);
        s.Update();
        s.Set(0, 0, u"─");
        EXPECT_BYTES(kFirst + "\xE2\x94\x80\r", s.Update());
    }
}

struct CellTextCase {
    const char* name;
    std::u16string text;
    const char* expected; // what is written for a cell holding text, then for "b" after it
};

class CellTexts : public ::testing::TestWithParam<CellTextCase> {};

// A cell is one column (two for a wide cluster); what the driver writes for
// it must take exactly that, or the rest of the row shifts.
TEST_P(CellTexts, TakeTheirColumnsOnTheTerminal)
{
    const CellTextCase& c = GetParam();
    Screen s("xterm", "C.UTF-8", 6, 1);
    s.Set(0, 0, c.text);
    s.Set(ExtendedGraphemeClusterDisplayWidth(c.text) == 2 ? 2 : 1, 0, u"b");
    EXPECT_BYTES(kFirst + c.expected, s.Update());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CellTexts,
    ::testing::Values(
        // Control characters never reach the terminal as such: C0 and DEL
        // become their glyphs; a cluster of them (CR LF) is one glyph, and
        // controls after the first character are left out.
        CellTextCase{"Escape", u"\x1b", "\xE2\x86\x90" "b\r"},
        CellTextCase{"Delete", u"\x7f", "\xE2\x8C\x82" "b\r"},
        CellTextCase{"CrLf", u"\r\n", "\xE2\x99\xAA" "b\r"},
        CellTextCase{"ControlAfterLetter", u"a\x07", "ab\r"},
        CellTextCase{"LoneSurrogate", std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD" "b\r"},
        // A text that starts with a mark sits on a no-break space, and the
        // column after it is placed absolutely.
        CellTextCase{"LoneCombiningAcute", u"\u0301", "\xC2\xA0\xCC\x81\e[2Gb\r"},
        CellTextCase{"LoneZeroWidthSpace", u"\u200B", "\xC2\xA0\xE2\x80\x8B\e[2Gb\r"}),
    [](const ::testing::TestParamInfo<CellTextCase>& info) { return std::string(info.param.name); });

TEST(TerminalDriver, WideClusterWithoutRoomForItsSecondHalfIsABlank)
{
    Screen s("xterm", "C.UTF-8", 6, 1);
    s.Set(4, 0, u"a");
    s.Set(5, 0, u"打");
    EXPECT_BYTES("\e[4C" + kFirst + "a \r", s.Update());
}

struct UncertainCase {
    const char* name;
    std::u16string cluster;
    bool onXterm, onLinux; // uncertain there
};

class UncertainWidths : public ::testing::TestWithParam<UncertainCase> {};

// Terminals draw these clusters at widths of their own (a flag 2 columns,
// a thumb with a skin tone 4, a family 2 or 6, Thai with SARA AM 2), so the
// cell after one is placed absolutely instead of where the cursor went. A
// letter with nonspacing marks is certain where marks always combine (the
// xterm family), not on the Linux console.
TEST_P(UncertainWidths, CellAfterAnUncertainClusterIsPlacedAbsolutely)
{
    const UncertainCase& c = GetParam();
    for (const char* term : {"xterm-256color", "linux"}) {
        const bool uncertain = std::string(term) == "linux" ? c.onLinux : c.onXterm;
        Screen s(term, "C.UTF-8", 10, 1);
        const int w = ExtendedGraphemeClusterDisplayWidth(c.cluster);
        s.Set(0, 0, c.cluster);
        s.Set(w, 0, u"b");
        std::string shown;
        if (IsZeroWidthCodePoint(FirstCodePoint(c.cluster)))
            shown = "\xC2\xA0";
        AppendUtf8(shown, c.cluster);
        std::string out = s.Update();
        if (uncertain) // the cells after it are written again, see below
            EXPECT_EQ(0u, out.find(kFirst + shown + "\e[" + std::to_string(w + 1) + "Gb")) << term << Shown(out);
        else
            EXPECT_BYTES(kFirst + shown + "b\r", out) << term;
    }
}

// A joiner at the end of a cluster (a family typed a code point at a time)
// joins nothing; tmux would join the next character printed, wherever, to
// the cell, so it is not sent. A joiner inside a cluster is.
TEST(TerminalDriver, AJoinerThatEndsAClusterIsNotSent)
{
    struct Case {
        std::u16string cluster;
        std::string sent;
    } cases[] = {
        {u"\U0001F468\u200D", "\xF0\x9F\x91\xA8"},
        {u"\U0001F468\u200D\U0001F469\u200D", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"},
        {u"\U0001F468\u200D\U0001F469", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"},
        {u"\u200D", "\xC2\xA0\xE2\x80\x8D"}, // a lone joiner on its no-break space
    };
    for (const Case& c : cases) {
        Screen s("xterm", "C.UTF-8", 12, 1);
        s.Set(2, 0, c.cluster);
        const std::string out = s.Update();
        const size_t at = out.find(c.sent);
        ASSERT_NE(std::string::npos, at) << Shown(out);
        EXPECT_NE(0, out.compare(at + c.sent.size(), 3, "\xE2\x80\x8D")) << Shown(out);
    }
}

TEST(TerminalDriver, CellsAnUncertainClusterMayCoverAreWrittenAgain)
{
    // A family is six columns wide in xterm: writing it again covers up to
    // six cells after its own two, which are then written again too.
    Screen s("xterm", "C.UTF-8", 12, 1);
    for (int x = 2; x < 12; ++x)
        s.Set(x, 0, std::u16string(1, char16_t(u'a' + x)));
    s.Update();
    s.Set(0, 0, u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 3);
    std::string family;
    AppendUtf8(family, u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_BYTES("\e[36m" + family + "\e[3G\e[37mcdefgh\r", s.Update());
}

// tmux joins what follows a joiner to the cell on its left, so a change to
// or from a cluster of uncertain width writes the cell before it again.
TEST(TerminalDriver, TheCellBeforeAChangedUncertainClusterIsWrittenAgain)
{
    const std::u16string family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
    struct Case {
        const char* name;
        std::u16string before, after;
        bool rewritten;
    };
    const Case cases[] = {
        {"typed over a blank", u" ", family, true},
        {"deleted", family, u"Y", true},
        {"replaced by a flag", family, u"\U0001F1E8\U0001F1FF", true},
        {"letters", u"a", u"b", false},
        {"a wide character", u"a", u"\u6253", false},
    };
    for (const Case& c : cases) {
        Screen s("xterm", "C.UTF-8", 12, 1);
        s.Set(3, 0, u"X");
        s.Set(4, 0, c.before);
        s.Update();
        s.Set(4, 0, c.after);
        const std::string out = s.Update();
        EXPECT_EQ(c.rewritten, out.find('X') != std::string::npos) << c.name << ": " << Shown(out);
        EXPECT_EQ(c.rewritten, out.rfind("\e[4G", 0) == 0 || out.rfind("\e[3C", 0) == 0) << c.name << ": " << Shown(out);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clusters, UncertainWidths,
    ::testing::Values(UncertainCase{"Flag", u"\U0001F1E8\U0001F1FF", true, true},
                      UncertainCase{"ThumbWithSkinTone", u"\U0001F44D\U0001F3FD", true, true},
                      UncertainCase{"Family", u"\U0001F468\u200D\U0001F469\u200D\U0001F467", true, true},
                      UncertainCase{"ThaiSaraAm", u"\u0E01\u0E33", true, true},
                      UncertainCase{"HeartWithVariationSelector", u"\u2764\uFE0F", true, true},
                      UncertainCase{"LetterWithAccent", u"\u0430\u0301", false, true},
                      UncertainCase{"LetterWithTwoMarks", u"\u0443\u0301\u0308", false, true},
                      UncertainCase{"LoneRegionalIndicator", u"\U0001F1E8", true, true},
                      UncertainCase{"LoneSkinTone", u"\U0001F3FD", true, true},
                      UncertainCase{"LoneJoiner", u"\u200D", true, true},
                      UncertainCase{"LoneVariationSelector", u"\uFE0F", true, true},
                      UncertainCase{"Emoji", u"\U0001F600", false, false},
                      UncertainCase{"Wide", u"\u6253", false, false}, UncertainCase{"Letter", u"\u0436", false, false}),
    [](const ::testing::TestParamInfo<UncertainCase>& info) { return std::string(info.param.name); });

TEST(TerminalDriver, ConsKeepsTheLastCellFromScrolling)
{
    Screen s("cons25", "C", 4, 2);
    EXPECT_EQ(tmCons, TerminalKind);
    s.Update();
    s.Set(2, 1, u"y");
    s.Set(3, 1, u"z");
    EXPECT_BYTES("\e[2;4H\b" + kFirst + "z\b\e[1@y\e[H", s.Update());
    // Only the last cell changed: nothing is written for it.
    s.Set(3, 1, u"w");
    EXPECT_BYTES("", s.Update());
    // No CR LF on cons: the first column of the next row is addressed.
    s.Set(3, 0, u"a");
    s.Set(0, 1, u"b");
    EXPECT_BYTES("\e[3Ca\e[2Hb\e[H", s.Update());
}

TEST(TerminalDriver, ZeroSizeAndWideTerminals)
{
    {
        Screen s("xterm", "C.UTF-8", 0, 0);
        EXPECT_EQ(80, ScreenWidth);
        EXPECT_EQ(25, ScreenHeight);
        EXPECT_EQ(size_t(80 * 25), EnhancedVideoBuf.size());
        TVideoMode m{80, 25, true};
        EXPECT_FALSE(SetVideoMode(m)); // the terminal still reports 0 x 0
    }
    {
        Screen s("xterm", "C.UTF-8", 300, 10);
        EXPECT_EQ(240, ScreenWidth);
        EXPECT_EQ(10, ScreenHeight);
        s.Update(true);
    }
}

// A terminal may report any size up to 65535 x 65535; the screen uses at
// most kMaxScreenColumns x kMaxScreenRows of it, at start-up and when the
// terminal is resized, so the buffers stay small.
TEST(TerminalDriver, HugeReportedSizesAreCapped)
{
    struct Case {
        int columns, rows;
        int width, height;
    };
    const Case cases[] = {
        {65535, 65535, kMaxScreenColumns, kMaxScreenRows},
        {80, 5000, 80, kMaxScreenRows},
        {500, 1000, kMaxScreenColumns, 1000},
        {100, 999, 100, 999},
    };
    for (const Case& c : cases) {
        Screen s("xterm", "C.UTF-8", c.columns, c.rows);
        EXPECT_EQ(c.width, ScreenWidth) << c.columns << " x " << c.rows;
        EXPECT_EQ(c.height, ScreenHeight) << c.columns << " x " << c.rows;
        EXPECT_EQ(size_t(c.width) * size_t(c.height), EnhancedVideoBuf.size());
    }
    // Resized to a huge size: the mode the program asks for (the terminal's
    // size) is taken, capped.
    Screen s("xterm", "C.UTF-8", 80, 25);
    s.pty.Resize(300, 40000);
    TVideoMode m{300, 40000, true};
    EXPECT_TRUE(SetVideoMode(m));
    EXPECT_EQ(kMaxScreenColumns, ScreenWidth);
    EXPECT_EQ(kMaxScreenRows, ScreenHeight);
    EXPECT_EQ(size_t(kMaxScreenColumns) * kMaxScreenRows, EnhancedVideoBuf.size());
    ClearScreen(); // else the next update writes every cell
    s.pty.Drain();
    s.Set(3, kMaxScreenRows - 1, u"z");
    EXPECT_NE(std::string::npos, s.Update().find('z'));
}

TEST(TerminalDriver, CursorShapeIsSentOnlyOnChange)
{
    Screen s("xterm", "C.UTF-8", 4, 1);
    SetCursorType(crBlock);
    SetCursorType(crBlock);
    EXPECT_BYTES("\e[?12;25h", s.pty.Drain());
    SetCursorType(crHidden);
    SetCursorType(5); // unknown shapes are the normal cursor
    EXPECT_BYTES("\e[?25l\e[?12l\e[?25h", s.pty.Drain());
    EXPECT_EQ(5, GetCursorType());
}

TEST(TerminalDriver, LockedUpdatesWriteNothingUntilUnlocked)
{
    Screen s("xterm", "C.UTF-8", 4, 1);
    s.Update();
    LockScreenUpdate();
    LockScreenUpdate();
    s.Set(0, 0, u"a");
    EXPECT_BYTES("", s.Update());
    UnlockScreenUpdate();
    EXPECT_BYTES("", s.Update());
    UnlockScreenUpdate();
    UnlockScreenUpdate(); // already 0: stays 0
    EXPECT_EQ(0, GetLockScreenCount());
    EXPECT_BYTES(kFirst + "a\r", s.Update());
}

TEST(TerminalDriver, WholeUpdateIsOneWrite)
{
    Screen s("xterm-256color", "C.UTF-8", 240, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 240; ++x)
            s.Set(x, y, u"ж", uint8_t(16 + (x + y) % 200), uint8_t(y % 8));
    // The frame is larger than the terminal's buffer: read it meanwhile.
    size_t received = 0;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            std::string part = s.pty.Drain();
            received += part.size();
        }
    });
    unsigned long before = TermWriteCalls;
    UpdateScreen(false);
    unsigned long calls = TermWriteCalls - before;
    done = true;
    reader.join();
    received += s.pty.Drain().size();
    EXPECT_EQ(1u, calls);
    EXPECT_GT(received, size_t(240 * 60 * 2));
}

TEST(TerminalDriver, ShutdownLeavesAlternateScreenAndRestoresSettings)
{
    korvane::test::OutputStateGuard output;
    ScopedEnv term("TERM", "xterm");
    ScopedEnv lang("LANG", "C.UTF-8");
    PtyTerminal pty(20, 5, false);
    termios before = pty.Settings();
    InitEnhancedVideo();
    pty.Drain();
    DoneEnhancedVideo();
    // Wrap, switched off by every update, is on again for the shell.
    EXPECT_BYTES("\e[H\e[?12l\e[?25h\e[?12;25h\e[H\e[?7h\e[?2004l\e[?1049l", pty.Drain());
    termios after = pty.Settings();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
    EXPECT_FALSE(EnhancedVideoStarted());
}

// The locale variables that outrank LANG decide the output too.
TEST(TerminalDriver, LocaleVariablesChooseUtf8Output)
{
    const struct {
        const char *all, *ctype, *lang;
        uint16_t page;
    } cases[] = {{"C.UTF-8", nullptr, nullptr, cpUtf8}, {nullptr, "C.UTF-8", "C", cpUtf8},
                 {"C", nullptr, "C.UTF-8", cpLatin1}};
    for (const auto& c : cases) {
        ScopedEnv all("LC_ALL", c.all), ctype("LC_CTYPE", c.ctype);
        Screen s("xterm", c.lang, 10, 2);
        EXPECT_EQ(c.page, OutputCodePage) << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-");
    }
}

TEST(TerminalDriver, LinuxConsoleSingleByteSelectsCodePage437)
{
    Screen s("linux", "C", 10, 2);
    EXPECT_NE(std::string::npos, s.startup.find("\e%@\e(U\e[3h"));
    EXPECT_EQ(437, OutputCodePage);
    EXPECT_EQ(437, ActiveCodePage);
    s.Update();
    s.Set(0, 0, u"░");
    s.Set(1, 0, u"é");
    EXPECT_BYTES(kFirst + "\e[11ma\e[10m\x82\r", s.Update());
}

TEST(TerminalDriver, StandardInputNotATerminalFailsWithoutOutput)
{
    korvane::test::OutputStateGuard output;
    ScopedEnv term("TERM", "xterm");
    PtyTerminal pty(10, 2);
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    TerminalInputFd = fds[0];
    InitEnhancedVideo();
    EXPECT_EQ(errVioNotTerminal, ErrorCode);
    EXPECT_FALSE(EnhancedVideoStarted());
    EXPECT_EQ("", pty.Drain());
    close(fds[0]);
    close(fds[1]);
}

TEST(TerminalDriver, StandardOutputNotATerminalFails)
{
    korvane::test::OutputStateGuard output;
    ScopedEnv term("TERM", "xterm");
    PtyTerminal pty(10, 2);
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    TerminalOutputFd = fds[1];
    InitEnhancedVideo();
    EXPECT_EQ(errVioOutputNotTerminal, ErrorCode);
    EXPECT_FALSE(EnhancedVideoStarted());
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    char buf[16];
    EXPECT_EQ(-1, read(fds[0], buf, sizeof buf));
    close(fds[0]);
    close(fds[1]);
}

TEST(TerminalDriver, TermSelectsFamilyByPrefix)
{
    struct Case { const char* term; TTerminalTable table; } cases[] = {
        {nullptr, ttVt100}, {"dumb", ttVt100}, {"xterm-256color", ttXterm}, {"screen.linux", ttXterm},
        {"rxvt-unicode", ttXterm}, {"linux", ttLinux}, {"vt220", ttVt220}, {"vt100", ttVt100},
        {"cons25", ttCons}, {"ansi", ttAnsi}, {"beterm", ttBeterm}, {"konsole-256color", ttXterm},
        {"Xterm", ttVt100},
        // Terminals of today that speak xterm's sequences under names of
        // their own; "st" counts alone or with a suffix after "-".
        {"tmux-256color", ttXterm}, {"tmux", ttXterm}, {"alacritty", ttXterm}, {"foot", ttXterm},
        {"foot-extra", ttXterm}, {"st-256color", ttXterm}, {"st", ttXterm}, {"stterm", ttVt100},
        {"wezterm", ttXterm}, {"contour", ttXterm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table, TerminalTableFor(c.term)) << (c.term ? c.term : "(unset)");
}

TEST(ScreenFrontEnd, ResizeKeepsTopLeftCells)
{
    Screen s("xterm", "C.UTF-8", 80, 25);
    s.Set(79, 24, u"z");
    s.Set(0, 0, u"a");
    s.pty.Resize(100, 30);
    TVideoMode m{100, 30, true};
    ASSERT_TRUE(SetVideoMode(m));
    ASSERT_EQ(100, ScreenWidth);
    EXPECT_EQ(size_t(100 * 30), EnhancedVideoBuf.size());
    EXPECT_TRUE(s.At(0, 0).IsUnit(u'a'));
    EXPECT_TRUE(s.At(79, 24).IsUnit(u'z'));
    EXPECT_TRUE(s.At(80, 24) == TEnhancedVideoCell());
    EXPECT_TRUE(s.At(99, 29) == TEnhancedVideoCell());
    TVideoMode wrong{90, 30, true};
    EXPECT_FALSE(SetVideoMode(wrong));
}

TEST(ScreenFrontEnd, DriverCannotBeReplacedWhileStarted)
{
    Screen s("xterm", "C.UTF-8", 10, 2);
    TVideoDriver empty;
    EXPECT_FALSE(SetVideoDriver(empty));
    TVideoDriver current;
    GetVideoDriver(current);
    EXPECT_NE(nullptr, current.UpdateScreen);
}

TEST(ScreenFrontEnd, SystemEventsReportSizeChangesOnce)
{
    korvane::test::OutputStateGuard output;
    PtyTerminal pty(80, 25);
    InitSystemMsg();
    TSystemEvent e;
    EXPECT_FALSE(PollSystemMsg(e));
    pty.Resize(100, 40);
    ASSERT_TRUE(PollSystemMsg(e));
    EXPECT_EQ(SysResize, e.Msg);
    GetSystemMsg(e);
    EXPECT_EQ(SysResize, e.Msg);
    EXPECT_EQ(100, e.NewWidth);
    EXPECT_EQ(40, e.NewHeight);
    GetSystemMsg(e);
    EXPECT_EQ(SysNothing, e.Msg);
    pty.Resize(0, 0); // a zero size is not reported
    EXPECT_FALSE(PollSystemMsg(e));
    DoneSystemMsg();
    pty.Resize(90, 20);
    EXPECT_FALSE(PollSystemMsg(e));
}

TEST(ScreenFrontEnd, CodePagesAcceptOnlySingleByteOnes)
{
    Screen s("xterm", "C.UTF-8", 10, 2);
    ActivateCodePage(65001);
    EXPECT_EQ(437, GetActiveCodePage());
    ActivateCodePage(866);
    EXPECT_EQ(866, GetActiveCodePage());
    int32_t n = GetSupportedCodePageCount();
    ASSERT_GT(n, 4);
    bool has437 = false, has28591 = false;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) {
            EXPECT_LT(GetSupportedCodePage(i - 1), GetSupportedCodePage(i));
        }
        has437 |= GetSupportedCodePage(i) == 437;
        has28591 |= GetSupportedCodePage(i) == 28591;
    }
    EXPECT_TRUE(has437 && has28591);
}

TEST(TerminalDriver, WideClusterAtTheRightMarginLeavesTheColumnUnknown)
{
    // Terminals disagree on where the cursor stops after a wide cluster that
    // fills the last two columns, so the next move in that row is absolute.
    Screen s("xterm", "C.UTF-8", 6, 2);
    s.Update();
    s.Set(4, 0, u"打");
    CursorX = 2;
    EXPECT_BYTES("\e[4C" + kFirst + "\xE6\x89\x93\e[3G", s.Update());
    s.Set(4, 0, u"字");
    CursorX = 0;
    EXPECT_BYTES("\e[2C\xE5\xAD\x97\r", s.Update()); // from where the cursor was left
}

// ---- what the terminal is known to be in ----

namespace {

// Fills row y with one letter, so that every row differs from the others.
void FillRow(Screen& s, int y, char16_t letter)
{
    for (int x = 0; x < ScreenWidth; ++x)
        s.Set(x, y, std::u16string(1, letter));
}

} // namespace

TEST(TerminalState, OneChangedCellSendsOnlyItsMoveAndText)
{
    Screen s("xterm-256color", "C.UTF-8", 80, 25);
    s.Set(40, 10, u"a", 4, 1);
    s.Update();
    // The rendition, the cursor and wrap are known from the update before.
    s.Set(40, 10, u"b", 4, 1);
    EXPECT_BYTES("\e[11;41Hb\e[H", s.Update());
    EXPECT_BYTES("", s.Update());
}

TEST(TerminalState, ForgottenStateIsSetAgainAndEveryCellWritten)
{
    Screen s("xterm", "C.UTF-8", 4, 2);
    s.Set(0, 0, u"a", 2);
    s.Set(3, 1, u"z", 2);
    s.Update();
    InvalidateTerminalState();
    std::string out = s.Update();
    // From an unknown cursor, wrap and rendition, with every cell (the
    // blanks at the end of the first row erased).
    EXPECT_BYTES("\e[H\e[?7l\e[0;32;40ma\e[K\r\n   z\e[H", out);
    EXPECT_BYTES("", s.Update());
    // A cursor move after it starts from an unknown place too.
    InvalidateTerminalState();
    SetCursorPos(1, 0);
    EXPECT_BYTES("\e[1;2H", s.pty.Drain());
}

TEST(TerminalState, ClearScreenLeavesTheTerminalsOwnColours)
{
    Screen s("xterm", "C.UTF-8", 4, 1);
    s.Set(1, 0, u"x");
    s.Update();
    ClearScreen();
    s.pty.Drain();
    s.Set(1, 0, u"y");
    EXPECT_BYTES("\e[C\e[0;37;40my\r", s.Update());
}

TEST(TerminalState, ResizeWritesEveryCellAgain)
{
    Screen s("xterm", "C.UTF-8", 3, 2);
    s.Set(0, 0, u"a");
    s.Update();
    s.pty.Resize(4, 2);
    TVideoMode m{4, 2, true};
    ASSERT_TRUE(SetVideoMode(m));
    std::string out = s.Update();
    EXPECT_EQ(0u, out.find("\e[H\e[?7l\e[0;37;40ma")) << Shown(out);
}

TEST(TerminalState, RedrawnClustersCompareEqualInBytes)
{
    // A view drawing the same accented letters and emoji again must not
    // leave rows that only compare equal cell by cell.
    Screen s("xterm", "C.UTF-8", 6, 2);
    const std::u16string texts[] = {u"а\u0301", u"\U0001F600", u"e\u0302\u0323"};
    for (int i = 0; i < 3; ++i)
        s.Set(i, 1, texts[i]);
    s.Update();
    for (int i = 0; i < 3; ++i)
        s.Set(i, 1, texts[i]);
    EXPECT_BYTES("", s.Update());
    for (size_t i = 0; i < EnhancedVideoBuf.size(); ++i)
        EXPECT_TRUE(EnhancedVideoBuf[i].SameBytes(OldEnhancedVideoBuf[i])) << i;
}

// ---- moving bands ----

struct ScrollCase {
    const char* name;
    const char* term;
    const char* lang;
    int width, height;
    int top, bottom, shift; // rows [top, bottom) show the rows shift further down
    int drawn;              // the row drawn anew
    const char* expected;
};

class ScrollBandCases : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBandCases, MovedRowsAreShiftedOnTheTerminal)
{
    const ScrollCase& c = GetParam();
    Screen s(c.term, c.lang, c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        FillRow(s, y, char16_t(u'a' + y));
    s.Update();
    for (int y = c.top; y < c.bottom; ++y)
        FillRow(s, y, char16_t(u'a' + y + c.shift));
    FillRow(s, c.drawn, u'z');
    EXPECT_BYTES(c.expected, s.Update());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ScrollBandCases,
    ::testing::Values(
        // The whole screen up: one scroll, then the new last row (one
        // letter repeated, as xterm can).
        ScrollCase{"WholeScreen", "xterm", "C.UTF-8", 10, 5, 0, 4, 1, 4, "\e[S\e[5Hz\e[9b\e[H"},
        // Between static rows: line 2 deleted, line 5 inserted, so rows
        // 3-5 move up and row 6 stays.
        ScrollCase{"BetweenStaticRows", "xterm", "C.UTF-8", 10, 6, 1, 4, 1, 4,
                   "\e[2H\e[M\e[5H\e[L\rz\e[9b\e[H"},
        // Down on a vt100: reverse index at the top of a scroll region.
        ScrollCase{"DownOnVt100", "vt100", "C", 10, 6, 2, 5, -1, 1, "\e[2;5r\r\n\eM\e[r\r\nzzzzzzzzzz\e[H"},
        // Up on the Linux console: deleted and inserted lines as well.
        ScrollCase{"UpOnLinux", "linux", "C.UTF-8", 10, 6, 0, 4, 1, 4, "\e[H\e[M\e[5H\e[L\rzzzzzzzzzz\e[H"}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST(ScrollBands, OnlyFamiliesWithScrollRegionsScroll)
{
    struct Case { const char* term; bool scrolls; } cases[] = {
        {"xterm", true}, {"linux", true}, {"vt100", true}, {"vt220", true},
        {"ansi", false}, {"beterm", false}, {"cons25", false},
    };
    for (const Case& c : cases) {
        Screen s(c.term, "C", 10, 8);
        for (int y = 0; y < 8; ++y)
            FillRow(s, y, char16_t(u'a' + y));
        s.Update();
        for (int y = 0; y < 7; ++y)
            FillRow(s, y, char16_t(u'b' + y));
        FillRow(s, 7, u'z');
        std::string out = s.Update();
        // Without a scroll every one of the 80 cells is sent again.
        EXPECT_EQ(c.scrolls, out.size() < 40) << c.term << ": " << Shown(out);
    }
}

// ---- answers of the terminal ----

namespace {

// A terminal that runs the keyboard too, so that its answers are read.
class AnsweringTerminal {
public:
    AnsweringTerminal() : term_("TERM", "xterm-256color"), lang_("LANG", "C.UTF-8"), pty_(20, 4)
    {
        InitKeyboard();
        InitEnhancedVideo();
        startup = pty_.Drain();
    }
    ~AnsweringTerminal()
    {
        DoneEnhancedVideo();
        DoneKeyboard();
    }
    void Answer(std::string_view bytes) { ASSERT_EQ(ssize_t(bytes.size()), write(pty_.Master(), bytes.data(), bytes.size())); }
    // Reads what was typed; the first key that is not an answer, or none.
    TEnhancedKeyEvent ReadInput()
    {
        while (WaitForInput(200)) {
            TEnhancedKeyEvent e = GetEnhancedKeyEvent();
            if (!(e == NilEnhancedKeyEvent))
                return e;
        }
        return NilEnhancedKeyEvent;
    }
    std::string Update()
    {
        UpdateScreen(false);
        return pty_.Drain();
    }
    PtyTerminal& Pty() { return pty_; }
    std::string startup;

private:
    korvane::test::OutputStateGuard output_;
    ScopedEnv term_, lang_;
    PtyTerminal pty_;
};

} // namespace

TEST(TerminalAnswers, SynchronizedOutputOnlyAfterTheTerminalSaysYes)
{
    struct Case { const char* answer; bool on; } cases[] = {
        {"", false}, {"\e[?2026;1$y", true}, {"\e[?2026;2$y", true}, {"\e[?2026;0$y", false},
        {"\e[?2026;4$y", false}, {"\e[?2025;1$y", false},
    };
    for (const Case& c : cases) {
        AnsweringTerminal t;
        EXPECT_NE(std::string::npos, t.startup.find("\e[?2026$p\e[?69$p"));
        t.Answer(std::string(c.answer) + "x");
        // The answer is no key; the key typed after it comes through.
        EXPECT_EQ(u'x', t.ReadInput().UnicodeChar) << Shown(c.answer);
        EXPECT_EQ(c.on, SynchronizedOutput()) << Shown(c.answer);
        EnhancedVideoBuf[CellIndex(3, 1)].SetText(u"q");
        std::string out = t.Update();
        EXPECT_EQ(c.on, out.rfind("\e[?2026h", 0) == 0) << Shown(out);
        EXPECT_EQ(c.on, out.size() > 8 && out.compare(out.size() - 8, 8, "\e[?2026l") == 0) << Shown(out);
        // Nothing to send: no empty frame either.
        EXPECT_BYTES("", t.Update());
    }
}

TEST(TerminalAnswers, AnswerSplitAcrossReadsIsStillTaken)
{
    AnsweringTerminal t;
    t.Answer("\e[?20");
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        t.Answer("26;2$y\e[?69;2$yk");
    });
    TEnhancedKeyEvent e = t.ReadInput();
    later.join();
    if (e == NilEnhancedKeyEvent)
        e = t.ReadInput();
    EXPECT_EQ(u'k', e.UnicodeChar);
    EXPECT_TRUE(SynchronizedOutput());
    EXPECT_TRUE(LeftRightMarginsUsable());
}

TEST(TerminalAnswers, NoRequestWhileTheInputEchoes)
{
    // Without the keyboard in raw mode an answer would be echoed onto the
    // screen, so nothing is asked.
    Screen s("xterm-256color", "C.UTF-8", 10, 2);
    EXPECT_EQ(std::string::npos, s.startup.find("$p"));
    EXPECT_FALSE(SynchronizedOutput());
}

TEST(TerminalDriver, EmergencyRestoreEndsWhatAnUpdateCutOffLeavesOn)
{
    // A frame cut off half-way leaves synchronized output, a scroll region
    // or margins on: the emergency restore switches them off first.
    struct Case { const char* term; const char* start; } cases[] = {
        {"xterm-256color", "\e[?2026l\e[r\e[?69l\e[0m"}, {"linux", "\e[r\e[0m"}, {"ansi", "\e[0m"},
    };
    for (const Case& c : cases) {
        Screen s(c.term, "C.UTF-8", 10, 3);
        TermEmergencyRestore();
        std::string out = s.pty.Drain();
        EXPECT_EQ(0u, out.find(c.start)) << c.term << ": " << Shown(out);
    }
}
