// The demo started where its screen cannot run: it says why (which of
// standard input and output is not a terminal, or that TERM names a terminal
// that cannot place the cursor), exits with 1 and leaves the terminal as it
// was: not a byte of escape sequences, the same settings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/pty_terminal.h"

namespace {

bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

TEST(DemoStartupErrors, SayWhyExitWithOneAndLeaveTheTerminalAlone)
{
    enum Redirect { kNone, kInputNull, kOutputPipe };
    const struct {
        const char* name;
        const char* term;
        Redirect redirect;
        const char* reason; // on standard error, the terminal
    } cases[] = {
        {"standard input from /dev/null", "xterm-256color", kInputNull, "Standard input is not a terminal"},
        {"standard output into a pipe", "xterm-256color", kOutputPipe, "Standard output is not a terminal"},
        {"TERM=dumb", "dumb", kNone, "TERM=dumb names a terminal that cannot place the cursor"},
    };
    for (const auto& c : cases) {
        int master = -1, slave = -1;
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        termios before{};
        tcgetattr(slave, &before);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(master);
            close(out[0]);
            korvane::test::UseAsChildTerminal(slave, true, c.term, "C.UTF-8");
            if (c.redirect == kInputNull)
                dup2(open("/dev/null", O_RDONLY), 0);
            if (c.redirect == kOutputPipe)
                dup2(out[1], 1);
            close(out[1]);
            alarm(10); // a demo that starts after all is ended
            execl(KORVANE_DEMO_PATH, KORVANE_DEMO_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        close(out[1]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string shown = korvane::test::ReadUntilQuiet(master, 100);
        const std::string piped = korvane::test::ReadUntilQuiet(out[0], 100);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.name;
        const std::string general = "Video initialization failed.";
        EXPECT_NE((c.redirect == kOutputPipe ? piped : shown).find(general), std::string::npos) << c.name;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << c.name << ":\n" << shown;
        EXPECT_EQ(shown.find('\x1b'), std::string::npos) << c.name << ":\n" << shown;
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_TRUE(SameSettings(before, after)) << c.name;
        close(out[0]);
        close(slave);
        close(master);
    }
}

} // namespace
