// List viewers: the layout of items in columns, colours and markers, the
// keys, the mouse with auto-scrolling, wheel steps, the linked scroll bars,
// and lists of 0, 1 and 1,000,000 items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "views/group.h"
#include "views/listviewer.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Runs a small list subclass against real scroll bars and compares rows of screen text, attribute
// rows, Focused and TopItem. The legend turns each attribute byte into a letter, so that a row of
// colours can be compared as a string. Scene wires up a list, its vertical bar and a log of
// selections, and table tests build a new Scene for each case so that nothing carries over. Mouse
// tests queue the moves, repeats and release with Script before they send the press, because
// handling the press reads them until the button is up.
const std::map<char, uint8_t> kLegend = {
    {'.', 0x07}, {'n', 26}, {'f', 27}, {'s', 28}, {'d', 29},
};

// Items are "iN", or the given texts.
class TestList : public TListViewer {
public:
    TestList(const TRect& r, int32_t cols, TScrollBar* h, TScrollBar* v, int32_t range)
        : TListViewer(r, cols, h, v)
    {
        // Called in the constructor body, where texts already exists and GetText resolves to this
        // class's version.
        SetRange(range);
    }
    std::u16string GetText(int32_t item, int32_t) override
    {
        // The cast turns a negative index into a huge one, so it misses the table like any item
        // past its end, and the text is built from the number: item 7 gives "i7".
        if (size_t(item) < texts.size())
            return texts[size_t(item)];
        std::string s = "i" + std::to_string(item);
        return std::u16string(s.begin(), s.end());
    }
    std::vector<std::u16string> texts;
};

// Logs cmListItemSelected broadcasts.
class SelectionLog : public TView {
public:
    // The view has no area, so it covers no cells and gets no clicks; its mask leaves it
    // broadcasts alone.
    SelectionLog() : TView(TRect(0, 0, 0, 0)) { EventMask = evBroadcast; }
    void HandleEvent(TEvent& e) override
    {
        if (e.What == evBroadcast && e.Command == cmListItemSelected)
            selected.push_back(e.InfoPtr);
    }
    std::vector<void*> selected;
};

struct Scene {
    explicit Scene(int32_t range, int32_t cols = 1, TRect bounds = TRect(0, 0, 20, 5), bool bar = true)
    {
        log = s.Add(new SelectionLog());
        // The bar stands in the column just right of the list: for a list 20 wide that is column
        // 20, with the same rows.
        if (bar)
            v = s.Add(new TScrollBar(TRect(bounds.B.X, bounds.A.Y, bounds.B.X + 1, bounds.B.Y)));
        // Created after the bar, whose pointer it takes; without a bar, v is still null.
        list = s.Add(new TestList(bounds, cols, nullptr, v, range));
        list->SetState(sfActive, true);
    }
    std::u16string Row(int y) const { return s.screen.Text(y); }
    std::string Attrs(int y) const { return s.screen.Attrs(y, kLegend); }
    void Key(uint16_t code)
    {
        TEvent e = KeyDown(code);
        s.root->HandleEvent(e);
    }
    // Declared first, so it exists before the constructor body adds views and is destroyed last.
    // The pointers below refer to views the scene owns.
    ViewScene s{30, 12};
    SelectionLog* log = nullptr;
    TScrollBar* v = nullptr;
    TestList* list = nullptr;
};

std::string Name(uint16_t key)
{
    return std::to_string(key);
}

} // namespace

TEST(ListViewerLayout, OneColumnDrawsTextsColoursAndTheCursor)
{
    Scene t(3);
    t.list->FocusItem(1);
    t.list->DrawView();
    // Twenty-one characters: the list's twenty cells and the top arrow of the bar beside it.
    EXPECT_EQ(t.Row(0).substr(0, 21), u" i0                 ▲");
    EXPECT_EQ(t.Row(1).substr(0, 20), u" i1                 ");
    EXPECT_EQ(t.Row(3).substr(0, 20), std::u16string(20, u' ')); // beyond the range: empty
    EXPECT_EQ(t.Attrs(0).substr(0, 20), std::string(20, 'n'));
    EXPECT_EQ(t.Attrs(1).substr(0, 20), std::string(20, 'f'));
    EXPECT_EQ(t.Attrs(4).substr(0, 20), std::string(20, 'n'));
    // Text starts one cell in from the column's edge, so the cursor of item 1 stands at column 1,
    // row 1.
    EXPECT_EQ(t.list->Cursor, (TPoint{1, 1}));

    // Without the focus the focused item shows as selected.
    t.list->SetState(sfActive, false);
    EXPECT_EQ(t.Attrs(1).substr(0, 20), std::string(20, 's'));
    EXPECT_FALSE(t.v->State & sfVisible); // the bar goes with the focus
    t.list->SetState(sfActive, true);
    EXPECT_TRUE(t.v->State & sfVisible);
}

TEST(ListViewerLayout, ColumnsDividersAndMarkers)
{
    Scene t(12, 2);
    // ColWidth 11: item 7 is row 2 of the second column, from cell 12.
    t.list->FocusItem(7);
    t.list->DrawView();
    // Five rows to a column put items 0 to 4 on the left and 5 to 9 on the right. The divider is
    // the eleventh cell, 10, and the second column starts at 11.
    EXPECT_EQ(t.Row(2).substr(0, 20), u" i2       │ i7      ");
    EXPECT_EQ(t.Attrs(2).substr(0, 20), "nnnnnnnnnndfffffffff");
    EXPECT_EQ(t.list->Cursor, (TPoint{12, 2}));

    // Markers take the first and the last but one cell of a column (for the
    // last column that cell lies under the view's right edge).
    ShowMarkers = true;
    t.list->DrawView();
    EXPECT_EQ(t.Row(2).substr(0, 20), u" i2       │»i7      ");
    // For item 2 in the first column, 11 cells wide, the markers go to cells 0 and 9, just before
    // the divider at 10.
    t.list->FocusItem(2);
    t.list->DrawView();
    // ShowMarkers is global, so it is put back for the other tests. The screen keeps what was
    // drawn while it was on.
    ShowMarkers = false;
    EXPECT_EQ(t.Row(2).substr(0, 20), u"»i2      «│ i7      ");
    EXPECT_EQ(t.Row(1).substr(0, 20), u" i1       │ i6      ");

    // No division by zero for a list asked for no columns.
    TestList none(TRect(0, 0, 10, 3), 0, nullptr, nullptr, 5);
    EXPECT_EQ(none.NumCols, 1);
}

TEST(ListViewerLayout, HorizontalBarShiftsEveryTextByCodeUnits)
{
    ViewScene s(30, 8);
    auto* h = s.Add(new TScrollBar(TRect(0, 5, 20, 6)));
    h->SetParams(0, 0, 20, 1, 1);
    auto* list = s.Add(new TestList(TRect(0, 0, 20, 5), 1, h, nullptr, 3));
    list->texts = {u"abcdefgh", u"x\U0001F600yz", u"ab"};
    // Three code units are skipped: "abcdefgh" shows from "d", and "ab" is shorter than the indent
    // and shows nothing.
    h->SetValue(3); // the list redraws on the bar's broadcast
    EXPECT_EQ(s.screen.Text(0).substr(0, 8), u" defgh  ");
    EXPECT_EQ(s.screen.Text(2).substr(0, 4), u"    ");
    // An indent that falls inside a surrogate pair starts after the pair.
    h->SetValue(2);
    EXPECT_EQ(s.screen.Text(1).substr(0, 4), u" yz ");
    h->SetValue(1);
    EXPECT_EQ(s.screen.Text(1).substr(0, 5), u" \U0001F600yz");
}

TEST(ListViewerLayout, WideTextStopsBeforeTheDivider)
{
    Scene t(2, 2, TRect(0, 0, 10, 3), false);
    // ColWidth 6: text cells 1..4, divider at 5.
    t.list->texts = {u"漢字漢字", u"e\u0301abcdef"};
    t.list->DrawView();
    EXPECT_EQ(t.Row(0).substr(0, 4), u" 漢字│");
    EXPECT_EQ(t.Row(1).substr(0, 7), u" e\u0301abc│");
    // A wide cluster with one cell left becomes a space.
    t.list->texts = {u"a漢字漢"};
    t.list->DrawView();
    EXPECT_EQ(t.Row(0).substr(0, 5), u" a漢 │");
}

TEST(ListViewerKeys, OneColumnOfTwelve)
{
    struct Case {
        int32_t focused, top; // before
        uint16_t key;
        int32_t wantFocused, wantTop;
        bool taken;
    } cases[] = {
        {0, 0, kbEnd, 4, 0, true},     // TopItem + 4
        {0, 0, kbCtrlPgDn, 11, 7, true},
        {0, 0, kbPgDn, 5, 1, true},
        {11, 7, kbCtrlPgUp, 0, 0, true},
        {5, 1, kbPgUp, 0, 0, true},
        {9, 7, kbHome, 7, 7, true},
        {4, 0, kbDown, 5, 1, true},
        {5, 1, kbUp, 4, 1, true},
        {0, 0, kbUp, 0, 0, true},      // held at the first item
        {11, 7, kbDown, 11, 7, true},  // and at the last
        {11, 7, kbPgDn, 11, 7, true},
        {3, 0, 0x0018, 4, 0, true},    // Ctrl+X is Down
        {3, 0, kbLeft, 3, 0, false},   // one column: left to other views
        {3, 0, kbRight, 3, 0, false},
        {3, 0, kbF2, 3, 0, false},
    };
    for (const Case& c : cases) {
        Scene t(12);
        t.list->FocusItem(c.focused);
        // Set by hand, because FocusItem scrolls no further than it must: focusing item 9 would
        // leave the top at 5, not the 7 that the Home case needs.
        t.list->TopItem = c.top;
        TEvent e = KeyDown(c.key);
        t.list->HandleEvent(e);
        EXPECT_EQ(t.list->Focused, c.wantFocused) << Name(c.key) << " from " << c.focused;
        EXPECT_EQ(t.list->TopItem, c.wantTop) << Name(c.key) << " from " << c.focused;
        // A taken key comes back cleared. Keys held at the first or last item count as taken
        // although nothing moves.
        EXPECT_EQ(e.What == evNothing, c.taken) << Name(c.key);
        EXPECT_EQ(t.v->Value, t.list->Focused) << "the bar follows";
    }
}

TEST(ListViewerKeys, TwoColumnsMoveByColumns)
{
    struct Case {
        int32_t focused;
        uint16_t key;
        int32_t wantFocused, wantTop;
    } cases[] = {
        {2, kbRight, 7, 0},   {7, kbLeft, 2, 0},    {7, kbRight, 12, 5}, // a new column comes in
        {0, kbPgDn, 10, 5},   {0, kbEnd, 9, 0},     {23, kbCtrlPgUp, 0, 0},
        {0, kbCtrlPgDn, 23, 15},
    };
    for (const Case& c : cases) {
        Scene t(24, 2);
        t.list->FocusItem(c.focused);
        // The top has to be a multiple of five that keeps the focused item in view: 15 for item
        // 23, and 0 for the others.
        t.list->TopItem = c.focused >= 10 ? 15 : 0;
        TEvent e = KeyDown(c.key);
        t.list->HandleEvent(e);
        EXPECT_EQ(t.list->Focused, c.wantFocused) << Name(c.key) << " from " << c.focused;
        EXPECT_EQ(t.list->TopItem, c.wantTop) << Name(c.key) << " from " << c.focused;
        EXPECT_EQ(e.What, evNothing);
    }
}

TEST(ListViewerKeys, SpaceSelectsTheFocusedItem)
{
    Scene t(3);
    t.list->FocusItem(2);
    t.Key(0x3920);
    ASSERT_EQ(t.log->selected.size(), 1u);
    EXPECT_EQ(t.log->selected[0], t.list);
    // In an empty list space selects nothing.
    Scene empty(0);
    empty.Key(0x3920);
    EXPECT_TRUE(empty.log->selected.empty());
}

TEST(ListViewerMouse, ClickFocusesAndDoubleClickSelects)
{
    Scene t(12);
    t.s.root->Script({Mouse(evMouseUp, 3, 3)});
    TEvent e = Mouse(evMouseDown, 3, 3);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.list->Focused, 3);
    EXPECT_EQ(t.v->Value, 3);
    EXPECT_TRUE(t.log->selected.empty());

    t.s.root->Script({Mouse(evMouseUp, 3, 2)});
    e = Mouse(evMouseDown, 3, 2, mbLeftButton, true);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.list->Focused, 2);
    ASSERT_EQ(t.log->selected.size(), 1u);
    EXPECT_EQ(t.log->selected[0], t.list);

    // A click below the last item focuses the last; a double click there
    // still selects it.
    Scene few(3);
    // Row 4 would be item 4, but the list has three items, so the focus is held at 2.
    few.s.root->Script({Mouse(evMouseUp, 3, 4)});
    e = Mouse(evMouseDown, 3, 4, mbLeftButton, true);
    few.s.root->HandleEvent(e);
    EXPECT_EQ(few.list->Focused, 2);
    EXPECT_EQ(few.log->selected.size(), 1u);
}

TEST(ListViewerMouse, HeldOutsideScrollsEveryFourthAutoRepeat)
{
    Scene t(30);
    // Pressed on row 4, then held below the list.
    t.s.root->Script({Mouse(evMouseMove, 3, 7)});
    // Steps come on the fourth and eighth repeat and the ninth is left over: the focus goes from 4
    // to 6 and the top to 6 - 4 = 2.
    for (int i = 0; i < 9; ++i)
        t.s.root->Script(TEvent(Mouse(evMouseAuto, 3, 7)));
    t.s.root->Script({Mouse(evMouseMove, 3, 6), Mouse(evMouseUp, 3, 6)});
    TEvent e = Mouse(evMouseDown, 3, 4);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.list->Focused, 6); // 9 auto-repeats: two steps
    EXPECT_EQ(t.list->TopItem, 2);

    // Above the list it scrolls up; the focus stops at 0.
    t.s.root->Script({});
    // The press on row 0 focuses item 2. Forty repeats are enough for ten steps, far more than the
    // two needed, so the rest test the stop at 0.
    for (int i = 0; i < 40; ++i)
        t.s.root->Script(TEvent(Mouse(evMouseAuto, 3, -1)));
    t.s.root->Script({Mouse(evMouseUp, 3, -1)});
    e = Mouse(evMouseDown, 3, 0);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.list->Focused, 0);
    EXPECT_EQ(t.list->TopItem, 0);
}

TEST(ListViewerMouse, HeldBesideSeveralColumnsMovesByColumns)
{
    Scene t(40, 2);
    t.s.root->Script({Mouse(evMouseMove, 21, 1)});
    // Column 21 is right of the list. Eight repeats make two steps of five items, from 6 to 16,
    // which lies in the column from 15, so the view starts one column earlier, at 10.
    for (int i = 0; i < 8; ++i)
        t.s.root->Script(TEvent(Mouse(evMouseAuto, 21, 1)));
    t.s.root->Script({Mouse(evMouseUp, 21, 1)});
    TEvent e = Mouse(evMouseDown, 12, 1); // item 6
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.list->Focused, 16); // two columns on
    EXPECT_EQ(t.list->TopItem, 10);
}

TEST(ListViewerMouse, WheelMovesTheFocusWithoutSelectingTheList)
{
    Scene t(30);
    auto* other = t.s.Add(new FillView(TRect(25, 0, 28, 3), u'o', 0x07));
    other->Options |= ofSelectable;
    other->Select();
    // The wheel arrives as a mouse press with a wheel button. One step moves three items in a
    // single column, and the second step up is held at 0.
    TEvent e = Mouse(evMouseDown, 3, 2, mbScrollWheelDown);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(t.list->Focused, 3);
    EXPECT_FALSE(t.list->State & sfSelected);
    // The event is filled again for each call, since handling one may clear it.
    t.s.root->HandleEvent(e = Mouse(evMouseDown, 3, 2, mbScrollWheelUp));
    t.s.root->HandleEvent(e = Mouse(evMouseDown, 3, 2, mbScrollWheelUp));
    EXPECT_EQ(t.list->Focused, 0);

    Scene cols(40, 2);
    cols.s.root->HandleEvent(e = Mouse(evMouseDown, 3, 2, mbScrollWheelDown));
    EXPECT_EQ(cols.list->Focused, 5); // one column
}

TEST(ListViewerBars, BarAndFocusStayInStep)
{
    Scene t(12);
    auto* other = t.s.Add(new FillView(TRect(25, 0, 28, 3), u'o', 0x07));
    other->Options |= ofSelectable;
    other->Select();
    ASSERT_FALSE(t.list->State & sfSelected);
    EXPECT_EQ(t.v->Max, 11);
    // One less than the five rows, so a page on the bar keeps one line in view.
    EXPECT_EQ(t.v->PgStep, 4);

    // Clicking the bar selects the list; the bar moves the focus.
    t.s.root->Script({Mouse(evMouseUp, 20, 4)});
    // Row 4 of the bar is its lower arrow: the value goes from 0 to 1 and the focus follows.
    TEvent e = Mouse(evMouseDown, 20, 4);
    t.s.root->HandleEvent(e);
    EXPECT_TRUE(t.list->State & sfSelected);
    EXPECT_EQ(t.list->Focused, 1);
    t.v->SetValue(9);
    EXPECT_EQ(t.list->Focused, 9);
    EXPECT_EQ(t.list->TopItem, 5);

    // A list that is not selectable does not follow.
    t.list->Options &= uint16_t(~ofSelectable);
    // The bar itself moves to 2, but the list ignores its broadcast and keeps 9.
    t.v->SetValue(2);
    EXPECT_EQ(t.list->Focused, 9);
}

TEST(ListViewerBars, StepsFollowTheSizeAndTheColumns)
{
    ViewScene s(40, 20);
    auto* v = s.Add(new TScrollBar(TRect(30, 0, 31, 6)));
    auto* h = s.Add(new TScrollBar(TRect(0, 6, 30, 7)));
    auto* one = s.Add(new TestList(TRect(0, 0, 30, 6), 1, h, v, 50));
    EXPECT_EQ(v->PgStep, 5);
    EXPECT_EQ(v->ArStep, 1);
    EXPECT_EQ(h->PgStep, 30);
    auto* v3 = s.Add(new TScrollBar(TRect(30, 0, 31, 6)));
    auto* three = s.Add(new TestList(TRect(0, 8, 30, 14), 3, nullptr, v3, 50));
    // With several columns a page is the whole view, 6 rows by 3 columns, and an arrow moves one
    // column, 6 items. A single column pages by its height less one, 5.
    EXPECT_EQ(v3->PgStep, 18);
    EXPECT_EQ(v3->ArStep, 6);
    three->ChangeBounds(TRect(0, 8, 30, 12));
    EXPECT_EQ(v3->PgStep, 12);
    one->ChangeBounds(TRect(0, 0, 20, 4));
    EXPECT_EQ(h->PgStep, 20);
    // After a resize the single column's page is its full height, 4, and the horizontal page is
    // the new width.
    EXPECT_EQ(v->PgStep, 4);
}

TEST(ListViewerRange, SetRangeResetsAFocusBeyondItOnlyWithABar)
{
    struct Case {
        bool bar;
        int32_t focused, range, want;
    } cases[] = {
        {true, 5, 3, 0}, {true, 3, 3, 3}, {true, 2, 3, 2}, {false, 5, 3, 5},
    };
    for (const Case& c : cases) {
        TScrollBar bar(TRect(0, 0, 1, 5));
        TestList list(TRect(0, 0, 20, 5), 1, nullptr, c.bar ? &bar : nullptr, 10);
        // Written directly, so that no focusing or scrolling happens before SetRange looks at it.
        list.Focused = c.focused;
        list.SetRange(c.range);
        EXPECT_EQ(list.Focused, c.want) << c.bar << " " << c.focused;
        if (c.bar) {
            EXPECT_EQ(bar.Max, 2);
        }
    }
}

TEST(ListViewerRange, EmptySingleAndAMillionItems)
{
    struct Case {
        int32_t range;
        std::vector<uint16_t> keys;
        int32_t focused, top;
        std::u16string firstRow;
    } cases[] = {
        {0, {kbDown, kbPgDn, kbCtrlPgDn, kbEnd, kbUp, kbHome}, 0, 0, u"                    "},
        {1, {kbDown, kbPgDn, kbCtrlPgDn, kbEnd}, 0, 0, u" i0                 "},
        {1000000, {kbCtrlPgDn}, 999999, 999995, u" i999995            "},
        {1000000, {kbCtrlPgDn, kbPgUp, kbUp}, 999993, 999993, u" i999993            "},
        {1000000, {kbPgDn, kbPgDn, kbPgDn}, 15, 11, u" i11                "},
    };
    for (const Case& c : cases) {
        Scene t(c.range);
        for (uint16_t k : c.keys)
            t.Key(k);
        EXPECT_EQ(t.list->Focused, c.focused) << c.range;
        EXPECT_EQ(t.list->TopItem, c.top) << c.range;
        EXPECT_EQ(t.Row(0).substr(0, 20), c.firstRow) << c.range;
        EXPECT_EQ(t.v->Value, c.focused) << c.range;
        // The bar's indicator for the last of a million sits at its end.
        if (c.focused == 999999) {
            // Row 3 is the last cell above the lower arrow on row 4.
            EXPECT_EQ(t.s.screen.Cell(20, 3).TextView(), u"■");
        }
    }
    // Clicks and the wheel in an empty list change nothing.
    Scene t(0);
    t.s.root->Script({Mouse(evMouseUp, 3, 2)});
    TEvent e = Mouse(evMouseDown, 3, 2, mbLeftButton, true);
    t.s.root->HandleEvent(e);
    t.s.root->HandleEvent(e = Mouse(evMouseDown, 3, 2, mbScrollWheelDown));
    EXPECT_EQ(t.list->Focused, 0);
    EXPECT_TRUE(t.log->selected.empty());
}
