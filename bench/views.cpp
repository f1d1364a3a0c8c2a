// The view engine's write walk on a desktop-like screen: 240 x 60 cells, 50
// overlapping shadowed views over a background. Measures a full redraw and
// moving the front view one cell at a time, and counts heap allocations
// made meanwhile (global operator new is replaced to count them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "drivers/drawbuf.h"
#include "terminal/video.h"
#include "views/group.h"
#include "views/view.h"

namespace {
// Counts allocations of the whole program, library code and the benchmark runner included, so a
// benchmark reads it before and after its loop and uses the difference.
std::atomic<long> allocations{0};
} // namespace

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    // Relaxed order is enough: the number guards no other data.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace korvane;

namespace {

class Fill : public TView {
public:
    Fill(const TRect& r, char16_t ch, uint8_t attr) : TView(r), ch_(ch), attr_(attr) {}
    void Draw() override
    {
        // The buffer holds a single row; WriteLine gets the full height and uses that row for each
        // line of the view.
        TDrawBuffer b;
        const char16_t text[1] = {ch_};
        MoveChar(b, 0, std::u16string_view(text, 1), attr_, uint16_t(Size.X));
        WriteLine(0, 0, Size.X, Size.Y, b);
    }

private:
    char16_t ch_;
    uint8_t attr_;
};

// Takes its size from ScreenWidth and ScreenHeight when constructed, so both must be set before a
// Root is made.
class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, ScreenWidth, ScreenHeight))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal;
    }
};

// The screen in memory, no terminal: an empty video driver makes screen
// updates and cursor calls do nothing.
struct Desktop {
    // The order matters: the old driver is saved before it is replaced, and the screen size and
    // buffers are set before Root reads them.
    Desktop()
    {
        GetVideoDriver(saved);
        SetVideoDriver(TVideoDriver{});
        ScreenWidth = 240;
        ScreenHeight = 60;
        EnhancedVideoBuf.assign(240 * 60, TEnhancedVideoCell());
        OldEnhancedVideoBuf.assign(240 * 60, TEnhancedVideoCell());
        root = new Root();
        desk = new TGroup(TRect(0, 0, 240, 60));
        root->Insert(desk);
        desk->Insert(new Fill(desk->GetExtent(), u'.', 0x17));
        // The multipliers scatter the views, yet all stay on the screen: x + width is at most 189
        // + 49 = 238 and y + height at most 44 + 15 = 59. For i = 7, x = 259 % 190 = 69 and y = 91
        // % 45 = 1, giving a view of 47 x 15 cells filled with 'H'.
        for (int i = 0; i < 50; ++i) {
            const int x = (i * 37) % 190, y = (i * 13) % 45;
            front = new Fill(TRect(x, y, x + 40 + i % 10, y + 12 + i % 4), char16_t(u'A' + i % 26),
                             uint8_t(0x10 + i % 0x6F));
            front->State |= sfShadow;
            // After the loop, front is left pointing at the view inserted last.
            desk->Insert(front);
        }
    }
    // The views go first, while the empty driver is still set, so nothing done during their
    // destruction reaches the real one.
    ~Desktop()
    {
        TObject::Free(root);
        SetVideoDriver(saved);
    }
    TVideoDriver saved;
    Root* root;
    TGroup* desk;
    TView* front;
};

void BM_FullRedraw(benchmark::State& state)
{
    Desktop d;
    // Read after the desktop is built, so its construction is not counted.
    const long before = allocations.load();
    for (auto _ : state)
        d.root->Redraw();
    state.counters["allocs_per_redraw"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    state.counters["cells_per_s"] =
        benchmark::Counter(double(240 * 60) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_MoveFrontViewByOneCell100Times(benchmark::State& state)
{
    Desktop d;
    const long before = allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // Even steps go right and odd ones left: front goes from x = 103 to 104 and back, so
            // after 100 moves it is where it began and each iteration does the same work.
            const int dx = (i & 1) ? -1 : 1;
            TRect r = d.front->GetBounds();
            r.Move(dx, 0);
            d.front->Locate(r);
        }
    }
    state.counters["allocs_per_100_moves"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    state.counters["moves_per_s"] = benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveFrontViewByOneCell100Times)->Unit(benchmark::kMicrosecond);

void BM_ExposedOfACoveredView(benchmark::State& state)
{
    Desktop d;
    // Later views were inserted in front of the first Fill, which leaves it as Last.
    TView* back = d.desk->Last; // the background, mostly covered
    for (auto _ : state)
        benchmark::DoNotOptimize(back->Exposed());
}
BENCHMARK(BM_ExposedOfACoveredView)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
