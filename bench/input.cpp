// Decoding throughput of the key reader on a paste-sized stream: UTF-8 text
// in several scripts, cursor and function key sequences and SGR and normal
// mouse reports, all arriving together.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/termio.h"

using namespace korvane;

namespace {

// Whole pieces are appended in rotation until the target is reached, so no cluster or escape
// sequence is cut at the end and the result may run over: a target of 50 gives 45 + 22 = 67 bytes.
std::string MixedStream(size_t target)
{
    const std::string pieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80! ", // Cyrillic
        "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c ",                             // Chinese
        "\xf0\x9f\x98\x80 ",                                                             // emoji
        "\033[A\033[B\033[1;5C\033[15~\033OP\033[24;2~",
        "\033[<0;120;40M\033[<0;120;40m\033[<35;121;40M",
        "\033[M !!\033[M#!!",
        "line\r\ttab\r",
    };
    std::string s;
    size_t i = 0;
    while (s.size() < target)
        s += pieces[i++ % (sizeof pieces / sizeof pieces[0])];
    return s;
}

void BM_DecodeMixedPaste(benchmark::State& state)
{
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    // Whatever is written to the terminal output descriptor during the run is discarded; the saved
    // descriptors go back before this one is closed.
    int null = open("/dev/null", O_RDWR);
    int savedIn = TerminalInputFd, savedOut = TerminalOutputFd;
    TerminalInputFd = null;
    TerminalOutputFd = null;
    const std::string stream = MixedStream(size_t(state.range(0)));
    TScriptedInput script;
    TKeyboardInputSource source = script.Source();
    // The source is registered by the address of a local, so it has to be unregistered before this
    // function returns.
    SetKeyboardInputSource(&source);
    InitKeyboard();
    InitMouse();
    size_t keys = 0, mice = 0;
    TMouseEvent m;
    for (auto _ : state) {
        // Refilling the script is inside the timed loop and counts towards the measured time.
        script.Clear();
        script.Add(stream);
        while (KeyboardInputPending()) {
            TEnhancedKeyEvent e = GetEnhancedKeyEvent();
            // An event with neither a scan code nor a character is not counted as a key.
            keys += e.VirtualScanCode != 0 || e.UnicodeChar != 0;
            // Mouse reports arrive in the same bytes as the keys, so waiting ones are drained
            // after each key event.
            while (PollTerminalMouseEvent(m)) {
                GetTerminalMouseEvent(m);
                ++mice;
            }
        }
        benchmark::DoNotOptimize(keys);
    }
    // The real stream length is used, since it can exceed the requested size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["keys/iter"] = double(keys) / double(state.iterations());
    state.counters["mouse/iter"] = double(mice) / double(state.iterations());
    DoneMouse();
    DoneKeyboard();
    SetKeyboardInputSource(nullptr);
    TerminalInputFd = savedIn;
    TerminalOutputFd = savedOut;
    close(null);
}
BENCHMARK(BM_DecodeMixedPaste)->Arg(64 * 1024)->Arg(1024 * 1024);

} // namespace

BENCHMARK_MAIN();
