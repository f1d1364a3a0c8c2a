// The terminal is put back on every way out: terminating signals, crashes,
// fatal run-time errors, and a terminal that goes away under a program
// sitting in its event loop. Each case runs a child on a pseudo-terminal
// that starts keyboard, screen and mouse through the drivers.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "drivers/event.h"
#include "drivers/screen.h"
#include "drivers/signals.h"
#include "objects/object.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/termio.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

enum class Ending { RaiseItself, KilledInLoop, RunErrorCode, MasterClosed };

// A child's life: start everything, say so on readyFd, then end as asked.
[[noreturn]] void ChildMain(int slave, int master, int readyFd, Ending ending, int arg)
{
    close(master);
    setsid(); // no controlling terminal: closing the master is not a hang-up
    dup2(slave, 0);
    dup2(slave, 1);
    if (slave > 1)
        close(slave);
    TerminalInputFd = 0;
    TerminalOutputFd = 1;
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("COLORTERM");
    unsetenv("ZEM_DISABLE_SGR_EXT_MODE_MOUSE");

    // The handlers run against the default dispositions, whatever the test
    // runner (or a sanitizer) installed.
    RemoveTerminalSignalHandlers();
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        signal(s, SIG_DFL);
    InitDrivers();
    InstallTerminalSignalHandlers();
    ButtonCount = DetectMouse();

    InitKeyboard();
    if (!InitScreenDriver())
        _exit(100);
    InitEvents();
    InitSysError();
    EnhancedVideoBuf[CellIndex(1, 1)].SetText(u"Ж");
    DriverUpdateScreen(false);
    if (write(readyFd, "R", 1) != 1)
        _exit(101);

    switch (ending) {
    case Ending::RaiseItself:
        raise(arg);
        _exit(102);
    case Ending::RunErrorCode:
        RunError(arg);
    case Ending::KilledInLoop:
    case Ending::MasterClosed:
        for (;;) {
            TEvent e;
            GetEventFromQueue(e);
            if (e.What == evNothing)
                GetKeyEvent(e);
            if (e.What == evNothing)
                GetMouseEvent(e);
            if (e.What == evNothing)
                GetSystemEvent(e);
            if (e.What == evNothing)
                GiveUpTimeSlice();
        }
    }
    _exit(103);
}

struct ChildResult {
    bool ended = false;
    int status = 0;
    std::string output; // everything the child wrote to the terminal
    termios before{};
    termios after{};
};

void ReadAvailable(int fd, std::string& out)
{
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

double Seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

ChildResult RunChild(Ending ending, int arg, double limitSeconds = 10)
{
    ChildResult r;
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        ADD_FAILURE() << "openpty: " << strerror(errno);
        return r;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave, &r.before);
    int ready[2];
    if (pipe(ready) != 0) {
        ADD_FAILURE() << "pipe";
        return r;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        ChildMain(slave, master, ready[1], ending, arg);
    }
    close(ready[1]);

    double deadline = Seconds() + limitSeconds;
    bool acted = false;
    while (Seconds() < deadline) {
        pollfd fds[2] = {{master, POLLIN, 0}, {ready[0], POLLIN, 0}};
        poll(fds, master >= 0 ? 2 : 1, 50);
        if (master >= 0)
            ReadAvailable(master, r.output);
        if (!acted && (fds[1].revents & POLLIN)) {
            char c;
            if (read(ready[0], &c, 1) == 1) {
                acted = true;
                if (ending == Ending::KilledInLoop) {
                    usleep(50 * 1000); // let it settle into the loop
                    kill(pid, arg);
                } else if (ending == Ending::MasterClosed) {
                    close(master);
                    master = -1;
                }
            }
        }
        if (waitpid(pid, &r.status, WNOHANG) == pid) {
            r.ended = true;
            break;
        }
    }
    if (!r.ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &r.status, 0);
    }
    if (tcgetattr(slave, &r.after) != 0)
        memset(&r.after, 0xFF, sizeof r.after);
    if (master >= 0) {
        usleep(10 * 1000);
        ReadAvailable(master, r.output);
        close(master);
    }
    close(slave);
    close(ready[0]);
    return r;
}

// The final state of a DEC private mode in the output: 'h', 'l' or 0.
char LastMode(const std::string& out, const std::string& mode)
{
    std::string key = "\x1b[?" + mode;
    size_t at = std::string::npos, from = 0;
    for (;;) {
        size_t p = out.find(key, from);
        if (p == std::string::npos)
            break;
        size_t end = p + key.size();
        if (end < out.size() && (out[end] == 'h' || out[end] == 'l'))
            at = end;
        from = p + 1;
    }
    return at == std::string::npos ? 0 : out[at];
}

void ExpectTerminalRestored(const ChildResult& r)
{
    EXPECT_EQ(LastMode(r.output, "1049"), 'l') << "normal screen";
    EXPECT_EQ(LastMode(r.output, "1003"), 'l') << "mouse tracking off";
    EXPECT_EQ(LastMode(r.output, "25"), 'h') << "cursor shown";
    EXPECT_EQ(memcmp(&r.before, &r.after, sizeof(termios)), 0) << "terminal settings";
}

struct SignalCase {
    int sig;
    Ending ending;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << "SIG" << sigabbrev_np(c.sig) << (c.ending == Ending::RaiseItself ? " raised by the child" : " sent to the loop");
}

class SignalRestore : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalRestore, PutsTheTerminalBackAndDiesOfTheSignal)
{
    const SignalCase c = GetParam();
    ChildResult r = RunChild(c.ending, c.sig);
    ASSERT_TRUE(r.ended) << "child did not end";
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "exit status " << WEXITSTATUS(r.status);
    EXPECT_EQ(WTERMSIG(r.status), c.sig);
    ASSERT_NE(r.output.find("\x1b[?1049h"), std::string::npos) << "screen never started";
    ASSERT_NE(r.output.find("\x1b[?1003h"), std::string::npos) << "mouse never started";
    ExpectTerminalRestored(r);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalRestore,
    ::testing::Values(SignalCase{SIGTERM, Ending::KilledInLoop}, SignalCase{SIGHUP, Ending::KilledInLoop},
                      SignalCase{SIGQUIT, Ending::KilledInLoop}, SignalCase{SIGINT, Ending::KilledInLoop},
                      SignalCase{SIGSEGV, Ending::RaiseItself}, SignalCase{SIGABRT, Ending::RaiseItself},
                      SignalCase{SIGBUS, Ending::RaiseItself}, SignalCase{SIGFPE, Ending::RaiseItself},
                      SignalCase{SIGILL, Ending::RaiseItself}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(sigabbrev_np(info.param.sig)); });

class RunErrorRestore : public ::testing::TestWithParam<int> {};

TEST_P(RunErrorRestore, ExitHandlerPutsTheTerminalBackAndKeepsTheCode)
{
    ChildResult r = RunChild(Ending::RunErrorCode, GetParam());
    ASSERT_TRUE(r.ended);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), GetParam());
    ASSERT_NE(r.output.find("\x1b[?1049h"), std::string::npos);
    ExpectTerminalRestored(r);
    // The orderly screen stop: cleared, cursor home, then the normal screen.
    size_t leave = r.output.rfind("\x1b[?1049l");
    EXPECT_NE(r.output.rfind("\x1b[2J", leave), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FatalErrors, RunErrorRestore, ::testing::Values(211, 213, 214),
                         [](const auto& info) { return "Status" + std::to_string(info.param); });

TEST(TerminalGone, ChildInTheEventLoopEndsWhenTheMasterCloses)
{
    ChildResult r = RunChild(Ending::MasterClosed, 0, 5);
    ASSERT_TRUE(r.ended) << "still running 5 s after the terminal went away";
    ASSERT_TRUE(WIFEXITED(r.status)) << "signal " << (WIFSIGNALED(r.status) ? WTERMSIG(r.status) : 0);
    EXPECT_EQ(WEXITSTATUS(r.status), TerminalGoneExitCode);
}

} // namespace
