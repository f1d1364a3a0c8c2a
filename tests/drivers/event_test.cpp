// Event record, queue, tick clock, key-code operations, mouse timing,
// messages and system events.
#include <gtest/gtest.h>

#include "drivers/event.h"
#include "support/pty_terminal.h"
#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

// ---- Event queue ---------------------------------------------------------------

TEvent CommandEvent(uint32_t command)
{
    TEvent e;
    e.What = evCommand;
    e.Command = command;
    return e;
}

// The queue is shared by all the tests of the program, so each queue test empties it first.
// GetEventFromQueue reports an empty queue by setting What to evNothing, which ends the loop.
void EmptyQueue()
{
    TEvent e;
    do
        GetEventFromQueue(e);
    while (e.What != evNothing);
}

TEST(EventQueue, RefusesThe65thAndDeliversTheFirst64InOrder)
{
    EmptyQueue();
    // Each event carries its own number, 1000 to 1063, so that the loop below notices a lost,
    // doubled or swapped entry. The refused 9999 must not push out or overwrite one of them.
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(PutEventInQueue(CommandEvent(1000 + i)));
    EXPECT_FALSE(PutEventInQueue(CommandEvent(9999)));
    EXPECT_EQ(EventsInQueue(), 64);
    for (uint32_t i = 0; i < 64; ++i) {
        TEvent e;
        GetEventFromQueue(e);
        ASSERT_EQ(e.What, evCommand);
        ASSERT_EQ(e.Command, 1000 + i);
    }
    // The record starts as a command on purpose: evNothing afterwards proves that the call on an
    // empty queue writes What and does not just leave the record as it was.
    TEvent e = CommandEvent(5);
    GetEventFromQueue(e);
    EXPECT_EQ(e.What, evNothing);
}

TEST(EventQueue, KeepsOrderAcrossTheEndOfTheRing)
{
    EmptyQueue();
    TEvent e;
    // Forty put and get pairs leave the queue empty but move its position on. In a ring of 64
    // slots entered at slot 0, the next 64 events take slots 40 to 63 and then 0 to 39, so 2023
    // and 2024 lie on either side of the wrap.
    for (uint32_t i = 0; i < 40; ++i) {
        PutEventInQueue(CommandEvent(i));
        GetEventFromQueue(e);
    }
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_TRUE(PutEventInQueue(CommandEvent(2000 + i)));
    EXPECT_FALSE(PutEventInQueue(CommandEvent(9999)));
    for (uint32_t i = 0; i < 64; ++i) {
        GetEventFromQueue(e);
        ASSERT_EQ(e.Command, 2000 + i);
    }
    EXPECT_EQ(EventsInQueue(), 0);
}

TEST(EventQueue, CopiesEveryFieldOfTheEvent)
{
    EmptyQueue();
    TEvent in;
    in.What = evBroadcast;
    in.Command = cmScrollBarChanged;
    in.Id = 7;
    in.Data = 2.5;
    // The pointer is compared as an address and is not followed, so pointing the event at itself
    // is enough to tell it from null.
    in.InfoPtr = &in;
    PutEventInQueue(in);
    in.Command = 0; // the queue holds a copy
    TEvent out;
    GetEventFromQueue(out);
    EXPECT_EQ(out.What, evBroadcast);
    EXPECT_EQ(out.Command, cmScrollBarChanged);
    EXPECT_EQ(out.Id, 7u);
    EXPECT_EQ(out.Data, 2.5);
    EXPECT_EQ(out.InfoPtr, &in);
}

// ---- Event record ----------------------------------------------------------------

TEST(EventRecord, KeyCodeIsCharCodeLowAndScanCodeHigh)
{
    TEvent e;
    // KeyCode shares its storage with the two bytes: 0x2D00 | 0x41 is 0x2D41, which reads back as
    // character 0x41 and scan code 0x2D. Writing ScanCode below replaces the high byte and leaves
    // the low one, giving 0x1C41.
    e.KeyCode = kbAltX | 0x41;
    EXPECT_EQ(e.CharCode, 0x41);
    EXPECT_EQ(e.ScanCode, 0x2D);
    e.ScanCode = 0x1C;
    EXPECT_EQ(e.KeyCode, 0x1C41);
}

TEST(EventRecord, ClearEventKeepsTheOtherFieldsAndNamesTheHandler)
{
    TEvent e;
    e.What = evKeyDown;
    e.KeyCode = kbEnter;
    e.UnicodeChar = 13;
    int handler = 0;
    // Clearing sets What to evNothing and puts the handler's address in InfoPtr. Message relies on
    // that pair to tell its caller which view took the event, so the key fields may stay but these
    // two must change.
    ClearEvent(e, &handler);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(e.InfoPtr, &handler);
    EXPECT_EQ(e.KeyCode, kbEnter);
    EXPECT_EQ(e.UnicodeChar, 13);
}

TEST(EventRecord, InfoWordReadsTheLowBitsOfInfoPtr)
{
    TEvent e;
    // The number is stored in the pointer itself, so InfoPtr must not be followed afterwards.
    // InfoWord shows 16 bits of it: 0x12345 reads as 0x2345, while 30 fits and comes back whole.
    SetInfoNumber(e, 0x12345);
    EXPECT_EQ(e.InfoWord, 0x2345);
    SetInfoNumber(e, 30);
    EXPECT_EQ(e.InfoWord, 30);
    EXPECT_EQ(e.InfoPtr, reinterpret_cast<void*>(uintptr_t(30)));
}

// ---- Tick clock ------------------------------------------------------------------------

TEST(TickClock, CountsTicksOf54945MicrosecondsRestartingEachMinuteAndDay)
{
    // The expected value is minutes since midnight * 1092 plus the microseconds within the minute
    // / 54945, rounded down. 1092 ticks take 59,999,940 us, so the last 60 us of a minute already
    // read 1092, the same as the start of the next minute, and the count does not step back there.
    // The last row is 365 days, 2 minutes and 5.164835 s: whole days drop out, leaving 2184 + 94 =
    // 2278.
    struct {
        int64_t s, us;
        uint32_t ticks;
    } cases[] = {
        {0, 0, 0},
        {0, 54944, 0},
        {0, 54945, 1},
        {59, 999999, 1092},         // 59,999,999 us / 54945
        {60, 0, 1092},              // a minute is 1092 ticks
        {3600, 0, 60 * 1092},
        {86399, 999999, 1439 * 1092 + 1092},
        {86400, 0, 0},              // midnight
        {86400 * 365 + 125, 54945 * 3, 2 * 1092 + (5 * 1000000 + 3 * 54945) / 54945},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicksFromTime(c.s, c.us), c.ticks) << c.s << "s " << c.us << "us";
}

// FakeClock takes no context, so its time lives here. The tick clock test and the mouse fixture
// both set these variables and have to take the clock out again when they finish.
int64_t fakeSeconds = 0, fakeMicros = 0;
void FakeClock(int64_t& s, int64_t& us)
{
    s = fakeSeconds;
    us = fakeMicros;
}

TEST(TickClock, ReadsTheInstalledWallClock)
{
    SetWallClock(FakeClock);
    fakeSeconds = 120;
    // 120 s is two whole minutes, 2184 ticks, and 549,450 us adds 10 more.
    fakeMicros = 54945 * 10;
    EXPECT_EQ(GetDosTicks(), 2u * 1092 + 10);
    // Without this, later tests would go on reading the frozen fake time. The real time cannot be
    // predicted, so just its range is checked.
    SetWallClock(nullptr);
    uint32_t real = GetDosTicks();
    EXPECT_LT(real, 1440u * 1092);
}

// ---- Key codes -------------------------------------------------------------------------

constexpr uint32_t S(TEnhancedShiftStateElement e) { return ShiftBit(e); }

TEST(KeyNormalisation, FoldsTerminalCodesIntoFrameworkCodes)
{
    // The rows fix the order of the steps. A grey key first loses its 0xE0 low byte, so 0x53E0
    // becomes 0x5300 and can then match the Shift rule. After that one modifier rule is picked,
    // Shift before Ctrl before Alt, and a rule that finds no match does not fall through to the
    // next: 0x0E08 with Ctrl and Alt stays as it is, although Alt alone would give kbAltBack.
    struct {
        uint16_t code;
        uint32_t shift;
        uint16_t expected;
    } cases[] = {
        {0x5300, S(essShift), kbShiftDel},
        {0x5200, S(essShift), kbShiftIns},
        {0x8500, S(essShift), kbShiftF1},
        {0x8600, S(essShift), kbShiftF2},
        {0x8700, S(essShift), 0x8700},           // already Shift+F11
        {0x5200, S(essCtrl), kbCtrlIns},
        {0x9200, S(essCtrl), kbCtrlIns},
        {0x5300, S(essCtrl), kbCtrlDel},
        {0x9300, S(essCtrl), kbCtrlDel},
        {0x0E08, S(essAlt), kbAltBack},
        {0x0E00, S(essAlt), kbAltBack},
        {0xE00D, 0, kbEnter},
        {0xE00D, S(essShift), 0xE00D},           // only without modifiers
        {0x48E0, 0, kbUp},                       // grey Up loses the 0xE0
        {0x53E0, S(essShift), kbShiftDel},       // and then meets the Shift rule
        {0x1EE0, 0, 0x1EE0},                     // not a grey key
        {0x5300, S(essShift) | S(essCtrl), kbShiftDel}, // Shift rule wins
        {0x0E08, S(essCtrl) | S(essAlt), 0x0E08},       // Ctrl rule chosen, no match
        {0x5200, 0, kbIns},
        {0x1E61, 0, 0x1E61},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeKeyCode(c.code, c.shift), c.expected)
            << std::hex << c.code << " shift " << c.shift;
}

TEST(KeyNormalisation, ShiftBitsFromTheTerminalShiftState)
{
    // The side bits count just when essShift is set too: left gives 0x01, right 0x02, and Shift
    // with no side known gives both, 0x03. That is why essLeftShift without essShift yields 0 in
    // the last row. AltGr counts as Ctrl and Alt together, 0x04 | 0x08 = 0x0C.
    struct {
        uint32_t state;
        uint8_t bits;
    } cases[] = {
        {0, 0},
        {S(essShift), 0x03},
        {S(essShift) | S(essLeftShift), 0x01},
        {S(essShift) | S(essRightShift), 0x02},
        {S(essShift) | S(essLeftShift) | S(essRightShift), 0x03},
        {S(essCtrl), 0x04},
        {S(essAlt), 0x08},
        {S(essAltGr), 0x0C},
        {S(essShift) | S(essCtrl) | S(essAlt), 0x0F},
        {S(essCapsLockOn) | S(essNumLockOn) | S(essLeftShift), 0}, // not reflected
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyShiftFromState(c.state), c.bits) << std::hex << c.state;
}

TEST(KeyCodeOperations, AltCodesAndCharacters)
{
    EXPECT_EQ(GetAltCode(u'x'), kbAltX);
    EXPECT_EQ(GetAltCode(u'X'), kbAltX);
    EXPECT_EQ(GetAltCode(u'e'), kbAltE);
    // The digit row runs on in scan code order from 0x78 for 1 to 0x80 for 9, then 0x81 for 0,
    // 0x82 for the minus and 0x83 for the equals sign. Anything outside the table gives 0.
    EXPECT_EQ(GetAltCode(u'1'), 0x7800);
    EXPECT_EQ(GetAltCode(u'0'), 0x8100);
    EXPECT_EQ(GetAltCode(u'-'), 0x8200);
    EXPECT_EQ(GetAltCode(u'='), 0x8300);
    EXPECT_EQ(GetAltCode(u'!'), 0);
    // The character 0xF0 stands for Alt+Space in both directions, so a plain space is not what
    // GetAltChar returns for kbAltSpace.
    EXPECT_EQ(GetAltCode(char16_t(0xF0)), kbAltSpace);
    EXPECT_EQ(GetAltCode(u'é'), 0);
    EXPECT_EQ(GetAltCode(u'Ж'), 0);

    EXPECT_EQ(GetAltChar(kbAltX), u'X');
    EXPECT_EQ(GetAltChar(0x2D01), 0);           // a character in the low byte
    EXPECT_EQ(GetAltChar(kbAltSpace), char16_t(0xF0));
    EXPECT_EQ(GetAltChar(0x7800), u'1');
    EXPECT_EQ(GetAltChar(0x8000), u'9');
    EXPECT_EQ(GetAltChar(0x8100), u'0');
    EXPECT_EQ(GetAltChar(0x8300), u'=');
    EXPECT_EQ(GetAltChar(0x8400), 0);           // beyond the table
    EXPECT_EQ(GetAltChar(0x0100), 0);           // no entry
    // The round trip holds for capitals. A small letter maps to the same code as its capital and
    // comes back as the capital.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        EXPECT_EQ(GetAltChar(GetAltCode(c)), c);
}

TEST(KeyCodeOperations, AltCharOfAKeyEvent)
{
    // Two ways lead to a character. A code from the Alt table is enough by itself, whatever
    // KeyShift says. Otherwise UnicodeChar is returned, provided that Alt is held, the low byte of
    // the code is 0 and the character lies beyond ASCII. So 0x3500 with a Cyrillic letter and Alt
    // gives that letter, and the same event without Alt, or with 0x3F in the low byte, gives 0.
    struct {
        uint16_t code;
        char16_t uni;
        uint8_t shift;
        char16_t alt;
    } cases[] = {
        {kbAltX, 0, kbAltShift, u'X'},
        {kbAltX, 0, 0, u'X'},                  // the key code alone says Alt
        {0x3500, u'н', kbAltShift, u'н'},      // Alt with a letter beyond ASCII
        {0x3500, u'Ω', uint8_t(kbAltShift | uint8_t(kbLeftShift)), u'Ω'},
        {0x353F, u'н', 0, 0},                  // the plain letter is no Alt key
        {0x3500, u'н', 0, 0},
        {0x353F, u'н', kbAltShift, 0},         // a character in the low byte
        {0x3500, u'/', kbAltShift, 0},         // ASCII has its Alt codes
        {0x9800, 0, kbAltShift, 0},            // Alt+Up
    };
    for (const auto& c : cases) {
        TEvent e;
        e.What = evKeyDown;
        e.KeyCode = c.code;
        e.UnicodeChar = c.uni;
        e.KeyShift = c.shift;
        EXPECT_EQ(GetAltChar(e), c.alt) << std::hex << c.code << " " << unsigned(c.uni);
    }
}

TEST(KeyCodeOperations, CtrlCharactersAndWordStarArrows)
{
    // The letter comes from the low byte, values 1 to 26 plus 64: 0x13 is 19, and 19 + 64 = 83 is
    // S. The scan code plays no part, as 0x0001 shows.
    EXPECT_EQ(GetCtrlChar(0x1F13), u'S');
    EXPECT_EQ(GetCtrlChar(0x0001), u'A');
    EXPECT_EQ(GetCtrlChar(0x2C1A), u'Z');
    EXPECT_EQ(GetCtrlChar(kbEsc), 0);           // 27 is not a letter
    EXPECT_EQ(GetCtrlChar(kbAltX), 0);
    EXPECT_EQ(GetCtrlCode(u'S'), 0x1F13);
    EXPECT_EQ(GetCtrlCode(u'A'), 0x1E01);

    // The control character alone decides: 0x1F13 and 0x0013 both become kbLeft. Codes whose low
    // byte is not one of the mapped control characters, such as kbEnter with 13, pass through
    // unchanged.
    struct {
        uint16_t in, out;
    } cases[] = {
        {0x1F13, kbLeft}, {0x0013, kbLeft}, {0x2004, kbRight}, {0x1205, kbUp},
        {0x2D18, kbDown}, {0x1E01, kbHome}, {0x2106, kbEnd}, {0x2207, kbDel},
        {0x2F16, kbIns}, {0x1312, kbPgUp}, {0x2E03, kbPgDn}, {0x2308, kbBack},
        {0x1F73, 0x1F73},                       // the plain letter s
        {kbUp, kbUp},
        {kbEnter, kbEnter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CtrlToArrow(c.in), c.out) << std::hex << c.in;
}

// ---- Keyboard through the terminal layer -------------------------------------------------

class KeyEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitKeyboard();
        // The source is a member handed over by address, so it has to be filled before it is
        // installed and removed before the fixture is destroyed. TearDown does the latter first.
        source_ = script_.Source();
        SetKeyboardInputSource(&source_);
    }
    void TearDown() override
    {
        SetKeyboardInputSource(nullptr);
        DoneKeyboard();
        ResetDrivers();
    }

    // The next key event, given the decoder a few polls to get there.
    TEvent NextKey()
    {
        TEvent e;
        // The limit of 50 polls keeps a script that has run dry from hanging the test. The caller
        // then gets evNothing and fails on its check of What.
        for (int tries = 0; tries < 50 && e.What == evNothing; ++tries)
            GetKeyEvent(e);
        return e;
    }

    // Members are built in this order, and before SetUp runs, so the environment and the
    // pseudo-terminal are in place when InitKeyboard is called. They are destroyed in reverse
    // order after TearDown.
    test::ScopedEnv term_{"TERM", "xterm"};
    test::ScopedEnv lang_{"LANG", "C.UTF-8"};
    test::PtyTerminal pty_{80, 25};
    TScriptedInput script_;
    TKeyboardInputSource source_;
};

TEST_F(KeyEvents, NoKeyLeavesTheRecordAlone)
{
    // Leftovers of a mouse event show that an idle keyboard changes What and nothing else among
    // the fields checked. GetMouseEvent differs here: it zeroes the record.
    TEvent e;
    e.What = evMouseDown;
    e.KeyCode = 0x1234;
    e.Buttons = 1;
    GetKeyEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(e.KeyCode, 0x1234);
    EXPECT_EQ(e.Buttons, 1);
}

TEST_F(KeyEvents, DeliversNormalisedKeysWithCharacterAndShift)
{
    script_.Add("a");
    script_.Add("\xd0\x96");     // Ж
    script_.Add("\x1b[1;2A");    // Shift+Up
    script_.Add("\x1b[3;5~");    // Ctrl+Del
    script_.Add("\r");
    // A character that does not fit the low byte, such as U+0416, shows there as 0x3F, and the
    // real one is in UnicodeChar. Shift+Up keeps the plain kbUp code and tells of Shift through
    // KeyShift, whereas Ctrl+Del is told by its code, with KeyShift 0.
    struct {
        uint16_t code;
        uint16_t unicode;
        uint8_t shift;
    } expected[] = {
        {0x1E61, u'a', 0},
        {0x353F, u'Ж', 0},
        {kbUp, 0, 0x03},
        {kbCtrlDel, 0, 0},            // the sequence carries no modifier
        {kbEnter, 13, 0},
    };
    for (const auto& x : expected) {
        const TEvent e = NextKey();
        ASSERT_EQ(e.What, evKeyDown);
        EXPECT_EQ(e.KeyCode, x.code) << std::hex << e.KeyCode;
        EXPECT_EQ(e.UnicodeChar, x.unicode);
        EXPECT_EQ(e.KeyShift, x.shift);
    }
}

// Pasted text arrives as keys without a scan code, which IsPastedKey tells
// from typed keys.
TEST_F(KeyEvents, PastedTextHasNoScanCode)
{
    // ESC [200~ and ESC [201~ bracket the pasted part. The same x follows as a typed key, so the
    // two differ just in the scan code: 0x0078 against 0x2D78.
    script_.Add("\x1b[200~x\xd0\x96\x1b[201~x");
    struct {
        uint16_t code;
        uint16_t unicode;
        bool pasted;
    } expected[] = {{0x0078, u'x', true}, {0x003F, u'Ж', true}, {0x2D78, u'x', false}};
    for (const auto& x : expected) {
        const TEvent e = NextKey();
        ASSERT_EQ(e.What, evKeyDown);
        EXPECT_EQ(e.KeyCode, x.code) << std::hex << e.KeyCode;
        EXPECT_EQ(e.UnicodeChar, x.unicode);
        EXPECT_EQ(IsPastedKey(e), x.pasted);
    }
    TEvent command;
    command.What = evCommand;
    EXPECT_FALSE(IsPastedKey(command));
}

// Every key of a paste carries the paste mark, the Enter after a paste
// with line breaks too (it is still kbEnter); typed keys do not.
TEST_F(KeyEvents, KeysOfAPasteAreMarked)
{
    // The script holds three pasted characters and one typed Enter, yet five keys are expected.
    // The fourth is the Enter that follows a paste with a line break. It has the same KeyCode as
    // the typed one after it, so IsFromPaste is what tells them apart.
    script_.Add("\x1b[200~a\nb\x1b[201~\r");
    struct {
        uint16_t code;
        bool fromPaste;
    } expected[] = {{0x0061, true}, {0x000A, true}, {0x0062, true}, {kbEnter, true}, {kbEnter, false}};
    for (const auto& x : expected) {
        const TEvent e = NextKey();
        ASSERT_EQ(e.What, evKeyDown);
        EXPECT_EQ(e.KeyCode, x.code) << std::hex << e.KeyCode;
        EXPECT_EQ(IsFromPaste(e), x.fromPaste) << std::hex << e.KeyCode;
    }
}

// ---- Mouse -------------------------------------------------------------------------

// Mouse events go through the terminal mouse's default queue; the tick clock
// is a fake one. Each test starts in a fresh minute so presses of earlier
// tests are never within the double-click time.
class MouseEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The minute is static, so it goes on rising from one test to the next: the first test
        // starts at 601 * 60 = 36060 s, and each later one 1092 ticks further on.
        static int64_t minute = 600;
        minute += 1;
        base_ = minute * 60;
        ResetDrivers(); // no button held or click remembered by an earlier test
        InitDrivers();  // detects the mouse: the button count is set below
        SetWallClock(FakeClock);
        Tick(0);
        savedCount_ = ButtonCount;
        savedOn_ = MouseEvents;
        ButtonCount = 2;
        MouseEvents = true;
        // This comes last because GetMouseEvent delivers nothing while MouseEvents is off, and
        // because the draining should already see the fake time.
        DrainMouse();
    }
    void TearDown() override
    {
        Put(0, 70, 20); // buttons up, seen by the event layer so its repeat stops
        Get();
        DrainMouse();
        MouseReverse = false;
        ButtonCount = savedCount_;
        MouseEvents = savedOn_;
        SetWallClock(nullptr);
    }
    void Tick(int n)
    {
        // The seconds stay at the start of the minute and the microseconds carry the whole offset.
        // Tick(8) sets 439,570 us, which is eight full ticks and 10 us to spare, so rounding down
        // gives exactly 8. Keep n below 1092, the length of the minute; the largest value used
        // here is 930.
        fakeSeconds = base_;
        fakeMicros = int64_t(n) * 54945 + 10;
    }
    void Put(uint16_t buttons, uint16_t x, uint16_t y)
    {
        TMouseEvent m;
        m.Buttons = buttons;
        m.X = x;
        m.Y = y;
        m.Action = maMove; // the queue works out press and release
        PutTerminalMouseEvent(m);
    }
    TEvent Get()
    {
        TEvent e;
        GetMouseEvent(e);
        return e;
    }
    void DrainMouse()
    {
        // Two layers are emptied: first the terminal's own queue, where polling tells whether an
        // event waits and getting removes it, then whatever the event layer still has to deliver,
        // which is dropped.
        TMouseEvent m;
        while (PollTerminalMouseEvent(m))
            GetTerminalMouseEvent(m);
        TEvent e;
        GetMouseEvent(e);
    }

    int64_t base_ = 0;
    uint8_t savedCount_ = 0;
    bool savedOn_ = false;
};

TEST_F(MouseEventsTest, PressReleaseAndMove)
{
    Put(mbLeft, 5, 6);
    TEvent e = Get();
    EXPECT_EQ(e.What, evMouseDown);
    EXPECT_EQ(e.Buttons, mbLeftButton);
    EXPECT_EQ(e.Where, (TPoint{5, 6}));
    EXPECT_FALSE(e.Double);
    EXPECT_EQ(MouseWhere, (TPoint{5, 6}));
    // The same buttons at another cell make a move, and a change of buttons makes a press or
    // release. Buttons holds what is still down, so the release of the only button reports 0.
    Put(mbLeft, 7, 6);
    e = Get();
    EXPECT_EQ(e.What, evMouseMove);
    EXPECT_EQ(e.Buttons, mbLeftButton);
    Put(0, 7, 6);
    e = Get();
    EXPECT_EQ(e.What, evMouseUp);
    EXPECT_EQ(e.Buttons, 0);
    EXPECT_EQ(e.Where, (TPoint{7, 6}));
}

TEST_F(MouseEventsTest, NothingWaitingZeroesTheRecord)
{
    // Every field checked starts out non-zero, so the zeros below must have been written by the
    // call.
    TEvent e;
    e.What = evKeyDown;
    e.KeyCode = kbEnter;
    e.Buttons = 3;
    e.Where = {4, 4};
    GetMouseEvent(e);
    EXPECT_EQ(e.What, evNothing);
    EXPECT_EQ(e.KeyCode, 0);
    EXPECT_EQ(e.Buttons, 0);
    EXPECT_EQ(e.Where, (TPoint{0, 0}));
}

TEST_F(MouseEventsTest, DoubleClickWithinEightTicksAtTheSameCell)
{
    // The limit is inclusive: a second press 8 ticks after the first is double, one after 9 is
    // not. The remaining rows stay well inside the time, so that the other cell or the other
    // button is the sole reason for a single click.
    struct {
        int secondPressTick;
        uint16_t x;
        bool moveFirst; // the pointer is reported at the new cell before the press
        uint16_t buttons;
        bool isDouble;
    } cases[] = {
        {8, 10, false, mbLeft, true},
        {9, 10, false, mbLeft, false},
        {1, 11, false, mbLeft, false},  // another cell
        {1, 11, true, mbLeft, false},   // another cell, reached by a move
        {2, 10, false, mbRight, false}, // other buttons
    };
    int t = 0;
    for (const auto& c : cases) {
        Tick(t);
        Put(mbLeft, 10, 3);
        ASSERT_EQ(Get().What, evMouseDown);
        Put(0, 10, 3);
        ASSERT_EQ(Get().What, evMouseUp);
        if (c.moveFirst) {
            Put(0, c.x, 3);
            ASSERT_EQ(Get().What, evMouseMove);
        }
        Tick(t + c.secondPressTick);
        Put(c.buttons, c.x, 3);
        TEvent e = Get();
        ASSERT_EQ(e.What, evMouseDown);
        EXPECT_EQ(e.Double, c.isDouble) << "press after " << c.secondPressTick << " ticks at x " << c.x;
        Put(0, c.x, 3);
        Get();
        // The pointer goes back to column 10 so that the next row starts from the same cell. The
        // move this causes is read here, or the next row would get it in place of its press.
        if (c.x != 10) {
            Put(0, 10, 3);
            Get();
        }
        // A gap of 100 ticks keeps the first press of the next row from pairing with the last
        // press of this one.
        t += 100;
    }
}

TEST_F(MouseEventsTest, HeldButtonRepeatsAfterEightTicksThenEveryTick)
{
    Tick(0);
    Put(mbLeft, 3, 4);
    ASSERT_EQ(Get().What, evMouseDown);
    // Polls at ticks 1 to 7 must stay empty, as the first repeat is due 8 ticks after the press.
    for (int t = 1; t < 8; ++t) {
        Tick(t);
        EXPECT_EQ(Get().What, evNothing) << "tick " << t;
    }
    Tick(8);
    TEvent e = Get();
    EXPECT_EQ(e.What, evMouseAuto);
    EXPECT_EQ(e.Buttons, mbLeftButton);
    EXPECT_EQ(e.Where, (TPoint{3, 4}));
    EXPECT_EQ(Get().What, evNothing); // one per tick
    Tick(9);
    EXPECT_EQ(Get().What, evMouseAuto);
    Tick(12); // a late poll gets one event, then waits a tick again
    EXPECT_EQ(Get().What, evMouseAuto);
    EXPECT_EQ(Get().What, evNothing);
    Put(0, 3, 4);
    EXPECT_EQ(Get().What, evMouseUp);
    Tick(40);
    EXPECT_EQ(Get().What, evNothing); // release stops it at once
}

TEST_F(MouseEventsTest, AutoRepeatFollowsTheLastPosition)
{
    Tick(0);
    Put(mbLeft, 3, 4);
    Get();
    // Moving with the button held neither ends the repeat nor pins it to the cell of the press:
    // the event at tick 8 carries 9,9, not 3,4.
    Put(mbLeft, 9, 9);
    EXPECT_EQ(Get().What, evMouseMove);
    Tick(8);
    TEvent e = Get();
    EXPECT_EQ(e.What, evMouseAuto);
    EXPECT_EQ(e.Where, (TPoint{9, 9}));
}

// A wheel step is a scroll, never a click: its press and release carry only
// the wheel bit, and neither starts, stops or disturbs a held button's
// auto-repeat. A press that brings no button is none.
TEST_F(MouseEventsTest, WheelStepsAndButtonlessPressesAreNoClicks)
{
    struct Step {
        int tick;
        int buttons; // reported buttons, -1: nothing new from the terminal
        uint32_t what;
        uint8_t delivered;
    };
    // In wheel_while_left_held the left button goes down at tick 0 and its first repeat still
    // comes at 8, so the wheel step at 2 did not restart the delay, which would have moved it to
    // 10. At tick 9 the two polls return the waiting wheel events, and the repeat follows at 10. A
    // wheel release reports the wheel bit although the terminal sends 0 buttons, unlike the
    // release of a real button.
    struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"wheel_alone",
         {{0, mbWheelUp, evMouseDown, mbScrollWheelUp},
          {0, 0, evMouseUp, mbScrollWheelUp},
          {20, -1, evNothing, 0}}},
        {"wheel_down_alone",
         {{0, mbWheelDown, evMouseDown, mbScrollWheelDown}, {0, 0, evMouseUp, mbScrollWheelDown}, {20, -1, evNothing, 0}}},
        {"wheel_while_left_held",
         {{0, mbLeft, evMouseDown, mbLeftButton},
          {2, mbLeft | mbWheelUp, evMouseDown, mbScrollWheelUp},
          {2, mbLeft, evMouseUp, mbScrollWheelUp},
          {8, -1, evMouseAuto, mbLeftButton},
          {9, mbLeft | mbWheelDown, evMouseDown, mbScrollWheelDown},
          {9, mbLeft, evMouseUp, mbScrollWheelDown},
          {10, -1, evMouseAuto, mbLeftButton},
          {10, 0, evMouseUp, 0},
          {30, -1, evNothing, 0}}},
        {"wheel_between_two_clicks",
         {{0, mbLeft, evMouseDown, mbLeftButton},
          {0, 0, evMouseUp, 0},
          {1, mbWheelUp, evMouseDown, mbScrollWheelUp},
          {1, 0, evMouseUp, mbScrollWheelUp},
          {2, mbLeft, evMouseDown, mbLeftButton}}},
    };
    int t = 0;
    for (const auto& c : cases) {
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& st = c.steps[i];
            Tick(t + st.tick);
            if (st.buttons >= 0)
                Put(uint16_t(st.buttons), 6, 6);
            TEvent e = Get();
            EXPECT_EQ(e.What, st.what) << c.name << " step " << i;
            if (st.what == evNothing)
                continue;
            EXPECT_EQ(e.Buttons, st.delivered) << c.name << " step " << i;
            EXPECT_EQ(IsWheelOnly(e), (st.delivered & (mbScrollWheelUp | mbScrollWheelDown)) != 0) << c.name << " step " << i;
        }
        // The last case ends with the left button down, so it is released here, away from the cell
        // under test. The 200 ticks added below put the next case out of reach of both the
        // double-click and the repeat delay.
        Put(0, 70, 20);
        Get();
        DrainMouse();
        t += 200;
    }

    // The second click above is a double click: the wheel step between the
    // two presses did not count as one.
    Tick(t);
    Put(mbLeft, 6, 6);
    Get();
    Put(0, 6, 6);
    Get();
    Put(mbWheelUp, 6, 6);
    Get();
    Put(0, 6, 6);
    Get();
    Tick(t + 2);
    Put(mbLeft, 6, 6);
    TEvent e = Get();
    EXPECT_EQ(e.What, evMouseDown);
    EXPECT_TRUE(e.Double);
    Put(0, 6, 6);
    Get();

    // A press that brings no button (the queue keeps its press action: the
    // buttons did not change) moves the pointer and starts no auto-repeat.
    Tick(t + 100);
    // Put sends maMove, so the press action has to be queued directly. The check 30 ticks later
    // lies well past the repeat delay of 8, so a repeat started by mistake would show.
    PutTerminalMouseEvent({0, 6, 6, maPress});
    e = Get();
    EXPECT_EQ(e.What, evMouseMove);
    EXPECT_EQ(e.Buttons, 0);
    Tick(t + 130);
    EXPECT_EQ(Get().What, evNothing);
}

TEST_F(MouseEventsTest, ResetDriversRestoresTheMouseSettings)
{
    DoubleDelay = 3;
    RepeatDelay = 1;
    MouseReverse = true;
    ResetDrivers();
    InitDrivers();
    // InitDrivers has set the count from the mouse it detected, so the fixture's value of 2 is put
    // back. The two delays of 8 checked below are the limits that the double-click and repeat
    // tests depend on.
    ButtonCount = 2;
    EXPECT_EQ(DoubleDelay, 8u);
    EXPECT_EQ(RepeatDelay, 8u);
    EXPECT_FALSE(MouseReverse);
}

TEST_F(MouseEventsTest, ReverseSwapsLeftAndRightOnly)
{
    MouseReverse = true;
    // With both buttons down the swap gives the same pair again, and the middle button keeps its
    // bit. TearDown turns MouseReverse off for the tests that follow.
    struct {
        uint16_t buttons;
        uint8_t reported;
    } cases[] = {
        {mbLeft, mbRightButton},
        {mbRight, mbLeftButton},
        {mbLeft | mbRight, mbLeftButton | mbRightButton},
        {mbMiddle, mbMiddleButton},
    };
    int t = 0;
    for (const auto& c : cases) {
        Tick(t);
        Put(c.buttons, 2, 2);
        TEvent e = Get();
        ASSERT_EQ(e.What, evMouseDown);
        EXPECT_EQ(e.Buttons, c.reported) << c.buttons;
        Put(0, 2, 2);
        Get();
        t += 50;
    }
}

TEST_F(MouseEventsTest, NoMouseGivesNoEvents)
{
    MouseEvents = false;
    Put(mbLeft, 1, 1);
    EXPECT_EQ(Get().What, evNothing);
    // Switched on again for TearDown, whose button release has to be read through GetMouseEvent.
    MouseEvents = true;
}

// ---- Messages ------------------------------------------------------------------------

struct FakeView {
    uint32_t handles = 0; // command it clears, 0 = none
    int calls = 0;
    TEvent seen;
};

// Stands in for the views' event handling. The receiver is a FakeView passed as a TView pointer,
// and it is cast back before a field is read, so no real view is needed.
void FakeHandleEvent(TView* receiver, TEvent& event)
{
    auto* v = reinterpret_cast<FakeView*>(receiver);
    ++v->calls;
    // The copy has to be taken before ClearEvent, which sets What to evNothing and InfoPtr to this
    // view. The tests check what was delivered, not what was left.
    v->seen = event;
    if (event.Command == v->handles)
        ClearEvent(event, v);
}

TView* AsView(FakeView& v) { return reinterpret_cast<TView*>(&v); }

class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is a global, so the one found is kept and put back for later tests.
        saved_ = MessageHandler;
        MessageHandler = FakeHandleEvent;
    }
    void TearDown() override { MessageHandler = saved_; }
    TMessageHandler saved_ = nullptr;
};

TEST_F(Messages, ReturnsTheViewThatClearedTheEvent)
{
    FakeView v;
    v.handles = cmReceivedFocus;
    int info = 0;
    // The returned pointer is the one ClearEvent stored for the handling view, not the info
    // pointer passed in, which the view saw on delivery.
    EXPECT_EQ(Message(AsView(v), evBroadcast, cmReceivedFocus, &info), &v);
    EXPECT_EQ(v.calls, 1);
    EXPECT_EQ(v.seen.What, evBroadcast);
    EXPECT_EQ(v.seen.Command, cmReceivedFocus);
    EXPECT_EQ(v.seen.InfoPtr, &info);
    EXPECT_EQ(v.seen.Id, 0u);
    EXPECT_EQ(v.seen.Data, 0.0);
}

TEST_F(Messages, UnhandledOrNilReceiverGivesNil)
{
    FakeView v;
    int info = 0;
    // InfoPtr still holds &info when nobody clears the event, so a null result shows that Message
    // does not simply return that field. With a null receiver the handler is not called at all,
    // and calls stays at 1.
    EXPECT_EQ(Message(AsView(v), evCommand, cmQuit, &info), nullptr);
    EXPECT_EQ(v.calls, 1);
    EXPECT_EQ(Message(nullptr, evCommand, cmQuit, &info), nullptr);
    EXPECT_EQ(v.calls, 1);
}

TEST_F(Messages, MessageIdCarriesIdAndData)
{
    FakeView v;
    v.handles = cmValueChanged;
    EXPECT_EQ(MessageId(AsView(v), evCommand, cmValueChanged, 42, 3.25, nullptr), &v);
    EXPECT_EQ(v.seen.Id, 42u);
    EXPECT_EQ(v.seen.Data, 3.25);
    EXPECT_EQ(v.seen.What, evCommand);
}

TEST(MessagesWithoutViews, NothingIsDeliveredWhenNoHandlerIsInstalled)
{
    // A plain TEST is used because the Messages fixture would install a handler. The old one is
    // kept and restored by hand here.
    TMessageHandler saved = MessageHandler;
    MessageHandler = nullptr;
    FakeView v;
    v.handles = cmQuit;
    EXPECT_EQ(Message(AsView(v), evCommand, cmQuit, nullptr), nullptr);
    EXPECT_EQ(v.calls, 0);
    MessageHandler = saved;
}

// ---- System events --------------------------------------------------------------------

class SystemEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ending first makes InitSystemMsg start afresh at the size of this test's
        // pseudo-terminal, 80 by 25. That is why the first GetSystemEvent of the resize test finds
        // nothing to report.
        DoneSystemMsg();
        InitSystemMsg(); // knows the pseudo-terminal's size
    }
    void TearDown() override
    {
        DoneSystemMsg();
        ResetDrivers();
    }
    test::PtyTerminal pty_{80, 25};
};

TEST_F(SystemEvents, TerminalResizeBecomesOneScreenResizedCommand)
{
    TEvent e;
    GetSystemEvent(e);
    EXPECT_EQ(e.What, evNothing);
    // One change of size gives one command, with the width in Id and the height in InfoWord. The
    // second read must be empty, or a program would redraw its screen on every poll.
    pty_.Resize(100, 30);
    GetSystemEvent(e);
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(e.Command, cmScreenResized);
    EXPECT_EQ(e.Id, 100u);
    EXPECT_EQ(e.InfoWord, 30);
    TEvent again;
    GetSystemEvent(again);
    EXPECT_EQ(again.What, evNothing);
}

TEST_F(SystemEvents, FocusAndCloseMessages)
{
    struct {
        TSystemMessage msg;
        uint32_t what;
        uint32_t command;
    } cases[] = {
        {SysSetFocus, evBroadcast, cmReceivedFocus},
        {SysReleaseFocus, evBroadcast, cmReleasedFocus},
        {SysClose, evCommand, cmSystemClose},
    };
    for (const auto& c : cases) {
        TSystemEvent s;
        s.Msg = c.msg;
        PutSystemMsg(s);
        TEvent e;
        // A non-null start value shows that InfoPtr is set to null for these messages and not just
        // left alone.
        e.InfoPtr = &e;
        GetSystemEvent(e);
        EXPECT_EQ(e.What, c.what) << c.msg;
        EXPECT_EQ(e.Command, c.command) << c.msg;
        EXPECT_EQ(e.InfoPtr, nullptr) << c.msg;
    }
}

TEST_F(SystemEvents, AQueuedResizeCarriesItsSize)
{
    TSystemEvent s;
    s.Msg = SysResize;
    // The pseudo-terminal is still 80 by 25, so 132 by 43 in the event can come just from the
    // queued message and not from asking the terminal.
    s.NewWidth = 132;
    s.NewHeight = 43;
    PutSystemMsg(s);
    TEvent e;
    GetSystemEvent(e);
    EXPECT_EQ(e.Command, cmScreenResized);
    EXPECT_EQ(e.Id, 132u);
    EXPECT_EQ(e.InfoWord, 43);
}

} // namespace
