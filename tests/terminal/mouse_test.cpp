/*
 * Feeds scripted terminal bytes through the keyboard decoder and checks the mouse events that come
 * out, then tests the mouse queue, the choice of tracking mode and the sequences that switch
 * tracking on and off. Reports travel in the same byte stream as keys: draining the keys decodes
 * them and puts their events into a separate queue, which DrainMouse then empties. Actions are
 * worked out when an event is taken, by comparing it with the one taken before, so the order of
 * taking matters. InitMouse must run before events are kept, and DoneMouse ends tracking.
 */
#include "terminal/bytesource.h"
#include "terminal/mouse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "input_fixture.h"
#include "support/param_name.h"
#include "terminal/console.h"

namespace korvane {

// Has to be in the namespace of TMouseEvent, outside the unnamed one, so that GoogleTest finds it
// by argument-dependent lookup and prints readable events on failure.
void PrintTo(const TMouseEvent& e, std::ostream* os)
{
    *os << "{buttons " << e.Buttons << ", (" << e.X << ", " << e.Y << "), action " << e.Action << "}";
}

namespace {

using testing::InputTest;
using ::testing::HasSubstr;

const std::string E = "\033";

// Takes zero-based coordinates, as the events have them, and adds the offsets of the wire form.
// Normal(0, 0, 0) ends in a space and two exclamation marks; 222 is the largest coordinate, since
// 33 + 222 fills a byte.
std::string Normal(int b, int x, int y)
{
    return E + "[M" + char(32 + b) + char(33 + x) + char(33 + y);
}

// Takes the one-based coordinates of the wire unchanged, unlike Normal, so Sgr(0, 10, 5, 'M') is
// expected as an event at (9, 4). The final letter is 'M' for a press and 'm' for a release.
std::string Sgr(int b, int x, int y, char final)
{
    return E + "[<" + std::to_string(b) + ";" + std::to_string(x) + ";" + std::to_string(y) + final;
}

// Mouse events do not come back from Run: they stay in the mouse queue until the test calls
// DrainMouse.
class MouseReports : public InputTest {
protected:
    // Decodes input, returns the keys and the mouse events taken from the queue.
    std::vector<TEnhancedKeyEvent> Run(const std::string& bytes)
    {
        script_.Add(bytes);
        return DrainKeys();
    }
};

TEST_F(MouseReports, NormalPressAndRelease)
{
    StartMouse();
    // Button code 3 is the release in this form. It does not say which button went up, so the
    // decoder clears the held ones.
    EXPECT_TRUE(Run(Normal(0, 0, 0) + Normal(3, 0, 0)).empty());
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 0, 0, maPress}, TMouseEvent{0, 0, 0, maRelease}));
}

TEST_F(MouseReports, NormalButtonsAndFarCorner)
{
    StartMouse();
    Run(Normal(1, 5, 6) + Normal(3, 5, 6) + Normal(2, 222, 222) + Normal(3, 222, 222));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbMiddle, 5, 6, maPress}, TMouseEvent{0, 5, 6, maRelease},
                                                     TMouseEvent{mbRight, 222, 222, maPress}, TMouseEvent{0, 222, 222, maRelease}));
}

TEST_F(MouseReports, SgrPressReleaseAndButtons)
{
    StartMouse();
    Run(Sgr(0, 10, 5, 'M') + Sgr(0, 10, 5, 'm') + Sgr(2, 1, 1, 'M') + Sgr(2, 1, 1, 'm') + Sgr(1, 1, 1, 'M'));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 9, 4, maPress}, TMouseEvent{0, 9, 4, maRelease},
                                                     TMouseEvent{mbRight, 0, 0, maPress}, TMouseEvent{0, 0, 0, maRelease},
                                                     TMouseEvent{mbMiddle, 0, 0, maPress}));
}

TEST_F(MouseReports, SgrCoordinatesBeyondTheNormalForm)
{
    StartMouse();
    // 65536 on the wire is the last value accepted, because it becomes 65535 once made zero-based.
    // One more is dropped, as the case X_too_large shows.
    Run(Sgr(0, 300, 1000, 'M') + Sgr(0, 65536, 65536, 'm'));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 299, 999, maPress}, TMouseEvent{0, 65535, 65535, maRelease}));
}

TEST_F(MouseReports, MotionKeepsTheHeldButtons)
{
    StartMouse();
    // The motion flag is 32: 35 is motion with no button (32 + 3), and 32 is motion with the left
    // button (32 + 0).
    Run(Sgr(35, 20, 7, 'M') + Sgr(0, 20, 7, 'M') + Sgr(32, 21, 7, 'M'));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{0, 19, 6, maMove}, TMouseEvent{mbLeft, 19, 6, maPress},
                                                     TMouseEvent{mbLeft, 20, 6, maMove}));
}

TEST_F(MouseReports, WheelStepIsPressAndRelease)
{
    StartMouse();
    // A terminal sends one report for a wheel step and no release, so the decoder adds the release
    // itself: three reports give six events.
    Run(Sgr(64, 3, 3, 'M') + Sgr(65, 3, 3, 'M') + Normal(64, 2, 2));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbWheelUp, 2, 2, maPress}, TMouseEvent{0, 2, 2, maRelease},
                                                     TMouseEvent{mbWheelDown, 2, 2, maPress}, TMouseEvent{0, 2, 2, maRelease},
                                                     TMouseEvent{mbWheelUp, 2, 2, maPress}, TMouseEvent{0, 2, 2, maRelease}));
}

TEST_F(MouseReports, WheelIsNotHeldForLaterReports)
{
    StartMouse();
    Run(Sgr(64, 3, 3, 'M') + Sgr(0, 3, 3, 'M') + Sgr(0, 3, 3, 'm'));
    // The first two events are the wheel's own press and release. The left press after them must
    // carry mbLeft alone, with no wheel bit left over.
    std::vector<TMouseEvent> events = DrainMouse();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], (TMouseEvent{mbLeft, 2, 2, maPress}));
    EXPECT_EQ(events[3], (TMouseEvent{0, 2, 2, maRelease}));
}

TEST_F(MouseReports, WheelWhileAButtonIsHeld)
{
    StartMouse();
    // The wheel bit is added to the held buttons and then removed again, so the wheel's release
    // still shows mbLeft. Only the fourth event, from the real release, has no buttons.
    Run(Sgr(0, 1, 1, 'M') + Sgr(64, 1, 1, 'M') + Sgr(0, 1, 1, 'm'));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 0, 0, maPress}, TMouseEvent{mbLeft | mbWheelUp, 0, 0, maPress},
                                                     TMouseEvent{mbLeft, 0, 0, maRelease}, TMouseEvent{0, 0, 0, maRelease}));
}

TEST_F(MouseReports, NormalFormWheelWhileAButtonIsHeldIsNoRelease)
{
    StartMouse();
    // The wheel report must leave the left button held: the move to (2, 1) still carries mbLeft,
    // and code 3 is what ends it.
    Run(Normal(0, 1, 1) + Normal(64, 1, 1) + Normal(32, 2, 1) + Normal(3, 2, 1));
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 1, 1, maPress}, TMouseEvent{mbLeft | mbWheelUp, 1, 1, maPress},
                                                     TMouseEvent{mbLeft, 1, 1, maRelease}, TMouseEvent{mbLeft, 2, 1, maMove},
                                                     TMouseEvent{0, 2, 1, maRelease}));
}

TEST_F(MouseReports, ReportSplitByASlowLink)
{
    StartMouse();
    // An unfinished report waits for its remaining bytes across short gaps. The pauses of 60 and
    // 90 here are let pass, while 150 in ReportCutShortByAPause ends a report.
    script_.Add(E + "[<0;10");
    script_.Add(";5M", 60);
    script_.Add(E + "[M");
    // Byte 35 is 32 + 3, a release, and 42 is 33 + 9, so the two coordinates make (9, 9). The
    // pause falls between X and Y.
    script_.Add(std::string(1, char(35)) + char(42), 90);
    script_.Add(std::string(1, char(42)), 90);
    EXPECT_TRUE(DrainKeys().empty());
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 9, 4, maPress}, TMouseEvent{0, 9, 9, maRelease}));
}

TEST_F(MouseReports, ExtraButtonsAreNotTakenForTheLeftOne)
{
    StartMouse();
    // Code 128 has the same two low bits as the left button, so a decoder looking at those bits
    // alone would report a left press. The case Sgr_button_8 checks further that no event comes at
    // all.
    Run(Sgr(128, 4, 4, 'M') + Sgr(128, 4, 4, 'm'));
    for (const TMouseEvent& e : DrainMouse())
        EXPECT_EQ(e.Buttons & mbLeft, 0);
}

TEST_F(MouseReports, InterleavedWithKeysInOneRead)
{
    StartMouse();
    // Keys and events each keep their own order, but the two queues do not record how they were
    // mixed. The cursor sequence between the reports must still decode as one key, giving four
    // keys in all.
    std::vector<TEnhancedKeyEvent> keys = Run("a" + Sgr(0, 3, 4, 'M') + "b" + E + "[A" + Normal(3, 7, 8) + "c");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].UnicodeChar, u'a');
    EXPECT_EQ(keys[1].UnicodeChar, u'b');
    EXPECT_EQ(keys[2].VirtualScanCode, 0x4800);
    EXPECT_EQ(keys[3].UnicodeChar, u'c');
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 2, 3, maPress}, TMouseEvent{0, 7, 8, maRelease}));
    EXPECT_EQ(KeyboardBufferedBytes(), 0u);
}

// One malformed or meaningless report. The keys field leaves out the 'z' that the test appends to
// every case.
struct Dropped {
    const char* name;
    std::string report;
    std::vector<char16_t> keys; // what follows the dropped report, as characters
};

void PrintTo(const Dropped& d, std::ostream* os) { *os << d.name; }

// MouseReports is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DroppedReports : public MouseReports, public ::testing::WithParamInterface<Dropped> {};

TEST_P(DroppedReports, GiveNoEventAndKeepLaterInput)
{
    StartMouse();
    // The 'z' shows where dropping stopped: it goes missing if too much was consumed, and extra
    // characters stand before it if too little was.
    std::vector<TEnhancedKeyEvent> keys = Run(GetParam().report + "z");
    std::vector<char16_t> chars;
    for (const TEnhancedKeyEvent& k : keys)
        chars.push_back(k.UnicodeChar);
    std::vector<char16_t> want = GetParam().keys;
    want.push_back(u'z');
    EXPECT_EQ(chars, want);
    EXPECT_TRUE(DrainMouse().empty());
    EXPECT_EQ(KeyboardBufferedBytes(), 0u);
}

// Where a report fails decides what is left over. An SGR report is dropped up to the byte that
// cannot belong there, and that byte is read again as input: Bad_final gives 'x', and Empty_number
// gives everything from the first ';'. A report that is well formed but out of range, or short of
// a field, goes whole with its final letter. A normal report always takes its three bytes, even
// when one is below its offset, such as 32 for a coordinate, which starts at 33.
const Dropped DroppedCases[] = {
    {"X_zero", Sgr(0, 0, 5, 'M'), {}},
    {"Y_zero", Sgr(0, 5, 0, 'm'), {}},
    {"X_too_large", Sgr(0, 65537, 5, 'M'), {}},
    {"Y_huge", E + "[<0;5;99999999999999999999M", {}},
    {"Missing_field", E + "[<0;10M", {}},
    {"Empty_number", E + "[<;1;1M", {u';', u'1', u';', u'1', u'M'}},
    {"Bad_final", E + "[<0;1;1x", {u'x'}},
    {"Letter_inside", E + "[<0;1q", {u'q'}},
    {"Normal_coordinate_below_range", E + "[M" + char(32) + char(32) + char(40), {}},
    {"Normal_button_below_range", E + "[M" + char(31) + char(40) + char(40), {}},
    // Buttons with no meaning here give no press (and so no auto-repeat).
    {"Sgr_wheel_left", Sgr(66, 5, 5, 'M'), {}},
    {"Sgr_wheel_right", Sgr(67, 5, 5, 'M'), {}},
    {"Sgr_button_8", Sgr(128, 5, 5, 'M') + Sgr(128, 5, 5, 'm'), {}},
    {"Sgr_button_11", Sgr(131, 5, 5, 'M') + Sgr(131, 5, 5, 'm'), {}},
    {"Sgr_no_button_press", Sgr(3, 5, 5, 'M'), {}},
    {"Sgr_wheel_release", Sgr(64, 5, 5, 'm'), {}},
    {"Normal_wheel_left", Normal(66, 5, 5), {}},
    {"Normal_wheel_right", Normal(67, 5, 5), {}},
    {"Normal_rxvt_button_8", Normal(68, 5, 5), {}},
    {"Normal_rxvt_button_11", Normal(71, 5, 5), {}},
    {"Normal_button_8", Normal(128, 5, 5), {}},
};
INSTANTIATE_TEST_SUITE_P(Malformed, DroppedReports, ::testing::ValuesIn(DroppedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseReports, ReportCutShortByAPause)
{
    StartMouse();
    script_.Add(E + "[<0;10");
    script_.Add("q", 150);
    std::vector<TEnhancedKeyEvent> keys = DrainKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].UnicodeChar, u'q');
    EXPECT_TRUE(DrainMouse().empty());

    // Without the pause 'r' would be a valid X byte, 114 - 33 = 81. It becomes a key because the
    // wait for the rest of the report ran out first.
    script_.Add(E + "[M" + char(32));
    script_.Add("r", 150);
    keys = DrainKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].UnicodeChar, u'r');
    EXPECT_TRUE(DrainMouse().empty());
}

// A terminal without mouse support (no InitMouse) may still send a report,
// left on by an earlier program or pasted. Nobody takes mouse events then, so
// keeping them would make the idle wait return at once for ever.
TEST_F(MouseReports, ReportsWhileTheMouseIsOffAreReadAndDropped)
{
    // Starts the keyboard alone, so reports are still recognised and removed from the input but no
    // event is queued.
    StartKeyboard();
    std::vector<TEnhancedKeyEvent> keys = Run(Sgr(0, 10, 5, 'M') + Normal(0, 1, 1) + "a");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].UnicodeChar, u'a');
    EXPECT_EQ(MouseQueuedEvents(), 0);
    // The script's clock moves by exactly the time waited. A full 30 proves that nothing pending
    // cut the wait short.
    int64_t before = script_.Now();
    EXPECT_FALSE(WaitForInput(30));
    EXPECT_EQ(script_.Now(), before + 30);
}

TEST_F(MouseReports, ReportAfterEscapePrefixGivesNoKey)
{
    StartMouse();
    // A lone ESC is held as an Alt prefix for the next key. When a mouse report follows instead,
    // the prefix is dropped with no key made, and the report still counts.
    script_.Add(E);
    script_.Add(Sgr(0, 2, 2, 'M'), 100);
    EXPECT_TRUE(DrainKeys().empty());
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{mbLeft, 1, 1, maPress}));
}

// ---- Queue ----------------------------------------------------------------------------

class MouseQueue : public InputTest {};

// The stored actions are deliberately at odds with the buttons. On taking, a button added since
// the last event makes a press, one removed makes a release, and unchanged buttons make a move;
// the fourth event, put as a press, therefore comes out as a release.
TEST_F(MouseQueue, ActionIsRecomputedAgainstTheLastEventTaken)
{
    StartMouse();
    PutTerminalMouseEvent({0, 4, 4, maMove});
    PutTerminalMouseEvent({mbLeft, 4, 4, maMove});
    PutTerminalMouseEvent({mbLeft | mbRight, 4, 4, maMove});
    PutTerminalMouseEvent({0, 4, 4, maPress});
    PutTerminalMouseEvent({0, 5, 4, maPress});
    TMouseEvent peek;
    ASSERT_TRUE(PollTerminalMouseEvent(peek));
    EXPECT_EQ(peek, (TMouseEvent{0, 4, 4, maMove})); // peeking does not recompute
    // All five are still there, so polling removed nothing.
    EXPECT_EQ(MouseQueuedEvents(), 5);
    EXPECT_THAT(DrainMouse(), ::testing::ElementsAre(TMouseEvent{0, 4, 4, maMove}, TMouseEvent{mbLeft, 4, 4, maPress},
                                                     TMouseEvent{mbLeft | mbRight, 4, 4, maPress},
                                                     TMouseEvent{0, 4, 4, maRelease}, TMouseEvent{0, 5, 4, maMove}));
}

TEST_F(MouseQueue, HoldsSixteenAndDropsTheRest)
{
    StartMouse();
    // When the queue is full the newcomers are refused and the oldest stay: X runs from 0 to 15,
    // and 16 to 19 are lost.
    for (uint16_t i = 0; i < 20; ++i)
        PutTerminalMouseEvent({0, i, 0, maMove});
    EXPECT_EQ(MouseQueuedEvents(), MouseQueueSize);
    std::vector<TMouseEvent> events = DrainMouse();
    ASSERT_EQ(events.size(), 16u);
    for (uint16_t i = 0; i < 16; ++i)
        EXPECT_EQ(events[i].X, i);
    // Filled with ones so that the check below can tell an event that was overwritten with zeros
    // from one left untouched. On an empty queue GetTerminalMouseEvent returns at once with the
    // zero event.
    TMouseEvent e{1, 1, 1, 1};
    EXPECT_FALSE(PollTerminalMouseEvent(e));
    GetTerminalMouseEvent(e);
    EXPECT_EQ(e, TMouseEvent{});
}

TEST_F(MouseQueue, ResetEmptiesTheQueueAndForgetsTheLastEvent)
{
    StartMouse();
    // Action is not set here; the press expected at the end is worked out when the event is taken.
    TMouseEvent e{};
    e.Buttons = mbLeft;
    e.X = 3;
    PutTerminalMouseEvent(e);
    ASSERT_EQ(MouseQueuedEvents(), 1);
    // The reset also stops the mouse, which is why InitMouse has to run again before the next
    // event is put.
    ResetMouseState();
    EXPECT_FALSE(MouseStarted());
    EXPECT_EQ(MouseQueuedEvents(), 0);
    EXPECT_EQ(CurrentMouseMode(), mmNone);
    // The last event taken is forgotten too: a press at (3, 0) is a press.
    InitMouse();
    PutTerminalMouseEvent(e);
    GetTerminalMouseEvent(e);
    EXPECT_EQ(e.Action, maPress);
}

TEST_F(MouseQueue, WaitForInputSeesQueuedEvents)
{
    StartMouse();
    // A wait of 0 only polls. The script has no bytes, so the later true can come from the mouse
    // queue alone.
    EXPECT_FALSE(WaitForInput(0));
    PutTerminalMouseEvent({mbLeft, 1, 1, maPress});
    EXPECT_TRUE(WaitForInput(0));
}

// ---- Modes and tracking -------------------------------------------------------------------

struct ModeCase {
    // A null pointer, here or in colorterm, stands for a variable that is not set.
    const char* term;
    const char* colorterm;
    TMouseMode mode;
};

// TERM, then COLORTERM when it is set.
std::string ModeCaseName(const ModeCase& c)
{
    std::string n = c.term ? c.term : "no TERM";
    if (c.colorterm)
        n += std::string(" ") + c.colorterm;
    return n;
}

void PrintTo(const ModeCase& c, std::ostream* os) { *os << ModeCaseName(c) << " -> mode " << int(c.mode); }

class MouseModeSelection : public InputTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MouseModeSelection, FollowsTermAndColorterm)
{
    term_.Set(GetParam().term);
    colorterm_.Set(GetParam().colorterm);
    EXPECT_EQ(SelectMouseMode(), GetParam().mode);
    // DetectMouse tells the presence of a mouse, not the mode: it gives 2 for both kinds of
    // tracking.
    EXPECT_EQ(DetectMouse(), GetParam().mode == mmNone ? 0 : 2);
}

// COLORTERM matters under the name xterm, where it can reveal another emulator: "rxvt-xpm" lowers
// the mode to normal and "cons" turns it off, while "truecolor" names no emulator and changes
// nothing. The name "st" matches alone or before a hyphen, so "stterm" gets no mouse.
const ModeCase ModeCases[] = {
    {"xterm-256color", nullptr, mmXtermAnyMotion},
    {"xterm", "truecolor", mmXtermAnyMotion},
    {"xterm-256color", "gnome-terminal", mmXtermNormal},
    {"xterm", "rxvt-xpm", mmXtermNormal},
    {"xterm", "cons", mmNone},
    {"rxvt-unicode", nullptr, mmXtermNormal},
    {"screen.xterm-256color", nullptr, mmXtermNormal},
    {"konsole-256color", nullptr, mmXtermNormal},
    {"eterm-color", nullptr, mmXtermNormal},
    {"gnome", nullptr, mmXtermNormal},
    {"linux", nullptr, mmNone},
    {"cons25", nullptr, mmNone},
    {"vt100", nullptr, mmNone},
    {nullptr, nullptr, mmNone},
    // Terminals of today under names of their own track like xterm; their
    // TERM names the terminal, so COLORTERM does not change it.
    {"tmux-256color", nullptr, mmXtermAnyMotion},
    {"tmux", "gnome-terminal", mmXtermAnyMotion},
    {"alacritty", nullptr, mmXtermAnyMotion},
    {"foot-extra", nullptr, mmXtermAnyMotion},
    {"st-256color", nullptr, mmXtermAnyMotion},
    {"st", nullptr, mmXtermAnyMotion},
    {"stterm", nullptr, mmNone},
    {"wezterm", nullptr, mmXtermAnyMotion},
    {"contour-latest", nullptr, mmXtermAnyMotion},
};
// The case names contain spaces and hyphens, which GoogleTest does not accept in test names, so
// they go through ParamName.
INSTANTIATE_TEST_SUITE_P(Terms, MouseModeSelection, ::testing::ValuesIn(ModeCases),
                         [](const auto& info) { return test::ParamName(ModeCaseName(info.param)); });

class MouseTracking : public InputTest {};

TEST_F(MouseTracking, AnyMotionWithSgr)
{
    StartKeyboard("xterm-256color");
    // Output hands over what was written since the last call. Calling it here discards the
    // keyboard's start-up sequences, so the exact comparison below sees the mouse's alone.
    Output();
    colorterm_.Set(nullptr);
    InitMouse();
    EXPECT_EQ(CurrentMouseMode(), mmXtermAnyMotion);
    EXPECT_EQ(Output(), "\033[?1003h\033[?1006h");
    // While tracking is on, an emergency restore switches it off.
    TermEmergencyRestore();
    EXPECT_THAT(Output(), HasSubstr("\033[?1003l\033[?1006l"));
    // The emergency restore leaves the mouse state as it was, so DoneMouse still writes the same
    // two sequences. After it, a further restore no longer contains them.
    DoneMouse();
    EXPECT_EQ(Output(), "\033[?1003l\033[?1006l");
    EXPECT_EQ(CurrentMouseMode(), mmNone);
    TermEmergencyRestore();
    EXPECT_THAT(Output(), ::testing::Not(HasSubstr("\033[?1003l")));
}

TEST_F(MouseTracking, NormalWithoutSgr)
{
    term_.Set("rxvt-unicode");
    // The value "1" turns the SGR form off, so mode 1006 is neither set at the start nor reset at
    // the end.
    sgr_.Set("1");
    InitMouse();
    EXPECT_EQ(Output(), "\033[?1000h");
    DoneMouse();
    EXPECT_EQ(Output(), "\033[?1000l");
}

TEST_F(MouseTracking, SgrOnlyDisabledByExactlyOne)
{
    term_.Set("rxvt");
    sgr_.Set("yes");
    InitMouse();
    EXPECT_EQ(Output(), "\033[?1000h\033[?1006h");
    DoneMouse();
    Output();
}

// SGR reports are switched off by either name of the setting.
TEST_F(MouseTracking, SgrDisabledByEitherName)
{
    // Either variable turns SGR off when it is exactly "1", and a "0" in the other does not
    // overrule it. Any other value, such as "yes", counts as not set.
    struct Case { const char* korvane; const char* zem; bool sgr; } cases[] = {
        {nullptr, nullptr, true}, {"1", nullptr, false}, {nullptr, "1", false},
        {"0", "1", false},        {"1", "0", false},     {"yes", nullptr, true},
    };
    for (const Case& c : cases) {
        term_.Set("rxvt");
        korvaneSgr_.Set(c.korvane);
        sgr_.Set(c.zem);
        InitMouse();
        EXPECT_EQ(Output(), c.sgr ? "\033[?1000h\033[?1006h" : "\033[?1000h")
            << (c.korvane ? c.korvane : "-") << " " << (c.zem ? c.zem : "-");
        // Each round must end tracking, so that the next InitMouse starts afresh and reads the
        // changed settings.
        DoneMouse();
        Output();
    }
}

TEST_F(MouseTracking, NoTrackingOnTheConsoleName)
{
    // With no tracking mode chosen, InitMouse and DoneMouse both run without writing a byte to the
    // terminal.
    term_.Set("linux");
    InitMouse();
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(CurrentMouseMode(), mmNone);
    EXPECT_EQ(DetectMouse(), 0);
    DoneMouse();
    EXPECT_EQ(Output(), "");
}

TEST_F(MouseTracking, DriverTableAndStartedGuard)
{
    term_.Set("xterm");
    InitMouse();
    // All members are zero, so UseDefaultQueue being true afterwards shows that the running driver
    // was not replaced.
    TMouseDriver other{};
    SetMouseDriver(other); // ignored while started
    TMouseDriver current;
    GetMouseDriver(current);
    EXPECT_TRUE(current.UseDefaultQueue);
    EXPECT_EQ(current.InitDriver, TerminalMouseDriver().InitDriver);
    // The terminal driver leaves this entry null, so code that calls through the table has to
    // check it first.
    EXPECT_EQ(current.SetMouseXY, nullptr);
    EXPECT_EQ(GetMouseX(), 0);
    EXPECT_EQ(GetMouseButtons(), 0);
    DoneMouse();
    Output();
}

} // namespace
} // namespace korvane
