// The demo's test dialog in the real program in a tmux pane, tried as a user
// would: Alt+E, Enter opens it, a second one opens over it and Alt+F3 closes
// the selected one; typing and editing in an input line; check boxes, the
// list box and both scroll bars by keys and clicks; Tab and Shift+Tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/demo_pane.h"
#include "demo/test_dialog.h"
#include "terminal/unicode.h"

using namespace korvane::test;

namespace {

// Screen rows (counting from 0) and columns of the dialog's parts.
constexpr int kHBarRow = kTestDialogTop + 2;
constexpr int kLine1Row = kTestDialogTop + 10;
constexpr int kLine2Row = kTestDialogTop + 13;
constexpr int kListTop = kTestDialogTop + 8;
constexpr int kLineLeft = kTestDialogLeft + 5;

// A fresh test dialog on the start screen, its shadow aside.
bool ShowsTestDialog(const Screen& s)
{
    if (s[0] != kBar || s[24] != kStatus)
        return false;
    for (int y = 1; y < 24; ++y) {
        const int i = y - kTestDialogTop;
        const std::string want =
            i >= 0 && i < 16 ? Repeat("░", kTestDialogLeft) + kTestDialog[i] + Repeat("░", 3) : kPattern;
        if (s[size_t(y)] != want)
            return false;
    }
    return true;
}

struct Cursor {
    int x = -1, y = -1;
    bool shown = false;
};

Cursor CursorOf(TmuxPane& pane)
{
    const std::string r = pane.Tmux({"display", "-p", "-t", "demo", "#{cursor_x} #{cursor_y} #{cursor_flag}"}, true);
    Cursor c;
    int shown = 0;
    if (std::sscanf(r.c_str(), "%d %d %d", &c.x, &c.y, &shown) == 3)
        c.shown = shown == 1;
    return c;
}

// Row y of a dialog whose first input line shows field (up to 15 cells);
// the rest of the row is the list box's third row, "Third", and the bar.
std::string Line1Row(const std::string& field)
{
    const int width = korvane::StringDisplayWidth(korvane::Utf8ToUtf16(field));
    return Repeat("░", kTestDialogLeft) + "║    " + field + std::string(size_t(15 - width), ' ') +
           "      Third         ▒   ║░░░";
}

// The colour state (the SGR parameters in force, in order) where text
// first starts in a row captured with its escape sequences: the status
// line draws a disabled key in other colours than an enabled one.
std::string ColourAt(const std::string& coloured, const std::string& text)
{
    const size_t at = coloured.find(text);
    if (at == std::string::npos)
        return "none";
    std::vector<std::string> fg{"39"}, state; // foreground, then the others
    std::string bg = "49";
    for (size_t i = 0; i < at;) {
        if (coloured.compare(i, 2, "\x1b[") != 0) {
            ++i;
            continue;
        }
        const size_t end = coloured.find('m', i);
        if (end == std::string::npos || end > at)
            break;
        const std::string p = coloured.substr(i + 2, end - i - 2);
        if (p == "0" || p.empty()) {
            fg = {"39"};
            bg = "49";
            state.clear();
        } else if ((p.size() == 2 && (p[0] == '3' || p[0] == '9')) || p.rfind("38;", 0) == 0) {
            fg = {p};
        } else if ((p.size() == 2 && p[0] == '4') || (p.size() == 3 && p[0] == '1') || p.rfind("48;", 0) == 0) {
            bg = p;
        } else {
            state.push_back(p);
        }
        i = end + 1;
    }
    std::string r = fg[0] + ";" + bg;
    for (const std::string& p : state)
        r += ";" + p;
    return r;
}

// Opens a test dialog and waits for it.
void OpenTestDialog(DemoPane& pane, Screen& s)
{
    pane.Keys({"M-e", "Enter"});
    ASSERT_TRUE(pane.WaitFor(ShowsTestDialog, &s)) << Dump(s);
}

TEST(TestDialogE2E, OpensOverTheLastAndAltF3ClosesTheSelectedOne)
{
    for (const char* term : {"xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        DemoPane pane(term, "C.UTF-8");
        Screen s;
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        // The status keys' colours: "Alt+F3" against an enabled key's.
        auto altF3 = [&] { return ColourAt(pane.ColouredRows(24, 24), "Alt+F3"); };
        const std::string enabled = ColourAt(pane.ColouredRows(24, 24), "F4");
        EXPECT_NE(altF3(), enabled);

        // No window: Alt+F3 is drawn disabled and does nothing; the dialog
        // opened after it is the only one.
        pane.Keys({"M-F3"});
        OpenTestDialog(pane, s);
        EXPECT_EQ(altF3(), enabled);
        // Something typed marks the first dialog's first input line.
        pane.Keys({"Tab", "Tab"});
        pane.Type("first");
        ASSERT_TRUE(pane.WaitForRow(kLine1Row, Line1Row(" first"), &s)) << Dump(s);

        // A second dialog, new and empty, covers the first exactly.
        OpenTestDialog(pane, s);

        // Alt+F3 closes it: the first is back, selected (double border).
        pane.Keys({"M-F3"});
        ASSERT_TRUE(pane.WaitFor(
            [](const Screen& s) {
                return s[size_t(kLine1Row)] == Line1Row(" first") &&
                       s[size_t(kTestDialogTop)] == Repeat("░", kTestDialogLeft) + kTestDialog[0] + "░░░";
            },
            &s))
            << Dump(s);
        pane.Keys({"M-F3"});
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        EXPECT_NE(altF3(), enabled);

        pane.Keys({"M-x"});
        EXPECT_EQ(pane.ExitStatus(), 0);
        pane.ExpectSettingsKept();
    }
}

TEST(TestDialogE2E, TypingAndEditingInAnInputLine)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    OpenTestDialog(pane, s);
    pane.Keys({"Tab", "Tab"}); // from the button over the check boxes

    const std::string abc = "abcdefghijklmnopqrstuvwxyz";
    // Each step is text typed as it is, or keys by tmux's names; then what
    // the 15-cell line shows and the cursor's column. The line's text room
    // is 13 cells between its arrow columns.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        std::string shown;
        int cursor;
    } steps[] = {
        {"entered", "", {}, " ", 38},
        {"ASCII", "abc", {}, " abc", 41},
        {"Cyrillic", "Жук", {}, " abcЖук", 44},
        {"CJK, two cells each", "林檎", {}, " abcЖук林檎", 48},
        {"e and a combining acute: one cell", "e\u0301", {}, " abcЖук林檎e\u0301", 49},
        {"Backspace takes the cluster", "", {"BSpace"}, " abcЖук林檎", 48},
        {"an emoji", "😀", {}, " abcЖук林檎😀", 50},
        {"past the width: scrolled, left arrow", "xyz", {}, "<Жук林檎😀xyz", 50},
        {"Home: right arrow", "", {"Home"}, " abcЖук林檎😀x>", 38},
        {"Right", "", {"Right", "Right", "Right"}, " abcЖук林檎😀x>", 41},
        {"Shift+Right selects", "", {"S-Right", "S-Right"}, " abcЖук林檎😀x>", 43},
        {"Del deletes the selection", "", {"Delete"}, " abcк林檎😀xyz", 41},
        {"Ins: overwrite", "Q", {"Insert"}, " abcQ林檎😀xyz", 42},
        {"Ins again: insert", "R", {"Insert"}, " abcQR林檎😀xy>", 43},
        {"Shift+Home selects to the start, Backspace keeps it", "", {"S-Home", "BSpace"}, " abcQR林檎😀xy>", 38},
        {"Del without a selection", "", {"Right", "Delete"}, " acQR林檎😀xyz", 39},
        {"End: the first cell scrolls out", "", {"End"}, "<cQR林檎😀xyz", 50},
        {"Ctrl+Y empties", "", {"C-y"}, " ", 38},
        {"no more than 60 code units", abc + abc + abc, {"End"}, "<wxyzabcdefgh", 50},
        {"Home after the cut", "", {"Home"}, " abcdefghijklm>", 38},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        if (!st.keys.empty())
            pane.Keys(st.keys);
        if (!st.text.empty())
            pane.Type(st.text);
        Cursor c;
        const bool ok = pane.WaitFor(
            [&](const Screen& s) {
                c = CursorOf(pane);
                return s[size_t(kLine1Row)] == Line1Row(st.shown) && c.x == st.cursor && c.y == kLine1Row && c.shown;
            },
            &s);
        ASSERT_TRUE(ok) << "cursor " << c.x << "," << c.y << "\n" << Dump(s);
    }

    // A click puts the caret before the cluster under it; dragging selects.
    pane.Click(kLineLeft + 4, kLine1Row + 1); // on "c" (x and y count from 1)
    ASSERT_TRUE(PollUntil([&] { return CursorOf(pane).x == kLineLeft + 3; })) << CursorOf(pane).x;
    pane.Type("\x1b[<0;40;14M\x1b[<32;43;14M\x1b[<0;43;14m"); // from "b" to "e"
    pane.Keys({"Delete"});
    ASSERT_TRUE(pane.WaitForRow(kLine1Row, Line1Row(" aefghijklmnop>"), &s)) << Dump(s);

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}

// tmux joins whatever is printed after a joiner to the cell before, and
// typing a family emoji a code point at a time shows clusters that end in
// one; a changed cluster of uncertain width also has the cell before it
// written again. Typing "X👨‍👩‍👧Y" and deleting the family leaves "XY" and
// nothing of it.
TEST(TestDialogE2E, AFamilyEmojiTypedAndDeletedLeavesNothingBehind)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    OpenTestDialog(pane, s);
    pane.Keys({"Tab", "Tab"});
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    pane.Type("X" + family + "Y");
    ASSERT_TRUE(pane.WaitForRow(kLine1Row, Line1Row(" X" + family + "Y"), &s)) << Dump(s);
    pane.Keys({"Left", "BSpace"});
    ASSERT_TRUE(pane.WaitForRow(kLine1Row, Line1Row(" XY"), &s)) << Dump(s);
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}

// The part of row y from the first "from" to the next "to", both included.
std::string Between(const Screen& s, int y, const std::string& from, const std::string& to)
{
    const std::string& row = s[size_t(y)];
    const size_t a = row.find(from);
    const size_t b = a == std::string::npos ? a : row.find(to, a + from.size());
    return b == std::string::npos ? std::string() : row.substr(a, b + to.size() - a);
}

// The vertical bar's six cells, top to bottom: the character before the
// three blanks that end each list row inside the frame.
std::string VBar(const Screen& s)
{
    std::string bar;
    for (int y = kListTop; y < kListTop + 6; ++y) {
        const std::string& row = s[size_t(y)];
        const size_t end = row.rfind("   ║");
        if (end == std::string::npos || end < 3)
            return "";
        bar += row.substr(end - 3, 3); // every bar character is three bytes
    }
    return bar;
}

bool ListTopIs(const Screen& s, const std::string& item)
{
    return RowHas(s, kListTop, "║" + std::string(25, ' ') + item + " ");
}

TEST(TestDialogE2E, ControlsByKeysAndClicks)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    OpenTestDialog(pane, s);

    // Tab and Shift+Tab in the order of building: the button (no cursor),
    // the check boxes, the input lines, the list box, round again.
    const struct {
        const char* key;
        int x, y;
    } focus[] = {{"Tab", 39, 8}, {"Tab", 38, kLine1Row}, {"Tab", 38, kLine2Row}, {"BTab", 38, kLine1Row},
                 {"BTab", 39, 8}};
    for (const auto& f : focus) {
        pane.Keys({f.key});
        ASSERT_TRUE(PollUntil([&] {
            const Cursor c = CursorOf(pane);
            return c.shown && c.x == f.x && c.y == f.y;
        })) << f.key << " to " << f.x << "," << f.y;
    }

    // Check boxes: Space toggles the one with the cursor, a click the one
    // under it.
    pane.Keys({"Space", "Down", "Space"});
    ASSERT_TRUE(pane.WaitFor(
        [](const Screen& s) { return RowHas(s, 8, "║     [X] Test ") && RowHas(s, 9, "║     [X] Item 2 "); }, &s))
        << Dump(s);
    pane.Click(40, 9);
    ASSERT_TRUE(pane.WaitFor(
        [](const Screen& s) { return RowHas(s, 8, "║     [ ] Test ") && RowHas(s, 9, "║     [X] Item 2 "); }, &s))
        << Dump(s);

    // The list box by keys and clicks, its bar following (range 0..9, the
    // indicator on cells 1 to 4).
    pane.Keys({"Tab", "Tab", "Tab"});
    const struct {
        const char* name;
        std::vector<std::string> keys;
        std::vector<int> clickRows; // rows counting from 1, at column x
        int x;
        std::string top, bar, bottom;
    } list[] = {
        {"Down Down: item 2", {"Down", "Down"}, {}, 0, "Зебра", "▲▒■▒▒▼", ""},
        {"PgDn: item 8", {"NPage"}, {}, 0, "Peach", "▲▒▒▒■▼", ""},
        {"Ctrl+PgDn: the last item", {"C-NPage"}, {}, 0, "За́ек", "▲▒▒▒■▼", "Last item"},
        {"Home: the top item, 4", {"Home"}, {}, 0, "За́ек", "▲▒■▒▒▼", ""},
        {"PgUp: item 0", {"PPage"}, {}, 0, "Зебра", "▲■▒▒▒▼", ""},
        {"End: the bottom item, 5", {"End"}, {}, 0, "Зебра", "▲▒▒■▒▼", ""},
        {"click on the third row: item 2", {}, {kListTop + 3}, 60, "Зебра", "▲▒■▒▒▼", ""},
        {"the down arrow, six times: item 8", {}, {17, 17, 17, 17, 17, 17}, 73, "Peach", "▲▒▒▒■▼", ""},
        {"the page area above the indicator: item 3", {}, {13}, 73, "Peach", "▲▒■▒▒▼", ""},
        {"the up arrow, three times: item 0", {}, {12, 12, 12}, 73, "Зебра", "▲■▒▒▒▼", ""},
        {"the page area below the indicator: item 5", {}, {16}, 73, "Зебра", "▲▒▒■▒▼", ""},
    };
    for (const auto& st : list) {
        SCOPED_TRACE(st.name);
        if (!st.keys.empty())
            pane.Keys(st.keys);
        for (int y : st.clickRows)
            pane.Click(st.x, y);
        ASSERT_TRUE(pane.WaitFor(
            [&](const Screen& s) {
                return ListTopIs(s, st.top) && VBar(s) == st.bar &&
                       (st.bottom.empty() || RowHas(s, kListTop + 5, "║" + std::string(25, ' ') + st.bottom + " "));
            },
            &s))
            << "bar " << VBar(s) << "\n" << Dump(s);
    }
    // Dragging its indicator from cell 3 to the down arrow, past the
    // indicator's last cell: the last item, shown at the bottom.
    pane.Type("\x1b[<0;73;15M\x1b[<32;73;16M\x1b[<32;73;17M\x1b[<0;73;17m");
    ASSERT_TRUE(pane.WaitFor(
        [](const Screen& s) {
            return ListTopIs(s, "За́ек") && VBar(s) == "▲▒▒▒■▼" &&
                   RowHas(s, kListTop + 5, "║" + std::string(25, ' ') + "Last item ");
        },
        &s))
        << Dump(s);

    // The horizontal bar, 0..100 at 50: dragging its indicator from cell 7
    // to cell 12 (of cells 1 .. 13) gives 92, ten clicks on the right arrow
    // 100, eleven on the page area left of the indicator 89.
    const struct {
        const char* name;
        std::string input;
        int clicks, x;
        std::string bar;
    } hbar[] = {
        {"drag", "\x1b[<0;45;6M\x1b[<32;48;6M\x1b[<32;50;6M\x1b[<0;50;6m", 0, 0, "◄▒▒▒▒▒▒▒▒▒▒▒■▒►"},
        {"right arrow", "", 10, 52, "◄▒▒▒▒▒▒▒▒▒▒▒▒■►"},
        {"page area", "", 11, 40, "◄▒▒▒▒▒▒▒▒▒▒▒■▒►"},
    };
    for (const auto& st : hbar) {
        SCOPED_TRACE(st.name);
        if (!st.input.empty())
            pane.Type(st.input);
        for (int i = 0; i < st.clicks; ++i)
            pane.Click(st.x, kHBarRow + 1);
        ASSERT_TRUE(pane.WaitFor([&](const Screen& s) { return Between(s, kHBarRow, "◄", "►") == st.bar; }, &s))
            << Between(s, kHBarRow, "◄", "►") << "\n" << Dump(s);
    }

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

} // namespace
