#pragma once
// The main of a benchmark program that writes through the real screen
// driver: the screen started at a given size on a drained pseudo-terminal
// (TERM=xterm-256color, LANG=C.UTF-8), the registered benchmarks run, the
// screen stopped again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "support/vterm_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/video.h"

namespace korvane::bench {

// pty points at the terminal while the benchmarks run; ready runs once the
// screen has started.
inline int RunOnPty(int argc, char** argv, int width, int height, test::DrainedPty*& pty, void (*ready)() = nullptr)
{
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    test::DrainedPty terminal(width, height);
    pty = &terminal;
    InstallTerminalDriver();
    InitEnhancedVideo();
    if (ErrorCode != 0 || ScreenWidth != width || ScreenHeight != height) {
        std::fprintf(stderr, "screen did not start at %d x %d (error %d)\n", width, height, int(ErrorCode));
        return 1;
    }
    if (ready)
        ready();
    terminal.CollectCount();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DoneEnhancedVideo();
    terminal.CollectCount();
    pty = nullptr;
    return 0;
}

} // namespace korvane::bench
