#include "drivers/suspend.h"

#include <cerrno>
#include <csignal>

#include "drivers/event.h"
#include "drivers/screen.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"

namespace korvane {

namespace {

volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t serviced = 0;

struct sigaction previousStop, previousContinue;
bool stopInstalled = false, continueInstalled = false;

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
        return;
    }
    // Nobody holds the terminal: stop as if there were no handler; the
    // continue that ends it asks for nothing.
    StopNow();
    continued = 0;
}

void OnContinue(int) { continued = 1; }

bool Install(int sig, void (*handler)(int), struct sigaction& previous)
{
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0)
        return false;
    if (sig == SIGTSTP && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
        return false; // ignored on purpose: leave it
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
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
    serviced = on ? 1 : 0;
    if (!on) {
        stopRequested = 0;
        continued = 0;
    }
}

bool SuspendPending() { return stopRequested || continued; }

bool ServiceSuspend()
{
    if (!serviced || !SuspendPending())
        return false;
    const bool stop = stopRequested;
    stopRequested = 0;
    // The cursor as the program had set it; the screen's stop resets it.
    const uint16_t cursorType = GetCursorType();
    const uint16_t cursorX = CursorX, cursorY = CursorY;
    HandBack();
    continued = 0;
    if (stop)
        StopNow();
    continued = 0;
    TakeBack();
    SetCursorType(cursorType);
    SetCursorPos(cursorX, cursorY);
    return true;
}

} // namespace korvane
