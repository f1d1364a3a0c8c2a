// Job control on a pseudo-terminal: an application running its event loop in
// a child process is stopped and continued from outside. While stopped the
// terminal is as it was before the program; once continued the program has
// it again and has repainted everything.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "app/program.h"
#include "drivers/signals.h"
#include "drivers/suspend.h"
#include "support/pty_terminal.h"
#include "support/vterm_terminal.h"
#include "terminal/termio.h"

using namespace korvane;

namespace {

// The final state of a DEC private mode in the output: 'h', 'l' or 0.
char LastMode(const std::string& out, const std::string& mode)
{
    const std::string key = "\x1b[?" + mode;
    char last = 0;
    for (size_t p = out.find(key); p != std::string::npos; p = out.find(key, p + 1)) {
        const size_t end = p + key.size();
        if (end < out.size() && (out[end] == 'h' || out[end] == 'l'))
            last = out[end];
    }
    return last;
}

bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A child process running an application on the slave side of a pty; the
// test reads the master into a terminal emulator.
class AppChild {
public:
    AppChild()
    {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            return;
        tcgetattr(slave_, &before_);
        pid_ = fork();
        if (pid_ == 0)
            ChildMain();
    }
    ~AppChild()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }

    // Reads the terminal until test accepts it; false after 20 s.
    bool ReadUntil(const std::function<bool()>& test)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!test()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            ReadFor(20);
        }
        return true;
    }
    void ReadFor(int ms)
    {
        pollfd p{master_, POLLIN, 0};
        while (poll(&p, 1, ms) > 0) {
            char buf[65536];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0)
                return;
            output_.append(buf, size_t(n));
            screen_.Feed(std::string_view(buf, size_t(n)));
            ms = 0;
        }
    }
    bool ShowsStartScreen() const
    {
        return screen_.AltScreen() && screen_.RowText(24).find(u"Alt-X Exit") != std::u16string::npos &&
               screen_.RowText(12) == std::u16string(80, u'░');
    }
    // Output from here on.
    void Mark() { mark_ = output_.size(); }
    std::string Since() const { return output_.substr(mark_); }

    void Signal(int sig) { kill(pid_, sig); }
    // True while the child is stopped (its state in /proc).
    bool Stopped() const
    {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
    }
    // The child's next stop (WUNTRACED) or its end (0), read on meanwhile;
    // -1 when neither comes within 20 s.
    int Wait(int options)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, options | WNOHANG);
            if (r == pid_) {
                if (WIFEXITED(status) || WIFSIGNALED(status))
                    ended_ = true;
                return status;
            }
            if (r < 0 && errno != EINTR)
                return -1;
            if (std::chrono::steady_clock::now() > end)
                return -1;
            ReadFor(10);
        }
    }
    void Type(const std::string& bytes)
    {
        if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            ADD_FAILURE() << "cannot type";
    }
    termios Settings() const
    {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }

    bool started() const { return pid_ > 0; }
    const termios& before() const { return before_; }
    const test::VtermScreen& screen() const { return screen_; }

private:
    [[noreturn]] void ChildMain()
    {
        close(master_);
        // A process group of its own in the parent's session, as a shell's
        // job is: not orphaned, so a stop really stops it.
        setpgid(0, 0);
        test::UseAsChildTerminal(slave_, false, "xterm-256color", "C.UTF-8");
        RemoveTerminalSignalHandlers();
        RemoveSuspendHandlers();
        for (int s : {SIGTSTP, SIGCONT, SIGTERM, SIGINT, SIGABRT, SIGSEGV})
            signal(s, SIG_DFL);
        // The test program may have started the drivers already, for
        // another terminal and before the dispositions were put back: the
        // child detects its own terminal and mouse.
        ResetDrivers();
        InitDrivers();
        InstallTerminalSignalHandlers();
        InstallSuspendHandlers();
        {
            TApplication app;
            app.InitViews();
            app.Run();
            app.Done();
        }
        _exit(0);
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    termios before_{};
    std::string output_;
    size_t mark_ = 0;
    test::VtermScreen screen_{80, 25};
};

void ExpectHandedBack(AppChild& c)
{
    const std::string out = c.Since();
    EXPECT_FALSE(c.screen().AltScreen()) << "normal screen";
    EXPECT_TRUE(c.screen().CursorVisible()) << "cursor shown";
    EXPECT_EQ(LastMode(out, "7"), 'h') << "wrap on";
    EXPECT_EQ(LastMode(out, "1003"), 'l') << "mouse off";
    EXPECT_EQ(LastMode(out, "2004"), 'l') << "bracketed paste off";
    EXPECT_TRUE(SameSettings(c.Settings(), c.before())) << "the settings found at start";
}

void ExpectQuitsAndRestores(AppChild& c)
{
    c.Type("\x1bx"); // Alt+X
    const int status = c.Wait(0);
    ASSERT_NE(status, -1) << "still running";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(SameSettings(c.Settings(), c.before()));
}

TEST(Suspend, StopHandsTheTerminalBackAndContinueTakesItAgain)
{
    AppChild c;
    ASSERT_TRUE(c.started());
    ASSERT_TRUE(c.ReadUntil([&] { return c.ShowsStartScreen(); }));

    c.Mark();
    c.Signal(SIGTSTP);
    const int status = c.Wait(WUNTRACED);
    ASSERT_NE(status, -1) << "not stopped";
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    c.ReadFor(50);
    ExpectHandedBack(c);

    c.Mark();
    c.Signal(SIGCONT);
    ASSERT_TRUE(c.ReadUntil([&] { return c.ShowsStartScreen(); }));
    EXPECT_EQ(LastMode(c.Since(), "1003"), 'h') << "mouse on again";
    EXPECT_EQ(LastMode(c.Since(), "2004"), 'h');
    EXPECT_FALSE(SameSettings(c.Settings(), c.before())) << "raw mode again";
    ExpectQuitsAndRestores(c);
}

// A SIGSTOP cannot be caught: the terminal stays as the program left it
// until the continue, which then takes it again and repaints.
TEST(Suspend, ContinueAfterAnOutsideStopRepaints)
{
    AppChild c;
    ASSERT_TRUE(c.started());
    ASSERT_TRUE(c.ReadUntil([&] { return c.ShowsStartScreen(); }));
    c.Signal(SIGSTOP);
    const int status = c.Wait(WUNTRACED);
    ASSERT_NE(status, -1) << "not stopped";
    ASSERT_TRUE(WIFSTOPPED(status));
    c.Mark();
    c.Signal(SIGCONT);
    ASSERT_TRUE(c.ReadUntil([&] { return c.Since().find("\x1b[?1049h") != std::string::npos && c.ShowsStartScreen(); }));
    ExpectQuitsAndRestores(c);
}

TEST(Suspend, StopsAndContinuesInQuickSuccession)
{
    AppChild c;
    ASSERT_TRUE(c.started());
    ASSERT_TRUE(c.ReadUntil([&] { return c.ShowsStartScreen(); }));
    for (int i = 0; i < 30; ++i) {
        c.Signal(SIGTSTP);
        c.Signal(SIGCONT);
        c.ReadFor(0);
    }
    // The last signal was a continue: however the others fell, the child
    // runs with the terminal its own.
    c.Mark();
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < settle)
        c.ReadFor(20);
    EXPECT_FALSE(c.Stopped());
    ASSERT_TRUE(c.ReadUntil([&] { return c.ShowsStartScreen(); }));
    ExpectQuitsAndRestores(c);
}

} // namespace
