#pragma once
// The output side as at program start around a test: the screen stopped,
// the terminal driver installed with its state forgotten, no colour theme,
// no terminal profile resolved, standard input and output as the terminal
// and the restore slots empty.
// Declared before a PtyTerminal, it outlives it, so the descriptors the
// pseudo-terminal put back are the ones left.
#include "terminal/profile.h"
#include "terminal/termio.h"
#include "terminal/video.h"

namespace korvane::test {

struct OutputStateGuard {
    OutputStateGuard() { Reset(); }
    ~OutputStateGuard() { Reset(); }
    OutputStateGuard(const OutputStateGuard&) = delete;
    OutputStateGuard& operator=(const OutputStateGuard&) = delete;
    static void Reset()
    {
        ResetVideoState();
        ResetTerminalProfile();
        ResetTerminalIo();
    }
};

} // namespace korvane::test
