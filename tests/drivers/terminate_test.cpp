// An uncaught C++ exception in a program that holds the terminal: the
// terminal is put back first, so the exception's message that follows lands
// on the normal screen, and nothing rewrites the terminal after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "drivers/event.h"
#include "drivers/screen.h"
#include "drivers/signals.h"
#include "support/pty_terminal.h"
#include "terminal/keyboard.h"
#include "terminal/termio.h"

using namespace korvane;

namespace {

void Throw() { throw std::runtime_error("the disk is on fire"); }

// A noexcept function that lets an exception out ends in std::terminate.
[[noreturn]] void RunThrowing() noexcept
{
    Throw();
    _exit(101);
}

TEST(UncaughtException, TerminalIsRestoredBeforeTheMessage)
{
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 40;
    ws.ws_row = 10;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    termios before{};
    tcgetattr(slave, &before);
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        test::UseAsChildTerminal(slave, true, "xterm", "C.UTF-8");
        RemoveTerminalSignalHandlers();
        signal(SIGABRT, SIG_DFL);
        InitDrivers();
        // The abort that follows meets the fatal-signal handler as well.
        InstallTerminalSignalHandlers();
        InitKeyboard();
        if (!InitScreenDriver())
            _exit(100);
        InitEvents();
        DriverUpdateScreen(true);
        RunThrowing();
    }
    ASSERT_GT(pid, 0);
    close(slave);
    // Until the child has gone: the pty then reports its end.
    const std::string out = test::ReadUntilQuiet(master, 20000);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);

    const size_t message = out.find("the disk is on fire");
    ASSERT_NE(message, std::string::npos) << out;
    ASSERT_NE(out.find("\x1b[?1049h"), std::string::npos);
    const size_t normal = out.rfind("\x1b[?1049l");
    ASSERT_NE(normal, std::string::npos);
    EXPECT_LT(normal, message) << "normal screen before the message";
    for (const char* mode : {"\x1b[?25h", "\x1b[?7h", "\x1b[?1003l", "\x1b[?2004l"}) {
        const size_t at = out.find(mode);
        EXPECT_TRUE(at != std::string::npos && at < message) << "before the message: " << mode + 1;
    }
    // Nothing after the message moves the cursor or switches screens.
    EXPECT_EQ(out.find('\x1b', message), std::string::npos) << out.substr(message);
    close(master);
}

} // namespace
