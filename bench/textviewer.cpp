// A text viewer opening a file of 1 GiB: a sparse file whose first and
// last megabytes are lines of text with the gigabyte between them a hole
// (read as zero bytes, no line breaks). Measured: opening it and drawing
// the first screen (bound 1 s; a slower run reports an error), and going
// to its end, which finds every line break on the way.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/timed_bound.h"
#include "views/textviewer.h"

using namespace korvane;

namespace {

constexpr off_t FileSize = off_t(1) << 30;
constexpr double OpenBound = 1.0; // seconds

const std::string& BigFile()
{
    static const std::string path = [] {
        std::string p = "/tmp/korvane-bench-text-XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd < 0)
            std::abort();
        std::string lines;
        for (int i = 0; lines.size() < (1u << 20); ++i)
            lines += "line " + std::to_string(i) + "\twith a tab, 中文 and \xFF a stray byte\n";
        if (pwrite(fd, lines.data(), lines.size(), 0) < 0 ||
            pwrite(fd, lines.data(), lines.size(), FileSize - off_t(lines.size())) < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(BigFile().c_str()); });
        return p;
    }();
    return path;
}

void OpenAndDraw(benchmark::State& state)
{
    const std::string& path = BigFile();
    bench::MemoryVideo video;
    bench::WorstRun worst;
    for (auto _ : state) {
        auto* root = new bench::Root();
        worst.Start();
        auto* v = new TTextViewer(TRect(0, 0, 80, 25), nullptr, nullptr);
        root->Insert(v);
        if (!v->OpenFile(path))
            state.SkipWithError("the file did not open");
        v->DrawView();
        worst.Stop();
        state.PauseTiming();
        TObject::Free(root);
        state.ResumeTiming();
    }
    worst.Report(state, OpenBound);
}
BENCHMARK(OpenAndDraw)->Unit(benchmark::kMillisecond)->Iterations(10);

void ToTheEnd(benchmark::State& state)
{
    const std::string& path = BigFile();
    bench::MemoryVideo video;
    for (auto _ : state) {
        state.PauseTiming();
        auto* root = new bench::Root();
        auto* v = new TTextViewer(TRect(0, 0, 80, 25), nullptr, nullptr);
        root->Insert(v);
        v->OpenFile(path);
        v->Select();
        state.ResumeTiming();
        TEvent e;
        e.What = evKeyDown;
        e.KeyCode = kbCtrlEnd;
        v->HandleEvent(e);
        benchmark::DoNotOptimize(v->Delta.Y);
        state.PauseTiming();
        TObject::Free(root);
        state.ResumeTiming();
    }
}
BENCHMARK(ToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
