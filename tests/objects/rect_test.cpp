/*
 * Checks the arithmetic of rectangles whose A corner is inside and whose B corner is outside, then
 * the teardown order of objects. Most tests walk a table: they copy the start value, apply one
 * operation in place and compare all four coordinates. Together the tables separate operations
 * that turn an empty result into all zeros (Grow, Intersect, CheckEmpty) from those that keep
 * coordinates as they come out (Union, Assign, Move, Copy). The last test goes through a base
 * pointer to see that Done runs before the destructor.
 */
#include <gtest/gtest.h>

#include "objects/object.h"
#include "objects/rect.h"

namespace korvane {

// Found by argument lookup; internal so other test files may print too.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << "(" << r.A.X << ", " << r.A.Y << ", " << r.B.X << ", " << r.B.Y << ")";
}

namespace {

// Grow subtracts the deltas from A and adds them to B, so {2, 3, 10, 8} grown by 2, 1 is {0, 2,
// 12, 9}. With -4, 0 both X values become 6, the width is 0 and the whole result is zeroed.
TEST(RectTest, GrowNormalisesEmptyResults)
{
    struct Case {
        TRect start;
        int dx, dy;
        TRect expected;
    } cases[] = {
        {{0, 0, 2, 2}, -1, -1, {0, 0, 0, 0}},   // A = B would remain: all zero instead
        {{0, 0, 0, 0}, 1, 1, {-1, -1, 1, 1}},
        {{2, 3, 10, 8}, 2, 1, {0, 2, 12, 9}},
        {{2, 3, 10, 8}, -2, -1, {4, 4, 8, 7}},
        {{2, 3, 10, 8}, -4, 0, {0, 0, 0, 0}},   // width shrinks to 0
        {{2, 3, 10, 8}, 0, -3, {0, 0, 0, 0}},   // height goes negative
        {{-5, -5, -1, -1}, 1, 1, {-6, -6, 0, 0}},
    };
    for (const Case& c : cases) {
        TRect r = c.start;
        r.Grow(c.dx, c.dy);
        EXPECT_EQ(r, c.expected) << c.start << " grown by " << c.dx << ", " << c.dy;
    }
}

// The overlap takes the larger A and the smaller B on each axis: {0, 0, 10, 10} with {2, -3, 4,
// 20} gives {2, 0, 4, 10}. Rectangles that only touch have A equal to B on one axis, hence no
// overlap.
TEST(RectTest, IntersectKeepsOverlapAndZeroesTheRest)
{
    struct Case {
        TRect a, b, expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, -3, 4, 20}, {2, 0, 4, 10}},
        {{-10, -10, 0, 0}, {-5, -20, 5, -2}, {-5, -10, 0, -2}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}}, // disjoint
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}},  // shares the B.X edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 0, 0, 0}},  // shares the B.Y edge
        {{3, 3, 7, 7}, {0, 0, 10, 10}, {3, 3, 7, 7}},     // contained
    };
    for (const Case& c : cases) {
        TRect r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(r, c.expected) << c.a << " with " << c.b;
    }
}

// The smaller A and the larger B win on each axis, even for inverted input: {5, 5, 2, 2} with {3,
// 3, 4, 4} gives min(5, 3) = 3 and max(2, 4) = 4.
TEST(RectTest, UnionTakesExtremesWithoutTreatingEmptyApart)
{
    struct Case {
        TRect a, b, expected;
    } cases[] = {
        {{5, 5, 10, 10}, {0, 0, 0, 0}, {0, 0, 10, 10}}, // the zero rectangle pulls to the origin
        {{5, 5, 10, 10}, {1, 7, 8, 20}, {1, 5, 10, 20}},
        {{-3, -3, -1, -1}, {2, 2, 4, 4}, {-3, -3, 4, 4}},
        {{5, 5, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}},     // inverted input is not normalised
    };
    for (const Case& c : cases) {
        TRect r = c.a;
        r.Union(c.b);
        EXPECT_EQ(r, c.expected) << c.a << " with " << c.b;
    }
}

TEST(RectTest, ContainsIsInclusiveAtAAndExclusiveAtB)
{
    const TRect r(2, 3, 6, 8);
    struct Case {
        TPoint p;
        bool inside;
    } cases[] = {
        {{2, 3}, true}, {{5, 7}, true}, {{4, 5}, true},
        {{6, 3}, false}, {{2, 8}, false}, {{6, 8}, false},
        {{1, 3}, false}, {{2, 2}, false}, {{-4, 5}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.X << ", " << c.p.Y;

    const TRect negative(-5, -5, -1, -1);
    EXPECT_TRUE(negative.Contains({-5, -5}));
    EXPECT_FALSE(negative.Contains({-1, -2}));

    // The points include corners and {4, 6}, which is within the height of {4, 4, 4, 9}; no X can
    // be both at least 4 and below 4, so the answer is still false.
    for (TRect empty : {TRect(0, 0, 0, 0), TRect(4, 4, 4, 9), TRect(5, 5, 2, 2)})
        for (TPoint p : {TPoint{0, 0}, TPoint{4, 4}, TPoint{3, 3}, TPoint{5, 5}, TPoint{4, 6}})
            EXPECT_FALSE(empty.Contains(p)) << empty;
}

TEST(RectTest, AssignMoveAndCopyKeepValuesAsGiven)
{
    TRect r;
    r.Assign(5, 5, 2, 2);
    EXPECT_EQ(r, TRect(5, 5, 2, 2));
    EXPECT_TRUE(r.Empty());
    r.Move(-7, 3);
    EXPECT_EQ(r, TRect(-2, 8, -5, 5)); // no normalisation either
    TRect c;
    c.Copy(r);
    EXPECT_EQ(c, r);
}

TEST(RectTest, EmptyAndCheckEmpty)
{
    struct Case {
        TRect r;
        bool empty;
    } cases[] = {
        {{0, 0, 0, 0}, true}, {{1, 1, 2, 2}, false}, {{1, 1, 1, 5}, true},
        {{1, 1, 5, 1}, true}, {{5, 1, 2, 9}, true},  {{-3, -3, -2, -2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.r.Empty(), c.empty) << c.r;
        // The case is const and CheckEmpty changes its object, so it works on a copy.
        TRect r = c.r;
        r.CheckEmpty();
        EXPECT_EQ(r, c.empty ? TRect(0, 0, 0, 0) : c.r) << c.r;
    }
}

TEST(RectTest, EqualsComparesAllFourValues)
{
    EXPECT_TRUE(TRect(1, 2, 3, 4).Equals(TRect(1, 2, 3, 4)));
    EXPECT_FALSE(TRect(1, 2, 3, 4).Equals(TRect(1, 2, 3, 5)));
    EXPECT_FALSE(TRect(1, 2, 3, 4).Equals(TRect(0, 2, 3, 4)));
    // Two empty rectangles are different values.
    EXPECT_FALSE(TRect(4, 4, 4, 9).Equals(TRect(0, 0, 0, 0)));
}

// Free runs the virtual Done through a base pointer, then the destructor.
struct TSample : TObject {
    int* log = nullptr;
    explicit TSample(int* l) : log(l) {}
    // Each step appends a decimal digit to the log, so the number records both order and
    // repetition: Done then destructor reads 12, the reverse 21, and a second Done 112.
    void Done() override
    {
        *log = *log * 10 + 1;
        TObject::Done();
    }
    ~TSample() override { *log = *log * 10 + 2; }
};

TEST(ObjectTest, FreeRunsDoneThenReleases)
{
    int log = 0;
    TObject* base = new TSample(&log);
    Destroy(base);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(log, 12); // Done first, then the destructor, once each
    TObject::Free(nullptr); // no effect
}

} // namespace
} // namespace korvane
