// Desktop: background drawing, tile and cascade geometry, window cycling.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "app/desktop.h"
#include "support/screen_fixture.h"

using namespace korvane;

namespace korvane {
// Lives in the namespace of TRect so that GoogleTest finds it by argument-dependent lookup.
// Failures then show the corners in the order the constructor takes them.
void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.A.X << ", " << r.A.Y << ", " << r.B.X << ", " << r.B.Y << ")";
}
} // namespace korvane

namespace {

// Counts the refusals of Tile and Cascade, so a test can tell a refused layout from one that had
// nothing to do.
class CountingDesk : public TDeskTop {
public:
    using TDeskTop::TDeskTop;
    void TileError() override { ++errors; }
    int errors = 0;
};

// A window stand-in with a minimum size.
class Win : public TView {
public:
    explicit Win(const TRect& r, TPoint min = {0, 0}) : TView(r), min_(min)
    {
        Options |= ofTileable | ofSelectable | ofTopSelect;
    }
    // The base class fills both limits first; only the minimum is then replaced, so the maximum
    // stays the base's.
    void SizeLimits(TPoint& min, TPoint& max) override
    {
        TView::SizeLimits(min, max);
        min = min_;
    }

private:
    TPoint min_;
};

// A desk with a number of equal windows. They start on the same rectangle, (3, 3, 13, 8), so a
// window that was not moved is easy to recognise.
struct Desk {
    explicit Desk(int windows, TPoint min = {0, 0}, const TRect& bounds = TRect(0, 0, 80, 23))
        : desk(new CountingDesk(bounds))
    {
        for (int i = 0; i < windows; ++i) {
            // The window inserted last is the front one, so each new window goes to the beginning
            // of the list and wins[0] is the front-most.
            wins.insert(wins.begin(), new Win(TRect(3, 3, 13, 8), min)); // front first
            desk->Insert(wins.front());
        }
    }
    ~Desk() { TObject::Free(desk); }
    std::vector<TRect> Bounds() const
    {
        std::vector<TRect> r;
        for (TView* w : wins)
            r.push_back(w->GetBounds());
        return r;
    }
    CountingDesk* desk;
    std::vector<TView*> wins; // front to back
};

TEST(Desktop, GridArithmetic)
{
    const struct {
        int n, columns, rows;
    } favourRows[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 2, 2}, {5, 2, 2}, {6, 2, 3}, {7, 2, 3}, {9, 3, 3}, {12, 3, 4}};
    for (const auto& c : favourRows) {
        int columns = 0, rows = 0;
        // The product may fall short of the count: 5 gives 2 by 2 and 7 gives 2 by 3, each leaving
        // one window over for Tile to place. With the last argument false, the two numbers change
        // places.
        MostEqualDivisors(c.n, columns, rows, true);
        EXPECT_EQ(columns, c.columns) << c.n;
        EXPECT_EQ(rows, c.rows) << c.n;
        MostEqualDivisors(c.n, columns, rows, false);
        EXPECT_EQ(columns, c.rows) << c.n;
        EXPECT_EQ(rows, c.columns) << c.n;
    }
    EXPECT_EQ(ISqr(0), 0);
    EXPECT_EQ(ISqr(15), 3);
    EXPECT_EQ(ISqr(16), 4);
    // The product is taken in 32 bits: no 16-bit overflow for wide areas.
    EXPECT_EQ(DividerLoc(0, 30000, 3, 2), 20000);
}

TEST(Desktop, TileTable)
{
    // The front window gets the last cell, at the bottom right. Five windows make two columns of
    // two with one left over, which goes to the right column: its three rows divide at 23 / 3 = 7
    // and 46 / 3 = 15, while the left column divides at 23 / 2 = 11.
    const struct {
        int windows;
        bool columnsFirst;
        std::vector<TRect> frontToBack;
    } cases[] = {
        {1, false, {TRect(0, 0, 80, 23)}},
        {2, false, {TRect(0, 11, 80, 23), TRect(0, 0, 80, 11)}},
        {2, true, {TRect(40, 0, 80, 23), TRect(0, 0, 40, 23)}},
        {3, false, {TRect(0, 15, 80, 23), TRect(0, 7, 80, 15), TRect(0, 0, 80, 7)}},
        {5, false,
         {TRect(40, 15, 80, 23), TRect(40, 7, 80, 15), TRect(40, 0, 80, 7), TRect(0, 11, 40, 23),
          TRect(0, 0, 40, 11)}},
        {7, false,
         {TRect(40, 17, 80, 23), TRect(40, 11, 80, 17), TRect(40, 5, 80, 11), TRect(40, 0, 80, 5),
          TRect(0, 15, 40, 23), TRect(0, 7, 40, 15), TRect(0, 0, 40, 7)}},
    };
    for (const auto& c : cases) {
        Desk d(c.windows);
        d.desk->TileColumnsFirst = c.columnsFirst;
        d.desk->Tile(TRect(0, 0, 80, 23));
        EXPECT_EQ(d.Bounds(), c.frontToBack) << c.windows << (c.columnsFirst ? " columns first" : "");
        EXPECT_EQ(d.desk->errors, 0);
        for (TView* w : d.wins)
            EXPECT_TRUE(w->State & sfVisible);
    }
}

TEST(Desktop, TileWithinAnOffsetRectangle)
{
    Desk d(2);
    // Dividers count from the rectangle's own corner: 2 + 10 / 2 = 7.
    d.desk->Tile(TRect(10, 2, 50, 12));
    EXPECT_EQ(d.Bounds(), (std::vector<TRect>{TRect(10, 7, 50, 12), TRect(10, 2, 50, 7)}));
}

TEST(Desktop, HiddenAndUntileableWindowsStayAndAreNotCounted)
{
    Desk d(3);
    d.wins[0]->Hide();
    // The complement is computed as an int; the cast brings it back to 16 bits before it masks the
    // options.
    d.wins[1]->Options &= uint16_t(~ofTileable);
    d.desk->Tile(TRect(0, 0, 80, 23));
    EXPECT_EQ(d.Bounds(), (std::vector<TRect>{TRect(3, 3, 13, 8), TRect(3, 3, 13, 8), TRect(0, 0, 80, 23)}));
    EXPECT_FALSE(d.wins[0]->State & sfVisible);
}

TEST(Desktop, TooSmallAreaCallsTileErrorAndMovesNothing)
{
    Desk d(100, {0, 0}, TRect(0, 0, 40, 8)); // ten rows of windows on eight rows
    // A hundred windows make a grid of ten by ten. The refusal has to come before the first window
    // is moved, which the unchanged bounds below confirm.
    d.desk->Tile(d.desk->GetExtent());
    EXPECT_EQ(d.desk->errors, 1);
    for (TView* w : d.wins)
        EXPECT_EQ(w->GetBounds(), TRect(3, 3, 13, 8));

    Desk e(3, {16, 6});
    e.desk->Cascade(TRect(0, 0, 18, 23)); // 18 - 3 leaves less than 16 columns
    EXPECT_EQ(e.desk->errors, 1);
    for (TView* w : e.wins)
        EXPECT_EQ(w->GetBounds(), TRect(3, 3, 13, 8));
}

TEST(Desktop, CascadeStacksWithOneCellOffsets)
{
    Desk d(3, {16, 6});
    d.desk->Cascade(TRect(0, 0, 80, 23));
    // The rear window fills the whole area, and each one nearer the front starts one cell further
    // right and down. All share the lower right corner.
    EXPECT_EQ(d.Bounds(), (std::vector<TRect>{TRect(2, 2, 80, 23), TRect(1, 1, 80, 23), TRect(0, 0, 80, 23)}));
    EXPECT_EQ(d.desk->errors, 0);

    // Exactly the minimum left over is enough.
    Desk e(3, {16, 6});
    // The room is reckoned with the number of windows: 19 - 3 = 16 and 9 - 3 = 6, just the
    // minimum. The front window is shifted by only two cells, so it ends up 17 by 7.
    e.desk->Cascade(TRect(0, 0, 19, 9));
    EXPECT_EQ(e.desk->errors, 0);
    EXPECT_EQ(e.wins[0]->GetBounds(), TRect(2, 2, 19, 9));
}

TEST(Desktop, NothingTileableDoesNothing)
{
    Desk d(0);
    d.desk->Tile(TRect(0, 0, 80, 23));
    d.desk->Cascade(TRect(0, 0, 80, 23));
    EXPECT_EQ(d.desk->errors, 0);
}

// ---- On a screen -----------------------------------------------------------------------

TEST(Desktop, BackgroundFillsEveryCellInOwnerColourOne)
{
    test::MemoryScreen screen(20, 5);
    test::TestRoot root;
    TDeskTop* desk = new TDeskTop(TRect(0, 1, 20, 4));
    root.Insert(desk);
    ASSERT_NE(desk->Background, nullptr);
    EXPECT_EQ(desk->First(), desk->Background);
    EXPECT_EQ(desk->Background->GrowMode, gfGrowHiX | gfGrowHiY);
    EXPECT_EQ(desk->GrowMode, gfGrowHiX | gfGrowHiY);
    // No palette above the desktop here: colour 1 reaches the screen as 0x01.
    for (int y = 1; y < 4; ++y) {
        EXPECT_EQ(screen.Text(y), u"░░░░░░░░░░░░░░░░░░░░") << y;
        EXPECT_EQ(screen.Attrs(y, {{'b', 0x01}}), std::string(20, 'b')) << y;
    }
    EXPECT_EQ(screen.Text(0), std::u16string(20, u' '));
    EXPECT_EQ(screen.Text(4), std::u16string(20, u' '));

    // It follows the desktop's size.
    TRect r(0, 1, 20, 5);
    // One row is added at the bottom, so the background must grow from three rows to four and
    // cover row 4, which was blank before.
    desk->Locate(r);
    EXPECT_EQ(desk->Background->Size, (TPoint{20, 4}));
    EXPECT_EQ(screen.Text(4), u"░░░░░░░░░░░░░░░░░░░░");
}

// The members are made in the order they are declared, screen and root before the desk, and the
// constructor then puts the desk into root. Keep that order when adding members.
struct WindowCycle : ::testing::Test {
    WindowCycle()
    {
        root.Insert(desk);
        for (TView*& w : w_) {
            w = new Win(TRect(2, 2, 12, 6));
            desk->Insert(w);
        }
        // w_[2] was inserted last: front-most and current.
    }
    // Runs before the members are destroyed, so the desk is freed while root and the screen still
    // exist.
    ~WindowCycle() override { TObject::Free(desk); }
    void Send(uint16_t command)
    {
        TEvent e = test::CommandEvent(command);
        desk->HandleEvent(e);
        // The desk must clear a command it has handled, or the event would go on to other views.
        EXPECT_EQ(e.What, evNothing) << command;
    }
    test::MemoryScreen screen{40, 12};
    test::TestRoot root;
    TDeskTop* desk = new TDeskTop(TRect(0, 0, 40, 12));
    TView* w_[3] = {};
};

TEST_F(WindowCycle, NextSelectsTheRearMostWindow)
{
    ASSERT_EQ(desk->Current, w_[2]);
    // From front to back the order is w_[2], w_[1], w_[0]. Selecting the rear one brings it to the
    // front and gives w_[0], w_[2], w_[1], so the next command picks w_[1].
    Send(cmNext);
    EXPECT_EQ(desk->Current, w_[0]);
    EXPECT_EQ(desk->First(), w_[0]);
    Send(cmNext);
    EXPECT_EQ(desk->Current, w_[1]);
}

TEST_F(WindowCycle, PrevSendsTheCurrentWindowBehindAllOthers)
{
    Send(cmPrev);
    // Next leads to the view behind: the window now lies directly in front of the background,
    // never behind it, where it would be covered.
    EXPECT_EQ(w_[2]->Next, desk->Background);
    EXPECT_NE(desk->Current, w_[2]);
    EXPECT_EQ(desk->First(), w_[1]);
}

TEST_F(WindowCycle, PrevWithoutBackgroundMovesTheFocusForwards)
{
    TObject::Free(desk->Background);
    // Cleared by hand so that the desk does not go on using the freed view; a null background is
    // the case tried here.
    desk->Background = nullptr;
    Send(cmPrev);
    EXPECT_EQ(desk->Current, w_[1]);
}

TEST(Desktop, PrevWithASingleWindowKeepsIt)
{
    test::MemoryScreen screen(40, 12);
    test::TestRoot root;
    TDeskTop* desk = new TDeskTop(TRect(0, 0, 40, 12));
    root.Insert(desk);
    TView* w = new Win(TRect(2, 2, 12, 6));
    desk->Insert(w);
    TEvent e = test::CommandEvent(cmPrev);
    desk->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(desk->First(), w);
    // The only window already lies directly in front of the background, so sending it to the back
    // changes neither its place nor its bounds, yet the command still counts as handled.
    EXPECT_EQ(w->Next, desk->Background);
    EXPECT_EQ(w->GetBounds(), TRect(2, 2, 12, 6));
    TObject::Free(desk);
}

TEST(Desktop, OtherCommandsPassOn)
{
    TDeskTop* desk = new TDeskTop(TRect(0, 0, 40, 12));
    TEvent e = test::CommandEvent(cmTile);
    desk->HandleEvent(e);
    // The event stays a command, so whoever called the desk can still act on it.
    EXPECT_EQ(e.What, evCommand);
    TObject::Free(desk);
}

} // namespace
