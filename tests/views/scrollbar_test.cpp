// Scroll bars: drawing the indicator for every range (empty, huge, short
// bars), the setter's clamping and announcements, the mouse (arrows and page
// areas repeating while held, dragging the indicator, wheel steps), the keys,
// and bars of one Id following each other.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "views/group.h"
#include "views/scrollbar.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Logs the scroll-bar broadcasts that reach its owner.
class BroadcastLog : public TView {
public:
    BroadcastLog() : TView(TRect(0, 0, 0, 0)) { EventMask = evBroadcast; }
    void HandleEvent(TEvent& e) override
    {
        if (e.What == evBroadcast && (e.Command == cmScrollBarChanged || e.Command == cmScrollBarClicked))
            seen.push_back({e.Command, e.InfoPtr, e.Data});
    }
    struct Entry {
        uint32_t command;
        void* info;
        double data;
    };
    std::vector<Entry> seen;
    int Count(uint32_t command) const
    {
        int n = 0;
        for (const Entry& e : seen)
            n += e.command == command;
        return n;
    }
};

// The cells of one screen column from y0, n long.
std::u16string Column(const ViewScene& s, int x, int y0, int n)
{
    std::u16string t;
    for (int y = y0; y < y0 + n; ++y)
        t += s.screen.Cell(x, y).TextView();
    return t;
}

std::u16string Repeat(char16_t c, int n) { return std::u16string(size_t(n), c); }

struct Scene {
    ViewScene s{30, 14};
    BroadcastLog* log = s.Add(new BroadcastLog());
};

} // namespace

TEST(ScrollBarLook, ConstructedAsVerticalOrHorizontal)
{
    TScrollBar v(TRect(0, 0, 1, 10));
    TScrollBar h(TRect(0, 0, 10, 1));
    EXPECT_EQ(v.GrowMode, 0x0D);
    EXPECT_EQ(h.GrowMode, 0x0E);
    EXPECT_EQ(v.Chars, (TScrollChars{u'▲', u'▼', u'▒', u'■', u'▓'}));
    EXPECT_EQ(h.Chars, (TScrollChars{u'◄', u'►', u'▒', u'■', u'▓'}));
    EXPECT_EQ(v.EventMask, evMouseDown | evKeyDown | evCommand);
    EXPECT_EQ(std::vector<int32_t>({v.Value, v.Min, v.Max, v.PgStep, v.ArStep, v.Id}),
              std::vector<int32_t>({0, 0, 0, 1, 1, 0}));
}

TEST(ScrollBarLook, IndicatorPlaceForEveryKindOfRange)
{
    struct Case {
        const char* name;
        int length;
        int32_t min, max, value;
        std::u16string column;
    } cases[] = {
        {"at Min", 10, 0, 100, 0, u"▲■▒▒▒▒▒▒▒▼"},
        {"at Max", 10, 0, 100, 100, u"▲▒▒▒▒▒▒▒■▼"},
        {"middle", 10, 0, 100, 50, u"▲▒▒▒▒■▒▒▒▼"}, // (50 * 7 + 50) div 100 + 1 = 5
        {"empty range", 10, 7, 7, 7, u"▲▓▓▓▓▓▓▓▓▼"},
        {"negative range", 6, -10, -5, -5, u"▲▒▒▒■▼"},
        {"whole 32-bit range, low", 10, INT32_MIN, INT32_MAX, INT32_MIN, u"▲■▒▒▒▒▒▒▒▼"},
        {"whole 32-bit range, high", 10, INT32_MIN, INT32_MAX, INT32_MAX, u"▲▒▒▒▒▒▒▒■▼"},
        {"whole 32-bit range, zero", 10, INT32_MIN, INT32_MAX, 0, u"▲▒▒▒▒■▒▒▒▼"},
        {"three cells", 3, 0, 1000000, 123456, u"▲■▼"},
        {"two cells", 2, 0, 10, 10, u"▲■"},  // measured as 3 long, drawn as 2
        {"one cell", 1, 0, 10, 5, u"▲"},
    };
    for (const Case& c : cases) {
        Scene sc;
        sc.s.screen.Clear();
        auto* bar = sc.s.Add(new TScrollBar(TRect(3, 1, 4, 1 + c.length)));
        bar->SetParams(c.value, c.min, c.max, 1, 1);
        bar->DrawView();
        EXPECT_EQ(Column(sc.s, 3, 1, c.length), c.column) << c.name;
        EXPECT_EQ(sc.s.screen.Cell(3, 1 + c.length).TextView(), u" ") << c.name << ": drawn past its end";
    }
}

TEST(ScrollBarLook, BarTallerThanADrawBufferReachesItsEnd)
{
    ViewScene s(4, 320);
    auto* bar = s.Add(new TScrollBar(TRect(1, 0, 2, 300)));
    bar->SetParams(100, 0, 100, 1, 1);
    const std::u16string column = Column(s, 1, 0, 301);
    EXPECT_EQ(column, u"▲" + Repeat(u'▒', 297) + u"■▼ ");
}

TEST(ScrollBarLook, HorizontalBarAndItsColours)
{
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(2, 3, 12, 4)));
    bar->SetParams(50, 0, 100, 5, 1);
    // No palette above the bar: its colours 1, 2, 3 read 4, 5, 5.
    EXPECT_EQ(sc.s.screen.Text(3).substr(2, 10), u"◄▒▒▒▒■▒▒▒►");
    EXPECT_EQ(sc.s.screen.Attrs(3, {{'.', 0x07}, {'p', 0x04}, {'a', 0x05}}).substr(2, 10), "appppapppa");
}

TEST(ScrollBarValue, SetParamsClampsAndAnnouncesOnlyAChangedValue)
{
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(0, 0, 1, 10)));
    bar->SetParams(0, 0, 100, 9, 1);
    sc.log->seen.clear();

    bar->SetValue(200);
    EXPECT_EQ(bar->Value, 100);
    ASSERT_EQ(sc.log->seen.size(), 1u);
    EXPECT_EQ(sc.log->seen[0].command, cmScrollBarChanged);
    EXPECT_EQ(sc.log->seen[0].info, bar);
    EXPECT_EQ(sc.log->seen[0].data, 100.0);

    bar->SetValue(100); // unchanged: nothing
    bar->SetRange(0, 200); // the range changes, the value does not
    EXPECT_EQ(sc.log->seen.size(), 1u);

    bar->SetParams(5, 50, 10, 3, 2); // a maximum below the minimum becomes it
    EXPECT_EQ(std::vector<int32_t>({bar->Value, bar->Min, bar->Max, bar->PgStep, bar->ArStep}),
              std::vector<int32_t>({50, 50, 50, 3, 2}));
    EXPECT_EQ(sc.log->seen.size(), 2u);
    EXPECT_EQ(Column(sc.s, 0, 0, 10), u"▲" + Repeat(u'▓', 8) + u"▼");

    // Steps alone change nothing on the screen.
    sc.s.screen.ResetCounts();
    bar->SetStep(20, 4);
    EXPECT_EQ(sc.s.screen.Updates(), 0);
    EXPECT_EQ(bar->PgStep, 20);
}

TEST(ScrollBarMouse, ArrowStepsAtOnceThenOncePerAutoRepeatOnTheSamePart)
{
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(5, 0, 6, 10)));
    bar->SetParams(0, 0, 100, 9, 2);
    sc.log->seen.clear();
    sc.s.root->Script({Mouse(evMouseMove, 5, 9), Mouse(evMouseAuto, 5, 9), Mouse(evMouseAuto, 5, 9),
                       Mouse(evMouseAuto, 4, 9), // off the bar: no step
                       Mouse(evMouseAuto, 5, 9), Mouse(evMouseUp, 5, 9)});
    TEvent down = Mouse(evMouseDown, 5, 9);
    sc.s.root->HandleEvent(down);
    EXPECT_EQ(down.What, evNothing);
    EXPECT_EQ(bar->Value, 8); // once at once, three times on auto-repeat, 2 each
    EXPECT_EQ(sc.log->Count(cmScrollBarClicked), 2); // on the press and after the release
    EXPECT_EQ(sc.log->Count(cmScrollBarChanged), 4);
    EXPECT_EQ(sc.s.root->Remaining(), 0u);
}

TEST(ScrollBarMouse, PageAreaStopsOnceTheIndicatorPassesThePointer)
{
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(5, 0, 6, 10)));
    bar->SetParams(0, 0, 70, 10, 1);
    // Row 4 lies below the indicator at row 1. Each page moves it one row.
    sc.s.root->Script({Mouse(evMouseAuto, 5, 4), Mouse(evMouseAuto, 5, 4), Mouse(evMouseAuto, 5, 4),
                       Mouse(evMouseAuto, 5, 4), Mouse(evMouseAuto, 5, 4), Mouse(evMouseUp, 5, 4)});
    TEvent down = Mouse(evMouseDown, 5, 4);
    sc.s.root->HandleEvent(down);
    EXPECT_EQ(bar->Value, 30); // indicator now at row 4, under the pointer
    EXPECT_EQ(bar->GetPos(), 4);
}

TEST(ScrollBarMouse, DraggingTheIndicator)
{
    struct Case {
        const char* name;
        std::vector<TEvent> moves; // after the press on the indicator at row 1
        int32_t value;
        int clicked;
    } cases[] = {
        {"to row 5", {Mouse(evMouseMove, 5, 3), Mouse(evMouseMove, 5, 5), Mouse(evMouseUp, 5, 5)}, 57, 2},
        {"to the last row", {Mouse(evMouseMove, 5, 9), Mouse(evMouseUp, 5, 9)}, 100, 2},
        {"out of the bar snaps back", {Mouse(evMouseMove, 5, 5), Mouse(evMouseMove, 9, 5), Mouse(evMouseUp, 9, 5)},
         57, 2},
        {"not moved", {Mouse(evMouseUp, 5, 2)}, 20, 1},
    };
    for (const Case& c : cases) {
        Scene sc;
        auto* bar = sc.s.Add(new TScrollBar(TRect(5, 0, 6, 10)));
        bar->SetParams(20, 0, 100, 10, 1); // indicator at row (20 * 7 + 50) div 100 + 1 = 2
        ASSERT_EQ(bar->GetPos(), 2);
        sc.s.root->Script(TEvent(Mouse(evMouseMove, 5, 2)));
        for (const TEvent& e : c.moves)
            sc.s.root->Script(e);
        sc.log->seen.clear();
        TEvent down = Mouse(evMouseDown, 5, 2);
        sc.s.root->HandleEvent(down);
        // On the scale the indicator is drawn on: (100 * (row - 1) + 3) div 7.
        EXPECT_EQ(bar->Value, c.value) << c.name;
        EXPECT_EQ(sc.log->Count(cmScrollBarClicked), c.clicked) << c.name;
        EXPECT_EQ(down.What, evNothing) << c.name;
    }
}

TEST(ScrollBarMouse, DraggingAHugeRangeNeitherOverflowsNorLeavesIt)
{
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(0, 2, 12, 3)));
    bar->SetParams(INT32_MIN, INT32_MIN, INT32_MAX, 1, 1);
    sc.s.root->Script({Mouse(evMouseMove, 5, 2), Mouse(evMouseUp, 5, 2)});
    TEvent down = Mouse(evMouseDown, 1, 2);
    sc.s.root->HandleEvent(down);
    // Cell 5 of the indicator's cells 1 .. 10: (range * 4 + 4) div 9 + Min.
    const int64_t range = int64_t(INT32_MAX) - INT32_MIN;
    EXPECT_EQ(bar->Value, int32_t((range * 4 + 4) / 9 + INT32_MIN));
    // The last cell (the arrow) is past the indicator's end: Max.
    sc.s.root->Script({Mouse(evMouseMove, 11, 2), Mouse(evMouseUp, 11, 2)});
    down = Mouse(evMouseDown, 5, 2);
    sc.s.root->HandleEvent(down);
    EXPECT_EQ(bar->Value, INT32_MAX);
    // Stepping past the end stays in the range.
    bar->SetParams(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX);
    TEvent key = KeyDown(kbRight);
    bar->HandleEvent(key);
    EXPECT_EQ(bar->Value, INT32_MAX);
    bar->SetValue(INT32_MIN);
    key = KeyDown(kbLeft);
    bar->HandleEvent(key);
    EXPECT_EQ(bar->Value, INT32_MIN);
    // The most negative step still steps the other way.
    bar->SetParams(0, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN);
    EXPECT_EQ(bar->ScrollStep(sbLeftArrow), INT32_MAX);
    EXPECT_EQ(bar->ScrollStep(sbPageRight), INT32_MIN);
}

TEST(ScrollBarMouse, WheelStepsScrollWithoutClicking)
{
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(5, 0, 6, 10)));
    bar->SetParams(10, 0, 100, 9, 1);
    sc.log->seen.clear();
    TEvent e = Mouse(evMouseDown, 5, 4, mbScrollWheelDown);
    sc.s.root->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(bar->Value, 13);
    e = Mouse(evMouseDown, 5, 4, mbScrollWheelUp);
    sc.s.root->HandleEvent(e);
    sc.s.root->HandleEvent(e = Mouse(evMouseDown, 5, 4, mbScrollWheelUp));
    EXPECT_EQ(bar->Value, 7);
    EXPECT_EQ(sc.log->Count(cmScrollBarClicked), 0);
    // A step never exceeds a page.
    bar->SetStep(2, 5);
    sc.s.root->HandleEvent(e = Mouse(evMouseDown, 5, 4, mbScrollWheelDown));
    EXPECT_EQ(bar->Value, 9);
}

TEST(ScrollBarKeys, EachOrientationHasItsKeys)
{
    struct Case {
        bool horizontal;
        uint16_t key;
        int32_t value; // from 50 in 0..100, page 10, arrow 2
        bool taken;
    } cases[] = {
        {false, kbDown, 52, true},     {false, kbUp, 48, true},        {false, kbPgDn, 60, true},
        {false, kbPgUp, 40, true},     {false, kbCtrlPgDn, 100, true}, {false, kbCtrlPgUp, 0, true},
        {false, 0x0018, 52, true},     // Ctrl+X is Down
        {false, kbHome, 50, false},    {false, kbRight, 50, false},
        {true, kbRight, 52, true},     {true, kbLeft, 48, true},       {true, kbCtrlRight, 60, true},
        {true, kbCtrlLeft, 40, true},  {true, kbHome, 0, true},        {true, kbEnd, 100, true},
        {true, 0x0004, 52, true},      // Ctrl+D is Right
        {true, kbDown, 50, false},     {true, kbCtrlPgDn, 50, false},
    };
    for (const Case& c : cases) {
        Scene sc;
        TRect r = c.horizontal ? TRect(0, 5, 12, 6) : TRect(0, 0, 1, 12);
        auto* bar = sc.s.Add(new TScrollBar(r));
        bar->SetParams(50, 0, 100, 10, 2);
        sc.log->seen.clear();
        TEvent e = KeyDown(c.key);
        bar->HandleEvent(e);
        const std::string name = std::string(c.horizontal ? "horizontal " : "vertical ") + std::to_string(c.key);
        EXPECT_EQ(bar->Value, c.value) << name;
        EXPECT_EQ(e.What == evNothing, c.taken) << name;
        EXPECT_EQ(sc.log->Count(cmScrollBarClicked), c.taken ? 1 : 0) << name;
    }
    // A hidden bar takes no keys.
    Scene sc;
    auto* bar = sc.s.Add(new TScrollBar(TRect(0, 0, 1, 12)));
    bar->SetParams(50, 0, 100, 10, 2);
    bar->Hide();
    TEvent e = KeyDown(kbDown);
    bar->HandleEvent(e);
    EXPECT_EQ(bar->Value, 50);
    EXPECT_EQ(e.What, evKeyDown);
}

TEST(ScrollBarKeys, PostProcessBarFollowsTheFocusedViewsKeys)
{
    Scene sc;
    auto* bar = sc.s.Add(NewIdScrollBar(0, 0, 10, 0, false));
    bar->SetParams(0, 0, 20, 5, 1);
    auto* focused = sc.s.Add(new FillView(TRect(2, 0, 6, 4), u'f', 0x07));
    focused->Options |= ofSelectable;
    focused->Select();
    TEvent e = KeyDown(kbPgDn);
    sc.s.root->HandleEvent(e);
    EXPECT_EQ(bar->Value, 5);
    EXPECT_EQ(e.What, evNothing);
}

TEST(ScrollBarIds, BarsOfOneIdFollowEachOther)
{
    Scene sc;
    auto* a = sc.s.Add(NewIdScrollBar(0, 0, 10, 1, false));
    auto* b = sc.s.Add(NewIdScrollBar(2, 0, 10, 1, true));
    auto* other = sc.s.Add(NewIdScrollBar(4, 0, 10, 2, false));
    EXPECT_EQ(b->Size, (TPoint{10, 1}));
    EXPECT_TRUE(a->Options & ofPostProcess);
    for (TScrollBar* bar : {a, b, other})
        bar->SetParams(0, 0, 100, 10, 1);
    a->SetValue(42);
    EXPECT_EQ(b->Value, 42);
    EXPECT_EQ(other->Value, 0);
    b->SetValue(7);
    EXPECT_EQ(a->Value, 7);

    // The value is rounded to the nearest integer, ties to even, and held
    // in the range.
    struct Case {
        double data;
        int32_t value;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-0.4, 0}, {60.6, 61}, {1e300, 100}, {-1e300, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        b->SetValue(50);
        TEvent e = CommandEvent(cmValueChanged, nullptr);
        e.Id = 1;
        e.Data = c.data;
        a->HandleEvent(e);
        EXPECT_EQ(a->Value, c.value) << c.data;
        EXPECT_EQ(e.What, evNothing);
    }
    // Its own announcement, or another Id, leaves a bar alone.
    TEvent own = CommandEvent(cmValueChanged, a);
    own.Id = 1;
    own.Data = 99;
    a->HandleEvent(own);
    EXPECT_EQ(own.What, evCommand);
    TEvent foreign = CommandEvent(cmValueChanged, nullptr);
    foreign.Id = 3;
    a->HandleEvent(foreign);
    EXPECT_EQ(foreign.What, evCommand);
}

// Dragged past either end of its bar, along the bar, the indicator stays at
// that end and the value is Min or Max there and on the release; every cell
// between gives a value drawn at that very cell.
TEST(ScrollBarMouse, DraggingPastTheEndsStaysAtTheEnds)
{
    struct Case {
        const char* name;
        bool vertical;
        int32_t to; // along the bar, in the bar's coordinates
        int32_t value, pos;
    } cases[] = {
        {"vertical, past the bottom", true, 14, 100, 8},  {"vertical, on the down arrow", true, 9, 100, 8},
        {"vertical, past the top", true, -5, 0, 1},       {"vertical, on the up arrow", true, 0, 0, 1},
        {"horizontal, past the right", false, 30, 100, 8}, {"horizontal, past the left", false, -3, 0, 1},
    };
    for (const Case& c : cases) {
        Scene sc;
        // A bar of 10 cells at (5, 0) (vertical) or (0, 5) (horizontal).
        auto* bar = sc.s.Add(new TScrollBar(c.vertical ? TRect(5, 0, 6, 10) : TRect(0, 5, 10, 6)));
        bar->SetParams(50, 0, 100, 10, 1);
        const int32_t start = bar->GetPos();
        auto at = [&](int32_t along) { return c.vertical ? TPoint{5, along} : TPoint{along, 5}; };
        const TPoint from = at(start), to = at(c.to);
        sc.s.root->Script({Mouse(evMouseMove, to.X, to.Y), Mouse(evMouseMove, to.X, to.Y), Mouse(evMouseUp, to.X, to.Y)});
        sc.log->seen.clear();
        TEvent down = Mouse(evMouseDown, from.X, from.Y);
        sc.s.root->HandleEvent(down);
        // Straight to the end and kept there: no value in between.
        for (const auto& e : sc.log->seen) {
            if (e.command == cmScrollBarChanged) {
                EXPECT_EQ(e.data, c.value) << c.name;
            }
        }
        EXPECT_EQ(sc.log->Count(cmScrollBarChanged), 1) << c.name;
        EXPECT_EQ(bar->Value, c.value) << c.name;
        EXPECT_EQ(bar->GetPos(), c.pos) << c.name;
    }

    for (int32_t cell = 1; cell <= 8; ++cell) {
        Scene sc;
        auto* bar = sc.s.Add(new TScrollBar(TRect(5, 0, 6, 10)));
        bar->SetParams(0, 0, 1000, 10, 1);
        sc.s.root->Script({Mouse(evMouseMove, 5, cell), Mouse(evMouseUp, 5, cell)});
        TEvent down = Mouse(evMouseDown, 5, 1);
        sc.s.root->HandleEvent(down);
        EXPECT_EQ(bar->GetPos(), cell) << cell;
    }
}
