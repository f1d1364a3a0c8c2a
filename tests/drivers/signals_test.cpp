// What installing and removing the terminal signal handlers does to the
// process's dispositions, checked in this process. The pty tests in
// shutdown_test.cpp check what the handlers do when a signal comes.
#include "drivers/signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace korvane {
namespace {

void OtherHandler(int) {}

struct sigaction Disposition(int sig)
{
    struct sigaction sa{};
    sigaction(sig, nullptr, &sa);
    return sa;
}

bool IsDefault(const struct sigaction& sa) { return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL; }

TEST(TerminalSignalHandlers, RemovePutsBackWhatWasFoundAndLeavesWhatOthersChanged)
{
    RemoveTerminalSignalHandlers(); // whatever an earlier test started
    const struct sigaction savedAlrm = Disposition(SIGALRM), savedUsr2 = Disposition(SIGUSR2);
    signal(SIGALRM, SIG_DFL);
    signal(SIGUSR2, SIG_DFL);
    stack_t before{};
    sigaltstack(nullptr, &before);

    InstallTerminalSignalHandlers();
    const struct sigaction taken = Disposition(SIGALRM);
    EXPECT_FALSE(IsDefault(taken));
    EXPECT_TRUE(taken.sa_flags & SA_ONSTACK) << "the handler must run on its own stack";
    stack_t during{};
    sigaltstack(nullptr, &during);
    EXPECT_FALSE(during.ss_flags & SS_DISABLE) << "no alternate signal stack";
    EXPECT_GE(during.ss_size, size_t(32 * 1024));

    signal(SIGUSR2, OtherHandler); // someone else's since
    RemoveTerminalSignalHandlers();
    EXPECT_TRUE(IsDefault(Disposition(SIGALRM)));
    EXPECT_EQ(Disposition(SIGUSR2).sa_handler, OtherHandler);
    stack_t after{};
    sigaltstack(nullptr, &after);
    EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
    EXPECT_EQ(after.ss_sp, before.ss_sp);

    sigaction(SIGALRM, &savedAlrm, nullptr);
    sigaction(SIGUSR2, &savedUsr2, nullptr);
    InstallTerminalSignalHandlers();
}

TEST(TerminalSignalHandlers, IgnoredAndClaimedSignalsAreNotTaken)
{
    RemoveTerminalSignalHandlers();
    const struct sigaction savedPipe = Disposition(SIGPIPE), savedUsr1 = Disposition(SIGUSR1);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction mine{};
    mine.sa_handler = OtherHandler;
    sigemptyset(&mine.sa_mask);
    ASSERT_TRUE(ClaimTerminalSignal(SIGUSR1, mine));

    InstallTerminalSignalHandlers();
    EXPECT_EQ(Disposition(SIGPIPE).sa_handler, SIG_IGN);
    EXPECT_EQ(Disposition(SIGUSR1).sa_handler, OtherHandler);
    // Given back, it is taken like the others.
    ReleaseTerminalSignal(SIGUSR1);
    EXPECT_NE(Disposition(SIGUSR1).sa_handler, OtherHandler);
    RemoveTerminalSignalHandlers();
    EXPECT_TRUE(IsDefault(Disposition(SIGUSR1))) << "the disposition found before the claim";

    sigaction(SIGPIPE, &savedPipe, nullptr);
    sigaction(SIGUSR1, &savedUsr1, nullptr);
    InstallTerminalSignalHandlers();
}

// A test left a claim and the handlers in place: the reset gives every
// signal back its disposition from before, and an install after it takes
// the signals afresh, the once-claimed one among them.
TEST(TerminalSignalHandlers, ResetPutsBackEveryDispositionAndForgetsTheClaims)
{
    RemoveTerminalSignalHandlers();
    const struct sigaction savedAlrm = Disposition(SIGALRM), savedUsr1 = Disposition(SIGUSR1);
    signal(SIGALRM, SIG_DFL);
    signal(SIGUSR1, SIG_DFL);
    struct sigaction mine{};
    mine.sa_handler = OtherHandler;
    sigemptyset(&mine.sa_mask);
    InstallTerminalSignalHandlers();
    ASSERT_TRUE(ClaimTerminalSignal(SIGUSR1, mine));

    ResetSignalState();
    EXPECT_TRUE(IsDefault(Disposition(SIGALRM)));
    EXPECT_TRUE(IsDefault(Disposition(SIGUSR1))) << "the claim's disposition is gone";
    InstallTerminalSignalHandlers();
    EXPECT_FALSE(IsDefault(Disposition(SIGALRM)));
    EXPECT_FALSE(IsDefault(Disposition(SIGUSR1))) << "no longer claimed: taken";
    EXPECT_NE(Disposition(SIGUSR1).sa_handler, OtherHandler);
    ResetSignalState();
    EXPECT_TRUE(IsDefault(Disposition(SIGUSR1)));

    sigaction(SIGALRM, &savedAlrm, nullptr);
    sigaction(SIGUSR1, &savedUsr1, nullptr);
    InstallTerminalSignalHandlers();
}

} // namespace
} // namespace korvane
