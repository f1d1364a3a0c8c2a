// Scrollers: following their bars with the cursor kept on the content, the
// bars' ranges from the content size, one redraw per scroll update, bars
// shown only with the scroller's focus, and wheel steps.
#include <gtest/gtest.h>

#include "support/screen_fixture.h"
#include "views/group.h"
#include "views/scroller.h"

using namespace korvane;
using namespace korvane::test;

namespace {

class CountingBar : public TScrollBar {
public:
    using TScrollBar::TScrollBar;
    void Draw() override
    {
        ++draws;
        TScrollBar::Draw();
    }
    int draws = 0;
};

class CountingScroller : public TScroller {
public:
    using TScroller::TScroller;
    void Draw() override
    {
        ++draws;
        TScroller::Draw();
    }
    int draws = 0;
};

struct Scene {
    ViewScene s{40, 16};
    CountingBar* h = s.Add(new CountingBar(TRect(0, 11, 20, 12)));
    CountingBar* v = s.Add(new CountingBar(TRect(20, 0, 21, 10)));
    CountingScroller* sc = s.Add(new CountingScroller(TRect(0, 0, 20, 10), h, v));
};

} // namespace

TEST(Scroller, SetLimitGivesTheBarsRangesAndPagesWithoutDrawingThem)
{
    Scene t;
    EXPECT_TRUE(t.sc->Options & ofSelectable);
    EXPECT_TRUE(t.sc->EventMask & evBroadcast);
    t.sc->SetState(sfActive, true); // with the focus it has, the bars show
    ASSERT_TRUE(t.h->GetState(sfVisible | sfExposed));
    t.h->draws = t.v->draws = 0;
    t.sc->draws = 0;
    t.sc->SetLimit(100, 50);
    EXPECT_EQ(t.sc->Limit, (TPoint{100, 50}));
    EXPECT_EQ((std::vector<int32_t>{t.h->Min, t.h->Max, t.h->PgStep, t.h->ArStep}),
              (std::vector<int32_t>{0, 80, 19, 1}));
    EXPECT_EQ((std::vector<int32_t>{t.v->Min, t.v->Max, t.v->PgStep, t.v->ArStep}),
              (std::vector<int32_t>{0, 40, 9, 1}));
    EXPECT_EQ(t.h->draws + t.v->draws, 0);
    EXPECT_TRUE(t.h->GetState(sfVisible | sfExposed));

    // A smaller content clamps the values, and the scroller follows once.
    t.sc->ScrollTo(70, 30);
    EXPECT_EQ(t.sc->Delta, (TPoint{70, 30}));
    t.sc->draws = 0;
    t.sc->SetLimit(30, 5);
    EXPECT_EQ(t.h->Max, 10);
    EXPECT_EQ(t.v->Max, 0);
    EXPECT_EQ(t.sc->Delta, (TPoint{10, 0}));
    EXPECT_EQ(t.sc->draws, 1);
}

TEST(Scroller, FollowsItsBarsKeepingTheCursorOnTheContent)
{
    Scene t;
    t.sc->SetLimit(100, 50);
    t.sc->SetCursor(4, 6);
    t.sc->draws = 0;
    t.v->SetValue(3);
    EXPECT_EQ(t.sc->Delta, (TPoint{0, 3}));
    EXPECT_EQ(t.sc->Cursor, (TPoint{4, 3}));
    EXPECT_EQ(t.sc->draws, 1);

    // Both bars in one ScrollTo: one redraw.
    t.sc->draws = 0;
    t.sc->ScrollTo(5, 10);
    EXPECT_EQ(t.sc->Delta, (TPoint{5, 10}));
    EXPECT_EQ(t.sc->Cursor, (TPoint{-1, -4}));
    EXPECT_EQ(t.sc->draws, 1);

    // A broadcast from a bar that is not its own is ignored.
    auto* stranger = t.s.Add(new TScrollBar(TRect(30, 0, 31, 10)));
    stranger->SetParams(0, 0, 10, 1, 1);
    t.sc->draws = 0;
    stranger->SetValue(9);
    EXPECT_EQ(t.sc->draws, 0);

    // Resizing keeps the page steps in step with the size.
    t.sc->ChangeBounds(TRect(0, 0, 10, 6));
    EXPECT_EQ(t.h->PgStep, 9);
    EXPECT_EQ(t.v->Max, 44);
    EXPECT_EQ(t.v->PgStep, 5);
}

TEST(Scroller, BarsShowOnlyWhileActiveAndSelected)
{
    Scene t;
    struct Step {
        uint16_t state;
        bool enable;
        bool shown;
    } steps[] = {
        {sfActive, true, false},   {sfSelected, true, true}, {sfActive, false, false},
        {sfActive, true, true},    {sfSelected, false, false},
    };
    t.sc->SetState(sfSelected, false);
    t.sc->SetState(sfActive, false);
    for (const Step& s : steps) {
        t.sc->SetState(s.state, s.enable);
        EXPECT_EQ(bool(t.h->State & sfVisible), s.shown);
        EXPECT_EQ(bool(t.v->State & sfVisible), s.shown);
    }
}

TEST(Scroller, WheelScrollsTheVerticalBarOrElseTheHorizontal)
{
    Scene t;
    t.sc->SetLimit(100, 50);
    TEvent e = Mouse(evMouseDown, 5, 5, mbScrollWheelDown);
    t.s.root->HandleEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(t.sc->Delta, (TPoint{0, 3}));

    TScroller only(TRect(0, 0, 20, 10), t.h, nullptr);
    TEvent w = Mouse(evMouseDown, 5, 5, mbScrollWheelDown);
    only.HandleEvent(w);
    EXPECT_EQ(t.h->Value, 3);
}
