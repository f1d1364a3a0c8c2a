// Windows on a 240 x 60 screen written to a drained pseudo-terminal through
// the real screen driver (TERM=xterm-256color): a full redraw of a desktop
// with 20 overlapping framed windows, dragging the front window across it by
// 100 one-cell mouse moves (processor time, bytes and allocations a move,
// and the bytes against what a careful writer of the changed cells sends),
// and opening
// then closing a message box.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/msgbox.h"
#include "app/msgtext.h"
#include "app/program.h"
#include "bench/alloc_count.h"
#include "bench/least_bytes.h"
#include "bench/pty_screen.h"
#include "support/vterm_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/video.h"
#include "views/window.h"

using namespace korvane;
using korvane::bench::allocations;

namespace {

constexpr int W = 240, H = 60;
constexpr int kMoves = 100;

test::DrainedPty* pty;

// The root of the view tree: the screen's cells, the application palette,
// and events from a prepared list (plus the one put back).
class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, W, H))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal;
    }
    PPalette GetPalette() const override { return CAppColor; }
    void GetEvent(TEvent& event) override
    {
        if (pending_.What != evNothing) {
            event = pending_;
            pending_.What = evNothing;
            return;
        }
        if (next_ < events.size()) {
            if (onEvent)
                onEvent();
            event = events[next_++];
            return;
        }
        // Never reached by a benchmark that runs as planned: end whatever
        // modal loop waits rather than spin.
        event.What = evNothing;
        if (TGroup* top = dynamic_cast<TGroup*>(TopView()))
            top->EndState = cmCancel;
    }
    void PutEvent(TEvent& event) override { pending_ = event; }
    void Play(size_t from) { next_ = from; }

    std::vector<TEvent> events;
    void (*onEvent)() = nullptr;

private:
    TEvent pending_;
    size_t next_ = 0;
};

TEvent MouseAt(uint32_t what, int x, int y)
{
    TEvent e;
    e.What = what;
    e.Buttons = what == evMouseUp ? 0 : mbLeftButton;
    e.Where = TPoint{x, y};
    return e;
}

struct Scene {
    Scene()
    {
        root = new Root;
        desk = new TDeskTop(TRect(0, 1, W, H - 1));
        root->Insert(desk);
        Desktop = desk;
        for (int i = 0; i < 20; ++i) {
            const int x = (i * 11) % 170, y = (i * 7) % 34;
            front = new TWindow(TRect(x, y, x + 60, y + 20), u"Window " + std::u16string(1, char16_t(u'A' + i)),
                                i < 9 ? i + 1 : 0);
            desk->Insert(front);
        }
        start = front->GetBounds();
    }
    ~Scene()
    {
        Desktop = nullptr;
        TObject::Free(root);
    }
    // The press on the front window's title row, the moves one cell right
    // each, and the release.
    void PrepareDrag()
    {
        root->events.clear();
        const int x = start.A.X + 8, y = start.A.Y + 1; // screen row of the top row
        for (int i = 1; i <= kMoves; ++i)
            root->events.push_back(MouseAt(evMouseMove, x + i, y));
        root->events.push_back(MouseAt(evMouseUp, x + kMoves, y));
        press = MouseAt(evMouseDown, x, y);
    }
    void Drag()
    {
        root->Play(0);
        TEvent e = press;
        root->HandleEvent(e);
    }
    void Reset()
    {
        TRect r = start;
        front->Locate(r);
        UpdateScreen(false);
        pty->CollectCount();
    }
    Root* root;
    TDeskTop* desk;
    TWindow* front;
    TRect start;
    TEvent press;
};

void BM_RedrawTwentyWindows(benchmark::State& state)
{
    Scene s;
    s.root->Redraw();
    pty->CollectCount();
    const long before = allocations.load();
    for (auto _ : state) {
        // The cells only: the terminal update is held back.
        LockScreenUpdate();
        s.root->Redraw();
        UnlockScreenUpdate();
    }
    state.counters["allocs/redraw"] =
        benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RedrawTwentyWindows)->Unit(benchmark::kMicrosecond);

void BM_RedrawTwentyWindowsToTheTerminal(benchmark::State& state)
{
    Scene s;
    size_t bytes = 0;
    for (auto _ : state) {
        s.root->Redraw(); // with the forced full update
        state.PauseTiming();
        bytes += pty->CollectCount();
        state.ResumeTiming();
    }
    state.counters["bytes/redraw"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RedrawTwentyWindowsToTheTerminal)->Unit(benchmark::kMicrosecond);

void BM_DragFrontWindow(benchmark::State& state)
{
    Scene s;
    s.root->Redraw();
    s.PrepareDrag();
    size_t bytes = 0;
    long allocs = 0;
    unsigned long writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.Reset();
        const long a0 = allocations.load();
        const unsigned long w0 = TermWriteCalls;
        state.ResumeTiming();
        s.Drag();
        state.PauseTiming();
        allocs += allocations.load() - a0;
        writes += TermWriteCalls - w0;
        bytes += pty->CollectCount();
        state.ResumeTiming();
    }
    if (s.front->Origin.X != s.start.A.X + kMoves)
        state.SkipWithError("the window did not follow the mouse");
    const double moves = double(kMoves) * double(state.iterations());
    state.counters["cpu/move"] = benchmark::Counter(
        double(kMoves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes/move"] = benchmark::Counter(double(bytes) / moves);
    state.counters["writes/move"] = benchmark::Counter(double(writes) / moves);
    state.counters["allocs/move"] = benchmark::Counter(double(allocs) / moves);
}
BENCHMARK(BM_DragFrontWindow)->Unit(benchmark::kMillisecond);

// ---- One drag looked at move by move ----

bench::Screen Snapshot()
{
    bench::Screen s(size_t(W) * H);
    for (size_t i = 0; i < s.size(); ++i) {
        const TEnhancedVideoCell& c = EnhancedVideoBuf[i];
        s[i].text = c.Text();
        s[i].fg = c.ForegroundColor();
        s[i].bg = c.BackgroundColor();
        s[i].bold = c.Attributes() & evaBold;
        s[i].filler = i % W != 0 && ExtendedGraphemeClusterDisplayWidth(EnhancedVideoBuf[i - 1].TextView()) == 2;
    }
    return s;
}

struct MoveLog {
    bench::Screen previous;
    size_t bytes = 0, least = 0, cells = 0;
    bench::Cell look; // the rendition the terminal is left in
    int moves = 0;
};
MoveLog* moveLog;

// Before each event of the drag: what the last move wrote and needed.
void LogMove()
{
    const size_t written = pty->CollectCount();
    bench::Screen now = Snapshot();
    if (moveLog->moves > 0) {
        moveLog->bytes += written;
        moveLog->least += bench::ChangedCellBytes(moveLog->previous, now, W, H, moveLog->look);
        for (size_t i = 0; i < now.size(); ++i)
            moveLog->cells += !(now[i] == moveLog->previous[i]);
    }
    ++moveLog->moves;
    moveLog->previous = std::move(now);
}

void BM_DragBytesAgainstTheReference(benchmark::State& state)
{
    Scene s;
    s.root->Redraw();
    s.PrepareDrag();
    s.Reset();
    for (auto _ : state) {
        MoveLog log;
        moveLog = &log;
        s.root->onEvent = LogMove;
        // The press, then each move: the first log entry is the press.
        s.Drag();
        s.root->onEvent = nullptr;
        const double moves = double(log.moves - 1);
        state.counters["bytes/move"] = benchmark::Counter(double(log.bytes) / moves);
        state.counters["reference/move"] = benchmark::Counter(double(log.least) / moves);
        state.counters["cells/move"] = benchmark::Counter(double(log.cells) / moves);
        state.counters["bytes/reference"] = benchmark::Counter(log.least ? double(log.bytes) / double(log.least) : 0.0);
        moveLog = nullptr;
    }
}
BENCHMARK(BM_DragBytesAgainstTheReference)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MessageBoxOpenAndClose(benchmark::State& state)
{
    Scene s;
    s.root->Redraw();
    pty->CollectCount();
    TEvent esc;
    esc.What = evKeyDown;
    esc.KeyCode = kbEsc;
    s.root->events = {esc};
    size_t bytes = 0;
    long allocs = 0;
    for (auto _ : state) {
        s.root->Play(0);
        const long a0 = allocations.load();
        const uint16_t result = MessageBox(u"\x03Delete 20 windows?", nullptr, mfConfirmation | mfYesNoCancel);
        state.PauseTiming();
        allocs += allocations.load() - a0;
        bytes += pty->CollectCount();
        if (result != cmCancel)
            state.SkipWithError("the box did not close with Esc");
        state.ResumeTiming();
    }
    state.counters["bytes/box"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
    state.counters["allocs/box"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MessageBoxOpenAndClose)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::RunOnPty(argc, argv, W, H, pty, InitMsgBox); }
