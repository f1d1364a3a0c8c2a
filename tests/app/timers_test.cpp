// Timers on a clock the tests move: one-shot and periodic timers, a period
// that keeps its grid however late the loop serves it, killing, delivery to
// the whole program while a modal dialog runs, and the idle step's wait,
// which the next timer cuts short.
#include <gtest/gtest.h>

#include <vector>

#include "app/timers.h"
#include "dialogs/dialog.h"
#include "drivers/eventwait.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

int64_t fakeNow = 0;
int64_t FakeNow() { return fakeNow; }

class Timers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 1000;
        SetTimerClock(FakeNow);
    }
    void TearDown() override
    {
        SetTimerClock(nullptr);
        IdleWaitMs = DefaultIdleWaitMs;
    }
};

// Records the ids of the cmTimerExpired broadcasts it hears.
class TTimerEar : public TView {
public:
    explicit TTimerEar(std::vector<uint32_t>& heard) : TView(TRect(0, 0, 0, 0)), heard_(heard)
    {
        EventMask |= evBroadcast;
    }
    void HandleEvent(TEvent& event) override
    {
        if (event.What == evBroadcast && event.Command == cmTimerExpired)
            heard_.push_back(event.Id);
    }

private:
    std::vector<uint32_t>& heard_;
};

TEST_F(Timers, OneShotPeriodicAndKilled)
{
    TTimerList list;
    const uint32_t once = list.Set(fakeNow, 50, 0);
    const uint32_t every = list.Set(fakeNow, 20, 30);
    const uint32_t killed = list.Set(fakeNow, 10, 0);
    EXPECT_NE(once, 0u);
    EXPECT_NE(once, every);
    EXPECT_TRUE(list.Kill(killed));
    EXPECT_FALSE(list.Kill(killed));
    EXPECT_EQ(list.DueIn(fakeNow), 20);
    const uint64_t mark = list.Mark();
    EXPECT_EQ(list.TakeDue(fakeNow + 19, mark), 0u);
    // At 1050 both are due: the periodic one (due at 1020) first, then the
    // one-shot; the periodic one missed 1050 itself, so it is next due on
    // its grid at 1080, not at 1050 + 30.
    EXPECT_EQ(list.TakeDue(fakeNow + 50, mark), every);
    EXPECT_EQ(list.TakeDue(fakeNow + 50, mark), once);
    EXPECT_EQ(list.TakeDue(fakeNow + 50, mark), 0u);
    EXPECT_EQ(list.DueIn(fakeNow + 50), 30);
    EXPECT_EQ(list.Count(), 1u);
    // A timer set after the mark waits for the next round.
    list.Set(fakeNow + 50, 0, 0);
    EXPECT_EQ(list.TakeDue(fakeNow + 50, mark), 0u);
    EXPECT_NE(list.TakeDue(fakeNow + 50, list.Mark()), 0u);
}

TEST_F(Timers, PeriodicTimerDoesNotDriftOverAHundredPeriods)
{
    ProgramScene<> p;
    std::vector<uint32_t> heard;
    Desktop->Insert(new TTimerEar(heard));
    IdleWaitMs = -1;
    const int64_t start = fakeNow;
    const uint32_t id = p.program->SetTimer(100, 100);
    std::vector<int64_t> servedAt;
    for (int k = 1; k <= 100; ++k) {
        // The loop comes late by a different amount each time, up to most of
        // a period; the next due time stays on the grid all the same.
        const int64_t due = start + 100 * k;
        EXPECT_EQ(p.program->IdleWait(), int(due - fakeNow)) << k;
        fakeNow = due + (k * 37) % 90;
        const size_t before = heard.size();
        p.program->DeliverTimers();
        ASSERT_EQ(heard.size(), before + 1) << k;
        EXPECT_EQ(heard.back(), id);
    }
    EXPECT_EQ(p.program->IdleWait(), int(start + 10100 - fakeNow));
    // A loop that was away for three and a half periods serves the timer
    // once and goes on on the grid.
    fakeNow = start + 10100 + 350;
    p.program->DeliverTimers();
    EXPECT_EQ(heard.size(), 101u);
    EXPECT_EQ(p.program->IdleWait(), 50);
    EXPECT_TRUE(p.program->KillTimer(id));
    fakeNow += 1000;
    p.program->DeliverTimers();
    EXPECT_EQ(heard.size(), 101u);
}

TEST_F(Timers, ModalDialogAndTheWholeProgramHearThem)
{
    ProgramScene<> p;
    std::vector<uint32_t> onDesktop, inDialog;
    Desktop->Insert(new TTimerEar(onDesktop));
    auto* d = new TDialog(TRect(0, 0, 30, 8), u"Modal");
    d->Insert(new TTimerEar(inDialog));
    const uint32_t once = p.program->SetTimer(200);
    const uint32_t killed = p.program->SetTimer(300);
    p.program->Do([&] { fakeNow += 250; });
    p.program->Script(KeyDown(u'a'));
    p.program->Do([&] {
        EXPECT_TRUE(p.program->KillTimer(killed));
        fakeNow += 1000;
    });
    p.program->Script(KeyDown(u'b'));
    p.program->Script(KeyDown(kbEsc));
    EXPECT_EQ(p.program->ExecuteDialog(d, nullptr), cmCancel);
    EXPECT_EQ(onDesktop, (std::vector<uint32_t>{once}));
    EXPECT_EQ(inDialog, (std::vector<uint32_t>{once}));
    EXPECT_FALSE(p.program->KillTimer(once)); // served, so gone
}

TEST_F(Timers, IdleWaitFollowsTheSettingAndTheNextTimer)
{
    ProgramScene<> p;
    const struct {
        int idleWait;
        int timerIn; // -1: no timer
        int want;
    } cases[] = {
        {10, -1, 10}, {10, 3, 3}, {10, 500, 10}, {-1, -1, -1}, {-1, 500, 500}, {-1, 0, 0},
    };
    for (const auto& c : cases) {
        IdleWaitMs = c.idleWait;
        uint32_t id = c.timerIn >= 0 ? p.program->SetTimer(uint32_t(c.timerIn)) : 0;
        EXPECT_EQ(p.program->IdleWait(), c.want) << c.idleWait << " " << c.timerIn;
        if (id)
            p.program->KillTimer(id);
    }
}

} // namespace
