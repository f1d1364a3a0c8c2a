#pragma once
// Shared by the benchmarks that time one operation against a bound: a root
// group over the screen buffer, the screen kept in memory, and the worst
// run reported beside the bound (a run beyond it reports an error).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "terminal/video.h"
#include "views/group.h"

namespace korvane::bench {

// An exposed, focused, modal root of 80 x 25 cells drawing into the screen
// buffer.
class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, 80, 25))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal;
    }
};

// The screen as 80 x 25 cells in memory, no terminal, while it lives.
struct MemoryVideo {
    TVideoDriver saved;
    MemoryVideo()
    {
        GetVideoDriver(saved);
        SetVideoDriver(TVideoDriver{});
        ScreenWidth = 80;
        ScreenHeight = 25;
        EnhancedVideoBuf.assign(size_t(80) * 25, TEnhancedVideoCell());
        OldEnhancedVideoBuf.assign(size_t(80) * 25, TEnhancedVideoCell());
    }
    ~MemoryVideo() { SetVideoDriver(saved); }
    MemoryVideo(const MemoryVideo&) = delete;
    MemoryVideo& operator=(const MemoryVideo&) = delete;
};

// Times runs by the wall clock and keeps the worst.
class WorstRun {
public:
    void Start() { start_ = std::chrono::steady_clock::now(); }
    void Stop()
    {
        worst_ = std::max(worst_, std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
    }
    // Counters worst_s and bound_s; an error when the worst run is beyond
    // the bound.
    void Report(benchmark::State& state, double bound) const
    {
        state.counters["worst_s"] = worst_;
        state.counters["bound_s"] = bound;
        if (worst_ > bound)
            state.SkipWithError("a run took longer than the bound");
    }

private:
    std::chrono::steady_clock::time_point start_;
    double worst_ = 0;
};

} // namespace korvane::bench
