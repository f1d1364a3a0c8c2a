// ResetDrivers: everything a program and its run changed in the drivers
// layer comes back as at program start, settings and run-time state alike,
// while a start-up keeps the settings a program made before it.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>

#include "drivers/event.h"
#include "drivers/eventwait.h"
#include "drivers/postevent.h"
#include "drivers/screen.h"
#include "drivers/suspend.h"
#include "support/param_name.h"

using namespace korvane;

namespace {

void StoppedClock(int64_t& s, int64_t& us)
{
    s = 0;
    us = 0;
}

// The tick clock within two seconds of the system's time.
bool ReadsTheSystemClock()
{
    const uint32_t expected = TicksFromTime(std::time(nullptr), 0);
    const uint32_t ticks = GetDosTicks();
    return ticks >= expected && ticks - expected <= 40;
}

void NoHandler(TView*, TEvent&) {}

TEvent Command(uint32_t command)
{
    TEvent e;
    e.What = evCommand;
    e.Command = command;
    return e;
}

struct ResetCase {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
};

class DriversReset : public ::testing::TestWithParam<ResetCase> {
protected:
    void SetUp() override { ResetDrivers(); }
    void TearDown() override { ResetDrivers(); }
};

TEST_P(DriversReset, PutsBackTheProgramStartValue)
{
    const ResetCase& c = GetParam();
    ASSERT_TRUE(c.atStart()) << "before the change";
    c.change();
    ASSERT_FALSE(c.atStart()) << "the change shows";
    ResetDrivers();
    EXPECT_TRUE(c.atStart());
}

const ResetCase kResetCases[] = {
    // Settings.
    {"DoubleDelay", [] { DoubleDelay = 3; }, [] { return DoubleDelay == 8; }},
    {"RepeatDelay", [] { RepeatDelay = 1; }, [] { return RepeatDelay == 8; }},
    {"MouseReverse", [] { MouseReverse = true; }, [] { return !MouseReverse; }},
    {"MessageHandler", [] { MessageHandler = NoHandler; }, [] { return MessageHandler == nullptr; }},
    {"WallClock", [] { SetWallClock(StoppedClock); }, ReadsTheSystemClock},
    {"FailSysErrors", [] { FailSysErrors = true; }, [] { return !FailSysErrors && SystemError(0, 0) == 0; }},
    {"IdleWaitMs", [] { IdleWaitMs = 250; }, [] { return IdleWaitMs == DefaultIdleWaitMs; }},
    // Run-time state.
    {"EventQueue", [] { PutEventInQueue(Command(1000)); }, [] { return EventsInQueue() == 0; }},
    {"PostedEvents", [] { PostEventToLoop(Command(1001)); }, [] { return PostedEventCount() == 0; }},
    {"SysErrActive", [] { InitSysError(); }, [] { return !SysErrActive; }},
    {"SuspendPending",
     [] {
         InstallSuspendHandlers();
         SetSuspendServiced(true);
         raise(SIGCONT); // noted for the loop, which never comes
     },
     [] { return !SuspendPending(); }},
    {"ScreenSize",
     [] {
         DriverScreenWidth = 132;
         DriverScreenHeight = 50;
         StartupMode.Col = 132;
         ScreenMode.Row = 50;
     },
     [] {
         return DriverScreenWidth == 0 && DriverScreenHeight == 0 && StartupMode.Col == 0 && ScreenMode.Row == 0;
     }},
    {"MousePosition", [] { MouseWhere = TPoint{7, 3}; }, [] { return MouseWhere == TPoint{}; }},
    {"MouseOn",
     [] {
         ButtonCount = 3;
         MouseEvents = true;
     },
     [] { return ButtonCount == 0 && !MouseEvents; }},
};

INSTANTIATE_TEST_SUITE_P(Drivers, DriversReset, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return test::ParamName(info.param.name); });

// The start-up keeps what a program set before it; the queue keeps what a
// program put into it before its start, and the program's end empties it.
TEST(DriversStart, KeepsTheSettingsMadeBeforeIt)
{
    ResetDrivers();
    DoubleDelay = 4;
    RepeatDelay = 2;
    MouseReverse = true;
    FailSysErrors = true;
    IdleWaitMs = 40;
    ASSERT_TRUE(PutEventInQueue(Command(1002)));
    InitDrivers();
    InitEvents();
    InitSysError();
    EXPECT_EQ(DoubleDelay, 4u);
    EXPECT_EQ(RepeatDelay, 2u);
    EXPECT_TRUE(MouseReverse);
    EXPECT_EQ(SystemError(0, 0), 1);
    EXPECT_EQ(IdleWaitMs, 40);
    EXPECT_EQ(EventsInQueue(), 1);
    ClearEventQueue();
    EXPECT_EQ(EventsInQueue(), 0);
    DoneSysError();
    DoneEvents();
    ResetDrivers();
}

} // namespace
