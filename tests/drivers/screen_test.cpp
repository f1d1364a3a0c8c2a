// Screen start and stop, the update gate, and system-error switches, on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "drivers/screen.h"
#include "support/pty_terminal.h"
#include "terminal/termio.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

// Members are built in order and destroyed in reverse, so the environment is set before the
// terminal exists and outlives it.
class ScreenDriver : public ::testing::Test {
protected:
    // Runs while the members still exist, so the driver stops with its terminal open. A test that
    // stopped the driver itself is fine, since a second stop writes nothing.
    void TearDown() override
    {
        DoneScreenDriver();
        ResetScreenState();
        pty_.Drain();
    }
    test::ScopedEnv term_{"TERM", "xterm"};
    test::ScopedEnv lang_{"LANG", "C.UTF-8"};
    test::PtyTerminal pty_{80, 25};
};

TEST_F(ScreenDriver, StartsOnTheAlternateScreenAndTakesTheSize)
{
    ASSERT_TRUE(InitScreenDriver());
    EXPECT_TRUE(ScreenDriverStarted());
    EXPECT_EQ(DriverScreenWidth, 80);
    EXPECT_EQ(DriverScreenHeight, 25);
    EXPECT_EQ(StartupMode.Col, 80);
    EXPECT_EQ(StartupMode.Row, 25);
    EXPECT_EQ(ScreenMode.Col, 80);
    EXPECT_NE(pty_.Drain().find("\x1b[?1049h"), std::string::npos);
}

TEST_F(ScreenDriver, StopLeavesTheAlternateScreenOnceOnly)
{
    ASSERT_TRUE(InitScreenDriver());
    // Throws away the start-up output, so that what is read next comes from the stop alone.
    pty_.Drain();
    DoneScreenDriver();
    EXPECT_FALSE(ScreenDriverStarted());
    EXPECT_FALSE(EnhancedVideoStarted());
    std::string out = pty_.Drain();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
    DoneScreenDriver();
    EXPECT_EQ(pty_.Drain(), "");
}

TEST_F(ScreenDriver, RestartStopsFirstAndStaysStarted)
{
    ASSERT_TRUE(InitScreenDriver());
    pty_.Drain();
    ASSERT_TRUE(InitScreenDriver());
    EXPECT_TRUE(ScreenDriverStarted());
    std::string out = pty_.Drain();
    size_t leave = out.find("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    // The search begins at the leave sequence, so only an enter sequence written after it counts.
    EXPECT_NE(out.find("\x1b[?1049h", leave), std::string::npos);
    EXPECT_EQ(DriverScreenWidth, 80);
}

// 300 rows do not fit in a byte: cut to eight bits they would read as 44.
TEST_F(ScreenDriver, ScreensBeyond255CellsKeepTheirSize)
{
    pty_.Resize(200, 300);
    ASSERT_TRUE(InitScreenDriver());
    EXPECT_EQ(DriverScreenWidth, ScreenWidth);
    EXPECT_EQ(DriverScreenHeight, 300);
}

TEST_F(ScreenDriver, UpdateGateWritesNothingWhileLocked)
{
    ASSERT_TRUE(InitScreenDriver());
    pty_.Drain();
    LockScreenUpdate();
    // Changed while the gate is locked: both updates, forced or not, must hold it back, and the
    // first update after unlocking must still find it.
    EnhancedVideoBuf[CellIndex(3, 2)].SetText(u"Q");
    DriverUpdateScreen(false);
    DriverUpdateScreen(true);
    EXPECT_EQ(pty_.Drain(), "");
    UnlockScreenUpdate();
    EXPECT_EQ(pty_.Drain(), ""); // nothing until an update is asked for
    DriverUpdateScreen(false);
    EXPECT_NE(pty_.Drain().find('Q'), std::string::npos);
}

TEST(ScreenDriverFailure, OutputOrInputThatIsNoTerminalRefusesToStart)
{
    test::ScopedEnv term("TERM", "xterm");
    test::PtyTerminal pty(80, 25);
    int devnull = open("/dev/null", O_RDWR);
    ASSERT_GE(devnull, 0);
    termios before = pty.Settings();
    // The first pass makes only the input a non-terminal, the second only the output, so each
    // check is tried alone.
    for (int which = 0; which < 2; ++which) {
        TerminalInputFd = which == 0 ? devnull : pty.Slave();
        TerminalOutputFd = which == 1 ? devnull : pty.Slave();
        EXPECT_FALSE(InitScreenDriver()) << which;
        EXPECT_FALSE(ScreenDriverStarted());
        EXPECT_NE(ErrorCode, 0);
    }
    // Points both descriptors back at the pseudo-terminal before devnull is closed. The refused
    // starts must have left no output and the same terminal settings.
    TerminalInputFd = TerminalOutputFd = pty.Slave();
    EXPECT_EQ(pty.Drain(), "");
    termios after = pty.Settings();
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    close(devnull);
}

TEST(SystemErrors, SwitchAndAnswer)
{
    InitSysError();
    EXPECT_TRUE(SysErrActive);
    DoneSysError();
    EXPECT_FALSE(SysErrActive);
    FailSysErrors = true;
    EXPECT_EQ(SystemError(0, 0), 1);
    // A global that outlives the test: left on, it would make SystemError answer 1 in later tests
    // of the same process.
    FailSysErrors = false;
}

TEST(PrintStr, WritesAndFlushesStandardOutput)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Empties the buffer first, or text already waiting in stdout would land in the pipe ahead of
    // the string.
    fflush(stdout);
    int saved = dup(1);
    dup2(fds[1], 1);
    PrintStr("Video initialization failed.\n");
    dup2(saved, 1); // flushed already: nothing left to go to the pipe later
    close(saved);
    // With descriptor 1 restored, this is the last write end. Closing it lets read return 0
    // instead of blocking if nothing was written.
    close(fds[1]);
    char buf[64] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    EXPECT_EQ(std::string(buf, n > 0 ? size_t(n) : 0), "Video initialization failed.\n");
}

} // namespace
