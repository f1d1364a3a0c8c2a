// A file dialog opened on a directory of 100,000 entries (99,000 files and
// 1,000 directories, names of mixed scripts): the time from the
// constructor to a dialog with its list read, sorted and focused, and the
// time of one PgDn through the list drawn in memory. Opening must stay
// under 0.3 s; a run that takes longer reports an error.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/filedialog.h"
#include "terminal/video.h"
#include "views/group.h"

using namespace korvane;

namespace {

constexpr int Entries = 100000;
constexpr double OpenBound = 0.3; // seconds

// The directory, made once and removed at exit.
const std::string& BigDirectory()
{
    static const std::string dir = [] {
        std::string pattern = "/tmp/korvane-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY);
        const char* stems[] = {"report", "Отчёт", "报告", "notes", "Ζήτα"};
        for (int i = 0; i < Entries; ++i) {
            const std::string name = std::string(stems[i % 5]) + " " + std::to_string(i) + (i % 3 ? ".txt" : ".md");
            if (i % 100 == 0) {
                mkdirat(fd, name.c_str(), 0755);
            } else {
                const int f = openat(fd, name.c_str(), O_CREAT | O_WRONLY, 0644);
                if (f >= 0)
                    close(f);
            }
        }
        close(fd);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(BigDirectory(), ec);
        });
        return pattern;
    }();
    return dir;
}

void OpenDialog(benchmark::State& state)
{
    const std::string& dir = BigDirectory();
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* d = new TFileDialog(u"*", u"Open", u"~N~ame", fdOpenButton, 1, dir);
        benchmark::DoNotOptimize(d->FileList->Range);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, s);
        state.PauseTiming();
        if (d->FileList->Range != Entries + 1)
            state.SkipWithError("the listing is incomplete");
        TObject::Free(d);
        state.ResumeTiming();
    }
    state.counters["worst_s"] = worst;
    state.counters["bound_s"] = OpenBound;
    if (worst > OpenBound)
        state.SkipWithError("opening took longer than the bound");
}
BENCHMARK(OpenDialog)->Unit(benchmark::kMillisecond)->Iterations(10);

void FilteredOpen(benchmark::State& state)
{
    const std::string& dir = BigDirectory();
    for (auto _ : state) {
        auto* d = new TFileDialog(u"*.md;*.MD", u"Open", u"~N~ame", fdOpenButton, 1, dir);
        benchmark::DoNotOptimize(d->FileList->Range);
        state.PauseTiming();
        TObject::Free(d);
        state.ResumeTiming();
    }
}
BENCHMARK(FilteredOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, 80, 25))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal;
    }
};

// One page down through the list, redrawn in memory: the list must scroll
// without stalls.
void PageDown(benchmark::State& state)
{
    TVideoDriver saved;
    GetVideoDriver(saved);
    SetVideoDriver(TVideoDriver{}); // cells in memory, no terminal
    ScreenWidth = 80;
    ScreenHeight = 25;
    EnhancedVideoBuf.assign(size_t(80) * 25, TEnhancedVideoCell());
    OldEnhancedVideoBuf.assign(size_t(80) * 25, TEnhancedVideoCell());
    auto* root = new Root();
    auto* d = new TFileDialog(u"*", u"Open", u"~N~ame", fdOpenButton, 1, BigDirectory());
    root->Insert(d);
    d->FileList->Select();
    for (auto _ : state) {
        TEvent e;
        e.What = evKeyDown;
        e.KeyCode = d->FileList->Focused + 20 >= d->FileList->Range ? kbCtrlPgUp : kbPgDn;
        d->HandleEvent(e);
    }
    TObject::Free(root);
    SetVideoDriver(saved);
}
BENCHMARK(PageDown)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
