// The program's state across runs in one process: ResetProgramState puts
// back what a program and its settings changed, a program's construction
// keeps the settings made before it, and a second program sees nothing the
// first one left.
#include <gtest/gtest.h>

#include <functional>

#include "app/msgtext.h"
#include "app/program.h"
#include "app/timers.h"
#include "drivers/postevent.h"
#include "support/param_name.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

int64_t StoppedClock() { return 42; }

struct ResetCase {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
};

class ProgramReset : public ::testing::TestWithParam<ResetCase> {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

TEST_P(ProgramReset, PutsBackTheProgramStartValue)
{
    const ResetCase& c = GetParam();
    ASSERT_TRUE(c.atStart()) << "before the change";
    c.change();
    ASSERT_FALSE(c.atStart()) << "the change shows";
    ResetProgramState();
    EXPECT_TRUE(c.atStart());
}

const ResetCase kResetCases[] = {
    {"AppPalette", [] { AppPalette = apMonochrome; }, [] { return AppPalette == apColor; }},
    {"Resources",
     [] {
         sYes = u"~J~a";
         sError = u"Fehler";
     },
     [] { return sYes == u"~Y~es" && sError == u"Error"; }},
    {"Table",
     [] { InitMsgBox(); },
     [] { return MsgBoxTitle[0].empty() && MsgBoxButtonLabel[3].empty(); }},
    {"TimerClock", [] { SetTimerClock(StoppedClock); }, [] { return TimerClockMs() != 42; }},
};

INSTANTIATE_TEST_SUITE_P(Program, ProgramReset, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return ParamName(info.param.name); });

TEST(ProgramRuns, TheConstructionKeepsTheTextsSetBeforeIt)
{
    ResetProgramState();
    sOk = u"~O~K";
    {
        ProgramScene<> scene;
        EXPECT_EQ(MsgBoxButtonLabel[2], u"~O~K");
    }
    ResetProgramState();
}

// Events the first program queued, posted or put back and never took do
// not reach the second one.
TEST(ProgramRuns, ASecondProgramGetsNoEventOfTheFirst)
{
    {
        ProgramScene<> first;
        ASSERT_TRUE(PutEventInQueue(CommandEvent(1000)));
        ASSERT_TRUE(PostEventToLoop(CommandEvent(1001)));
        TEvent back = CommandEvent(1002);
        first.program->PutEvent(back);
    }
    EXPECT_EQ(EventsInQueue(), 0);
    EXPECT_EQ(PostedEventCount(), 0u);
    ProgramScene<> second;
    EXPECT_EQ(PendingEvent.What, evNothing);
    TEvent e;
    GetEventFromQueue(e);
    EXPECT_EQ(e.What, evNothing);
}

} // namespace
