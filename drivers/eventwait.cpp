#include "drivers/eventwait.h"

#include <cstdlib>

#include "drivers/event.h"
#include "terminal/keyboard.h"
#include "terminal/wakeup.h"

namespace korvane {

namespace {

// The idle wait's one setting; ResetDrivers puts its default back.
struct TEventWaitSettings {
    int IdleWaitMs = DefaultIdleWaitMs;
};
TEventWaitSettings Ew;

} // namespace

int& IdleWaitMs = Ew.IdleWaitMs;

void WaitForEvents(int ms)
{
    if (ms < 0)
        ms = -1;
    if (!KeyboardStarted()) {
        WaitForFdOrWakeup(-1, ms);
        return;
    }
    if (KeyboardInputClosed())
        std::exit(TerminalGoneExitCode);
    WaitForInput(ms);
    if (KeyboardInputClosed())
        std::exit(TerminalGoneExitCode);
}

} // namespace korvane
