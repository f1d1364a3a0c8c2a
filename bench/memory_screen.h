#pragma once
// The screen in memory for the benchmarks of views: no terminal, an empty
// video driver (screen updates and cursor calls do nothing), and a root
// group drawing into the screen's cells as a program's root does.
#include "terminal/video.h"
#include "views/group.h"

namespace korvane::bench {

class MemoryRoot : public TGroup {
public:
    MemoryRoot() : TGroup(TRect(0, 0, ScreenWidth, ScreenHeight))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal | sfActive;
    }
};

// A columns x rows screen with its root, put back on destruction.
struct MemoryScreen {
    MemoryScreen(int columns, int rows)
    {
        GetVideoDriver(saved);
        SetVideoDriver(TVideoDriver{});
        ScreenWidth = columns;
        ScreenHeight = rows;
        EnhancedVideoBuf.assign(size_t(columns) * size_t(rows), TEnhancedVideoCell());
        OldEnhancedVideoBuf.assign(size_t(columns) * size_t(rows), TEnhancedVideoCell());
        root = new MemoryRoot();
    }
    ~MemoryScreen()
    {
        TObject::Free(root);
        SetVideoDriver(saved);
    }
    MemoryScreen(const MemoryScreen&) = delete;
    MemoryScreen& operator=(const MemoryScreen&) = delete;
    TVideoDriver saved;
    MemoryRoot* root;
};

} // namespace korvane::bench
