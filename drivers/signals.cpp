#include "drivers/signals.h"

#include <csignal>
#include <cstring>

#include "terminal/termio.h"

namespace korvane {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kCount = int(sizeof kSignals / sizeof kSignals[0]);

struct sigaction previous[kCount];
bool installed[kCount];
bool handlersInstalled = false;
volatile sig_atomic_t restoring = 0;

int IndexOf(int sig)
{
    for (int i = 0; i < kCount; ++i)
        if (kSignals[i] == sig)
            return i;
    return -1;
}

// Only async-signal-safe calls from here on.
void OnFatalSignal(int sig)
{
    if (!restoring) {
        restoring = 1;
        TermEmergencyRestore();
    }
    int i = IndexOf(sig);
    if (i >= 0 && installed[i] && previous[i].sa_handler != SIG_IGN)
        sigaction(sig, &previous[i], nullptr);
    else
        signal(sig, SIG_DFL);
    // Blocked while this handler runs: delivered with the previous
    // disposition as soon as it returns. A fault re-executes the faulting
    // instruction, which then meets the default action as well.
    raise(sig);
}

} // namespace

void InstallTerminalSignalHandlers()
{
    if (handlersInstalled)
        return;
    handlersInstalled = true;
    for (int i = 0; i < kCount; ++i) {
        struct sigaction old{};
        if (sigaction(kSignals[i], nullptr, &old) != 0)
            continue;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN)
            continue; // ignored on purpose (nohup and the like): leave it
        struct sigaction sa{};
        sa.sa_handler = OnFatalSignal;
        // No nesting: the other terminating signals wait until this one
        // has done its work.
        sigemptyset(&sa.sa_mask);
        for (int s : kSignals)
            sigaddset(&sa.sa_mask, s);
        sa.sa_flags = 0;
        if (sigaction(kSignals[i], &sa, &previous[i]) == 0)
            installed[i] = true;
    }
}

void RemoveTerminalSignalHandlers()
{
    for (int i = 0; i < kCount; ++i)
        if (installed[i]) {
            sigaction(kSignals[i], &previous[i], nullptr);
            installed[i] = false;
        }
    handlersInstalled = false;
}

} // namespace korvane
