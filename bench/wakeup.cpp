// How fast the event loop's wait ends for a key and for a posted event, with
// the idle step's 10 ms limit and without a limit (IdleWaitMs = -1): a
// thread sends, the loop's wait returns, the loop answers, round and round.
// The time per iteration is one round trip: without a limit the wait must
// end as fast as with one, far below the 10 ms step in both modes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <unistd.h>

#include "drivers/postevent.h"
#include "terminal/bytesource.h"
#include "terminal/keyboard.h"
#include "terminal/termio.h"
#include "terminal/wakeup.h"

using namespace korvane;

namespace {

// A key: one byte on the terminal's input (a pipe here), answered on a
// second pipe the sender waits on.
void KeyRoundTrip(benchmark::State& state)
{
    const int limit = int(state.range(0));
    int keys[2], answers[2];
    if (::pipe(keys) != 0 || ::pipe(answers) != 0) {
        state.SkipWithError("no pipes");
        return;
    }
    const int saved = TerminalInputFd;
    TerminalInputFd = keys[0];
    SetKeyboardInputSource(nullptr);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        char c = 'k';
        while (!done.load()) {
            if (::write(keys[1], &c, 1) != 1 || ::read(answers[0], &c, 1) != 1)
                break;
        }
    });
    for (auto _ : state) {
        while (!WaitForInput(limit)) {
        }
        char c;
        if (::read(keys[0], &c, 1) != 1 || ::write(answers[1], &c, 1) != 1)
            state.SkipWithError("pipe failed");
    }
    done = true;
    ::close(answers[1]); // ends the sender's wait for an answer
    sender.join();
    TerminalInputFd = saved;
    for (int fd : {keys[0], keys[1], answers[0]})
        ::close(fd);
}
BENCHMARK(KeyRoundTrip)->Arg(10)->Arg(-1)->UseRealTime();

// A posted event: the wait ends on the wake-up, the loop takes the event
// and answers through an atomic the poster spins on.
void PostRoundTrip(benchmark::State& state)
{
    const int limit = int(state.range(0));
    ClearPostedEvents();
    std::atomic<long> answered{0};
    std::atomic<bool> done{false};
    std::thread poster([&] {
        long sent = 0;
        TEvent e;
        e.What = evCommand;
        e.Command = 1000;
        while (!done.load()) {
            if (answered.load() < sent) {
                std::this_thread::yield();
                continue;
            }
            PostEventToLoop(e);
            ++sent;
        }
    });
    for (auto _ : state) {
        TEvent e;
        while (!TakePostedEvent(e))
            WaitForFdOrWakeup(-1, limit);
        answered.fetch_add(1);
    }
    done = true;
    poster.join();
    ClearPostedEvents();
}
BENCHMARK(PostRoundTrip)->Arg(10)->Arg(-1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
