// The editor over big files, in an edit window on an in-memory screen:
//   - a 100 MB file of 80-column lines: opening it up to the first screen
//     drawn (target under 1 s), the resident memory it takes as a multiple
//     of the file (target at most 2), a typed key, a cursor step and a
//     redraw in the middle of it (each under 1 ms), a search through all of
//     it (under 0.3 s);
//   - a 10 MB single line: one horizontal scroll step with its redraw
//     (under 5 ms), and a key typed in its middle; opening it apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/editwindow.h"
#include "bench/memory_screen.h"

using namespace korvane;

namespace {

// Resident memory of the process, in bytes.
size_t Resident()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

const std::string& BigFile()
{
    static const std::string path = [] {
        const std::string p = "/tmp/korvane-bench-editor-" + std::to_string(getpid()) + ".txt";
        std::ofstream out(p, std::ios::binary);
        std::string line;
        const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta ", "eta ", "theta "};
        for (size_t n = 0; n < 100u * 1000 * 1000 / 80; ++n) {
            line.clear();
            for (size_t w = n; line.size() < 79; ++w)
                line += words[w % 8];
            line.resize(79);
            line += '\n';
            out << line;
        }
        out << "needle at the very end\n";
        return p;
    }();
    return path;
}

const std::string& LongLineFile()
{
    static const std::string path = [] {
        const std::string p = "/tmp/korvane-bench-longline-" + std::to_string(getpid()) + ".txt";
        std::ofstream out(p, std::ios::binary);
        std::string chunk;
        while (chunk.size() < 1000)
            chunk += "long line \xe6\x89\x93\t";
        for (size_t n = 0; n < 10u * 1000 * 1000 / chunk.size(); ++n)
            out << chunk;
        out << "\n";
        return p;
    }();
    return path;
}

struct Opened {
    bench::MemoryScreen screen{80, 25};
    TEditWindow* window;
    explicit Opened(const std::string& path)
    {
        window = new TEditWindow(TRect(0, 0, 80, 25), path, 1);
        screen.root->Insert(window);
    }
    void Key(uint16_t code, char16_t ch = 0)
    {
        TEvent e;
        e.What = evKeyDown;
        e.KeyCode = code;
        e.UnicodeChar = ch;
        screen.root->HandleEvent(e);
    }
};

void BM_OpenFirstScreen(benchmark::State& state)
{
    const std::string& path = BigFile();
    const double size = double(StampOf(path).Size);
    double ratio = 0;
    for (auto _ : state) {
        const size_t before = Resident();
        Opened o(path); // loads, indexes and draws the first screen
        benchmark::DoNotOptimize(o.window->Editor->Buffer.LineCount());
        state.PauseTiming();
        ratio = double(Resident() - before) / size;
        if (o.window->Editor->Buffer.Length() != size_t(size))
            state.SkipWithError("the file did not load whole");
        state.ResumeTiming();
    }
    state.counters["resident_per_file_byte"] = ratio;
    state.counters["file_mb"] = size / 1e6;
}
BENCHMARK(BM_OpenFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window on the big file with the caret in its middle line.
Opened& Middle()
{
    static Opened* o = [] {
        auto* p = new Opened(BigFile());
        p->window->Editor->GotoLine(p->window->Editor->Buffer.LineCount() / 2);
        return p;
    }();
    return *o;
}

void BM_TypedKeyInTheMiddle(benchmark::State& state)
{
    Opened& o = Middle();
    for (auto _ : state)
        o.Key(0x2D78, u'x'); // typed, then the view redrawn
    state.counters["line"] = double(o.window->Editor->CaretLine());
}
BENCHMARK(BM_TypedKeyInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_CursorStepInTheMiddle(benchmark::State& state)
{
    Opened& o = Middle();
    bool down = true;
    for (auto _ : state) {
        o.Key(down ? kbDown : kbUp);
        down = !down;
    }
}
BENCHMARK(BM_CursorStepInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_RedrawInTheMiddle(benchmark::State& state)
{
    Opened& o = Middle();
    for (auto _ : state)
        o.window->DrawView();
}
BENCHMARK(BM_RedrawInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_SearchTheWholeFile(benchmark::State& state)
{
    Opened& o = Middle();
    TEditor* e = o.window->Editor;
    for (auto _ : state) {
        state.PauseTiming();
        e->SetSelection(0, 0);
        state.ResumeTiming();
        if (!e->Search("needle at the very end", 0))
            state.SkipWithError("the needle was not found");
    }
}
BENCHMARK(BM_SearchTheWholeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LongLineScrollStep(benchmark::State& state)
{
    // Opening draws the first screen, which lays the whole line out once
    // (its column checkpoints); the steps then start near their columns.
    const auto t0 = std::chrono::steady_clock::now();
    Opened o(LongLineFile());
    const auto t1 = std::chrono::steady_clock::now();
    TEditor* e = o.window->Editor;
    size_t pos = 5000000;
    for (auto _ : state) {
        // A step of a screen's width to the right, drawn.
        pos += 61;
        e->SetSelection(pos, pos);
        if (pos > e->Buffer.Length() - 1000)
            pos = 1000;
    }
    state.counters["open_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["left_column"] = double(e->Delta.X);
}
BENCHMARK(BM_LongLineScrollStep)->Unit(benchmark::kMicrosecond);

// A key typed in the middle of the 10 MB line, with the redraw.
void BM_LongLineTypedKey(benchmark::State& state)
{
    Opened o(LongLineFile());
    o.window->Editor->SetSelection(5000000, 5000000);
    for (auto _ : state)
        o.Key(0x2D78, u'x');
}
BENCHMARK(BM_LongLineTypedKey)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(BigFile().c_str());
    std::remove(LongLineFile().c_str());
    return 0;
}
