// The real demo program on a pseudo-terminal: time from start to the first
// complete frame, time from a key press (Alt+H) to its drop-down having
// arrived, and the CPU the idle program uses. The terminal output goes
// through a libvterm screen, so "arrived" means the cells show it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/vterm_terminal.h"

using namespace korvane;
using Clock = std::chrono::steady_clock;

namespace {

std::string DemoPath()
{
    // Beside this benchmark in the build's bin directory.
    char self[4096];
    // readlink writes no terminator, so one byte is held back for the zero set below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "korvane-demo";
    self[n] = 0;
    std::string path(self);
    // The slash is kept: /b/bin/x gives /b/bin/. Without a slash, npos + 1 wraps to 0 and the bare
    // name remains.
    return path.substr(0, path.rfind('/') + 1) + "korvane-demo";
}

// Joins the text of count cells, cut off at the right edge. The result can be shorter than count:
// the 17 cells of the menu bar in FirstFrame give 15 characters, because each of the two wide ones
// covers two cells.
std::u16string Row(const test::VtermScreen& s, int y, int x0, int count)
{
    std::u16string r;
    for (int x = x0; x < x0 + count && x < s.Columns(); ++x)
        r += s.Cell(x, y).text;
    return r;
}

// Owns one running demo: the child process, the master side of its terminal and a screen that
// holds what it has drawn. The screen changes only inside Pump, so a caller has to pump, directly
// or through WaitFor, to see progress.
class Demo {
public:
    Demo()
    {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        // Taken before the fork, so that process creation and exec count as startup time.
        start_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        // Only the child gets here, so the benchmark's own environment stays as it was. LC_ALL is
        // removed because it would override LANG.
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("COLORTERM");
            unsetenv("LC_ALL");
            const std::string path = DemoPath();
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit ends the child without running the exit handlers
            // and stream flushes copied from the parent.
            _exit(127);
        }
        // Pump reads until nothing is left; on a blocking descriptor its last read would hang.
        if (master_ >= 0)
            fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Demo()
    {
        if (pid_ > 0) {
            // Escape followed by x is Alt+X, the demo's exit key.
            Send("\x1bx");
            const auto end = Clock::now() + std::chrono::seconds(2);
            int st;
            // Output is still drained while waiting, since a child blocked on a full terminal
            // could not exit. After two seconds it is killed, and the blocking waitpid then reaps
            // it.
            while (waitpid(pid_, &st, WNOHANG) == 0) {
                Pump(10);
                if (Clock::now() > end) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, &st, 0);
                    break;
                }
            }
        }
        if (master_ >= 0)
            close(master_);
    }
    bool Ok() const { return pid_ > 0 && master_ >= 0; }
    pid_t Pid() const { return pid_; }
    Clock::time_point Started() const { return start_; }

    void Send(const std::string& bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

    // Feeds what has arrived within waitMs to the screen; false when nothing.
    bool Pump(int waitMs)
    {
        // The wait applies only to the first bytes; whatever else is ready is then read without
        // waiting.
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0)
            return false;
        char buf[65536];
        bool any = false;
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                screen_.Feed(std::string_view(buf, size_t(n)));
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Drained, closed or failed: each ends the loop, and any tells whether something came
            // first.
            break;
        }
        return any;
    }

    // Waits (up to 5 s) until test accepts the screen; the moment it did.
    template <class F>
    bool WaitFor(F&& test, Clock::time_point& when)
    {
        const auto end = Clock::now() + std::chrono::seconds(5);
        // Tested before pumping, so a screen that already matches returns at once.
        while (!test(screen_)) {
            if (Clock::now() > end)
                return false;
            // Pump returns as soon as output arrives, so the 50 ms do not coarsen the measured
            // time; they bound the gap between deadline checks.
            Pump(50);
        }
        when = Clock::now();
        return true;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    Clock::time_point start_;
    // Must have the same size as the winsize given to forkpty, or the cell positions tested below
    // would not match.
    test::VtermScreen screen_{80, 25};
};

// Checks the menu bar, the status line and the first and last cells of the background between
// them, so a partly drawn frame is not accepted.
bool FirstFrame(const test::VtermScreen& s)
{
    return Row(s, 0, 0, 17) == u" 打开  Edit  Help" && Row(s, 24, 58, 12) == u" Alt-X Exit " &&
           s.Cell(0, 1).text == u"░" && s.Cell(79, 23).text == u"░";
}
bool HelpOpen(const test::VtermScreen& s) { return Row(s, 2, 13, 13) == u"│ About...  │"; }
// Tests the same 13 cells as HelpOpen, now all showing background again.
bool HelpClosed(const test::VtermScreen& s) { return Row(s, 2, 13, 13) == std::u16string(13, u'░'); }

// Sorts its own copy, leaving the caller's samples in order. For an even count it takes the upper
// middle: of 40 values, the one at index 20.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_DemoStartupToFirstFrame(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        // A new process for each sample. It is shut down at the end of the loop body, outside the
        // time reported by SetIterationTime.
        Demo demo;
        Clock::time_point at;
        if (!demo.Ok() || !demo.WaitFor(FirstFrame, at)) {
            state.SkipWithError("the demo did not draw its first frame");
            return;
        }
        const double s = std::chrono::duration<double>(at - demo.Started()).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_DemoStartupToFirstFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_DemoAltHToDropDown(benchmark::State& state)
{
    // One demo serves all rounds, so its startup is not part of any sample.
    Demo demo;
    Clock::time_point at;
    if (!demo.Ok() || !demo.WaitFor(FirstFrame, at)) {
        state.SkipWithError("the demo did not draw its first frame");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        // Read before the write, so the sample covers the whole way from key to visible cells.
        const auto sent = Clock::now();
        demo.Send("\x1bh");
        if (!demo.WaitFor(HelpOpen, at)) {
            state.SkipWithError("Alt+H opened nothing");
            return;
        }
        const double s = std::chrono::duration<double>(at - sent).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        demo.Send("\x1b\x1b"); // Esc closes it
        // The menu must be gone before the next round, or HelpOpen would match the old one at
        // once. This wait is not timed.
        if (!demo.WaitFor(HelpClosed, at)) {
            state.SkipWithError("Esc did not close the menu");
            return;
        }
    }
    state.counters["median_us"] = Median(us);
    state.counters["worst_us"] = *std::max_element(us.begin(), us.end());
}
BENCHMARK(BM_DemoAltHToDropDown)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// Nanoseconds the process has run on a CPU (first field of schedstat).
double CpuNs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    // Stays -1 when the file cannot be opened, for example once the process is gone.
    double ns = -1;
    in >> ns;
    return ns;
}

void BM_DemoIdleCpu(benchmark::State& state)
{
    for (auto _ : state) {
        Demo demo;
        Clock::time_point at;
        if (!demo.Ok() || !demo.WaitFor(FirstFrame, at)) {
            state.SkipWithError("the demo did not draw its first frame");
            return;
        }
        // Read after the first frame, so startup work does not count as idle use.
        const double before = CpuNs(demo.Pid());
        const auto t0 = Clock::now();
        const auto end = t0 + std::chrono::seconds(3);
        while (Clock::now() < end)
            demo.Pump(100);
        const double after = CpuNs(demo.Pid());
        // Measured rather than taken as 3 s, because the last Pump can run past the end.
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(wall);
        // For example, 30 ms of CPU time over 3 s is 3e7 / 1e9 / 3 * 100 = 1 percent.
        state.counters["idle_cpu_percent"] = (after - before) / 1e9 / wall * 100.0;
    }
}
BENCHMARK(BM_DemoIdleCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
