// The console keyboard against a fake console: take-over, the keymap patch
// and its restoration at shut-down and on switching away, the kernel shift
// state in key events.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>

#include "console_fixture.h"
#include "input_fixture.h"
#include "terminal/consolekeys.h"

using namespace korvane;
using korvane::testing::InputTest;
using korvane::testing::KernelSwitchSignal;
using korvane::testing::TFakeConsole;
using korvane::testing::TScopedConsole;

namespace {

void* CurrentUsr1Handler()
{
    struct sigaction sa{};
    sigaction(SIGUSR1, nullptr, &sa);
    return reinterpret_cast<void*>(sa.sa_handler);
}

class ConsoleKeyboard : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        fake.Install();
        usr1Before = CurrentUsr1Handler();
    }
    void TearDown() override
    {
        InputTest::TearDown();
        EXPECT_EQ(usr1Before, CurrentUsr1Handler());
    }
    TScopedConsole console{3};
    TFakeConsole fake;
    void* usr1Before = nullptr;
};

TEST_F(ConsoleKeyboard, PatchIsInstalledAndShutDownPutsEverythingBack)
{
    StartKeyboard("linux", "C");
    EXPECT_TRUE(fake.IsPatched());
    EXPECT_EQ(VT_PROCESS, fake.vt.mode);
    EXPECT_EQ(SIGUSR1, fake.vt.relsig);
    EXPECT_EQ(SIGUSR1, fake.vt.acqsig);
    EXPECT_NE(usr1Before, CurrentUsr1Handler());
    // Console mode: no prefix characters, nothing written to the terminal.
    EXPECT_EQ(0, AltPrefix);
    EXPECT_EQ("", Output());
    DoneKeyboard();
    EXPECT_TRUE(fake.IsAsFound());
    EXPECT_EQ(VT_AUTO, fake.vt.mode);
    EXPECT_EQ(usr1Before, CurrentUsr1Handler());
}

TEST_F(ConsoleKeyboard, SwitchingAwayRestoresAndComingBackPatchesAgain)
{
    StartKeyboard("linux", "C");
    for (int round = 0; round < 2; ++round) {
        KernelSwitchSignal();
        EXPECT_TRUE(ConsoleReleased());
        EXPECT_TRUE(fake.IsAsFound());
        KernelSwitchSignal();
        EXPECT_FALSE(ConsoleReleased());
        EXPECT_TRUE(fake.IsPatched());
    }
    EXPECT_EQ((std::vector<long>{1, VT_ACKACQ, 1, VT_ACKACQ}), fake.releases);
    // Shut down while switched away: still as found.
    KernelSwitchSignal();
    DoneKeyboard();
    EXPECT_TRUE(fake.IsAsFound());
}

// A SIGUSR1 from a process, by any of the ways one can be sent, is no
// switch: nothing is released, the keymap stays patched, no input is lost.
TEST_F(ConsoleKeyboard, SwitchSignalSentByAProcessChangesNothing)
{
    script_.Add("ab");
    StartKeyboard("linux", "C");
    EXPECT_EQ('a', GetEnhancedKeyEvent().AsciiChar);
    kill(getpid(), SIGUSR1);
    raise(SIGUSR1);
    sigqueue(getpid(), SIGUSR1, sigval{});
    EXPECT_FALSE(ConsoleReleased());
    EXPECT_TRUE(fake.IsPatched());
    EXPECT_TRUE(fake.releases.empty());
    auto keys = DrainKeys();
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ('b', keys[0].AsciiChar);
    // The kernel's still switches.
    KernelSwitchSignal();
    EXPECT_TRUE(ConsoleReleased());
    EXPECT_TRUE(fake.IsAsFound());
    DoneKeyboard();
}

TEST_F(ConsoleKeyboard, InputTypedAroundASwitchIsDropped)
{
    script_.Add("ab");
    script_.Add("c", 100);
    StartKeyboard("linux", "C");
    // 'a' is decoded; 'b' waits in the input ring.
    EXPECT_EQ('a', GetEnhancedKeyEvent().AsciiChar);
    KernelSwitchSignal();
    KernelSwitchSignal();
    auto keys = DrainKeys();
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ('c', keys[0].AsciiChar);
}

// The reset for tests, with switching on and the console switched away:
// SIGUSR1 as found, nothing pending, nothing saved to put back, and no
// console call made.
TEST_F(ConsoleKeyboard, ResetPutsTheSignalBackAndForgetsWhatWasSaved)
{
    ConsoleSaveKeymap();
    ConsolePatchKeymap();
    ConsoleStartSwitching();
    ASSERT_NE(usr1Before, CurrentUsr1Handler());
    KernelSwitchSignal();
    ASSERT_TRUE(ConsoleReleased());
    const size_t asked = fake.requests.size();
    ResetConsoleKeys();
    EXPECT_EQ(usr1Before, CurrentUsr1Handler());
    EXPECT_FALSE(ConsoleReleased());
    EXPECT_FALSE(ConsoleKeysService()); // no input to drop
    ConsoleRestoreKeymap();
    ConsoleStopSwitching();
    EXPECT_EQ(asked, fake.requests.size());
    EXPECT_EQ(VT_PROCESS, fake.vt.mode);
}

TEST_F(ConsoleKeyboard, EntriesThatCannotBeReadAreNeverSet)
{
    fake.unreadable = {{2, 1}, {8, 60}, {0, 61}}; // AltGr Esc, Alt+F2, plain F3
    StartKeyboard("linux", "C");
    EXPECT_EQ(0, (fake.setsOf[{2, 1}]));
    EXPECT_EQ(0, (fake.setsOf[{8, 60}]));
    // Without the plain F3 nothing can be copied to Alt, Shift, Ctrl+F3.
    for (int table : {8, 1, 4})
        EXPECT_EQ(0, (fake.setsOf[{table, 61}]));
    EXPECT_EQ(K(KT_FN, 31), (fake.entries[{0, 1}]));
    DoneKeyboard();
    EXPECT_TRUE(fake.IsAsFound());
}

TEST_F(ConsoleKeyboard, NotAConsoleChangesNothing)
{
    fake.console = false;   // keymap ioctls fail, as on a pseudo-terminal
    fake.ttyName = "/dev/pts/4";
    fake.openWorks = false; // and the console cannot be opened
    StartKeyboard("linux", "C");
    EXPECT_EQ(0, fake.sets);
    EXPECT_EQ(usr1Before, CurrentUsr1Handler());
    EXPECT_EQ(0x1A, AltPrefix); // the ordinary terminal's prefixes instead
    EXPECT_EQ(0u, GetKeyboardShiftState());
    DoneKeyboard();
    EXPECT_EQ(0, fake.sets);
}

TEST_F(ConsoleKeyboard, WithoutAConsoleNumberNothingIsAsked)
{
    ConsoleNumber = -1;
    StartKeyboard("linux", "C");
    DoneKeyboard();
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_TRUE(fake.opened.empty());
}

// ---- Take-over ------------------------------------------------------------------------

struct TakeOverCase {
    const char* name;
    const char* ttyName;
    bool openWorks, scttyWorks;
    bool opens; // the console's tty is opened
    bool consoleMode;
    std::vector<std::pair<int, int>> dups;
    std::vector<int> closed;
    bool sessionLeader = true;
};

std::ostream& operator<<(std::ostream& os, const TakeOverCase& c) { return os << c.name; }

class ConsoleTakeOverCases : public ConsoleKeyboard, public ::testing::WithParamInterface<TakeOverCase> {};

TEST_P(ConsoleTakeOverCases, MakesTheConsoleTheTerminal)
{
    const TakeOverCase& c = GetParam();
    fake.ttyName = c.ttyName;
    fake.openWorks = c.openWorks;
    fake.scttyWorks = c.scttyWorks;
    fake.sessionLeader = c.sessionLeader;
    StartKeyboard("linux", "C");
    EXPECT_EQ(c.dups, fake.dups);
    EXPECT_EQ(c.opens ? std::vector<std::string>{"/dev/tty3"} : std::vector<std::string>{}, fake.opened);
    auto asked = [&](unsigned long request, int fd) {
        return std::count(fake.requests.begin(), fake.requests.end(), std::make_pair(request, fd));
    };
    if (c.opens && c.openWorks) {
        // The old controlling terminal is given up, the console made it;
        // refused, the old one is taken back.
        EXPECT_EQ(1, asked(TIOCNOTTY, 0));
        EXPECT_EQ(1, asked(TIOCSCTTY, TFakeConsole::OpenedFd));
        EXPECT_EQ(c.scttyWorks ? 0 : 1, asked(TIOCSCTTY, 0));
    } else {
        // The controlling terminal is left alone.
        EXPECT_EQ(0, asked(TIOCNOTTY, 0));
        EXPECT_EQ(0, asked(TIOCSCTTY, TFakeConsole::OpenedFd));
    }
    // 0, 1 and 2 become copies of the console, then the extra descriptor
    // is closed; a console that is refused is closed again.
    EXPECT_EQ(c.closed, fake.closed);
    // Console mode shows in the switching take-over and the prefixes.
    EXPECT_EQ(c.consoleMode, fake.vt.mode == VT_PROCESS);
    EXPECT_EQ(c.consoleMode ? 0 : 0x1A, AltPrefix);
}

const std::vector<std::pair<int, int>> AllThree = {{42, 0}, {42, 1}, {42, 2}};
const std::vector<int> ClosedAfterCopies = {0, 1, 2, 42};

const TakeOverCase TakeOverCases[] = {
    {"AlreadyOnTheConsole", "/dev/tty3", true, true, false, true, {}, {}},
    {"AnotherConsole", "/dev/tty12", true, true, false, true, {}, {}},
    {"FromAPseudoTerminal", "/dev/pts/7", true, true, true, true, AllThree, ClosedAfterCopies},
    {"NoTerminalName", nullptr, true, true, true, true, AllThree, ClosedAfterCopies},
    {"SerialLineIsNoConsole", "/dev/ttyS0", true, true, true, true, AllThree, ClosedAfterCopies},
    {"ConsoleCannotBeOpened", "/dev/pts/7", false, true, true, false, {}, {}},
    {"ControllingTerminalRefused", "/dev/pts/7", true, false, true, false, {}, {42}},
    // Not leading its session, the process could only lose its terminal.
    {"NotASessionLeader", "/dev/pts/7", true, true, false, false, {}, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleTakeOverCases, ::testing::ValuesIn(TakeOverCases),
                         [](const ::testing::TestParamInfo<TakeOverCase>& i) { return std::string(i.param.name); });

// ---- Shift state ------------------------------------------------------------------------

struct ShiftCase {
    const char* name;
    uint8_t kernel;
    TEnhancedShiftState state;
    uint8_t legacy;
    uint16_t f1; // the key code F1 ("\e[[A", as the patched keymap sends it) gives
};

std::ostream& operator<<(std::ostream& os, const ShiftCase& c) { return os << c.name; }

constexpr TEnhancedShiftState Bit(TEnhancedShiftStateElement e) { return ShiftBit(e); }

class ConsoleShift : public ConsoleKeyboard, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ConsoleShift, KernelShiftStateReachesKeysAndTheShiftByte)
{
    const ShiftCase& c = GetParam();
    fake.shift = c.kernel;
    script_.Add("\e[[A");
    StartKeyboard("linux", "C");
    EXPECT_EQ(uint32_t(c.legacy) << 16, GetKeyboardShiftState());
    auto keys = DrainKeys();
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ(c.f1, keys[0].VirtualScanCode);
    EXPECT_EQ(c.state, keys[0].ShiftState);
}

const ShiftCase ShiftCases[] = {
    {"None", 0x00, 0, 0, 0x3B00},
    {"LeftShift", 0x11, Bit(essShift) | Bit(essLeftShift), 3, 0x5400},
    {"RightShift", 0x21, Bit(essShift) | Bit(essRightShift), 3, 0x5400},
    {"RightCtrl", 0x84, Bit(essCtrl) | Bit(essRightCtrl), 4, 0x5E00},
    {"LeftCtrl", 0x44, Bit(essCtrl) | Bit(essLeftCtrl), 4, 0x5E00},
    {"Alt", 0x08, Bit(essAlt), 8, 0x6800},
    {"AltGr", 0x02, Bit(essAltGr), 12, 0x3B00},
    {"CtrlAltShift", 0x0D, Bit(essShift) | Bit(essCtrl) | Bit(essAlt), 15, 0x5400},
};

INSTANTIATE_TEST_SUITE_P(States, ConsoleShift, ::testing::ValuesIn(ShiftCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& i) { return std::string(i.param.name); });

} // namespace
