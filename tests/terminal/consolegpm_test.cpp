// The console mouse through a fake gpm daemon that hands out libgpm's own
// event records.
#include <gtest/gtest.h>

#include <deque>
#include <ostream>

#include "console_fixture.h"
#include "input_fixture.h"
#include "terminal/gpmmouse.h"

namespace korvane {

// Defined with the mouse tests.
void PrintTo(const TMouseEvent& e, std::ostream* os);

} // namespace korvane

using namespace korvane;
using korvane::testing::InputTest;
using korvane::testing::GpmEvent;
using korvane::testing::TFakeDaemon;
using korvane::testing::TScopedConsole;

namespace {

// ---- Conversion -------------------------------------------------------------------------

struct ConvertCase {
    const char* name;
    Gpm_Event event;
    // The buttons held before the event. Gpm's release names the buttons that went up, so what is
    // still down can only be found from this.
    uint16_t lastButtons;
    TMouseEvent expected;
};

std::ostream& operator<<(std::ostream& os, const ConvertCase& c) { return os << c.name; }

// Gpm's coordinates start at 1 and the result's at 0, with anything below clamped: 300 gives 299,
// and 0 or -3 gives 0. A release takes its buttons away from those held, so left and right less
// left leaves right; one that names no button changes nothing and counts as a move.
const ConvertCase ConvertCases[] = {
    {"MoveToTheFirstCell", GpmEvent(GPM_MOVE, 0, 1, 1), 0, {0, 0, 0, maMove}},
    {"ZeroCoordinatesStayZero", GpmEvent(GPM_MOVE, 0, 0, 0), 0, {0, 0, 0, maMove}},
    {"NegativeCoordinatesAreZero", GpmEvent(GPM_MOVE, 0, -3, -1), 0, {0, 0, 0, maMove}},
    {"LargeCoordinates", GpmEvent(GPM_MOVE, 0, 300, 32000), 0, {0, 299, 31999, maMove}},
    {"PressLeft", GpmEvent(GPM_DOWN, GPM_B_LEFT, 10, 5), 0, {mbLeft, 9, 4, maPress}},
    {"PressRightAndMiddle", GpmEvent(GPM_DOWN | GPM_SINGLE, GPM_B_RIGHT | GPM_B_MIDDLE, 2, 2), 0,
     {mbRight | mbMiddle, 1, 1, maPress}},
    {"DoubleClickPressIsAPress", GpmEvent(GPM_DOWN | GPM_DOUBLE, GPM_B_LEFT, 3, 3), 0, {mbLeft, 2, 2, maPress}},
    {"DragWithLeft", GpmEvent(GPM_DRAG | GPM_MFLAG, GPM_B_LEFT, 7, 8), mbLeft, {mbLeft, 6, 7, maMove}},
    {"ReleaseLeft", GpmEvent(GPM_UP | GPM_SINGLE, GPM_B_LEFT, 4, 4), mbLeft, {0, 3, 3, maRelease}},
    {"ReleaseLeftKeepsRight", GpmEvent(GPM_UP, GPM_B_LEFT, 4, 4), mbLeft | mbRight, {mbRight, 3, 3, maRelease}},
    {"ReleaseWithoutButtonsIsAMove", GpmEvent(GPM_UP, 0, 4, 4), mbMiddle, {mbMiddle, 3, 3, maMove}},
    {"ModifiersAndTheFourthButtonAreIgnored", GpmEvent(GPM_DOWN, GPM_B_FOURTH | GPM_B_LEFT, 1, 1, 0x0F), 0,
     {mbLeft, 0, 0, maPress}},
    {"UnknownTypeIsAMove", GpmEvent(GPM_MOVE | GPM_DOWN, GPM_B_LEFT, 1, 2), 0, {mbLeft, 0, 1, maMove}},
    {"NoTypeIsAMove", GpmEvent(0, 0, 5, 5), 0, {0, 4, 4, maMove}},
};

class GpmConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(GpmConversion, GivesTheMouseEvent)
{
    const ConvertCase& c = GetParam();
    // Only the buttons differ from an empty state; the expected positions must come from the event
    // itself.
    TMouseEvent last{c.lastButtons, 0, 0, maMove};
    EXPECT_EQ(c.expected, GpmConvertEvent(c.event, last));
}

INSTANTIATE_TEST_SUITE_P(Records, GpmConversion, ::testing::ValuesIn(ConvertCases),
                         [](const ::testing::TestParamInfo<ConvertCase>& i) { return std::string(i.param.name); });

// ---- The driver with a fake daemon ---------------------------------------------------------

class GpmMouse : public InputTest {
protected:
    // The order matters: the base's set-up would undo an installed fake.
    void SetUp() override
    {
        InputTest::SetUp(); // puts libgpm back
        daemon.Install();
    }
    void TearDown() override
    {
        // The base's tear-down runs while the fake still answers. The fake is then dropped before
        // the daemon member is destroyed.
        InputTest::TearDown();
        SetGpmLibrary(nullptr);
    }
    void StartConsoleMouse()
    {
        colorterm_.Set(nullptr);
        term_.Set("linux");
        // No tracking by escape sequences is chosen for this terminal, which is the condition
        // under which InitMouse turns to gpm.
        ASSERT_EQ(mmNone, SelectMouseMode());
        InitMouse();
    }
    TScopedConsole console{3};
    TFakeDaemon daemon;
};

TEST_F(GpmMouse, ConnectsForMoveDragPressAndReleaseWithoutModifiers)
{
    StartConsoleMouse();
    EXPECT_EQ(mmGpm, CurrentMouseMode());
    // The sum of libgpm's bits for move (1), drag (2), press (4) and release (8).
    EXPECT_EQ(15, daemon.connect.eventMask);
    EXPECT_EQ(0, daemon.connect.defaultMask);
    EXPECT_EQ(0, daemon.connect.minMod);
    // With both modifier limits at 0, gpm passes on only events without modifier keys.
    EXPECT_EQ(0, daemon.connect.maxMod);
    // The snapshot gives the pointer's place.
    EXPECT_EQ(9, GetMouseX());
    EXPECT_EQ(4, GetMouseY());
    EXPECT_EQ(0, GetMouseButtons());
    DoneMouse();
    EXPECT_EQ(1, daemon.closes);
    EXPECT_FALSE(daemon.open);
    EXPECT_EQ(mmNone, CurrentMouseMode());
}

TEST_F(GpmMouse, DetectMouseDropsWaitingEventsAndCountsButtons)
{
    term_.Set("linux");
    daemon.queue = {GpmEvent(GPM_MOVE, 0, 3, 3), GpmEvent(GPM_DOWN, GPM_B_LEFT, 3, 3)};
    EXPECT_EQ(3, DetectMouse());
    EXPECT_TRUE(daemon.queue.empty());
    // A snapshot that gives no buttons changes the answer to 15, not to 0, which would mean no
    // mouse.
    daemon.snapshotButtons = 0;
    EXPECT_EQ(15, DetectMouse());
    EXPECT_EQ(1, daemon.opens); // the connection is kept
}

// The mouse's reset closes a connection DetectMouse left open and forgets
// the pointer state.
TEST_F(GpmMouse, ResetClosesTheConnectionAndForgetsThePointer)
{
    term_.Set("linux");
    ASSERT_EQ(3, DetectMouse());
    // Reads the place into the driver's state, so that the reset below has something to forget.
    GpmReadSnapshot();
    ASSERT_EQ(9, GpmLastState().X);
    ResetMouseState();
    EXPECT_FALSE(GpmIsOpen());
    // DetectMouse keeps its connection open, so without the reset it would carry over to the next
    // user of the mouse.
    EXPECT_EQ(1, daemon.closes);
    EXPECT_EQ(TMouseEvent{}, GpmLastState());
}

TEST_F(GpmMouse, EventsReachTheQueueAndThePointerState)
{
    StartConsoleMouse();
    daemon.queue = {GpmEvent(GPM_DOWN, GPM_B_LEFT, 5, 3), GpmEvent(GPM_DRAG, GPM_B_LEFT, 6, 3),
                    GpmEvent(GPM_UP, GPM_B_LEFT, 6, 3)};
    // The drag arrives as a move with the button still held, and the release keeps the last place
    // while its buttons go to 0.
    std::vector<TMouseEvent> events = DrainMouse();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ((TMouseEvent{mbLeft, 4, 2, maPress}), events[0]);
    EXPECT_EQ((TMouseEvent{mbLeft, 5, 2, maMove}), events[1]);
    EXPECT_EQ((TMouseEvent{0, 5, 2, maRelease}), events[2]);
    EXPECT_EQ(5, GetMouseX());
    EXPECT_EQ(2, GetMouseY());
    // A waiting event is taken to answer where the pointer is.
    daemon.queue = {GpmEvent(GPM_DOWN, GPM_B_RIGHT, 20, 10)};
    // Asking for the buttons takes the waiting press, so the position read next already belongs to
    // it: gpm's 20 becomes 19.
    EXPECT_EQ(mbRight, GetMouseButtons());
    EXPECT_EQ(19, GetMouseX());
}

TEST_F(GpmMouse, DaemonThatClosesTheConnectionIsLeftAlone)
{
    StartConsoleMouse();
    daemon.queue = {GpmEvent(GPM_MOVE, 0, 2, 2)};
    // The event already queued must still be delivered before the end of the connection is
    // noticed.
    daemon.closesConnection = true;
    std::vector<TMouseEvent> events = DrainMouse();
    ASSERT_EQ(1u, events.size());
    TMouseEvent e;
    EXPECT_FALSE(PollTerminalMouseEvent(e)); // the end: the connection is closed
    EXPECT_EQ(1, daemon.closes);
    int reads = daemon.reads;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(PollTerminalMouseEvent(e));
    EXPECT_EQ(reads, daemon.reads); // never read again
    DoneMouse();
    // The count stays at 1: DoneMouse must not close again what the failed read has closed.
    EXPECT_EQ(1, daemon.closes);
}

TEST_F(GpmMouse, AbsentDaemonMeansNoMouse)
{
    daemon.present = false;
    term_.Set("linux");
    // A daemon that cannot be reached counts as no mouse, and InitMouse then leaves the mode at
    // none. Polling and asking for the position must still work and give nothing and 0.
    EXPECT_EQ(0, DetectMouse());
    InitMouse();
    EXPECT_EQ(mmNone, CurrentMouseMode());
    TMouseEvent e;
    EXPECT_FALSE(PollTerminalMouseEvent(e));
    EXPECT_EQ(0, GetMouseX());
}

TEST_F(GpmMouse, OnlyTriedOnAConsoleWithoutTerminalTracking)
{
    term_.Set("xterm");
    EXPECT_EQ(2, DetectMouse());
    // TERM alone is not enough: without a console number, "linux" must not lead to gpm either.
    ConsoleNumber = -1;
    term_.Set("linux");
    EXPECT_EQ(0, DetectMouse());
    InitMouse();
    EXPECT_EQ(mmNone, CurrentMouseMode());
    // Covers both halves of the test: neither the xterm nor the missing console caused a try at
    // the daemon.
    EXPECT_EQ(0, daemon.opens);
}

} // namespace
