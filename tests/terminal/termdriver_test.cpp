// Exact output of the escape-sequence screen driver on a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

#include "support/pty_terminal.h"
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
    EXPECT_BYTES("\e[?1049h\e[H\e[?12l\e[?25h\e[?12;25h\e[?12l\e[?25h\e(B\e)0\e[0m\e[H\e[2J", s.startup);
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
    [](const ::testing::TestParamInfo<ColourCase>& info) {
        std::string name = std::string(info.param.term) + "_" + std::to_string(info.param.fg) + "_on_" +
                           std::to_string(info.param.bg) + "_attrs_" + std::to_string(info.param.attrs);
        return name;
    });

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
        std::string move = uncertain ? "\e[" + std::to_string(w + 1) + "G" : "";
        EXPECT_BYTES(kFirst + shown + move + "b\r", s.Update()) << term;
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
    ScopedEnv term("TERM", "xterm");
    ScopedEnv lang("LANG", "C.UTF-8");
    PtyTerminal pty(20, 5, false);
    termios before = pty.Settings();
    InitEnhancedVideo();
    pty.Drain();
    DoneEnhancedVideo();
    // Wrap, switched off by every update, is on again for the shell.
    EXPECT_BYTES("\e[H\e[?12l\e[?25h\e[?12;25h\e[H\e[?7h\e[?1049l", pty.Drain());
    termios after = pty.Settings();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
    EXPECT_FALSE(EnhancedVideoStarted());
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
