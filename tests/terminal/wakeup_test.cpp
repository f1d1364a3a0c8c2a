// The event loop's wake-up: Wake ends the terminal wait at once, from
// another thread or a signal handler, and is taken by it; a key still ends
// the wait in one go, however long the wait was allowed to be.
#include "terminal/bytesource.h"
#include "terminal/wakeup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include "terminal/keyboard.h"
#include "terminal/termio.h"

namespace korvane {
namespace {

// The terminal source reading a pipe instead of the terminal.
class Wakeup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe(fds_), 0);
        saved_ = TerminalInputFd;
        TerminalInputFd = fds_[0];
        SetKeyboardInputSource(nullptr);
        ASSERT_GE(WakeupFd(), 0);
        ResetWakeupState(); // a wake-up left by another test
    }
    void TearDown() override
    {
        TerminalInputFd = saved_;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};

TEST_F(Wakeup, WakeEndsTheWaitOnceAndIsTaken)
{
    const unsigned long taken = WakeupsTaken();
    Wake();
    Wake(); // two before the wait are one wake-up
    EXPECT_FALSE(WaitForInput(-1));
    EXPECT_EQ(WakeupsTaken(), taken + 1);
    EXPECT_FALSE(WaitForInput(0));
    EXPECT_EQ(WakeupsTaken(), taken + 1);
}

// The reset for tests: a wake-up not taken is dropped and the counters
// start again; the descriptor stays.
TEST_F(Wakeup, ResetDropsAWakeUpNotTakenAndTheCounts)
{
    const int fd = WakeupFd();
    Wake();
    ASSERT_EQ(WaitForFdOrWakeup(-1, 0), 0);
    Wake();
    ResetWakeupState();
    EXPECT_EQ(WakeupsTaken(), 0u);
    EXPECT_EQ(WaitsMade(), 0u);
    EXPECT_FALSE(WaitForInput(0));
    EXPECT_EQ(WakeupsTaken(), 0u); // nothing was left to take
    EXPECT_EQ(WakeupFd(), fd);
}

TEST_F(Wakeup, AnotherThreadAndASignalEndAWaitWithoutLimit)
{
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Wake();
    });
    const unsigned long waits = WaitsMade();
    EXPECT_FALSE(WaitForInput(-1));
    EXPECT_EQ(WaitsMade(), waits + 1);
    poster.join();

    InstallWakeupSignals();
    std::thread resizer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(::getpid(), SIGWINCH);
    });
    EXPECT_FALSE(WaitForInput(-1));
    resizer.join();
}

TEST_F(Wakeup, AKeyEndsTheWaitInOneGo)
{
    std::thread typist([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(::write(fds_[1], "k", 1), 1);
    });
    const unsigned long waits = WaitsMade();
    EXPECT_TRUE(WaitForInput(-1));
    // One wait, ended by the key: nothing woke the loop in between.
    EXPECT_EQ(WaitsMade(), waits + 1);
    typist.join();
}

} // namespace
} // namespace korvane
