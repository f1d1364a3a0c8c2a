// Windows: construction, palettes, the window commands enabled with the
// selection, closing, zooming, keyboard moving, focus keys, selection by
// number and following the owner's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "views/scrollbar.h"
#include "views/window.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Reports its release; Valid(cmClose) answers as told.
class Watched : public TWindow {
public:
    // The flag belongs to the test and must outlive the window, because the destructor writes
    // through this pointer.
    Watched(const TRect& r, int number, bool* freed) : TWindow(r, u"W", number), freed(freed) {}
    ~Watched() override
    {
        // With a null pointer the release simply goes unreported.
        if (freed)
            *freed = true;
    }
    // Only cmClose can be refused; other commands are valid whatever closable says.
    bool Valid(uint16_t command) override { return command != cmClose || closable; }
    bool* freed;
    bool closable = true;
};

TEST(Window, ConstructionDefaultsAndPalettes)
{
    CommandStateGuard guard; // selecting a window enables its commands
    // Nothing owns this window, so the test itself ends its life with Done() below.
    TWindow w(TRect(3, 4, 33, 14), u"Title", 5);
    EXPECT_EQ(w.State, sfVisible | sfShadow);
    EXPECT_EQ(w.Options, ofSelectable | ofTopSelect | ofBuffered);
    EXPECT_EQ(w.GrowMode, 0x1F);
    EXPECT_EQ(w.Flags, 0x0F);
    EXPECT_EQ(w.Number, 5);
    EXPECT_EQ(w.Title, u"Title");
    // ZoomRect starts as the construction rectangle, before any zoom has stored one.
    EXPECT_EQ(w.ZoomRect, TRect(3, 4, 33, 14));
    // Fatal on failure, because the lines below read through Frame.
    ASSERT_NE(w.Frame, nullptr);
    EXPECT_EQ(w.Last, w.Frame);
    // The frame's bounds are relative to the window: 33 - 3 = 30 columns and 14 - 4 = 10 rows,
    // starting at 0, 0.
    EXPECT_EQ(w.Frame->GetBounds(), TRect(0, 0, 30, 10));
    EXPECT_EQ(w.Frame->GrowMode, gfGrowHiX | gfGrowHiY);
    EXPECT_TRUE(w.Frame->EventMask & evBroadcast);

    const struct {
        int32_t choice;
        uint8_t first, last;
    } palettes[] = {{wpBlueWindow, 8, 15}, {wpCyanWindow, 16, 23}, {wpGrayWindow, 24, 31}};
    for (const auto& c : palettes) {
        // The palette follows the field at each call, so one window can serve all three cases.
        w.Palette = c.choice;
        PPalette p = w.GetPalette();
        // Entry 0 holds the length and the colours start at 1. A wrong length stops the test
        // before the loop reads up to p[8].
        ASSERT_EQ(p[0], 8);
        // The entries run on from first: for wpCyanWindow, p[1] is 16 and p[8] is 16 + 8 - 1 = 23.
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(p[i], c.first + i - 1) << c.choice;
        EXPECT_EQ(p[8], c.last);
    }

    TPoint mn, mx;
    w.SizeLimits(mn, mx);
    EXPECT_EQ(mn, MinWinSize);
    EXPECT_EQ(mx.X, INT32_MAX);
    w.Done();
}

TEST(Window, GetTitleCutsToCodeUnits)
{
    CommandStateGuard guard; // selecting a window enables its commands
    TWindow w(TRect(0, 0, 20, 6), u"Test\U0001F600!", 0);
    // The emoji takes two UTF-16 code units, so the whole title is 4 + 2 + 1 = 7 units long. A
    // limit of 5 would fall between its two halves and must give "Test", while 6 lets it in whole.
    // Zero and negative limits give an empty title.
    const struct {
        int32_t max;
        std::u16string title;
    } cases[] = {{-1, u""}, {0, u""}, {2, u"Te"}, {5, u"Test"}, {6, u"Test\U0001F600"}, {99, u"Test\U0001F600!"}};
    // Starts non-empty, so the first case, which expects an empty title, shows that GetTitle
    // replaces the old text.
    std::u16string title = u"old";
    for (const auto& c : cases) {
        w.GetTitle(c.max, title);
        EXPECT_EQ(title, c.title) << c.max;
    }
    w.Done();
}

TEST(Window, StandardScrollBarsLieInsideTheBorder)
{
    CommandStateGuard guard; // selecting a window enables its commands
    TWindow w(TRect(0, 0, 40, 12), u"", 0);
    // Right and bottom edges are exclusive. In a window of 40 by 12 the vertical bar takes column
    // 39 and rows 1 to 10, the horizontal one row 11 and columns 2 to 37.
    const struct {
        const char* name;
        uint16_t options;
        TRect bounds;
        bool postProcess;
    } cases[] = {
        {"vertical", sbVertical, TRect(39, 1, 40, 11), false},
        {"horizontal", sbHorizontal, TRect(2, 11, 38, 12), false},
        {"vertical with keys", sbVertical | sbHandleKeyboard, TRect(39, 1, 40, 11), true},
        {"horizontal with keys", sbHorizontal | sbHandleKeyboard, TRect(2, 11, 38, 12), true},
    };
    for (const auto& c : cases) {
        // The bars pile up in the same window, but each is placed from the window's size, so the
        // earlier ones do not shift the later ones.
        TScrollBar* bar = w.StandardScrollBar(c.options);
        EXPECT_EQ(bar->Owner, &w) << c.name;
        EXPECT_EQ(bar->GetBounds(), c.bounds) << c.name;
        EXPECT_EQ((bar->Options & ofPostProcess) != 0, c.postProcess) << c.name;
        // The width tells the direction: a vertical bar is one column wide, a horizontal one here
        // is 36.
        EXPECT_EQ(bar->Size.X == 1, (c.options & sbVertical) != 0) << c.name;
    }
    w.Done();
}

TEST(Window, SelectionEnablesTheCommandsItSupports)
{
    CommandStateGuard guard;
    const TCommandSet five{cmClose, cmZoom, cmResize, cmNext, cmPrev};
    const struct {
        const char* name;
        uint8_t flags;
        TCommandSet enabled;
    } cases[] = {
        {"all", 0x0F, five},
        {"no zoom", wfMove | wfGrow | wfClose, TCommandSet{cmClose, cmResize, cmNext, cmPrev}},
        {"grow only", wfGrow, TCommandSet{cmResize, cmNext, cmPrev}},
        {"none", 0, TCommandSet{cmNext, cmPrev}},
    };
    for (const auto& c : cases) {
        // All five start disabled, so a command found enabled below can only come from selecting
        // this case's window.
        DisableCommands(five);
        ViewScene s(40, 12);
        TWindow* w = new TWindow(TRect(0, 0, 20, 8), u"", 0);
        // The flags must be set before Add, which selects the window: the commands are enabled
        // from Flags at that moment.
        w->Flags = c.flags;
        s.Add(w);
        EXPECT_TRUE(w->GetState(sfSelected | sfActive)) << c.name;
        for (uint16_t cmd : {cmClose, cmZoom, cmResize, cmNext, cmPrev})
            EXPECT_EQ(CommandEnabled(cmd), c.enabled.Has(cmd)) << c.name << " " << cmd;
        // Deselected: all five off again, and the window inactive.
        w->SetState(sfSelected, false);
        // Clearing sfSelected clears sfActive too, though only the first was asked for.
        EXPECT_FALSE(w->GetState(sfActive));
        for (uint16_t cmd : {cmClose, cmZoom, cmResize, cmNext, cmPrev})
            EXPECT_FALSE(CommandEnabled(cmd)) << c.name << " " << cmd;
    }
}

TEST(Window, CloseFreesUnlessRefusedOrModal)
{
    CommandStateGuard guard;
    ViewScene s(40, 12);
    s.AddBackground();
    bool freedA = false, freedB = false;
    Watched* a = s.Add(new Watched(TRect(0, 0, 20, 8), 1, &freedA));
    // Added last, so b is the selected window when the routed cmClose arrives further down.
    Watched* b = s.Add(new Watched(TRect(10, 2, 30, 10), 2, &freedB));

    // Meant for another window, or refused by Valid: nothing happens.
    TEvent e = CommandEvent(cmClose, a);
    b->HandleEvent(e);
    // A command addressed to a is left unhandled by b, so it can still reach its target.
    EXPECT_EQ(e.What, evCommand);
    b->closable = false;
    e = CommandEvent(cmClose);
    b->HandleEvent(e);
    // A refusal by Valid still uses up the event; only the window survives. This differs from the
    // two passing cases, where e stays evCommand.
    EXPECT_EQ(e.What, evNothing);
    EXPECT_FALSE(freedB);
    // Without wfClose the command passes.
    b->closable = true;
    b->Flags = wfMove;
    e = CommandEvent(cmClose);
    b->HandleEvent(e);
    EXPECT_EQ(e.What, evCommand);
    b->Flags = 0x0F;

    // Modal: cancelled instead of freed.
    b->SetState(sfModal, true);
    e = CommandEvent(cmClose, b);
    b->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_FALSE(freedB);
    // The modal window does not end itself: it puts a cmCancel command back through the root, and
    // that command is picked up here.
    const TEvent put = s.root->TakePending();
    EXPECT_EQ(put.What, evCommand);
    EXPECT_EQ(put.Command, cmCancel);
    // Without this the next cmClose would again turn into cmCancel and b would never be freed.
    b->SetState(sfModal, false);

    // Routed through the root to the selected window: it is freed, the
    // other becomes selected, and the screen is as a full redraw draws it.
    e = CommandEvent(cmClose);
    s.root->HandleEvent(e);
    // From here on b points to freed memory, so only its flag may be read.
    EXPECT_TRUE(freedB);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(s.desk->Current, a);
    EXPECT_TRUE(a->GetState(sfActive));
    // Deselecting a window disables these commands and selecting one enables them, so b must let
    // go before a takes over. In the other order a would be left selected with cmClose off.
    EXPECT_TRUE(CommandEnabled(cmClose));
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
    e = CommandEvent(cmClose);
    s.root->HandleEvent(e);
    EXPECT_TRUE(freedA);
    // With the last window gone nothing is current, and no window is left to switch the commands
    // on again.
    EXPECT_EQ(s.desk->Current, nullptr);
    EXPECT_FALSE(CommandEnabled(cmClose));
    EXPECT_FALSE(CommandEnabled(cmNext));
}

TEST(Window, ZoomTogglesBetweenTheOwnerAndZoomRect)
{
    CommandStateGuard guard; // selecting a window enables its commands
    ViewScene s(40, 12);
    s.AddBackground();
    TWindow* w = s.Add(new TWindow(TRect(2, 1, 22, 9), u"Z", 0));
    // The first zoom stores the present bounds in ZoomRect and takes the owner's whole 40 by 12;
    // the next one, sent as a command, goes back to the stored rectangle.
    w->Zoom();
    EXPECT_EQ(w->GetBounds(), TRect(0, 0, 40, 12));
    EXPECT_EQ(w->ZoomRect, TRect(2, 1, 22, 9));
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
    TEvent e = CommandEvent(cmZoom);
    w->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(w->GetBounds(), TRect(2, 1, 22, 9));
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
    // Without wfZoom the command passes on.
    w->Flags = wfMove | wfClose;
    e = CommandEvent(cmZoom);
    w->HandleEvent(e);
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(w->GetBounds(), TRect(2, 1, 22, 9));
}

TEST(Window, AMoveIsOneTerminalUpdate)
{
    CommandStateGuard guard; // selecting a window enables its commands
    ViewScene s(60, 20);
    s.AddBackground();
    s.Add(new TWindow(TRect(1, 1, 31, 11), u"A", 1));
    TWindow* w = s.Add(new TWindow(TRect(10, 5, 40, 15), u"B", 2));
    s.Add(new FillView(TRect(45, 0, 50, 20), u'x', 0x07));
    w->Select();
    // The last row repeats the rectangle before it, so nothing changes and no update may be sent.
    // The third changes position and size at once and must still be one update.
    const struct {
        TRect to;
        int updates;
    } moves[] = {{TRect(11, 5, 41, 15), 1}, {TRect(11, 6, 41, 16), 1}, {TRect(2, 2, 40, 19), 1}, {TRect(2, 2, 40, 19), 0}};
    for (const auto& m : moves) {
        // Counting starts afresh for each move, so earlier output is not charged to this one.
        s.screen.ResetCounts();
        TRect r = m.to;
        w->Locate(r);
        EXPECT_EQ(s.screen.Updates(), m.updates);
        EXPECT_EQ(s.DiffFromFullRedraw(), "");
    }
}

TEST(Window, ResizeCommandMovesAndResizesByKeyboard)
{
    CommandStateGuard guard; // selecting a window enables its commands
    // Each case starts at (5, 2, 25, 10). In "move and grow", Right gives (6, 2, 26, 10),
    // Shift+Right widens it to (6, 2, 27, 10) and Down gives (6, 3, 27, 11). In "no grow" the
    // shifted key has no effect. In "not below the minimum" the height stops at 6, though three
    // steps up from 8 would give 5. In the last case the left edge stops at 39, the owner's last
    // column.
    const struct {
        const char* name;
        uint8_t flags;
        std::vector<TEvent> keys;
        TRect result;
    } cases[] = {
        {"move and grow", 0x0F, {KeyDown(kbRight), KeyDown(kbRight, kbLeftShift), KeyDown(kbDown), KeyDown(kbEnter)},
         TRect(6, 3, 27, 11)},
        {"esc restores", 0x0F, {KeyDown(kbRight), KeyDown(kbDown, kbRightShift), KeyDown(kbEsc)}, TRect(5, 2, 25, 10)},
        {"no grow", wfMove, {KeyDown(kbRight, kbLeftShift), KeyDown(kbLeft), KeyDown(kbEnter)}, TRect(4, 2, 24, 10)},
        {"top stays inside", 0x0F, {KeyDown(kbPgUp), KeyDown(kbUp), KeyDown(kbEnter)}, TRect(5, 0, 25, 8)},
        {"not below the minimum", 0x0F,
         {KeyDown(kbCtrlLeft, kbLeftShift), KeyDown(kbCtrlLeft, kbLeftShift), KeyDown(kbUp, kbLeftShift),
          KeyDown(kbUp, kbLeftShift), KeyDown(kbUp, kbLeftShift), KeyDown(kbEnter)},
         TRect(5, 2, 21, 8)},
        {"one column stays inside", 0x0F, {KeyDown(kbEnd), KeyDown(kbCtrlRight), KeyDown(kbCtrlRight), KeyDown(kbCtrlRight), KeyDown(kbEnter)},
         TRect(39, 2, 59, 10)},
    };
    for (const auto& c : cases) {
        ViewScene s(40, 12);
        s.AddBackground();
        TWindow* w = s.Add(new TWindow(TRect(5, 2, 25, 10), u"K", 0));
        w->Flags = c.flags;
        // The keys must be queued before the command, because HandleEvent reads them itself and
        // returns only after Enter or Esc.
        for (const TEvent& k : c.keys)
            s.root->Script(k);
        TEvent e = CommandEvent(cmResize);
        w->HandleEvent(e);
        EXPECT_EQ(e.What, evNothing) << c.name;
        EXPECT_EQ(w->GetBounds(), c.result) << c.name;
        // An empty script shows that the loop took every key and ended at the last one, not
        // earlier.
        EXPECT_EQ(s.root->Remaining(), 0u) << c.name;
        EXPECT_EQ(s.DiffFromFullRedraw(), "") << c.name;
    }
    // A window that may neither move nor grow ignores the command.
    ViewScene s(40, 12);
    TWindow* w = s.Add(new TWindow(TRect(5, 2, 25, 10), u"K", 0));
    // No keys are scripted here, since the window must not start reading any.
    w->Flags = wfClose;
    TEvent e = CommandEvent(cmResize);
    w->HandleEvent(e);
    EXPECT_EQ(e.What, evCommand);
}

TEST(Window, TabAndShiftTabFollowTheInsertionOrder)
{
    CommandStateGuard guard; // selecting a window enables its commands
    ViewScene s(40, 12);
    TWindow* w = s.Add(new TWindow(TRect(0, 0, 30, 10), u"", 0));
    std::vector<TView*> controls;
    for (int i = 0; i < 3; ++i) {
        TView* v = new FillView(TRect(2, 1 + 2 * i, 10, 2 + 2 * i), char16_t(u'a' + i), 0x07);
        // Without ofSelectable Tab would have no control to stop at.
        v->Options |= ofSelectable;
        w->Insert(v);
        controls.push_back(v);
    }
    controls[0]->Select();
    // Later views are inserted in front of earlier ones, yet Tab goes 0, 1, 2 and wraps to 0;
    // Shift+Tab wraps from 0 back to 2.
    const struct {
        uint16_t key;
        int current;
    } steps[] = {{kbTab, 1}, {kbTab, 2}, {kbTab, 0}, {kbShiftTab, 2}, {kbShiftTab, 1}};
    for (const auto& st : steps) {
        TEvent e = KeyDown(st.key);
        // The key enters at the root and travels down to the window, as a typed one would.
        s.root->HandleEvent(e);
        EXPECT_EQ(e.What, evNothing);
        EXPECT_EQ(w->Current, controls[size_t(st.current)]) << st.key;
        EXPECT_TRUE(controls[size_t(st.current)]->GetState(sfFocused));
    }
}

TEST(Window, SelectWindowNumSelectsOnlyThatNumber)
{
    CommandStateGuard guard;
    ViewScene s(40, 12);
    std::vector<TWindow*> ws;
    for (int n = 1; n <= 4; ++n)
        ws.push_back(s.Add(new TWindow(TRect(n, n, n + 20, n + 8), u"", n)));
    ASSERT_EQ(s.desk->Current, ws[3]);
    // The number itself travels in the pointer argument. Message returns the view that took the
    // broadcast, or null when none did.
    void* taken = Message(s.desk, evBroadcast, cmSelectWindowNum, reinterpret_cast<void*>(uintptr_t(2)));
    EXPECT_EQ(taken, ws[1]);
    EXPECT_EQ(s.desk->Current, ws[1]);
    // Selecting also brings the window to the front, ahead of the three others.
    EXPECT_EQ(s.desk->First(), ws[1]);
    EXPECT_EQ(Message(s.desk, evBroadcast, cmSelectWindowNum, reinterpret_cast<void*>(uintptr_t(7))), nullptr);
    // A window that is not selectable does not take its number.
    ws[2]->Options &= uint16_t(~ofSelectable);
    EXPECT_EQ(Message(s.desk, evBroadcast, cmSelectWindowNum, reinterpret_cast<void*>(uintptr_t(3))), nullptr);
    EXPECT_EQ(s.desk->Current, ws[1]);
}

TEST(Window, KeepsItsPlaceRelativeToTheOwnersSize)
{
    CommandStateGuard guard; // selecting a window enables its commands
    ViewScene s(100, 40);
    // The desktop is halved before the window goes in, so the return to 100 by 40 doubles each
    // coordinate: (5, 2, 35, 12) becomes (10, 4, 70, 24).
    s.desk->ChangeBounds(TRect(0, 0, 50, 20));
    TWindow* w = s.Add(new TWindow(TRect(5, 2, 35, 12), u"", 0));
    s.desk->ChangeBounds(TRect(0, 0, 100, 40));
    EXPECT_EQ(w->GetBounds(), TRect(10, 4, 70, 24));
    EXPECT_EQ(w->Frame->GetBounds(), TRect(0, 0, 60, 20));
    // Shrunk below the minimum size, it keeps at least MinWinSize.
    s.desk->ChangeBounds(TRect(0, 0, 20, 8));
    // In proportion to 20 by 8 the original 30 by 10 would shrink to 12 by 4, under the minimum
    // both ways.
    EXPECT_EQ(w->Size, MinWinSize);
}

} // namespace

namespace {

// Reads n cells downwards from row y0 in column x and joins their text, so a vertical bar can be
// compared with one string.
std::u16string ScreenColumn(const ViewScene& s, int x, int y0, int n)
{
    std::u16string t;
    for (int y = y0; y < y0 + n; ++y)
        t += s.screen.Cell(x, y).TextView();
    return t;
}

TEST(Window, StandardScrollBarsLieInsideTheBordersAndFollowTheSize)
{
    CommandStateGuard guard; // selecting a window enables its commands
    ViewScene s(50, 16);
    TWindow* w = s.Add(new TWindow(TRect(0, 0, 40, 12), u"", 0));
    TScrollBar* v = w->StandardScrollBar(sbVertical);
    TScrollBar* h = w->StandardScrollBar(sbHorizontal);
    EXPECT_EQ(v->Owner, w);
    EXPECT_EQ(h->Owner, w);
    EXPECT_EQ(w->First(), h); // inserted in front of the frame and of each other
    EXPECT_EQ(v->GetBounds(), TRect(39, 1, 40, 11));
    EXPECT_EQ(h->GetBounds(), TRect(2, 11, 38, 12));
    EXPECT_FALSE(v->Options & ofPostProcess);
    // Over the border: the right column between the corners, the bottom row
    // between two border cells at each end (the resize corner at the right).
    EXPECT_EQ(ScreenColumn(s, 39, 0, 12), u"╗▲▓▓▓▓▓▓▓▓▼┘");
    EXPECT_EQ(Columns(s.screen, 0, 11, 40), u"╚═◄" + std::u16string(34, u'▓') + u"►─┘");

    TRect bigger(0, 0, 44, 14);
    // The window grows by 4 columns and 2 rows: each bar stays on its border and lengthens with
    // it.
    w->Locate(bigger);
    EXPECT_EQ(v->GetBounds(), TRect(43, 1, 44, 13));
    EXPECT_EQ(h->GetBounds(), TRect(2, 13, 42, 14));
}

TEST(Window, StandardScrollBarWithKeyboardAnswersTheFocusedViewsKeys)
{
    CommandStateGuard guard; // selecting a window enables its commands
    const struct {
        const char* name;
        uint16_t options;
        uint16_t key;
        int32_t value;
    } cases[] = {
        {"vertical", sbVertical, kbDown, 0},
        {"vertical with keys", sbVertical | sbHandleKeyboard, kbDown, 1},
        {"horizontal", sbHorizontal, kbRight, 0},
        {"horizontal with keys", sbHorizontal | sbHandleKeyboard, kbRight, 1},
    };
    for (const auto& c : cases) {
        ViewScene s(50, 16);
        TWindow* w = s.Add(new TWindow(TRect(0, 0, 40, 12), u"", 0));
        TView* inner = new FillView(TRect(2, 2, 10, 4), u'x', 0x07);
        inner->Options |= ofSelectable;
        w->Insert(inner);
        TScrollBar* bar = w->StandardScrollBar(c.options);
        // Value 0, range 0 to 10, and an arrow step of 1, so one key that is answered leaves
        // exactly 1.
        bar->SetParams(0, 0, 10, 5, 1);
        // The focused view gets the key first and leaves it unused; the bar sees it only through
        // ofPostProcess.
        inner->Select();
        EXPECT_EQ(bool(bar->Options & ofPostProcess), bool(c.options & sbHandleKeyboard)) << c.name;
        TEvent e = KeyDown(c.key);
        s.root->HandleEvent(e);
        EXPECT_EQ(bar->Value, c.value) << c.name;
        // The expected value also tells whether the key was consumed: an ignored one must leave
        // the event as it was.
        EXPECT_EQ(e.What == evNothing, c.value != 0) << c.name;
    }
}

TEST(Window, StandardScrollBarsOfATinyWindowDrawNothingOutside)
{
    CommandStateGuard guard; // selecting a window enables its commands
    ViewScene s(20, 10);
    s.AddBackground();
    // At 3 by 2 there is no room between the corners: the vertical bar would have no rows, and the
    // horizontal one would end left of its start.
    TWindow* w = s.Add(new TWindow(TRect(1, 1, 4, 3), u"", 0));
    w->StandardScrollBar(sbVertical);
    w->StandardScrollBar(sbHorizontal);
    w->DrawView();
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
    // The window covers rows 1 and 2, and row 3 is left to its shadow, so from row 4 down only
    // background may show.
    for (int y = 4; y < 10; ++y)
        EXPECT_EQ(s.screen.Text(y), std::u16string(20, u'.')) << y;
}

} // namespace

// Through any series of owner sizes that ends at the first, every window
// gets its first rectangle back (computed from it, not from the last,
// clamped one); at every size its title row is on the owner; a window the
// user moves in between starts a new series from there.
TEST(Window, ASeriesOfResizesEndingAtTheFirstSizeGivesTheLayoutBack)
{
    struct Series {
        const char* name;
        std::vector<TPoint> sizes; // after the first, 80 x 23
    } series[] = {
        {"shrink and restore", {{40, 12}, {80, 23}}},
        {"below the windows' minimum", {{20, 5}, {10, 3}, {80, 23}}},
        {"to one cell and back", {{1, 1}, {80, 23}}},
        {"larger, then smaller, then back", {{200, 60}, {33, 9}, {81, 24}, {80, 23}}},
        {"only the height", {{80, 4}, {80, 2}, {80, 23}}},
    };
    // The last two touch the bottom edge, so any loss of height would push them off the owner
    // unless they are moved up.
    const TRect first[] = {TRect(0, 0, 40, 12), TRect(30, 5, 78, 20), TRect(60, 15, 80, 23), TRect(5, 17, 25, 23)};
    for (const Series& c : series) {
        ViewScene s(80, 23);
        std::vector<TWindow*> windows;
        for (const TRect& r : first)
            windows.push_back(s.Add(new TWindow(r, u"W", 1)));
        for (const TPoint& z : c.sizes) {
            s.desk->ChangeBounds(TRect(0, 0, z.X, z.Y));
            for (TWindow* w : windows) {
                EXPECT_GE(w->Origin.Y, 0) << c.name << " at " << z.X << "x" << z.Y;
                EXPECT_LT(w->Origin.Y, std::max(z.Y, 1)) << c.name << " at " << z.X << "x" << z.Y;
                EXPECT_LT(w->Origin.X, std::max(z.X, 1)) << c.name << " at " << z.X << "x" << z.Y;
                // With the check above, at least one column of the window stays on the owner.
                EXPECT_GT(w->Origin.X + w->Size.X, 0) << c.name << " at " << z.X << "x" << z.Y;
            }
        }
        // The match must be exact: rounding carried over from one size to the next would show up
        // here.
        for (size_t i = 0; i < windows.size(); ++i)
            EXPECT_EQ(windows[i]->GetBounds(), first[i]) << c.name << " window " << i;
    }

    ViewScene s(80, 23);
    TWindow* w = s.Add(new TWindow(TRect(30, 5, 78, 20), u"W", 1));
    s.desk->ChangeBounds(TRect(0, 0, 40, 12));
    w->MoveTo(2, 2);
    // Taken after the move, since the size already comes from the shrunken desktop.
    const TRect moved = w->GetBounds();
    s.desk->ChangeBounds(TRect(0, 0, 20, 6));
    s.desk->ChangeBounds(TRect(0, 0, 40, 12));
    EXPECT_EQ(w->GetBounds(), moved);
}
