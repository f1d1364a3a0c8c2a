// Screen update and row filling at 240 x 60, written to a pseudo-terminal
// whose master side is drained by a reader thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/pty_screen.h"
#include "drivers/drawbuf.h"
#include "support/vterm_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

// RunOnPty points this at its terminal before the benchmarks run and sets it to null afterwards.
// Settle and MeasureUpdates dereference it unchecked, so they work only within that span.
test::DrainedPty* pty;

// The entries cover the cases that cost a writer differently: single units, a letter with a
// combining mark, double-width clusters, a surrogate pair and line-drawing characters. The blank
// stands twice, so 2 of 16 picks give one.
const char16_t* const kMixed[] = {u"a", u"Z", u"7", u"ж", u"я", u"а\u0301", u"打", u"中", u"한",
                                  u"─", u"│", u"╔", u"░", u"\U0001F600", u" ", u" "};

// Fills every cell with a pattern depending on seed; wide clusters leave
// their right neighbour as a blank filler.
void FillScreen(unsigned seed)
{
    std::mt19937 rng(seed);
    for (unsigned y = 0; y < ScreenHeight; ++y)
        for (unsigned x = 0; x < ScreenWidth; ++x) {
            TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(x, y)];
            const char16_t* t = kMixed[rng() % std::size(kMixed)];
            int w = ExtendedGraphemeClusterDisplayWidth(t);
            // A wide cluster in the last column would have no cell for its filler. w keeps the
            // value 2 after the swap, which is why the column is tested again below.
            if (w == 2 && x + 1 >= ScreenWidth)
                t = u"x";
            c.SetText(t);
            c.SetLegacyAttribute(uint8_t(rng() % 128));
            if (w == 2 && x + 1 < ScreenWidth) {
                // Stepping x here keeps the loop from drawing over the filler.
                ++x;
                EnhancedVideoBuf[CellIndex(x, y)].SetText(u" ");
            }
        }
}

// Sends what has been drawn and throws its byte count away, so that the first measured frame is
// not charged for the starting screen.
void Settle()
{
    UpdateScreen(false);
    pty->CollectCount();
}

// Takes totals over the whole run; kAvgIterations divides them by the number of iterations.
void Report(benchmark::State& state, size_t bytes, unsigned long writes)
{
    state.counters["bytes/frame"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
    state.counters["writes/frame"] = benchmark::Counter(double(writes), benchmark::Counter::kAvgIterations);
}

// Times UpdateScreen alone: change() prepares each frame untimed, and the
// bytes and write calls of each update are gathered untimed afterwards.
template <class Change>
void MeasureUpdates(benchmark::State& state, Change change, bool fill = true)
{
    if (fill) {
        FillScreen(1);
        Settle();
    }
    size_t bytes = 0;
    unsigned long writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change();
        // TermWriteCalls is a running count, so one frame's share is the difference across the
        // update.
        unsigned long before = TermWriteCalls;
        state.ResumeTiming();
        UpdateScreen(false);
        state.PauseTiming();
        writes += TermWriteCalls - before;
        bytes += pty->CollectCount();
        state.ResumeTiming();
    }
    Report(state, bytes, writes);
}

void BM_UpdateFullRedraw(benchmark::State& state)
{
    // The starting screen is drawn with seed 1, so beginning at 2 makes even the first measured
    // frame a new one.
    unsigned seed = 2;
    MeasureUpdates(state, [&] { FillScreen(seed++); });
}
BENCHMARK(BM_UpdateFullRedraw)->Unit(benchmark::kMicrosecond);

// Rows of text in runs of one look, as windows show them.
void BM_UpdateFullRedrawTextRuns(benchmark::State& state)
{
    std::mt19937 rng(3);
    MeasureUpdates(state, [&] {
        for (unsigned y = 0; y < ScreenHeight; ++y) {
            uint8_t attr = uint8_t(rng() % 128);
            for (unsigned x = 0; x < ScreenWidth; ++x) {
                // One cell in ten on average starts a new look, which gives runs of about ten
                // cells.
                if (rng() % 10 == 0)
                    attr = uint8_t(rng() % 128);
                const char16_t* t = kMixed[rng() % std::size(kMixed)];
                if (ExtendedGraphemeClusterDisplayWidth(t) == 2 && x + 1 >= ScreenWidth)
                    t = u"x";
                TEnhancedVideoCell& c = EnhancedVideoBuf[CellIndex(x, y)];
                c.SetText(t);
                c.SetLegacyAttribute(attr);
                if (ExtendedGraphemeClusterDisplayWidth(t) == 2) {
                    // The width is measured on t after the last-column swap, so x + 1 is within
                    // the row here. The filler takes the same attribute, so a wide cluster does
                    // not break the run.
                    EnhancedVideoBuf[CellIndex(++x, y)].SetText(u" ");
                    EnhancedVideoBuf[CellIndex(x, y)].SetLegacyAttribute(attr);
                }
            }
        }
    });
}
BENCHMARK(BM_UpdateFullRedrawTextRuns)->Unit(benchmark::kMicrosecond);

void BM_UpdateScattered5Percent(benchmark::State& state)
{
    std::mt19937 rng(7);
    MeasureUpdates(state, [&] {
        const size_t cells = size_t(ScreenWidth) * ScreenHeight;
        // At 240 x 60 this is 14400 / 20 = 720 picks. Repeated picks and skipped wide clusters
        // make the number of changed cells smaller, so 5 percent is an upper limit.
        for (size_t i = 0; i < cells / 20; ++i) {
            TEnhancedVideoCell& c = EnhancedVideoBuf[rng() % cells];
            if (ExtendedGraphemeClusterDisplayWidth(c.TextView()) == 2)
                continue; // keep the wide clusters and their fillers intact
            c.SetUnit(char16_t(u'a' + rng() % 26));
            c.SetLegacyAttribute(uint8_t(rng() % 128));
        }
    });
}
BENCHMARK(BM_UpdateScattered5Percent)->Unit(benchmark::kMicrosecond);

void BM_UpdateOneCell(benchmark::State& state)
{
    char16_t ch = u'a';
    MeasureUpdates(state, [&] {
        EnhancedVideoBuf[CellIndex(100, 30)].SetUnit(ch);
        // The letter differs from the one of the frame before, z being followed by a, so each
        // later update has a change to send.
        ch = ch == u'z' ? u'a' : char16_t(ch + 1);
    });
}
BENCHMARK(BM_UpdateOneCell)->Unit(benchmark::kMicrosecond);

void BM_UpdateUnchanged(benchmark::State& state)
{
    MeasureUpdates(state, [] {});
}
BENCHMARK(BM_UpdateUnchanged)->Unit(benchmark::kMicrosecond);

// A text view scrolling a line up each frame: the application draws every
// cell again, so clusters held as strings are new strings each time.
void BM_UpdateScrollingText(benchmark::State& state)
{
    std::mt19937 rng(5);
    // One entry per cell, row after row. The pointers refer to string literals, which outlive the
    // model.
    std::vector<std::pair<const char16_t*, uint8_t>> model(size_t(ScreenWidth) * ScreenHeight);
    auto fillRow = [&](unsigned y) {
        for (unsigned x = 0; x < ScreenWidth; ++x) {
            const char16_t* t = kMixed[rng() % std::size(kMixed)];
            // Wide clusters are replaced, so each model entry stands for one cell and no fillers
            // are needed.
            if (ExtendedGraphemeClusterDisplayWidth(t) == 2)
                t = u"x";
            model[CellIndex(x, y)] = {t, uint8_t(rng() % 128)};
        }
    };
    for (unsigned y = 0; y < ScreenHeight; ++y)
        fillRow(y);
    auto draw = [&] {
        for (size_t i = 0; i < model.size(); ++i) {
            EnhancedVideoBuf[i].SetText(model[i].first);
            EnhancedVideoBuf[i].SetLegacyAttribute(model[i].second);
        }
    };
    // The model is on the terminal before measuring starts, so the first timed frame is already a
    // one-line scroll. Passing false below keeps FillScreen from drawing over it.
    draw();
    Settle();
    MeasureUpdates(state, [&] {
        // Moves each row up by one and the top row to the bottom, where fillRow then replaces it
        // with new text.
        std::rotate(model.begin(), model.begin() + ScreenWidth, model.end());
        fillRow(ScreenHeight - 1u);
        draw();
    }, false);
}
BENCHMARK(BM_UpdateScrollingText)->Unit(benchmark::kMicrosecond);

std::u16string AsciiRow()
{
    std::u16string s;
    // 7 and 95 share no factor, so the row runs through all 95 printable ASCII characters before
    // repeating: i = 1 gives offset 7, i = 14 gives 98 % 95 = 3.
    for (int i = 0; i < 240; ++i)
        s += char16_t(u' ' + (i * 7) % 95);
    return s;
}

std::u16string MixedRow()
{
    std::u16string s;
    // Stops at 236 columns or, when a wide cluster comes last, 237, which stays within a
    // 240-column row. Steps of 5 through 16 entries reach each of them.
    for (int i = 0; StringDisplayWidth(s) < 236; ++i)
        s += kMixed[(i * 5) % std::size(kMixed)];
    return s;
}

void BM_MoveStr(benchmark::State& state, std::u16string text)
{
    TDrawBuffer b;
    for (auto _ : state) {
        MoveStr(b, 0, text, 0x1F);
        benchmark::DoNotOptimize(b);
    }
    // Items are UTF-16 units, not cells or clusters: one round of kMixed is 16 clusters but 18
    // units.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK_CAPTURE(BM_MoveStr, ascii240, AsciiRow());
BENCHMARK_CAPTURE(BM_MoveStr, mixed240, MixedRow());

void BM_StrWidth(benchmark::State& state, std::u16string text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(StrWidth(text));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK_CAPTURE(BM_StrWidth, ascii240, AsciiRow());
BENCHMARK_CAPTURE(BM_StrWidth, mixed240, MixedRow());

} // namespace

// The size matters to the benchmarks: the one-cell update writes at column 100, row 30, and the
// text rows are built for 240 columns.
int main(int argc, char** argv) { return bench::RunOnPty(argc, argv, 240, 60, pty); }
