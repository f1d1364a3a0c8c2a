// The history store at scale: 100,000 adds of input-line texts into the
// default 64 KB block (the target is under 0.5 s for all of them) and into
// a 4 MB one. The texts are spread over four lists; every tenth add enters
// a recent text of its list again, as a user repeating a command does, so
// the equal older entry has to go. Once full, every add pushes out the
// oldest entries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialogs/historystore.h"

using namespace korvane;

namespace {

constexpr int kAdds = 100000;

std::u16string Text(int n)
{
    std::string s = "open --file report-" + std::to_string(n) + ".txt";
    return std::u16string(s.begin(), s.end());
}

void AddMany(benchmark::State& state)
{
    std::vector<std::u16string> texts;
    texts.reserve(kAdds);
    for (int i = 0; i < kAdds; ++i)
        texts.push_back(i % 10 == 9 ? Text(i - 4 * (1 + i % 7)) : Text(i));
    const int32_t savedSize = HistorySize;
    HistorySize = int32_t(state.range(0));
    for (auto _ : state) {
        InitHistory();
        for (int i = 0; i < kAdds; ++i)
            HistoryAdd(uint8_t(i % 4), texts[size_t(i)]);
        benchmark::ClobberMemory();
    }
    // The newest entry of every list is the last text added to it.
    for (int id = 0; id < 4; ++id)
        if (HistoryStr(uint8_t(id), 0) != texts[size_t(kAdds - 4 + id)])
            state.SkipWithError("the store lost the newest entry");
    state.counters["entries_kept"] = double(HistoryCount(0) + HistoryCount(1) + HistoryCount(2) + HistoryCount(3));
    state.counters["adds"] = kAdds;
    DoneHistory();
    HistorySize = savedSize;
}
BENCHMARK(AddMany)->Name("HistoryAdd_100000")->Arg(65536)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
