// The frame of a window on the in-memory screen: its three looks, the title
// room and the number, framed-child junctions, and the mouse on its icons,
// its top row and its resize corner.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "views/frame.h"
#include "views/window.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// With no palette above the window, a frame colour comes out as the blue
// window's application index: passive 8, active 9, icons 10.
const std::map<char, uint8_t> kFrameLegend = {{'p', 0x08}, {'a', 0x09}, {'i', 0x0A}, {'b', 0x17}};

std::u16string Row(ViewScene& s, int y, int x = 0, int w = 30) { return Columns(s.screen, x, y, w); }

struct FrameScene {
    explicit FrameScene(TRect bounds = TRect(0, 0, 30, 10), std::u16string title = u"Test", int number = 1)
        : s(50, 20)
    {
        s.AddBackground();
        win = s.Add(new TWindow(bounds, std::move(title), number));
    }
    ViewScene s;
    TWindow* win;
};

TEST(Frame, ThirtyByTenTestWindowInItsThreeLooks)
{
    FrameScene f;
    // Selected: double line, icons, title centred with a blank on each side.
    EXPECT_EQ(Row(f.s, 0), u"╔═[■]═══════ Test ═════1═[↑]═╗");
    EXPECT_EQ(f.s.screen.Attrs(0, kFrameLegend).substr(0, 30), "aaaiaaaaaaaaaaaaaaaaaaaaaaiaaa");
    EXPECT_EQ(Row(f.s, 1), u"║                            ║");
    EXPECT_EQ(Row(f.s, 9), u"╚═══════════════════════════─┘");
    EXPECT_EQ(f.s.screen.Attrs(9, kFrameLegend).substr(0, 30), std::string(28, 'a') + "ii");

    // Another window selected: single line, passive colour, no icons, the
    // title and the number kept.
    f.s.Add(new TWindow(TRect(35, 0, 50, 6), u"Other", 2));
    EXPECT_FALSE(f.win->GetState(sfActive));
    EXPECT_EQ(Row(f.s, 0), u"┌─────────── Test ─────1─────┐");
    EXPECT_EQ(f.s.screen.Attrs(0, kFrameLegend).substr(0, 30), std::string(30, 'p'));
    EXPECT_EQ(Row(f.s, 9), u"└────────────────────────────┘");

    // Dragging (selected again): single line in the icon colour.
    f.win->Select();
    f.win->SetState(sfDragging, true);
    EXPECT_EQ(Row(f.s, 0), u"┌─[■]─────── Test ─────1─[↑]─┐");
    EXPECT_EQ(f.s.screen.Attrs(0, kFrameLegend).substr(0, 30), std::string(30, 'i'));
    f.win->SetState(sfDragging, false);
    EXPECT_EQ(Row(f.s, 0), u"╔═[■]═══════ Test ═════1═[↑]═╗");
}

TEST(Frame, TitleRoomNumberAndIcons)
{
    const struct {
        const char* name;
        int width;
        uint8_t flags;
        int number;
        std::u16string title;
        std::u16string row0;
    } cases[] = {
        // Room 30 - 10 - 6 - 4 = 10 code units, then at most 20 cells.
        {"LongTitleCutToTheRoom", 30, 0x0F, 1, u"ABCDEFGHIJKLMNOP", u"╔═[■]════ ABCDEFGHIJ ══1═[↑]═╗"},
        // No icons and no number: room 10; the digit goes to W - 3 without zoom.
        {"NoIconsNoNumber", 20, 0x00, 0, u"ABCDEFGHIJKLMNO", u"╔═══ ABCDEFGHIJ ═══╗"},
        {"NumberWithoutZoom", 24, wfClose, 7, u"T", u"╔═[■]═════ T ════════7═╗"},
        // Minimum width with icons and a number: no room, no title.
        {"NoRoomNoTitle", 16, 0x0F, 3, u"Test", u"╔═[■]════3═[↑]═╗"},
        // Wide characters: cut to W - 10 cells, never half of one.
        {"WideTitleCutInCells", 19, 0x00, 0, u"打打打打打打打", u"╔═══ 打打打打  ═══╗"},
        {"SurrogatePairNotSplit", 20, 0x00, 0, u"abcdefghi\U0001F600x", u"╔═══ abcdefghi ════╗"},
    };
    for (const auto& c : cases) {
        ViewScene s(c.width, 12);
        TWindow* w = new TWindow(TRect(0, 0, c.width, 10), c.title, c.number);
        w->Flags = c.flags;
        s.Add(w);
        EXPECT_EQ(Columns(s.screen, 0, 0, c.width), c.row0) << c.name;
    }
}

TEST(Frame, FramedChildrenGetABoxJoinedToTheBorder)
{
    const struct {
        const char* name;
        TRect child;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"Inside",
         TRect(5, 3, 15, 5),
         {u"╔═[■]══════════[↕]═╗", u"║                  ║", u"║   ┌──────────┐   ║", u"║   │xxxxxxxxxx│   ║",
          u"║   │xxxxxxxxxx│   ║", u"║   └──────────┘   ║", u"║                  ║", u"╚═════════════════─┘"}},
        {"AcrossTheWidth",
         TRect(1, 3, 19, 5),
         {u"╔═[■]══════════[↕]═╗", u"║                  ║", u"╟──────────────────╢", u"║xxxxxxxxxxxxxxxxxx║",
          u"║xxxxxxxxxxxxxxxxxx║", u"╟──────────────────╢", u"║                  ║", u"╚═════════════════─┘"}},
        // Over the border columns (the full width, or wider): the box still
        // ends in junctions at both borders.
        {"TheFullWidth",
         TRect(0, 3, 20, 5),
         {u"╔═[■]══════════[↕]═╗", u"║                  ║", u"╟──────────────────╢", u"xxxxxxxxxxxxxxxxxxxx",
          u"xxxxxxxxxxxxxxxxxxxx", u"╟──────────────────╢", u"║                  ║", u"╚═════════════════─┘"}},
        {"WiderThanTheWindow",
         TRect(-3, 3, 25, 5),
         {u"╔═[■]══════════[↕]═╗", u"║                  ║", u"╟──────────────────╢", u"xxxxxxxxxxxxxxxxxxxx",
          u"xxxxxxxxxxxxxxxxxxxx", u"╟──────────────────╢", u"║                  ║", u"╚═════════════════─┘"}},
        {"FromTheLeftToTheRightBorder",
         TRect(1, 3, 20, 5),
         {u"╔═[■]══════════[↕]═╗", u"║                  ║", u"╟──────────────────╢", u"║xxxxxxxxxxxxxxxxxxx",
          u"║xxxxxxxxxxxxxxxxxxx", u"╟──────────────────╢", u"║                  ║", u"╚═════════════════─┘"}},
        {"DownTheHeight",
         TRect(8, 1, 11, 7),
         {u"╔═[■]══╤═══╤═══[↕]═╗", u"║      │xxx│       ║", u"║      │xxx│       ║", u"║      │xxx│       ║",
          u"║      │xxx│       ║", u"║      │xxx│       ║", u"║      │xxx│       ║", u"╚══════╧═══╧══════─┘"}},
    };
    for (const auto& c : cases) {
        ViewScene s(20, 8);
        TWindow* w = new TWindow(TRect(0, 0, 20, 8), u"", wnNoNumber);
        FillView* child = new FillView(c.child, u'x', 0x07);
        child->Options |= ofFramed;
        w->Insert(child);
        s.Add(w);
        EXPECT_EQ(s.Texts(), c.rows) << c.name;
    }
    // The same box on an inactive window joins the single border.
    ViewScene s(20, 8);
    TWindow* w = new TWindow(TRect(0, 0, 20, 8), u"", wnNoNumber);
    FillView* child = new FillView(TRect(1, 3, 19, 5), u'x', 0x07);
    child->Options |= ofFramed;
    w->Insert(child);
    s.Add(w);
    w->SetState(sfActive, false);
    EXPECT_EQ(s.screen.Text(2), u"├──────────────────┤");
    // A hidden child gets no box.
    child->Hide();
    w->DrawView();
    EXPECT_EQ(s.screen.Text(2), u"│                  │");
}

// ---- The mouse -------------------------------------------------------------------

// Routes a press through the root, as the event loop does.
void Press(ViewScene& s, int x, int y, bool dbl = false)
{
    TEvent e = Mouse(evMouseDown, x, y, mbLeftButton, dbl);
    s.root->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
}

TEST(Frame, CloseIconClosesOnlyWhenReleasedOnIt)
{
    FrameScene f(TRect(5, 2, 35, 12));
    std::vector<std::u16string> shown;
    auto look = [&] { shown.push_back(Columns(f.s.screen, 7, 2, 3)); };
    // Press on the icon, move off, back on, off again, release off it.
    f.s.root->Script({Mouse(evMouseMove, 8, 2)});
    f.s.root->Do(look);
    f.s.root->Script({Mouse(evMouseMove, 8, 3)});
    f.s.root->Do(look);
    f.s.root->Script({Mouse(evMouseAuto, 9, 2)});
    f.s.root->Do(look);
    f.s.root->Script({Mouse(evMouseMove, 12, 2), Mouse(evMouseUp, 12, 2)});
    Press(f.s, 8, 2);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"[☼]", u"[■]", u"[☼]"}));
    EXPECT_EQ(Columns(f.s.screen, 7, 2, 3), u"[■]");
    EXPECT_EQ(f.s.root->TakePending().What, evNothing);
    EXPECT_EQ(f.win->Frame->FrameMode, fmNormal);

    // Released on it: cmClose for this window is put back.
    f.s.root->Script({Mouse(evMouseUp, 9, 2)});
    Press(f.s, 7, 2);
    const TEvent put = f.s.root->TakePending();
    EXPECT_EQ(put.What, evCommand);
    EXPECT_EQ(put.Command, cmClose);
    EXPECT_EQ(put.InfoPtr, f.win);
}

TEST(Frame, ZoomIconAndDoubleClickOnTheTopRowZoom)
{
    FrameScene f(TRect(5, 2, 35, 12));
    // The zoom icon at columns W - 5 .. W - 3: 30..32 on the screen.
    f.s.root->Script({Mouse(evMouseUp, 31, 2)});
    Press(f.s, 32, 2);
    TEvent put = f.s.root->TakePending();
    EXPECT_EQ(put.Command, cmZoom);
    EXPECT_EQ(put.InfoPtr, f.win);

    // A double click anywhere on the top row: no tracking.
    Press(f.s, 15, 2, true);
    put = f.s.root->TakePending();
    EXPECT_EQ(put.What, evCommand);
    EXPECT_EQ(put.Command, cmZoom);
    EXPECT_EQ(f.s.root->Remaining(), 0u);

    // The command zooms to the whole desk (the icon shows ↕), and again back.
    f.win->HandleEvent(put);
    EXPECT_EQ(f.win->GetBounds(), TRect(0, 0, 50, 20));
    EXPECT_EQ(Columns(f.s.screen, 45, 0, 3), u"[↕]");
    put = CommandEvent(cmZoom, f.win);
    f.win->HandleEvent(put);
    EXPECT_EQ(f.win->GetBounds(), TRect(5, 2, 35, 12));
    EXPECT_EQ(f.s.DiffFromFullRedraw(), "");
}

TEST(Frame, TopRowDragsTheWindowAndTheCornerResizesIt)
{
    FrameScene f(TRect(5, 2, 35, 12));
    // Moving by the title row: the window follows the offset of the pointer.
    f.s.root->Script({Mouse(evMouseMove, 16, 4), Mouse(evMouseMove, 20, 6), Mouse(evMouseUp, 21, 6)});
    Press(f.s, 15, 2);
    EXPECT_EQ(f.win->GetBounds(), TRect(11, 6, 41, 16));
    EXPECT_FALSE(f.win->GetState(sfDragging));
    EXPECT_EQ(f.s.DiffFromFullRedraw(), "");

    // The corner (the last two columns of the bottom row) resizes, down to
    // the minimum window size.
    f.s.root->Script({Mouse(evMouseMove, 44, 18), Mouse(evMouseUp, 44, 18)});
    Press(f.s, 40, 15);
    EXPECT_EQ(f.win->GetBounds(), TRect(11, 6, 45, 19));
    f.s.root->Script({Mouse(evMouseUp, 0, 0)});
    Press(f.s, 44, 18);
    EXPECT_EQ(f.win->Size, MinWinSize);
    EXPECT_EQ(f.s.DiffFromFullRedraw(), "");

    // Moves past the desk's edges keep a column and the top row inside.
    const struct {
        TPoint to;
        TPoint origin;
    } limits[] = {{{-40, 5}, {-15, 5}}, {{200, 5}, {49, 5}}, {{20, -9}, {20, 0}}, {{20, 99}, {20, 19}}};
    for (const auto& c : limits) {
        f.win->MoveTo(20, 5);
        f.s.root->Script({Mouse(evMouseUp, c.to.X + 10, c.to.Y)});
        Press(f.s, 30, 5);
        EXPECT_EQ(f.win->Origin, c.origin) << c.to.X << "," << c.to.Y;
    }
    EXPECT_EQ(f.s.DiffFromFullRedraw(), "");
}

TEST(Frame, InactiveIconsMoveAndOtherPressesDoNothing)
{
    FrameScene f(TRect(5, 2, 35, 12));
    // A press on the close icon of an inactive frame moves instead.
    f.win->Frame->SetState(sfActive, false);
    f.s.root->Script({Mouse(evMouseUp, 10, 4)});
    TEvent e = Mouse(evMouseDown, 8, 2);
    f.win->Frame->HandleEvent(e);
    EXPECT_EQ(f.s.root->TakePending().What, evNothing);
    EXPECT_EQ(f.win->Origin, (TPoint{7, 4}));

    // Wheel steps, presses inside the window and presses far off the
    // screen do nothing to an active frame.
    f.win->Frame->SetState(sfActive, true);
    f.win->Flags = wfClose | wfZoom; // no moving, no resizing
    const TEvent presses[] = {
        Mouse(evMouseDown, 9, 4, mbScrollWheelUp), Mouse(evMouseDown, 15, 8),
        Mouse(evMouseDown, -1000000, -1000000),    Mouse(evMouseDown, 1000000, 4),
        Mouse(evMouseDown, 2000000000, 2000000000)};
    for (TEvent p : presses) {
        f.win->Frame->HandleEvent(p);
        EXPECT_EQ(f.s.root->TakePending().What, evNothing);
    }
    EXPECT_EQ(f.win->GetBounds(), TRect(7, 4, 37, 14));
    EXPECT_EQ(f.s.root->Remaining(), 0u);
}

} // namespace
