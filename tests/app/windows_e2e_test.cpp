// The window-manager test program in a tmux pane, driven by keys and SGR
// mouse reports typed into the pane, step by step; after each step the
// pane must show what the same program set-up draws on the in-memory screen
// after the same events: the same text in every cell and the same colours
// (foreground where the cell shows a character, background everywhere).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/drawbuf.h"
#include "support/scripted_program.h"
#include "support/tmux_pane.h"
#include "terminal/unicode.h"
#include "wm/wmscene.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// The same program in memory: the application's tile and cascade commands
// on a scripted program.
class TWmProgram : public TScriptedProgram {
public:
    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = NewWmMenuBar(r);
    }
    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = NewWmStatusLine(r);
    }
    void HandleEvent(TEvent& event) override
    {
        TScriptedProgram::HandleEvent(event);
        if (event.What == evCommand && (event.Command == cmTile || event.Command == cmCascade)) {
            if (event.Command == cmTile)
                Desktop->Tile(Desktop->GetExtent());
            else
                Desktop->Cascade(Desktop->GetExtent());
            ClearEvent(event);
        }
    }
};

// ---- Screens as a terminal shows them ----------------------------------------------

// One displayed character: a cluster with its colours as terminal colour
// numbers (0..15 in the terminal's order; -1 the default).
struct Shown {
    std::u16string text;
    int fg = -1, bg = -1;
};
using Shot = std::vector<std::vector<Shown>>;

// Colour numbers of the cell colours (black, blue, green, cyan, red,
// magenta, brown, light grey, then the bright ones) in the terminal's order.
int TerminalColour(int c)
{
    static const int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[c & 7] + (c & 8);
}

Shot FromMemory()
{
    Shot shot;
    for (unsigned y = 0; y < ScreenHeight; ++y) {
        std::vector<Shown> row;
        for (unsigned x = 0; x < ScreenWidth; ++x) {
            const TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(x, y)];
            row.push_back({c.Text(), TerminalColour(c.ForegroundColor()), TerminalColour(c.BackgroundColor())});
            if (ClusterWidth(c.TextView()) == 2)
                ++x;
        }
        shot.push_back(std::move(row));
    }
    return shot;
}

// Reads capture-pane -e output: UTF-8 text and SGR sequences, the colours
// carried on from one row to the next as tmux writes them.
Shot FromCapture(const std::string& capture)
{
    Shot shot;
    int fg = -1, bg = -1;
    size_t i = 0;
    std::string line;
    auto flushText = [&](std::vector<Shown>& row) {
        const std::u16string text = Utf8ToUtf16(line);
        line.clear();
        ForEachCluster(text, [&](std::u16string_view c) { row.push_back({std::u16string(c), fg, bg}); });
    };
    std::vector<Shown> row;
    while (i < capture.size()) {
        const char ch = capture[i];
        if (ch == '\n') {
            flushText(row);
            shot.push_back(std::move(row));
            row.clear();
            ++i;
            continue;
        }
        if (ch == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            flushText(row);
            size_t end = capture.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
            if (end == std::string::npos)
                break;
            if (capture[end] == 'm') {
                std::vector<int> params;
                std::string p = capture.substr(i + 2, end - i - 2);
                size_t at = 0;
                do {
                    const size_t semi = p.find(';', at);
                    params.push_back(std::atoi(p.substr(at, semi - at).c_str()));
                    at = semi == std::string::npos ? semi : semi + 1;
                } while (at != std::string::npos);
                for (size_t k = 0; k < params.size(); ++k) {
                    const int v = params[k];
                    if (v == 0) {
                        fg = bg = -1;
                    } else if (v >= 30 && v <= 37) {
                        fg = v - 30;
                    } else if (v >= 90 && v <= 97) {
                        fg = v - 90 + 8;
                    } else if (v == 39) {
                        fg = -1;
                    } else if (v >= 40 && v <= 47) {
                        bg = v - 40;
                    } else if (v >= 100 && v <= 107) {
                        bg = v - 100 + 8;
                    } else if (v == 49) {
                        bg = -1;
                    } else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == 5) {
                        (v == 38 ? fg : bg) = params[k + 2];
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        line += ch;
        ++i;
    }
    flushText(row);
    if (!row.empty())
        shot.push_back(std::move(row));
    shot.resize(25);
    return shot;
}

std::string Utf8(const std::u16string& s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

std::string RowText(const std::vector<Shown>& row)
{
    std::u16string s;
    for (const Shown& c : row)
        s += c.text;
    while (!s.empty() && s.back() == u' ')
        s.pop_back();
    return Utf8(s);
}

// Empty when the pane shows the expected screen; else the first difference.
std::string Difference(const Shot& expected, const Shot& pane)
{
    for (size_t y = 0; y < expected.size(); ++y) {
        const auto& want = expected[y];
        const auto& got = pane[y];
        if (RowText(want) != RowText(got))
            return "row " + std::to_string(y) + " text\n  want: " + RowText(want) + "\n  pane: " + RowText(got);
        for (size_t x = 0; x < got.size() && x < want.size(); ++x) {
            const bool blank = want[x].text == u" ";
            if (want[x].bg != got[x].bg || (!blank && want[x].fg != got[x].fg))
                return "row " + std::to_string(y) + " cell " + std::to_string(x) + " \"" + Utf8(want[x].text) +
                       "\" colours: want " + std::to_string(want[x].fg) + "/" + std::to_string(want[x].bg) +
                       ", pane " + std::to_string(got[x].fg) + "/" + std::to_string(got[x].bg);
        }
    }
    return {};
}

// ---- Steps ----------------------------------------------------------------------------

// One input, as typed into the pane and as the event the program reads.
struct Input {
    std::string key;   // a tmux key name, or
    std::string bytes; // bytes typed as they are
    TEvent event;
};

Input Key(const std::string& name, uint16_t code, uint8_t shift = 0) { return {name, "", KeyDown(code, shift)}; }

// SGR mouse reports of the left button; x and y count from 0.
std::string At(int x, int y) { return std::to_string(x + 1) + ";" + std::to_string(y + 1); }
Input Press(int x, int y, bool dbl = false)
{
    return {"", "\x1b[<0;" + At(x, y) + "M", Mouse(evMouseDown, x, y, mbLeftButton, dbl)};
}
Input Move(int x, int y) { return {"", "\x1b[<32;" + At(x, y) + "M", Mouse(evMouseMove, x, y)}; }
Input Release(int x, int y) { return {"", "\x1b[<0;" + At(x, y) + "m", Mouse(evMouseUp, x, y)}; }

struct Step {
    const char* name;
    std::vector<Input> inputs;
};

const uint8_t kShift = kbLeftShift | kbRightShift; // a terminal does not tell the sides apart

std::vector<Step> Steps()
{
    // Screen places at the start (desktop rows are one lower): window 1 at
    // (2, 2)-(32, 12), 2 at (10, 5)-(45, 16), 3 at (30, 3)-(70, 13), 4 at
    // (45, 11)-(75, 21), 4 in front.
    return {
        {"Alt+2 selects window 2", {Key("M-2", GetAltCode(u'2'), kbAltShift)}},
        {"Alt+9 selects nothing", {Key("M-9", GetAltCode(u'9'), kbAltShift)}},
        {"a click selects window 1", {Press(3, 3), Release(3, 3)}},
        {"dragging the title row moves it", {Press(20, 2), Move(21, 3), Move(24, 5), Move(28, 6), Release(28, 6)}},
        {"the corner resizes it", {Press(39, 15), Move(42, 17), Move(50, 19), Release(50, 19)}},
        {"the zoom icon zooms it", {Press(47, 6), Release(47, 6)}},
        {"a double click on the top row restores it", {Press(30, 1), Release(30, 1), Press(30, 1, true), Release(30, 1)}},
        {"press on the close icon, move off, release: nothing", {Press(13, 6), Move(13, 7), Move(20, 9), Release(20, 9)}},
        {"the close icon closes it", {Press(12, 6), Release(12, 6)}},
        {"F6 selects the next window", {Key("F6", kbF6)}},
        {"Shift+F6 sends it behind the others", {Key("S-F6", kbShiftF6, kShift)}},
        {"F5 zooms by keyboard", {Key("F5", kbF5)}},
        {"F5 again restores", {Key("F5", kbF5)}},
        {"Ctrl+F5 and the arrows move and resize",
         {Key("C-F5", kbCtrlF5, kbCtrlShift), Key("Right", kbRight), Key("Right", kbRight), Key("S-Right", kbRight, kShift),
          Key("Down", kbDown), Key("S-Down", kbDown, kShift), Key("Enter", kbEnter)}},
        {"Alt+F3 closes the selected window", {Key("M-F3", kbAltF3, kbAltShift)}},
        {"Window, Tile", {Key("M-w", GetAltCode(u'W'), kbAltShift), Key("t", u't')}},
        {"Window, Cascade", {Key("M-w", GetAltCode(u'W'), kbAltShift), Key("a", u'a')}},
        {"a click on the rear window's border selects it", {Press(0, 10), Release(0, 10)}},
        {"dragging past the bottom right keeps the top row and a column inside",
         {Press(10, 1), Move(40, 12), Move(79, 24), Release(79, 24)}},
        {"dragging past the left edge keeps a column inside", {Press(75, 23), Move(30, 23), Move(0, 23), Release(0, 23)}},
    };
}

TEST(WindowsE2E, EveryStepShowsWhatTheInMemoryScreenDraws)
{
    const std::vector<Step> steps = Steps();

    // The expected screens: the in-memory program after each step.
    std::vector<Shot> expected;
    {
        ProgramScene<TWmProgram> scene;
        OpenWmWindows(Desktop);
        scene.program->Do([&] { expected.push_back(FromMemory()); });
        for (const Step& step : steps) {
            for (const Input& in : step.inputs)
                scene.program->Script(in.event);
            scene.program->Do([&] { expected.push_back(FromMemory()); });
        }
        scene.program->Script(KeyDown(kbAltX, kbAltShift));
        scene.program->Run();
        EXPECT_EQ(scene.program->Remaining(), 0u);
    }
    ASSERT_EQ(expected.size(), steps.size() + 1);

    TmuxPane pane(KORVANE_WM_PATH, "xterm-256color", "C.UTF-8");
    std::string diff;
    auto matches = [&](const Shot& want) {
        return PollUntil([&] {
            diff = Difference(want, FromCapture(pane.ColouredRows()));
            return diff.empty();
        });
    };
    ASSERT_TRUE(matches(expected[0])) << "start screen: " << diff << "\n" << Dump(pane.Rows());
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string bytes;
        for (const Input& in : steps[i].inputs) {
            if (!in.bytes.empty()) {
                bytes += in.bytes;
                continue;
            }
            if (!bytes.empty())
                pane.Type(bytes);
            bytes.clear();
            pane.Keys({in.key});
        }
        if (!bytes.empty())
            pane.Type(bytes);
        ASSERT_TRUE(matches(expected[i + 1])) << steps[i].name << ": " << diff << "\n" << Dump(pane.Rows());
    }
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

} // namespace

// A terminal resize during a keyboard move (Ctrl+F5, then arrows) is
// fitted at once, while the move still runs, and the move goes on.
TEST(WindowsE2E, AResizeDuringAKeyboardMoveIsFittedAtOnce)
{
    TmuxPane pane(KORVANE_WM_PATH, "xterm-256color", "C.UTF-8");
    auto statusOnLastRow = [](size_t rows) {
        return [rows](const Screen& s) { return s.size() == rows && s[rows - 1].rfind(" Alt-X Exit", 0) == 0; };
    };
    Screen s;
    ASSERT_TRUE(pane.WaitFor(statusOnLastRow(25), &s)) << Dump(s);
    pane.Keys({"C-F5", "Right"});
    pane.Resize(60, 20);
    EXPECT_TRUE(pane.WaitFor(statusOnLastRow(20), &s)) << Dump(s);
    pane.Keys({"Left", "Enter"});
    pane.Resize(70, 22);
    EXPECT_TRUE(pane.WaitFor(statusOnLastRow(22), &s)) << Dump(s);
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}
