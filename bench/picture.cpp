// Picture matching while typing: each key matches the whole text typed so
// far against the picture, with auto-fill, as an input line does on every
// key. A 60-character input against nested pictures; the figure is the
// average time per key over the 60 keys.
#include <benchmark/benchmark.h>

#include <string>

#include "dialogs/picturevalidator.h"

using namespace korvane;

namespace {

void TypeAgainst(benchmark::State& state, const std::u16string& pic, const std::u16string& input)
{
    TPXPictureValidator v(pic, true);
    for (size_t k = 1; k <= input.size(); ++k) {
        std::u16string prefix = input.substr(0, k);
        if (!v.IsValidInput(prefix, false)) {
            state.SkipWithError("the input does not match the picture");
            return;
        }
    }
    for (auto _ : state) {
        for (size_t k = 1; k <= input.size(); ++k) {
            std::u16string text = input.substr(0, k);
            benchmark::DoNotOptimize(v.IsValidInput(text, false));
        }
    }
    const double keys = double(input.size()) * double(state.iterations());
    state.counters["time_per_key"] = benchmark::Counter(keys, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["input_length"] = double(input.size());
}

// One or two digits, then any number of digits each with an optional dash.
void BM_DigitGroups(benchmark::State& state)
{
    TypeAgainst(state, u"{#[#]}*{[;-]#}", u"12-3-4-56-7-8-9-0-1-2-3-4-5-6-7-8-9-0-1-2-3-4-5-6-7-8-9-0-12");
}
BENCHMARK(BM_DigitGroups)->Unit(benchmark::kMicrosecond);

// A list of dates: a month out of twelve alternatives, a day of one or two
// digits, a comma and a blank, repeated.
void BM_ListOfDates(benchmark::State& state)
{
    TypeAgainst(state, u"*{{Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec} #[#];, }",
                u"Jan 12, Feb 3, Mar 14, Apr 5, May 16, Jun 7, Jul 18, Dec 9, ");
}
BENCHMARK(BM_ListOfDates)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
