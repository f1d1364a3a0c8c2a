#include "drivers/eventwait.h"

#include <cstdlib>

#include "drivers/event.h"
#include "terminal/keyboard.h"
#include "terminal/wakeup.h"

namespace korvane {

int IdleWaitMs = DefaultIdleWaitMs;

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
