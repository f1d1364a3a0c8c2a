// Drawing through the owner chain: clipping against views in front, shadows,
// wide characters at covering edges, exposure, draw locks, palettes, the
// write operations and the text cursor.
#include <gtest/gtest.h>

#include <vector>

#include "support/screen_fixture.h"
#include "views/group.h"
#include "views/view.h"

using namespace korvane;
using namespace korvane::test;

namespace {

const std::map<char, uint8_t> kLegend = {
    {'.', 0x07}, {'b', 0x17}, {'w', 0x70}, {'W', 0x1F}, {'s', 0x08}, {'y', 0x4E},
};

// A view or group with a palette given as entries.
template <class Base>
class Paletted : public Base {
public:
    Paletted(const TRect& r, std::vector<uint8_t> entries) : Base(r)
    {
        palette_.push_back(uint8_t(entries.size()));
        palette_.insert(palette_.end(), entries.begin(), entries.end());
    }
    PPalette GetPalette() const override { return palette_.data(); }

private:
    std::vector<uint8_t> palette_;
};

std::string Repeat(char c, int n) { return std::string(size_t(n), c); }

} // namespace

TEST(Drawing, ViewInFrontHidesExactlyItsRectangle)
{
    ViewScene s(14, 6);
    FillView* back = s.Add(new FillView(TRect(2, 1, 12, 5), u'b', 0x17));
    s.Add(new FillView(TRect(5, 2, 9, 4), u'F', 0x70));
    // Redrawing the view behind must not paint over the one in front.
    back->DrawView();
    const std::vector<std::u16string> text = {
        u"              ",
        u"  bbbbbbbbbb  ",
        u"  bbbFFFFbbb  ",
        u"  bbbFFFFbbb  ",
        u"  bbbbbbbbbb  ",
        u"              ",
    };
    const std::vector<std::string> attrs = {
        "..............",
        "..bbbbbbbbbb..",
        "..bbbwwwwbbb..",
        "..bbbwwwwbbb..",
        "..bbbbbbbbbb..",
        "..............",
    };
    EXPECT_EQ(s.Texts(), text);
    EXPECT_EQ(s.AttrRows(kLegend), attrs);
}

TEST(Drawing, ShadowDarkensRightAndBottomStripsKeepingCharacters)
{
    // A shadowed view at (10, 5), 20 x 6, with the shadow (2, 1).
    ViewScene s(34, 13);
    s.AddBackground();
    FillView* w = s.Add(new FillView(TRect(10, 5, 30, 11), u'W', 0x1F));
    w->SetState(sfShadow, true);
    for (int y = 0; y < 13; ++y) {
        std::string expected = Repeat('b', 34);
        if (y >= 5 && y <= 10)
            expected.replace(10, 20, Repeat('W', 20));
        if (y >= 6 && y <= 11)
            expected.replace(30, 2, "ss");
        if (y == 11)
            expected.replace(12, 20, Repeat('s', 20));
        EXPECT_EQ(s.screen.Attrs(y, kLegend), expected) << "row " << y;
    }
    // The darkened cells keep the background's character.
    EXPECT_EQ(s.screen.Text(11), u"" + std::u16string(34, u'.'));
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
}

TEST(Drawing, OverlappingShadowsDarkenOnceAndSparePiecesInFront)
{
    ViewScene s(8, 4);
    s.AddBackground();
    FillView* a = s.Add(new FillView(TRect(0, 0, 2, 2), u'A', 0x70));
    a->SetState(sfShadow, true);
    FillView* b = s.Add(new FillView(TRect(2, 0, 3, 1), u'B', 0x70));
    b->SetState(sfShadow, true);
    // In front of both shadows: never darkened.
    s.Add(new FillView(TRect(3, 2, 5, 3), u'C', 0x4E));
    // (3, 1) lies under both shadows.
    const std::vector<std::string> attrs = {
        "wwwbbbbb",
        "wwsssbbb",
        "bbsyybbb",
        "bbbbbbbb",
    };
    EXPECT_EQ(s.AttrRows(kLegend), attrs);
    EXPECT_EQ(s.screen.Text(1), u"AA......");
    EXPECT_EQ(s.screen.Text(2), u"...CC...");
}

TEST(Drawing, WideCharacterHalvesAtACoveringEdgeBecomeSpaces)
{
    ViewScene s(12, 1);
    // a b 打 c d 打 e f: the wide characters take columns 2-3 and 6-7.
    s.Add(new TextView(TRect(0, 0, 12, 1), {u"ab打cd打ef"}, 0x17));
    // X covers the right half of the first, Y the left half of the second.
    s.Add(new FillView(TRect(3, 0, 6, 1), u'X', 0x70));
    s.Add(new FillView(TRect(6, 0, 7, 1), u'Y', 0x70));
    EXPECT_EQ(s.screen.Text(0), u"ab XXXY ef  ");
    EXPECT_EQ(s.screen.Attrs(0, kLegend), "bbbwwwwbbbbb");
}

TEST(Drawing, ShadowEdgeDoesNotSplitAWideCharacter)
{
    ViewScene s(12, 2);
    s.Add(new TextView(TRect(0, 0, 12, 2), {u"", u"打打打打打打"}, 0x17));
    // Its bottom shadow strip covers columns 3..6 of row 1, cutting two of
    // the wide characters in half; each stays whole on one side.
    FillView* caster = s.Add(new FillView(TRect(1, 0, 5, 1), u'C', 0x70));
    caster->SetState(sfShadow, true);
    EXPECT_EQ(s.screen.Text(1), u"打打打打打打");
    EXPECT_EQ(s.screen.Attrs(1, kLegend), "bbbbssssbbbb");
}

TEST(Drawing, ViewsThatCoverNoCellSplitNoWideCharacter)
{
    struct {
        const char* name;
        TRect bounds;
        bool shadow;
    } cases[] = {
        {"no_width", TRect(1, 1, 1, 2), false},
        {"no_width_shadowed", TRect(1, 0, 1, 2), true},
        {"no_height_shadowed", TRect(3, 1, 5, 1), true},
        {"nothing", TRect(5, 1, 5, 1), true},
    };
    for (const auto& c : cases) {
        ViewScene s(8, 3);
        s.Add(new TextView(TRect(0, 0, 8, 3), {u"", u"打打打"}, 0x17));
        FillView* empty = s.Add(new FillView(c.bounds, u'E', 0x70));
        empty->SetState(sfShadow, c.shadow);
        EXPECT_EQ(s.screen.Text(1), u"打打打  ") << c.name;
        EXPECT_EQ(s.screen.Attrs(1, kLegend), "bbbbbbbb") << c.name;
        empty->DrawView();
        s.desk->Redraw();
        EXPECT_EQ(s.screen.Text(1), u"打打打  ") << c.name;
        EXPECT_EQ(s.DiffFromFullRedraw(), "") << c.name;
    }
}

TEST(Drawing, ExposedFollowsCoverageAndTheExposedFlag)
{
    ViewScene s(10, 3);
    FillView* back = s.Add(new FillView(TRect(0, 0, 10, 1), u'b', 0x17));
    FillView* left = s.Add(new FillView(TRect(0, 0, 4, 1), u'L', 0x70));
    FillView* right = s.Add(new FillView(TRect(5, 0, 10, 1), u'R', 0x70));
    // Column 4 is still seen between the two.
    EXPECT_TRUE(back->Exposed());
    TRect wider(4, 0, 10, 1);
    right->Locate(wider);
    EXPECT_FALSE(back->Exposed());
    // Covered entirely: DrawView draws nothing and leaves the cursor alone.
    const int draws = back->draws;
    const TPoint cursor = s.screen.CursorPos();
    s.screen.ResetCounts();
    back->DrawView();
    EXPECT_EQ(back->draws, draws);
    EXPECT_EQ(s.screen.Updates(), 0);
    EXPECT_EQ(s.screen.CursorPos(), cursor);
    // Hiding one cover exposes the back view again.
    left->Hide();
    EXPECT_TRUE(back->Exposed());
    EXPECT_EQ(s.screen.Text(0), u"bbbbRRRRRR");

    // A view in a group that is not on the screen is not exposed, though it
    // is visible and uncovered.
    TGroup* loose = new TGroup(TRect(0, 0, 5, 1));
    FillView* inLoose = new FillView(TRect(0, 0, 5, 1), u'z', 0x70);
    loose->Insert(inLoose);
    EXPECT_TRUE(inLoose->GetState(sfVisible));
    EXPECT_FALSE(inLoose->Exposed());
    inLoose->DrawView();
    EXPECT_EQ(inLoose->draws, 0);
    TObject::Free(loose);
}

TEST(Drawing, ExposedFlagFollowsShowAndHideInAnExposedOwner)
{
    ViewScene s(6, 2);
    s.AddBackground();
    FillView* v = s.Add(new FillView(TRect(0, 0, 3, 1), u'v', 0x70));
    EXPECT_TRUE(v->GetState(sfExposed));
    v->Hide();
    EXPECT_FALSE(v->GetState(sfExposed));
    EXPECT_EQ(s.screen.Text(0), u"......");
    v->Show();
    EXPECT_TRUE(v->GetState(sfExposed));
    EXPECT_EQ(s.screen.Text(0), u"vvv...");
}

TEST(Drawing, LockedGroupShowsNothingUntilTheLastUnlockRedrawsItOnce)
{
    ViewScene s(6, 1);
    FillView* v = s.Add(new FillView(TRect(0, 0, 6, 1), u'a', 0x70));
    s.desk->Lock();
    s.desk->Lock();
    v->ch = u'b';
    v->DrawView();
    EXPECT_EQ(s.screen.Text(0), u"aaaaaa");
    const int draws = v->draws;
    s.desk->Unlock();
    EXPECT_EQ(v->draws, draws);
    EXPECT_EQ(s.screen.Text(0), u"aaaaaa");
    s.desk->Unlock();
    EXPECT_EQ(v->draws, draws + 1);
    EXPECT_EQ(s.screen.Text(0), u"bbbbbb");
    // An extra Unlock is ignored.
    s.desk->Unlock();
    EXPECT_EQ(v->draws, draws + 1);
}

TEST(Drawing, LockingTheBufferedRootDoesNotHoldBackItsChildren)
{
    MemoryScreen screen(4, 1);
    TestRoot* root = new TestRoot();
    FillView* v = new FillView(TRect(0, 0, 4, 1), u'r', 0x70);
    root->Insert(v);
    root->Lock();
    v->ch = u's';
    v->DrawView();
    EXPECT_EQ(screen.Text(0), u"ssss");
    root->Unlock();
    TObject::Free(root);
}

TEST(Colour, GetColorAndMapColorThroughThePaletteChain)
{
    // root (attributes) <- window <- leaf
    MemoryScreen screen(10, 3);
    auto* root = new Paletted<TestRoot>(TRect(0, 0, 10, 3), {0x10, 0x20, 0x30, 0x40, 0x00});
    auto* window = new Paletted<TGroup>(TRect(0, 0, 10, 3), {2, 3, 4, 5, 0});
    auto* leaf = new Paletted<TView>(TRect(0, 0, 1, 1), {3, 1, 6, 4, 0});
    root->Insert(window);
    window->Insert(leaf);

    struct Case {
        uint16_t color;
        uint16_t expected;
    };
    const Case getColor[] = {
        {0x0001, 0x0040},     // 1 -> 3 -> 4 -> 0x40
        {0x0201, 0x2040},     // each byte on its own
        {0x0100, 0x40CF},     // a low byte of 0 is an error, a high byte of 0 is 0
        {0x0003, ErrorAttr},  // 3 -> 6, beyond the window's five entries
        {0x0009, ErrorAttr},  // beyond the leaf's palette
        {0x0004, 0x0000},     // 4 -> 4 -> 5 -> entry 0x00: no error for GetColor
    };
    for (const Case& c : getColor)
        EXPECT_EQ(leaf->GetColor(c.color), c.expected) << std::hex << c.color;

    const std::pair<uint8_t, uint8_t> mapColor[] = {
        {1, 0x40}, {2, 0x20}, {0, ErrorAttr}, {3, ErrorAttr}, {9, ErrorAttr},
        {4, ErrorAttr}, // maps to 0: an error for MapColor
        {5, ErrorAttr}, // the leaf's own entry is 0
    };
    for (auto [index, expected] : mapColor)
        EXPECT_EQ(leaf->MapColor(index), expected) << int(index);

    // ColourOffset only shifts GetColor.
    leaf->ColourOffset = 1;
    EXPECT_EQ(leaf->GetColor(0x0001), 0x0020);
    EXPECT_EQ(leaf->MapColor(1), 0x40);
    TObject::Free(root);
}

TEST(Colour, EmptyPaletteIsSkippedByMapColorButFailsGetColor)
{
    MemoryScreen screen(4, 1);
    auto* root = new Paletted<TestRoot>(TRect(0, 0, 4, 1), {0x1E, 0x2F});
    auto* empty = new Paletted<TView>(TRect(0, 0, 1, 1), {});
    auto* plain = new TView(TRect(1, 0, 2, 1));
    root->Insert(empty);
    root->Insert(plain);
    EXPECT_EQ(empty->MapColor(2), 0x2F);
    EXPECT_EQ(empty->GetColor(0x0002), ErrorAttr);
    // No palette: indices pass through.
    EXPECT_EQ(plain->MapColor(1), 0x1E);
    EXPECT_EQ(plain->GetColor(0x0201), 0x2F1E);
    TObject::Free(root);
}

TEST(Writing, WriteStrWriteCharAndTheirLimits)
{
    MemoryScreen screen(300, 2);
    auto* root = new Paletted<TestRoot>(TRect(0, 0, 300, 2), {0x4E});
    TView* v = new TView(TRect(0, 0, 300, 2));
    root->Insert(v);
    screen.Clear();

    v->WriteStr(1, 0, u"A打B", 1);
    EXPECT_EQ(screen.Cell(1, 0).TextView(), u"A");
    EXPECT_EQ(screen.Cell(2, 0).TextView(), u"打");
    EXPECT_TRUE(screen.Cell(3, 0).IsUnit(0)); // the empty half
    EXPECT_EQ(screen.Cell(4, 0).TextView(), u"B");
    EXPECT_EQ(screen.Cell(1, 0).ForegroundColor(), 0xE);
    EXPECT_EQ(screen.Cell(1, 0).BackgroundColor(), 0x4);
    EXPECT_TRUE(screen.Cell(5, 0).IsUnit(u' '));

    // A combining mark stays in the cell of its letter.
    v->WriteStr(0, 1, u"e\u0301x", 1);
    EXPECT_EQ(screen.Cell(0, 1).TextView(), u"e\u0301");
    EXPECT_EQ(screen.Cell(1, 1).TextView(), u"x");

    screen.ResetCounts();
    v->WriteChar(0, 1, u"#", 1, 300);
    EXPECT_TRUE(screen.Cell(254, 1).IsUnit(u'#'));
    EXPECT_TRUE(screen.Cell(255, 1).IsUnit(u' '));
    EXPECT_EQ(screen.Updates(), 1);
    v->WriteChar(0, 0, u"@", 1, 0);
    EXPECT_EQ(screen.Updates(), 2); // nothing written, still an update
    EXPECT_EQ(screen.Cell(0, 0).TextView(), u" ");

    // Writes outside the extent are clipped away.
    v->WriteStr(298, 0, u"xyz", 1);
    v->WriteStr(-1, 0, u"pq", 1);
    EXPECT_EQ(screen.Cell(0, 0).TextView(), u"q");
    EXPECT_EQ(screen.Cell(298, 0).TextView(), u"x");
    EXPECT_EQ(screen.Cell(299, 0).TextView(), u"y");
    TObject::Free(root);
}

TEST(Writing, InvisibleAndFreeStandingViewsWriteNothing)
{
    MemoryScreen screen(4, 1);
    TView loose(TRect(0, 0, 4, 1));
    loose.WriteStr(0, 0, u"oops", 1);
    TestRoot* root = new TestRoot();
    TView* hidden = new TView(TRect(0, 0, 4, 1));
    hidden->Hide();
    root->Insert(hidden);
    hidden->WriteStr(0, 0, u"oops", 1);
    EXPECT_EQ(screen.Text(0), u"    ");
    TObject::Free(root);
}

TEST(Cursor, PlacedAtTheFocusedViewAndHiddenWhenCovered)
{
    ViewScene s(20, 8);
    FillView* v = s.Add(new FillView(TRect(3, 2, 13, 6), u'v', 0x70));
    v->Options |= ofSelectable;
    v->Select();
    ASSERT_TRUE(v->GetState(sfFocused));
    v->SetCursor(4, 1);
    v->ShowCursor();
    EXPECT_EQ(s.screen.CursorPos(), (TPoint{7, 3}));
    EXPECT_EQ(s.screen.CursorType(), crUnderline);
    v->BlockCursor();
    EXPECT_EQ(s.screen.CursorType(), crBlock);

    // A view in front over the cursor cell hides it; beside it, it does not.
    FillView* cover = s.Add(new FillView(TRect(0, 0, 8, 4), u'c', 0x17));
    v->ResetCursor();
    EXPECT_EQ(s.screen.CursorType(), crHidden);
    cover->MoveTo(0, 0);
    cover->GrowTo(7, 4);
    v->ResetCursor();
    EXPECT_EQ(s.screen.CursorType(), crBlock);

    // Outside the view's extent, or a hidden owner: hidden.
    v->SetCursor(10, 0);
    EXPECT_EQ(s.screen.CursorType(), crHidden);
    v->SetCursor(9, 0);
    EXPECT_EQ(s.screen.CursorType(), crBlock);
    EXPECT_EQ(s.screen.CursorPos(), (TPoint{12, 2}));
    s.desk->Hide();
    v->ResetCursor();
    EXPECT_EQ(s.screen.CursorType(), crHidden);
    s.desk->Show();
    v->HideCursor();
    EXPECT_EQ(s.screen.CursorType(), crHidden);
}

class RedrawSteps : public ::testing::TestWithParam<bool> {};

// With wide text behind, the halves cut off at covering edges must come out
// the same whichever order the parts were drawn in.
INSTANTIATE_TEST_SUITE_P(Backgrounds, RedrawSteps, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WideText" : "Plain"; });

TEST_P(RedrawSteps, IncrementalRedrawsMatchAFullRedraw)
{
    // After each change the screen must be what drawing everything afresh
    // gives: uncovered areas repainted, shadows moved along.
    struct Step {
        const char* name;
        void (*apply)(TGroup* desk, TView* a, TView* b, TView* c);
    };
    const Step steps[] = {
        {"move front", [](TGroup*, TView*, TView*, TView* c) { c->MoveTo(c->Origin.X + 1, c->Origin.Y); }},
        {"move front up-left", [](TGroup*, TView*, TView*, TView* c) { c->MoveTo(1, 0); }},
        {"grow middle", [](TGroup*, TView*, TView* b, TView*) { b->GrowTo(9, 5); }},
        {"shrink middle", [](TGroup*, TView*, TView* b, TView*) { b->GrowTo(3, 2); }},
        {"hide middle", [](TGroup*, TView*, TView* b, TView*) { b->Hide(); }},
        {"show middle", [](TGroup*, TView*, TView* b, TView*) { b->Show(); }},
        {"back to front", [](TGroup*, TView* a, TView*, TView*) { a->MakeFirst(); }},
        {"shadow off", [](TGroup*, TView* a, TView*, TView*) { a->SetState(sfShadow, false); }},
        {"shadow on", [](TGroup*, TView* a, TView*, TView*) { a->SetState(sfShadow, true); }},
        {"front just before the background", [](TGroup* d, TView* a, TView*, TView*) { a->PutInFrontOf(d->Last); }},
        {"to the very back", [](TGroup*, TView* a, TView*, TView*) { a->PutInFrontOf(nullptr); }},
        {"delete front", [](TGroup* d, TView*, TView*, TView* c) { d->Delete(c); }},
    };
    ViewScene s(24, 10);
    if (GetParam()) {
        std::vector<std::u16string> rows;
        for (int y = 0; y < 10; ++y)
            rows.push_back(y % 2 ? u"打x打打y打打打z打打打打" : u"q打打打打打打打打打打打");
        s.desk->InsertBefore(new TextView(s.desk->GetExtent(), rows, 0x17), nullptr);
    } else {
        s.AddBackground();
    }
    TView* a = s.Add(new FillView(TRect(2, 1, 10, 6), u'a', 0x70));
    TView* b = s.Add(new FillView(TRect(6, 3, 14, 8), u'b', 0x1F));
    TView* c = s.Add(new FillView(TRect(9, 2, 18, 5), u'c', 0x4E));
    for (TView* v : {a, b, c})
        v->SetState(sfShadow, true);
    ASSERT_EQ(s.DiffFromFullRedraw(), "");
    for (const Step& step : steps) {
        step.apply(s.desk, a, b, c);
        EXPECT_EQ(s.DiffFromFullRedraw(), "") << "after " << step.name;
    }
    TObject::Free(c); // deleted from the desk above: freed on its own
}

TEST(Redraw, FreeingAViewRepaintsWhatItCovered)
{
    ViewScene s(10, 4);
    s.AddBackground();
    FillView* v = s.Add(new FillView(TRect(1, 1, 6, 3), u'v', 0x70));
    v->SetState(sfShadow, true);
    TObject::Free(v);
    EXPECT_EQ(s.desk->First(), s.desk->Last);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(s.screen.Attrs(y, kLegend), "bbbbbbbbbb") << y;
}

TEST(Redraw, PutInFrontOfOwnNextViewDoesNothing)
{
    ViewScene s(10, 4);
    FillView* a = s.Add(new FillView(TRect(0, 0, 5, 2), u'a', 0x70));
    FillView* b = s.Add(new FillView(TRect(2, 1, 7, 3), u'b', 0x70));
    const int drawsA = a->draws, drawsB = b->draws;
    b->PutInFrontOf(a); // a already lies right behind b
    EXPECT_EQ(a->draws, drawsA);
    EXPECT_EQ(b->draws, drawsB);
    EXPECT_EQ(s.desk->First(), b);
    // Moving b behind a repaints the overlap with a in front.
    b->PutInFrontOf(nullptr);
    EXPECT_EQ(s.desk->First(), a);
    EXPECT_EQ(s.screen.Text(1), u"aaaaabb   ");
    // A target of another owner is refused.
    TGroup other(TRect(0, 0, 1, 1));
    TView* foreign = new TView(TRect(0, 0, 1, 1));
    other.Insert(foreign);
    a->PutInFrontOf(foreign);
    EXPECT_EQ(a->Owner, s.desk);
    EXPECT_EQ(s.desk->First(), a);
}

TEST(Drawing, WritingMarksOnlyTheScreenRowsWritten)
{
    ViewScene s(20, 8);
    FillView* v = s.Add(new FillView(TRect(3, 2, 9, 5), u'v', 0x17));
    EnhancedVideoBuf.SetColumns(20);
    EnhancedVideoBuf.ClearMarks();
    v->DrawView();
    std::string marks;
    for (size_t r = 0; r < 8; ++r)
        marks += EnhancedVideoBuf.RowMarked(r) ? '1' : '0';
    EXPECT_EQ("00111000", marks);
}
