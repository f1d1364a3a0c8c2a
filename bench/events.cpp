// Key events per second through GetKeyEvent, fed from a scripted byte source
// so the measurement covers decoding, normalisation and the event record,
// not the terminal.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "drivers/event.h"
#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/termio.h"

using namespace korvane;

// Every allocation of the program is counted, to show that a key costs none.
static std::atomic<long> allocations{0};
// Kept out of line, so the compiler pairs new with delete rather than the
// malloc inside one with the free inside the other.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    ++allocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A pseudo-terminal for the keyboard's raw mode; the keys themselves come
// from the script.
struct KeyboardOnPty {
    KeyboardOnPty()
    {
        setenv("TERM", "xterm", 1);
        setenv("LANG", "C.UTF-8", 1);
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        openpty(&master, &slave, nullptr, nullptr, &ws);
        TerminalInputFd = TerminalOutputFd = slave;
        InitKeyboard();
    }
    ~KeyboardOnPty()
    {
        SetKeyboardInputSource(nullptr);
        DoneKeyboard();
        close(slave);
        close(master);
    }
    int master = -1, slave = -1;
};

void Run(benchmark::State& state, const std::string& keys, int keysPerChunk)
{
    KeyboardOnPty kb;
    TScriptedInput script;
    TKeyboardInputSource source;
    int64_t events = 0;
    long decodingAllocations = 0;
    for (auto _ : state) {
        script.Clear();
        script.Add(keys);
        source = script.Source();
        SetKeyboardInputSource(&source);
        long before = allocations;
        int n = 0;
        while (n < keysPerChunk) {
            TEvent e;
            GetKeyEvent(e);
            if (e.What == evKeyDown)
                ++n;
            else if (script.Exhausted())
                break;
            benchmark::DoNotOptimize(e.KeyCode);
        }
        decodingAllocations += allocations - before;
        if (n != keysPerChunk) {
            state.SkipWithError("the script did not decode into the expected keys");
            break;
        }
        events += n;
    }
    state.SetItemsProcessed(events);
    state.counters["allocs/key"] = events ? double(decodingAllocations) / double(events) : 0.0;
}

std::string Repeat(const std::string& unit, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

void BM_KeyEventsPlainText(benchmark::State& state)
{
    Run(state, Repeat("abcdefghij", 100), 1000);
}
BENCHMARK(BM_KeyEventsPlainText);

void BM_KeyEventsCursorAndFunctionKeys(benchmark::State& state)
{
    // Up, Ctrl+Right, F5, Shift+Del, Alt+x: five keys per unit.
    Run(state, Repeat("\x1b[A\x1b[1;5C\x1b[15~\x1b[3;2~\x1bx", 200), 1000);
}
BENCHMARK(BM_KeyEventsCursorAndFunctionKeys);

void BM_KeyEventsUtf8Text(benchmark::State& state)
{
    Run(state, Repeat("\xd0\x96\xce\xb1\xc3\xa9\xe6\x89\x93z", 200), 1000);
}
BENCHMARK(BM_KeyEventsUtf8Text);

} // namespace

BENCHMARK_MAIN();
