// A list box of 1,000,000 wide strings with its vertical scroll bar, 80 x 25
// cells: the time a PgDn takes (focus, scroll, redraw of the list and the
// bar) on a screen in memory, and the bytes each list step sends through the
// real screen driver to a drained pseudo-terminal (TERM=xterm-256color)
// against what a careful writer of those changed cells sends.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/least_bytes.h"
#include "dialogs/listbox.h"
#include "objects/stringcollection.h"
#include "support/vterm_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/video.h"
#include "views/group.h"
#include "views/scrollbar.h"

using namespace korvane;

namespace {

constexpr int W = 80, H = 25;
constexpr int32_t Items = 1000000;

class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, ScreenWidth, ScreenHeight))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal;
    }
};

TUnicodeStringCollection* MillionStrings()
{
    auto* list = new TUnicodeStringCollection(Items, 1024);
    for (int32_t i = 0; i < Items; ++i) {
        const std::string s = "Item " + std::to_string(i) + (i % 7 == 0 ? " Зебра" : i % 11 == 0 ? " 好的" : "");
        list->AtInsert(list->Count, Utf8ToUtf16(s));
    }
    return list;
}

// The list box in a root over the current screen buffer.
struct ListScene {
    ListScene()
    {
        root = new Root();
        bar = new TScrollBar(TRect(W - 3, 1, W - 2, H - 1));
        box = new TListBox(TRect(2, 1, W - 3, H - 1), 1, bar);
        root->Insert(bar);
        root->Insert(box);
        box->NewList(MillionStrings());
        root->SetState(sfActive, true);
        root->Redraw();
    }
    ~ListScene() { TObject::Free(root); }
    void Key(uint16_t code)
    {
        TEvent e;
        e.What = evKeyDown;
        e.KeyCode = code;
        root->HandleEvent(e);
    }
    // One step down by key; from the end it starts again at the top.
    void Step(uint16_t code)
    {
        Key(box->Focused == box->Range - 1 ? uint16_t(kbCtrlPgUp) : code);
    }
    Root* root;
    TScrollBar* bar;
    TListBox* box;
};

void BM_MillionItemListBoxPageDown(benchmark::State& state)
{
    TVideoDriver saved;
    GetVideoDriver(saved);
    SetVideoDriver(TVideoDriver{}); // cells in memory, no terminal
    ScreenWidth = W;
    ScreenHeight = H;
    EnhancedVideoBuf.assign(size_t(W) * H, TEnhancedVideoCell());
    OldEnhancedVideoBuf.assign(size_t(W) * H, TEnhancedVideoCell());
    {
        ListScene s;
        for (auto _ : state)
            s.Step(kbPgDn);
        state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    SetVideoDriver(saved);
}
BENCHMARK(BM_MillionItemListBoxPageDown)->Unit(benchmark::kMicrosecond);

// Each step's bytes through the screen driver, and what a careful writer
// sends for the cells it changed, with the cursor left where the driver
// leaves it.
// The keys alternate between first and second.
void ListStepBytes(benchmark::State& state, uint16_t first, uint16_t second)
{
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    test::DrainedPty pty(W, H);
    InstallTerminalDriver();
    InitEnhancedVideo();
    if (ErrorCode != 0 || ScreenWidth != W || ScreenHeight != H) {
        state.SkipWithError("the screen did not start");
        return;
    }
    {
        ListScene s;
        UpdateScreen(true);
        pty.CollectCount();
        size_t bytes = 0, least = 0;
        bench::Cell look; // the rendition the terminal is left in
        bool odd = false;
        for (auto _ : state) {
            const uint16_t key = odd ? second : first;
            odd = !odd;
            state.PauseTiming();
            const bench::Screen before = bench::ScreenFromCells(EnhancedVideoBuf, W, H);
            state.ResumeTiming();
            s.Step(key);
            state.PauseTiming();
            bytes += pty.CollectCount();
            least += bench::ChangedCellBytes(before, bench::ScreenFromCells(EnhancedVideoBuf, W, H), W, H, look, CursorX, CursorY);
            state.ResumeTiming();
        }
        const double n = double(state.iterations());
        state.counters["bytes_per_step"] = benchmark::Counter(double(bytes) / n);
        state.counters["reference_per_step"] = benchmark::Counter(double(least) / n);
        state.counters["bytes_vs_reference"] = benchmark::Counter(least ? double(bytes) / double(least) : 0.0);
    }
    DoneEnhancedVideo();
    pty.CollectCount();
}
// Down scrolls the list by one item once the focus reaches the bottom row;
// Down and Up in turn move the focus between two rows of one page.
BENCHMARK_CAPTURE(ListStepBytes, Down, uint16_t(kbDown), uint16_t(kbDown))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ListStepBytes, DownUpInPage, uint16_t(kbDown), uint16_t(kbUp))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ListStepBytes, PageDown, uint16_t(kbPgDn), uint16_t(kbPgDn))->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
