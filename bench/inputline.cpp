// Typing 10,000 characters into an input line of a dialog-like group on an
// in-memory screen: time and heap allocations per key, for plain ASCII and
// for mixed text (Cyrillic, CJK, a letter with a combining mark, an emoji
// typed as its two halves), each key routed through the group as in a
// dialog and followed by the line's redraw.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "dialogs/inputline.h"
#include "bench/memory_screen.h"

using namespace korvane;
using korvane::bench::allocations;

namespace {

constexpr int Keys = 10000;

// The screen in memory with an input line on it.
struct Scene {
    Scene()
    {
        line = new TInputLine(TRect(10, 5, 70, 6), 2 * Keys);
        screen.root->Insert(line);
    }
    bench::MemoryScreen screen{80, 25};
    TGroup* root = screen.root;
    TInputLine* line;
};

std::vector<TEvent> KeysOf(std::u16string_view sample)
{
    std::vector<TEvent> keys;
    while (keys.size() < size_t(Keys)) {
        for (char16_t c : sample) {
            TEvent e;
            e.What = evKeyDown;
            e.KeyCode = c < 0x80 ? c : u'?';
            e.UnicodeChar = c;
            keys.push_back(e);
        }
    }
    keys.resize(Keys);
    return keys;
}

void Type(benchmark::State& state, std::u16string_view sample)
{
    Scene s;
    const std::vector<TEvent> keys = KeysOf(sample);
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::u16string empty;
        s.line->SetData(&empty);
        const long before = allocations.load();
        state.ResumeTiming();
        for (TEvent e : keys)
            s.root->HandleEvent(e);
        state.PauseTiming();
        allocs += allocations.load() - before;
        state.ResumeTiming();
    }
    const double n = double(Keys) * double(state.iterations());
    state.counters["time_per_key"] = benchmark::Counter(n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_key"] = benchmark::Counter(double(allocs) / n);
    state.counters["text_length"] = benchmark::Counter(double(s.line->Data.size()));
}

void BM_TypeAscii(benchmark::State& state)
{
    Type(state, u"The quick brown fox jumps over the lazy dog. ");
}
BENCHMARK(BM_TypeAscii)->Unit(benchmark::kMillisecond);

void BM_TypeMixedText(benchmark::State& state)
{
    Type(state, u"Зебра 好的 e\u0301 \U0001F600 ");
}
BENCHMARK(BM_TypeMixedText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
