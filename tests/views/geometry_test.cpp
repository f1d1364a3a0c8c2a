// View defaults, bounds arithmetic, grow modes, size limits, dragging by
// keyboard and mouse, and the set of enabled commands.
#include <gtest/gtest.h>

#include <string>

#include "support/screen_fixture.h"
#include "views/clipboard.h"
#include "views/commandset.h"
#include "views/editor.h"
#include "views/group.h"
#include "views/view.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Keeps the process-wide command state of one test from leaking into others.
} // namespace

// Expected masks and flags are spelled as numbers rather than named constants, so a constant whose
// value shifts makes the test fail instead of moving the expectation along with it.
TEST(ViewDefaults, FreshViewAndGroup)
{
    TView v(TRect(1, 2, 11, 7));
    EXPECT_EQ(v.State, 0x0001);
    EXPECT_EQ(v.DragMode, 0x20);
    EXPECT_EQ(v.EventMask, 0x0111);
    EXPECT_EQ(v.Options, 0);
    EXPECT_EQ(v.GrowMode, 0);
    EXPECT_EQ(v.HelpCtx, hcNoContext);
    EXPECT_EQ(v.FillChar, ' ');
    EXPECT_EQ(v.Origin, (TPoint{1, 2}));
    EXPECT_EQ(v.Size, (TPoint{10, 5}));
    EXPECT_EQ(v.GetExtent(), TRect(0, 0, 10, 5));
    EXPECT_EQ(v.Execute(), cmCancel);

    TGroup g(TRect(0, 0, 30, 10));
    EXPECT_EQ(g.Options, 0x0041);
    EXPECT_EQ(g.EventMask, 0xFFFF);
    EXPECT_EQ(g.Clip, TRect(0, 0, 30, 10));
    EXPECT_EQ(g.First(), nullptr);

    // These six are process-wide variables, not constants, and the next test assigns every one of
    // them. The checks hold only while whoever changes them puts them back.
    EXPECT_EQ(ShadowSize, (TPoint{2, 1}));
    EXPECT_EQ(ShadowAttr, 0x08);
    EXPECT_EQ(ErrorAttr, 0xCF);
    EXPECT_EQ(MinWinSize, (TPoint{16, 6}));
    EXPECT_EQ(PositionalEvents, 0x000F);
    EXPECT_EQ(FocusedEvents, 0x0110);
}

// Each variable first gets a value different from its default, so a variable the reset forgets
// shows up as a failed check.
TEST(ViewDefaults, ResetViewStatePutsBackWhatAProgramChanged)
{
    TView top(TRect(0, 0, 5, 5));
    ShadowSize = TPoint{1, 1};
    ShadowAttr = 0x70;
    ErrorAttr = 0x01;
    PositionalEvents = 0;
    FocusedEvents = 0;
    MinWinSize = TPoint{3, 3};
    ShowMarkers = true;
    SpecialChars[0] = u'>';
    // top is a local view, so the reset also has to clear this pointer before top goes out of
    // scope, or it would dangle into later tests.
    TheTopView = &top;
    // The editors' search and the clipboard belong to the layer too.
    CommandStateGuard commands;
    // The lambda captures nothing, which lets it convert to the plain function pointer that is
    // compared with DefaultEditorDialog below.
    EditorDialog = [](int, void*) -> uint16_t { return cmOK; };
    EditorSearch.Find = u"needle";
    EditorSearch.Options = efCaseSensitive;
    SetClipboardText(std::string_view("cut"));

    ResetViewState();
    EXPECT_EQ(ShadowSize, (TPoint{2, 1}));
    EXPECT_EQ(ShadowAttr, 0x08);
    EXPECT_EQ(ErrorAttr, 0xCF);
    EXPECT_EQ(PositionalEvents, 0x000F);
    EXPECT_EQ(FocusedEvents, 0x0110);
    EXPECT_EQ(MinWinSize, (TPoint{16, 6}));
    EXPECT_FALSE(ShowMarkers);
    // The length is given explicitly, so exactly six characters are compared, the two trailing
    // blanks included, and no terminator is needed.
    EXPECT_EQ(std::u16string(SpecialChars, 6), u"\u00BB\u00AB\u2192\u2190  ");
    EXPECT_EQ(TheTopView, nullptr);
    EXPECT_EQ(EditorDialog, DefaultEditorDialog);
    EXPECT_EQ(EditorSearch.Find, u"");
    EXPECT_EQ(EditorSearch.Options, 0);
    EXPECT_FALSE(ClipboardHasText());
}

TEST(Geometry, CoordinatesAndClipRect)
{
    TGroup outer(TRect(5, 3, 45, 23));
    TGroup* inner = new TGroup(TRect(2, 1, 22, 11));
    TView* v = new TView(TRect(4, 2, 30, 6)); // sticks out of inner on the right
    outer.Insert(inner);
    inner->Insert(v);
    // Origins add up along the owner chain: 5+2+4 = 11 and 3+1+2 = 6, so v starts at (11, 6)
    // globally and its local (1, 1) is (12, 7). MakeLocal must undo this exactly.
    EXPECT_EQ(v->MakeGlobal(TPoint{1, 1}), (TPoint{12, 7}));
    EXPECT_EQ(v->MakeLocal(TPoint{12, 7}), (TPoint{1, 1}));
    EXPECT_TRUE(v->MouseInView(TPoint{11, 6}));
    // The far edges are exclusive: v is 4 rows high from row 6, so row 10 is the first one below
    // it, and column 10 is the last one to its left.
    EXPECT_FALSE(v->MouseInView(TPoint{10, 6}));
    EXPECT_FALSE(v->MouseInView(TPoint{11, 10}));
    // v is 26 columns wide, but inner has 20 and v starts at column 4, which leaves 16 visible.
    // The result is in v's own coordinates.
    EXPECT_EQ(v->GetClipRect(), TRect(0, 0, 16, 4));
}

TEST(Geometry, SizeLimitsComeFromTheOwner)
{
    TPoint mn, mx;
    // Without an owner there is nothing to bound the view, so the maximum is the largest int. Once
    // inserted, it is the owner's size.
    TView loose(TRect(0, 0, 3, 3));
    loose.SizeLimits(mn, mx);
    EXPECT_EQ(mn, (TPoint{0, 0}));
    EXPECT_EQ(mx, (TPoint{2147483647, 2147483647}));
    TGroup g(TRect(0, 0, 40, 12));
    TView* v = new TView(TRect(0, 0, 3, 3));
    g.Insert(v);
    v->SizeLimits(mn, mx);
    EXPECT_EQ(mx, (TPoint{40, 12}));
}

TEST(Geometry, CalcBoundsForEveryGrowMode)
{
    struct Case {
        const char* name;
        uint8_t growMode;
        TPoint ownerFrom, ownerTo;
        TRect before, after;
    };
    // Without gfGrowRel a chosen edge moves by the owner's change, here +3 and +2. With it the
    // edge is scaled and rounded: 11 * 40 / 80 = 5.5 becomes 6, and 31 becomes 16. An owner of
    // width 0 gives no ratio to scale by, and that row expects column 1. "width capped" would
    // reach 20 + 320 = 340 but stops at 255, while the height grows freely to 10 + 375 = 385.
    // "owner limit" would reach 110 but is held to the owner's 90.
    const Case cases[] = {
        {"none", 0, {80, 25}, {83, 27}, {10, 5, 30, 15}, {10, 5, 30, 15}},
        {"lo x", gfGrowLoX, {80, 25}, {83, 27}, {10, 5, 30, 15}, {13, 5, 30, 15}},
        {"lo y", gfGrowLoY, {80, 25}, {83, 27}, {10, 5, 30, 15}, {10, 7, 30, 15}},
        {"hi x", gfGrowHiX, {80, 25}, {83, 27}, {10, 5, 30, 15}, {10, 5, 33, 15}},
        {"hi y", gfGrowHiY, {80, 25}, {83, 27}, {10, 5, 30, 15}, {10, 5, 30, 17}},
        {"hi x+y", gfGrowHiX | gfGrowHiY, {80, 25}, {83, 27}, {10, 5, 30, 15}, {10, 5, 33, 17}},
        {"all moves", gfGrowAll, {80, 25}, {83, 27}, {10, 5, 30, 15}, {13, 7, 33, 17}},
        {"rel halves", gfGrowAll | gfGrowRel, {80, 25}, {40, 25}, {10, 5, 30, 15}, {5, 5, 15, 15}},
        {"rel rounds", gfGrowAll | gfGrowRel, {80, 25}, {40, 50}, {11, 5, 31, 15}, {6, 10, 16, 30}},
        {"rel from zero", gfGrowLoX | gfGrowRel, {0, 25}, {40, 25}, {0, 5, 0, 15}, {1, 5, 1, 15}},
        {"width capped", gfGrowHiX | gfGrowHiY, {80, 25}, {400, 400}, {0, 0, 20, 10}, {0, 0, 255, 385}},
        {"owner limit", gfGrowHiX, {80, 25}, {90, 25}, {0, 0, 100, 5}, {0, 0, 90, 5}},
    };
    for (const Case& c : cases) {
        TGroup g(TRect(0, 0, c.ownerFrom.X, c.ownerFrom.Y));
        TView* v = new TView(c.before);
        v->GrowMode = c.growMode;
        g.Insert(v);
        // Resizing the group is what makes it recompute its child's bounds, so the grow mode is
        // tested through the owner and not by a direct call.
        g.ChangeBounds(TRect(0, 0, c.ownerTo.X, c.ownerTo.Y));
        EXPECT_EQ(v->GetBounds(), c.after) << c.name;
    }
}

namespace {

class CountingView : public FillView {
public:
    using FillView::FillView;
    // Counts the call and then forwards it, so the view still behaves as a FillView. The count
    // shows whether Locate got as far as changing the bounds at all.
    void ChangeBounds(const TRect& r) override
    {
        ++changes;
        FillView::ChangeBounds(r);
    }
    int changes = 0;
};

} // namespace

TEST(Geometry, LocateClampsToSizeLimitsAndSkipsNoChange)
{
    ViewScene s(40, 20);
    CountingView* v = s.Add(new CountingView(TRect(2, 2, 12, 6), u'v', 0x70));
    struct Case {
        TRect request, result;
    };
    const Case cases[] = {
        {{0, 0, 50, 5}, {0, 0, 40, 5}},       // wider than the owner
        {{5, 5, 2, 3}, {5, 5, 5, 5}},         // negative size
        {{-3, -2, 7, 3}, {-3, -2, 7, 3}},     // may stick out
        {{30, 15, 45, 25}, {30, 15, 45, 25}}, // size 15 x 10 fits the limits
    };
    for (const Case& c : cases) {
        // Locate writes the bounds it settled on back into its argument, so it needs a modifiable
        // copy of the constant case.
        TRect r = c.request;
        v->Locate(r);
        EXPECT_EQ(v->GetBounds(), c.result);
        EXPECT_EQ(r, c.result) << "Locate reports the bounds it used";
    }
    // Both counters are read after the cases have run, so only the repeated request below can
    // change them. Asking for the current bounds must cause neither a ChangeBounds call nor a
    // redraw.
    const int changes = v->changes, draws = v->draws;
    TRect same = v->GetBounds();
    v->Locate(same);
    EXPECT_EQ(v->changes, changes);
    EXPECT_EQ(v->draws, draws);
    // MoveTo keeps the size and GrowTo keeps the origin, so size 4 x 2 at (1, 1) ends at (5, 3).
    v->MoveTo(1, 1);
    v->GrowTo(4, 2);
    EXPECT_EQ(v->GetBounds(), TRect(1, 1, 5, 3));
}

namespace {

// A view dragged inside a 40 x 20 desk, from (5, 5) with size 10 x 4.
struct DragScene {
    ViewScene s{40, 20};
    FillView* v;
    TRect limits{0, 0, 40, 20};
    DragScene()
    {
        s.AddBackground();
        v = s.Add(new FillView(TRect(5, 5, 15, 9), u'v', 0x70));
    }
    // The start event picks the way of dragging: a mouse press follows the mouse, and a command
    // reads keys. DragView takes its further events from the root's script, so these must be
    // queued before this call. The last two arguments are the minimum and maximum size.
    void Drag(TEvent start, uint8_t mode)
    {
        v->DragView(start, mode, limits, TPoint{2, 2}, TPoint{30, 15});
    }
};

constexpr uint8_t kShift = kbLeftShift;
// With both flags set, plain keys move the view and Shift with an arrow resizes it. dmLimitAll
// keeps every side within the limits.
constexpr uint8_t kMoveGrow = dmDragMove | dmDragGrow | dmLimitAll;

} // namespace

TEST(DragView, ByKeyboard)
{
    struct Case {
        const char* name;
        std::vector<TEvent> keys; // an Enter or Esc is added at the end
        uint16_t end;
        uint8_t mode;
        TRect result;
    };
    // A Ctrl arrow moves 8 columns: 5 + 8 = 13 to the right, while 5 - 8 = -3 to the left is
    // stopped at 0 unless the limit flags are absent. End and Page Down put the far edge on the
    // limit: 40 - 10 = 30 and 20 - 4 = 16. A key whose mode flag is missing is ignored, not turned
    // into the other action. Nine Shift+Left steps would shrink the width from 10 to 1, but it
    // stops at the minimum of 2.
    const Case cases[] = {
        {"right", {KeyDown(kbRight)}, kbEnter, kMoveGrow, {6, 5, 16, 9}},
        {"left up", {KeyDown(kbLeft), KeyDown(kbUp)}, kbEnter, kMoveGrow, {4, 4, 14, 8}},
        {"down", {KeyDown(kbDown)}, kbEnter, kMoveGrow, {5, 6, 15, 10}},
        {"shift right widens", {KeyDown(kbRight, kShift)}, kbEnter, kMoveGrow, {5, 5, 16, 9}},
        {"shift up shortens", {KeyDown(kbUp, kbRightShift)}, kbEnter, kMoveGrow, {5, 5, 15, 8}},
        {"ctrl right", {KeyDown(kbCtrlRight)}, kbEnter, kMoveGrow, {13, 5, 23, 9}},
        {"ctrl left stops at the limit", {KeyDown(kbCtrlLeft)}, kbEnter, kMoveGrow, {0, 5, 10, 9}},
        {"home", {KeyDown(kbHome)}, kbEnter, kMoveGrow, {0, 5, 10, 9}},
        {"end", {KeyDown(kbEnd)}, kbEnter, kMoveGrow, {30, 5, 40, 9}},
        {"page up", {KeyDown(kbPgUp)}, kbEnter, kMoveGrow, {5, 0, 15, 4}},
        {"page down", {KeyDown(kbPgDn)}, kbEnter, kMoveGrow, {5, 16, 15, 20}},
        {"esc restores", {KeyDown(kbRight), KeyDown(kbRight, kShift), KeyDown(kbDown)}, kbEsc, kMoveGrow,
         {5, 5, 15, 9}},
        {"other events are skipped", {CommandEvent(cmOK), KeyDown(kbRight)}, kbEnter, kMoveGrow, {6, 5, 16, 9}},
        {"grow without move", {KeyDown(kbRight), KeyDown(kbHome), KeyDown(kbRight, kShift)}, kbEnter,
         dmDragGrow, {5, 5, 16, 9}},
        {"move without grow", {KeyDown(kbRight, kShift), KeyDown(kbRight)}, kbEnter, dmDragMove, {6, 5, 16, 9}},
        {"minimum size", {KeyDown(kbLeft, kShift), KeyDown(kbLeft, kShift), KeyDown(kbLeft, kShift),
                          KeyDown(kbLeft, kShift), KeyDown(kbLeft, kShift), KeyDown(kbLeft, kShift),
                          KeyDown(kbLeft, kShift), KeyDown(kbLeft, kShift), KeyDown(kbLeft, kShift)},
         kbEnter, kMoveGrow, {5, 5, 7, 9}},
        {"without limit flags one column stays inside", {KeyDown(kbCtrlLeft)}, kbEnter, dmDragMove,
         {-3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        DragScene d;
        for (const TEvent& e : c.keys)
            d.s.root->Script(e);
        // Enter keeps the new bounds and Esc brings back the ones from before the drag. Either one
        // ends the loop inside DragView.
        d.s.root->Script(KeyDown(c.end));
        TEvent start = CommandEvent(cmResize);
        d.Drag(start, c.mode);
        EXPECT_EQ(d.v->GetBounds(), c.result) << c.name;
        EXPECT_FALSE(d.v->GetState(sfDragging)) << c.name;
        // Nothing may be left over: the drag has to consume every scripted event, the closing key
        // included.
        EXPECT_EQ(d.s.root->Remaining(), 0u) << c.name;
        EXPECT_EQ(d.s.DiffFromFullRedraw(), "") << c.name;
    }
}

TEST(DragView, DraggingStateAndHelpContext)
{
    // While dragging the view answers hcDragging; a group passes the flag on.
    class Probe : public FillView {
    public:
        using FillView::FillView;
        void Draw() override
        {
            // The flag is set only while DragView runs, so the help context has to be sampled from
            // inside a redraw. If no redraw happened during the drag, seen would stay 0 and the
            // check would fail.
            if (GetState(sfDragging))
                seen = GetHelpCtx();
            FillView::Draw();
        }
        uint16_t seen = 0;
    };
    ViewScene s(20, 10);
    TGroup* g = s.Add(new TGroup(TRect(0, 0, 10, 5)));
    Probe* p = new Probe(TRect(0, 0, 3, 3), u'p', 0x70);
    g->Insert(p);
    p->HelpCtx = 77;
    s.root->Script({KeyDown(kbRight), KeyDown(kbEnter)});
    TRect limits(0, 0, 20, 10);
    TEvent start = CommandEvent(cmResize);
    // The group is dragged, not the probe, so the probe can learn of the drag only through the
    // state its owner passes down.
    g->DragView(start, dmDragMove, limits, TPoint{1, 1}, TPoint{20, 10});
    EXPECT_EQ(p->seen, hcDragging);
    EXPECT_FALSE(p->GetState(sfDragging));
    EXPECT_EQ(p->GetHelpCtx(), 77);
    EXPECT_EQ(g->Origin, (TPoint{1, 0}));
}

TEST(DragView, ByMouse)
{
    {
        DragScene d;
        // Pressed at (7, 5), two cells into the top row.
        d.s.root->Script({Mouse(evMouseMove, 10, 8), Mouse(evMouseAuto, 11, 8), Mouse(evMouseUp, 12, 9)});
        // The grip offset (7-5, 5-5) = (2, 0) stays fixed, so the release at (12, 9) puts the
        // origin at (10, 9). The release position itself counts, not just the moves before it.
        d.Drag(Mouse(evMouseDown, 7, 5), kMoveGrow);
        EXPECT_EQ(d.v->GetBounds(), TRect(10, 9, 20, 13));
        EXPECT_EQ(d.s.DiffFromFullRedraw(), "");
    }
    {
        DragScene d;
        // Pressed on the bottom-right cell, released two right and two down.
        d.s.root->Script({Mouse(evMouseMove, 15, 9), Mouse(evMouseUp, 16, 10)});
        // Without dmDragMove the press resizes. The corner keeps its distance to the pointer, so
        // going from (14, 8) to (16, 10) adds two to each side.
        d.Drag(Mouse(evMouseDown, 14, 8), dmDragGrow | dmLimitAll);
        EXPECT_EQ(d.v->GetBounds(), TRect(5, 5, 17, 11));
    }
    {
        DragScene d;
        // Limits hold the view inside the desk.
        d.s.root->Script({Mouse(evMouseUp, 39, 19)});
        // Gripped at its origin, the view would follow the pointer to (39, 19). The limits hold it
        // at 40 - 10 = 30 and 20 - 4 = 16.
        d.Drag(Mouse(evMouseDown, 5, 5), kMoveGrow);
        EXPECT_EQ(d.v->GetBounds(), TRect(30, 16, 40, 20));
    }
}

TEST(Commands, EnableDisableAndTheChangedFlag)
{
    CommandStateGuard guard;
    // The start-up set.
    EXPECT_FALSE(CommandEnabled(cmZoom));
    EXPECT_FALSE(CommandEnabled(cmClose));
    EXPECT_TRUE(CommandEnabled(cmQuit));
    EXPECT_TRUE(CommandEnabled(cmOK));
    EXPECT_TRUE(CommandEnabled(300));

    // The flag is cleared by hand before each step. The command functions raise it only when a
    // command really changes state, and one such command in the list is enough.
    CommandSetChanged = false;
    DisableCommands({cmZoom}); // already disabled
    EXPECT_FALSE(CommandSetChanged);
    EnableCommands({cmQuit}); // already enabled
    EXPECT_FALSE(CommandSetChanged);
    EnableCommands({cmQuit, cmZoom});
    EXPECT_TRUE(CommandSetChanged);
    EXPECT_TRUE(CommandEnabled(cmZoom));

    CommandSetChanged = false;
    DisableCommands({cmOK, 300});
    EXPECT_TRUE(CommandSetChanged);
    EXPECT_FALSE(CommandEnabled(cmOK));
    EXPECT_TRUE(CommandEnabled(300)); // never in a set

    TCommandSet s;
    // Storing back the set just read changes nothing, so the flag stays down. Adding cmOK,
    // disabled above, makes the next call a real change.
    GetCommands(s);
    CommandSetChanged = false;
    SetCommands(s);
    EXPECT_FALSE(CommandSetChanged);
    s += cmOK;
    SetCmdState(s, true);
    EXPECT_TRUE(CommandSetChanged);
    EXPECT_TRUE(CommandEnabled(cmOK));
    SetCmdState({cmOK}, false);
    EXPECT_FALSE(CommandEnabled(cmOK));
}

TEST(Commands, SetLayoutIsOneBitPerCommand)
{
    // Command n is bit n % 8 of byte n / 8: 9 lands in byte 1 as 0x02, and 255 in byte 31 as 0x80.
    TCommandSet s{0, 9, 255};
    EXPECT_EQ(s.Bytes()[0], 0x01);
    EXPECT_EQ(s.Bytes()[1], 0x02);
    EXPECT_EQ(s.Bytes()[31], 0x80);
    EXPECT_TRUE(s.Has(9));
    EXPECT_FALSE(s.Has(10));
    // 265 must not wrap round to 9, which is in the set.
    EXPECT_FALSE(s.Has(256 + 9));
    // The range deliberately ends beyond 255, the highest command the 32 bytes have a bit for.
    s.EnableRange(250, 400);
    EXPECT_TRUE(s.Has(250));
    EXPECT_FALSE(s.Has(249));
}
