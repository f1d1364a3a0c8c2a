#include "drivers/suspend.h"

#include <cerrno>
#include <csignal>

#include "drivers/event.h"
#include "drivers/screen.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "terminal/wakeup.h"

namespace korvane {

namespace {

// Run-time state, shared with the signal handlers: a stop asked for and not
// yet made, a continue seen, and whether the program services stops (the
// application's start and end switch it). ResetSuspendState clears it.
struct TSuspendFlags {
    volatile sig_atomic_t stopRequested = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t serviced = 0;
};
TSuspendFlags Sf;
volatile sig_atomic_t& stopRequested = Sf.stopRequested;
volatile sig_atomic_t& continued = Sf.continued;
volatile sig_atomic_t& serviced = Sf.serviced;

// Process state, which no reset touches: the handlers installed and the
// dispositions they replaced. The handlers stay valid for the life of the
// process; RemoveSuspendHandlers is the one way to put them away.
struct TSuspendHandlers {
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    bool stopInstalled = false;
    bool continueInstalled = false;
};
TSuspendHandlers Sh;
struct sigaction& previousStop = Sh.previousStop;
struct sigaction& previousContinue = Sh.previousContinue;
bool& stopInstalled = Sh.stopInstalled;
bool& continueInstalled = Sh.continueInstalled;

// Stops the process as SIGTSTP's default action does and returns when it
// continues (at once in an orphaned process group, where the kernel drops
// the stop). Async-signal-safe.
void StopNow()
{
    const int saved = errno;
    struct sigaction byDefault {}, mine {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, &mine);
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, &old);
    raise(SIGTSTP);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
    errno = saved;
}

void OnStop(int)
{
    if (serviced) {
        stopRequested = 1;
        Wake(); // the loop may be waiting without a time limit
        return;
    }
    // Nobody holds the terminal: stop as if there were no handler.
    StopNow();
}

// A continue also cancels a stop that has not been made yet.
void OnContinue(int)
{
    continued = 1;
    stopRequested = 0;
    Wake();
}

bool Install(int sig, void (*handler)(int), struct sigaction& previous)
{
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0)
        return false;
    if (sig == SIGTSTP && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
        return false; // ignored on purpose: leave it
    struct sigaction sa {};
    sa.sa_handler = handler;
    // Neither handler runs inside the other: a continue must come after
    // the stop it cancels, never in the middle of its handler.
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sigaddset(&sa.sa_mask, SIGCONT);
    sa.sa_flags = SA_RESTART;
    return sigaction(sig, &sa, &previous) == 0;
}

// The shell escape's order, keeping the keyboard's decoder and input.
void HandBack()
{
    DoneSysError();
    DoneEvents();
    DoneScreenDriver();
    SuspendKeyboard();
}

void TakeBack()
{
    ResumeKeyboard();
    InitScreenDriver();
    InitEvents();
    InitSysError();
}

} // namespace

void InstallSuspendHandlers()
{
    if (!stopInstalled)
        stopInstalled = Install(SIGTSTP, OnStop, previousStop);
    if (!continueInstalled)
        continueInstalled = Install(SIGCONT, OnContinue, previousContinue);
}

void RemoveSuspendHandlers()
{
    if (stopInstalled)
        sigaction(SIGTSTP, &previousStop, nullptr);
    if (continueInstalled)
        sigaction(SIGCONT, &previousContinue, nullptr);
    stopInstalled = continueInstalled = false;
}

void SetSuspendServiced(bool on)
{
    // Whatever came before was handled as without the program.
    stopRequested = 0;
    continued = 0;
    serviced = on ? 1 : 0;
}

void ResetSuspendState()
{
    serviced = 0;
    stopRequested = 0;
    continued = 0;
}

bool SuspendPending() { return stopRequested || continued; }

bool ServiceSuspend()
{
    if (!serviced || !SuspendPending())
        return false;
    // The flags are read and cleared with both signals held off, so that
    // none of them is lost in between; they wait and run after.
    sigset_t both, old;
    sigemptyset(&both);
    sigaddset(&both, SIGTSTP);
    sigaddset(&both, SIGCONT);
    sigprocmask(SIG_BLOCK, &both, &old);
    const bool stop = stopRequested;
    stopRequested = 0;
    continued = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    // The cursor as the program had set it; the screen's stop resets it.
    const uint16_t cursorType = GetCursorType();
    const uint16_t cursorX = CursorX, cursorY = CursorY;
    HandBack();
    // A continue that came while the terminal was handed back cancels the
    // stop: stopping now would wait for a continue already spent.
    if (stop && !continued)
        StopNow();
    continued = 0;
    TakeBack();
    SetCursorType(cursorType);
    SetCursorPos(cursorX, cursorY);
    return true;
}

} // namespace korvane
