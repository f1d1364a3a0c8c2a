// The terminal is put back on every way out: every signal that ends the
// process, crashes (a stack overflow among them), fatal run-time errors,
// and a terminal that goes away under a program sitting in its event loop.
// Each case runs a child on a pseudo-terminal that starts keyboard, screen
// and mouse through the drivers.
#include <gtest/gtest.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <vector>
#include <sys/mman.h>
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

enum class Ending {
    RaiseItself,   // raise(arg)
    Fault,         // a real processor fault: arg SIGSEGV (a protected page) or SIGILL (trap instruction)
    Recurse,       // recursion without end until the stack overflows
    KilledInLoop,  // the parent sends arg while the child sits in its event loop
    RunErrorCode,  // RunError(arg)
    MasterClosed,  // the parent closes the terminal's master side
    OwnSignals,    // SIGUSR2 handled and SIGPIPE ignored before the drivers start;
                   // the parent sends both, then SIGTERM
    ClaimUsr1,     // SIGUSR1 claimed after start-up; its handler gives it back
    RecoverFault,  // a SIGSEGV handler of its own, found at start-up, makes the
                   // faulting page writable and returns; then SIGTERM
    RecoverByJump, // the same handler leaves with siglongjmp; then SIGTERM
};

// Every signal whose default action ends the process, but SIGKILL.
std::vector<int> FatalSignals()
{
    std::vector<int> s = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,    SIGFPE,
                          SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU,
                          SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,    SIGSYS};
    for (int r = SIGRTMIN; r <= SIGRTMAX; ++r)
        s.push_back(r);
    return s;
}

volatile sig_atomic_t keepRecursing = 1;

[[gnu::noinline]] int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (!keepRecursing)
        return 0;
    return Recurse(depth + 1) + frame[0];
}

int childReadyFd = -1;

void OnOwnSignal(int)
{
    if (write(childReadyFd, "2", 1) != 1)
        _exit(104);
}

void* recoverPage = nullptr;
sigjmp_buf recoverJump;
bool recoverByJump = false;

void OnRecoverableFault(int)
{
    if (recoverByJump)
        siglongjmp(recoverJump, 1);
    mprotect(recoverPage, 4096, PROT_READ | PROT_WRITE);
}

void OnClaimedUsr1(int)
{
    ReleaseTerminalSignal(SIGUSR1);
    if (write(childReadyFd, "1", 1) != 1)
        _exit(105);
}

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
    unsetenv("KORVANE_DISABLE_SGR_MOUSE");

    // The handlers run against the default dispositions, whatever the test
    // runner (or a sanitizer) installed.
    RemoveTerminalSignalHandlers();
    for (int s : FatalSignals())
        signal(s, SIG_DFL);
    childReadyFd = readyFd;
    if (ending == Ending::OwnSignals) {
        signal(SIGUSR2, OnOwnSignal);
        signal(SIGPIPE, SIG_IGN);
    }
    if (ending == Ending::RecoverFault || ending == Ending::RecoverByJump) {
        recoverByJump = ending == Ending::RecoverByJump;
        recoverPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        signal(SIGSEGV, OnRecoverableFault);
    }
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
    case Ending::Fault:
        if (arg == SIGSEGV) {
            // A page that may not be touched: a fault that neither the
            // compiler nor a sanitizer sees coming.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page != MAP_FAILED)
                *static_cast<volatile int*>(page) = 1;
        } else {
            __builtin_trap();
        }
        _exit(102);
    case Ending::Recurse:
        _exit(Recurse(0) == 0 ? 102 : 103);
    case Ending::ClaimUsr1: {
        struct sigaction sa{};
        sa.sa_handler = OnClaimedUsr1;
        sigemptyset(&sa.sa_mask);
        if (!ClaimTerminalSignal(SIGUSR1, sa))
            _exit(106);
        if (write(readyFd, "C", 1) != 1)
            _exit(101);
        break;
    }
    case Ending::RecoverFault:
    case Ending::RecoverByJump:
        if (recoverPage == MAP_FAILED)
            _exit(107);
        if (!recoverByJump || sigsetjmp(recoverJump, 1) == 0)
            *static_cast<volatile int*>(recoverPage) = 1;
        if (write(readyFd, "F", 1) != 1)
            _exit(101);
        break;
    case Ending::RunErrorCode:
        RunError(arg);
    default:
        break;
    }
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

struct ChildResult {
    bool ended = false;
    int status = 0;
    std::string output; // everything the child wrote to the terminal
    // For the endings that first send signals the child survives: whether
    // it was still running then, and what it had written up to then.
    bool survived = false;
    std::string outputWhenSurvived;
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

    // After a signal the child survives, wait for its answer first, then see
    // that it is still running.
    auto survives = [&](char answer) {
        double until = Seconds() + 5;
        char c = 0;
        while (Seconds() < until) {
            pollfd p{ready[0], POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && read(ready[0], &c, 1) == 1 && c == answer)
                break;
        }
        usleep(50 * 1000);
        ReadAvailable(master, r.output);
        r.outputWhenSurvived = r.output;
        r.survived = c == answer && waitpid(pid, &r.status, WNOHANG) == 0;
    };
    double deadline = Seconds() + limitSeconds;
    bool acted = false;
    while (Seconds() < deadline) {
        pollfd fds[2] = {{master, POLLIN, 0}, {ready[0], POLLIN, 0}};
        poll(fds, 2, 50);
        if (master >= 0)
            ReadAvailable(master, r.output);
        char c;
        if (!acted && (fds[1].revents & POLLIN) && read(ready[0], &c, 1) == 1) {
            acted = true;
            switch (ending) {
            case Ending::KilledInLoop:
                usleep(50 * 1000); // let it settle into the loop
                kill(pid, arg);
                break;
            case Ending::MasterClosed:
                close(master);
                master = -1;
                break;
            case Ending::OwnSignals:
                usleep(50 * 1000);
                kill(pid, SIGPIPE);
                kill(pid, SIGUSR2);
                survives('2');
                kill(pid, SIGTERM);
                break;
            case Ending::RecoverFault:
            case Ending::RecoverByJump:
                survives('F');
                kill(pid, SIGTERM);
                break;
            case Ending::ClaimUsr1:
                if (read(ready[0], &c, 1) != 1 || c != 'C')
                    break; // it could not claim the signal: its status tells
                kill(pid, SIGUSR1);
                survives('1');
                kill(pid, SIGUSR1);
                break;
            default:
                break;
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
    EXPECT_EQ(LastMode(r.output, "7"), 'h') << "automatic wrap on";
    EXPECT_EQ(memcmp(&r.before, &r.after, sizeof(termios)), 0) << "terminal settings";
}

void ExpectDiedOf(const ChildResult& r, int sig)
{
    ASSERT_TRUE(r.ended) << "child did not end";
    ASSERT_TRUE(WIFSIGNALED(r.status)) << "exit status " << WEXITSTATUS(r.status);
    EXPECT_EQ(WTERMSIG(r.status), sig) << sigabbrev_np(WTERMSIG(r.status));
}

void ExpectStarted(const std::string& output)
{
    ASSERT_NE(output.find("\x1b[?1049h"), std::string::npos) << "screen never started";
    ASSERT_NE(output.find("\x1b[?1003h"), std::string::npos) << "mouse never started";
    ASSERT_NE(output.find("\x1b[?7l"), std::string::npos) << "wrap never switched off";
}

struct SignalCase {
    int sig;
    Ending ending;
};

std::string SignalName(int sig)
{
    if (sig >= SIGRTMIN && sig <= SIGRTMAX)
        return "RTMIN_plus_" + std::to_string(sig - SIGRTMIN);
    return sigabbrev_np(sig);
}

const char* EndingName(Ending e)
{
    static const char* const names[] = {"raised", "fault", "stack_overflow", "sent"};
    return names[int(e)];
}

void PrintTo(const SignalCase& c, std::ostream* os) { *os << "SIG" << SignalName(c.sig) << " " << EndingName(c.ending); }

std::string CaseName(const ::testing::TestParamInfo<SignalCase>& info)
{
    return SignalName(info.param.sig) + "_" + EndingName(info.param.ending);
}

class SignalRestore : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalRestore, PutsTheTerminalBackAndDiesOfTheSignal)
{
    const SignalCase c = GetParam();
    ChildResult r = RunChild(c.ending, c.sig);
    ExpectDiedOf(r, c.sig);
    ExpectStarted(r.output);
    ExpectTerminalRestored(r);
    // The restore shows the cursor and leaves its blinking alone: the last
    // word on blinking (mode 12) is the start-up's, before the last update.
    EXPECT_LT(r.output.rfind("\x1b[?12"), r.output.rfind("\x1b[?7l")) << "the restore forced the cursor's blinking";
}

// Every fatal signal sent from outside while the child waits for events.
std::vector<SignalCase> SentCases()
{
    std::vector<SignalCase> cases;
    for (int sig : FatalSignals())
        cases.push_back({sig, Ending::KilledInLoop});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sent, SignalRestore, ::testing::ValuesIn(SentCases()), CaseName);

// The crash signals from the child itself: raised, and as real faults.
INSTANTIATE_TEST_SUITE_P(
    Crashes, SignalRestore,
    ::testing::Values(SignalCase{SIGSEGV, Ending::RaiseItself}, SignalCase{SIGABRT, Ending::RaiseItself},
                      SignalCase{SIGBUS, Ending::RaiseItself}, SignalCase{SIGFPE, Ending::RaiseItself},
                      SignalCase{SIGILL, Ending::RaiseItself}, SignalCase{SIGTRAP, Ending::RaiseItself},
                      SignalCase{SIGSYS, Ending::RaiseItself}, SignalCase{SIGSEGV, Ending::Fault},
                      SignalCase{SIGILL, Ending::Fault}, SignalCase{SIGSEGV, Ending::Recurse}),
    CaseName);

// Signals the child keeps running through, then one that ends it.
struct SurvivalCase {
    const char* name;
    Ending ending;
    int last;
    // The child survives a signal that restored the terminal (a fault its
    // own handler recovered from): the last signal must restore it again.
    bool restoredOnTheWay = false;
};

void PrintTo(const SurvivalCase& c, std::ostream* os) { *os << c.name; }

class SignalSurvival : public ::testing::TestWithParam<SurvivalCase> {};

TEST_P(SignalSurvival, RunsOnWithItsScreenThenRestoresOnTheLastSignal)
{
    const SurvivalCase c = GetParam();
    ChildResult r = RunChild(c.ending, 0);
    EXPECT_TRUE(r.survived) << "a signal the child uses ended it";
    ExpectStarted(r.outputWhenSurvived);
    EXPECT_EQ(LastMode(r.outputWhenSurvived, "1049"), c.restoredOnTheWay ? 'l' : 'h')
        << "the terminal's state while running on";
    ExpectDiedOf(r, c.last);
    ExpectTerminalRestored(r);
    if (c.restoredOnTheWay) {
        const std::string after = r.output.substr(r.outputWhenSurvived.size());
        EXPECT_EQ(LastMode(after, "1049"), 'l') << "not restored again on the last signal";
        EXPECT_EQ(LastMode(after, "25"), 'h') << "cursor not shown again on the last signal";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalSurvival,
    ::testing::Values(
        // SIGPIPE ignored and SIGUSR2 handled before start-up stay the program's.
        SurvivalCase{"IgnoredOrHandledBeforeStartUp", Ending::OwnSignals, SIGTERM},
        // A claimed SIGUSR1 goes to its claimer, whose handler gives it back.
        SurvivalCase{"ClaimedUntilReleased", Ending::ClaimUsr1, SIGUSR1},
        // A crash handler of the program's that recovers leaves the restore
        // armed for the signals after it.
        SurvivalCase{"FaultRecoveredByItsHandler", Ending::RecoverFault, SIGTERM, true},
        SurvivalCase{"FaultRecoveredByALongJump", Ending::RecoverByJump, SIGTERM, true}),
    [](const ::testing::TestParamInfo<SurvivalCase>& info) { return std::string(info.param.name); });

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
