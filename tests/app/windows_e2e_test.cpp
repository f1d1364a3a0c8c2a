// The window-manager test program in a tmux pane, driven by keys and SGR
// mouse reports typed into the pane, step by step; after each step the
// pane must show what the same program set-up draws on the in-memory screen
// after the same events: the same text in every cell and the same colours
// (foreground where the cell shows a character, background everywhere).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drivers/drawbuf.h"
#include "support/scripted_program.h"
#include "support/shown_screen.h"
#include "support/tmux_pane.h"
#include "support/xtermjs_pane.h"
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

// The expected screens: the in-memory program at the start and after each
// step.
std::vector<Shot> ExpectedShots(const std::vector<Step>& steps)
{
    std::vector<Shot> expected;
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
    return expected;
}

// Types each step into the pane and waits until shot(), what the pane
// shows, equals what the in-memory program drew; then quits.
template <class Pane, class Capture>
void DriveSteps(Pane& pane, Capture shot, const std::function<std::string()>& dump)
{
    const std::vector<Step> steps = Steps();
    const std::vector<Shot> expected = ExpectedShots(steps);
    ASSERT_EQ(expected.size(), steps.size() + 1);
    std::string diff;
    auto matches = [&](const Shot& want) {
        return PollUntil([&] {
            diff = Difference(want, shot());
            return diff.empty();
        });
    };
    ASSERT_TRUE(matches(expected[0])) << "start screen: " << diff << "\n" << dump();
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
        ASSERT_TRUE(matches(expected[i + 1])) << steps[i].name << ": " << diff << "\n" << dump();
    }
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}

TEST(WindowsE2E, EveryStepShowsWhatTheInMemoryScreenDraws)
{
    TmuxPane pane(KORVANE_WM_PATH, "xterm-256color", "C.UTF-8");
    DriveSteps(
        pane, [&] { return FromCapture(pane.ColouredRows()); }, [&] { return Dump(pane.Rows()); });
    pane.ExpectSettingsKept();
}

// The same steps in the headless xterm.js terminal, which answers the
// synchronized-output request: the updates arrive bracketed there.
TEST(WindowsE2E, XtermJsShowsWhatTheInMemoryScreenDraws)
{
    XtermJsPane pane(KORVANE_WM_PATH, "xterm-256color", "C.UTF-8");
    DriveSteps(pane, [&] { return FromXtermJs(pane.Screen()); }, [&] { return DumpXtermJs(pane.Screen()); });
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
