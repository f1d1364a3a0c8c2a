// A file dialog opened on a directory of 100,000 entries (99,000 files and
// 1,000 directories, names of mixed scripts): the time from the
// constructor to a dialog with its list read, sorted and focused, and the
// time of one PgDn through the list drawn in memory. Opening must stay
// under 0.3 s; a run that takes longer reports an error.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/timed_bound.h"
#include "dialogs/filedialog.h"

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
    bench::WorstRun worst;
    for (auto _ : state) {
        worst.Start();
        auto* d = new TFileDialog(u"*", u"Open", u"~N~ame", fdOpenButton, 1, dir);
        benchmark::DoNotOptimize(d->FileList->Range);
        worst.Stop();
        state.PauseTiming();
        if (d->FileList->Range != Entries + 1)
            state.SkipWithError("the listing is incomplete");
        TObject::Free(d);
        state.ResumeTiming();
    }
    worst.Report(state, OpenBound);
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

// One page down through the list, redrawn in memory: the list must scroll
// without stalls.
void PageDown(benchmark::State& state)
{
    bench::MemoryVideo video;
    auto* root = new bench::Root();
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
}
BENCHMARK(PageDown)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
