#include "drivers/signals.h"

#include <cstddef>
#include <cstring>
#include <pthread.h>
#include <ucontext.h>

#include "terminal/termio.h"

namespace korvane {

namespace {

// Signals with a fixed number whose default action ends the process. The
// real-time signals, numbered at run time, join them.
constexpr int kNamedSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

bool IsCrashSignal(int sig)
{
    return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT || sig == SIGTRAP ||
           sig == SIGSYS;
}

// Calls f(sig) for every signal of the set.
template <class F>
void ForEachFatalSignal(F&& f)
{
    for (int sig : kNamedSignals)
        f(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        f(sig);
}

// The handlers' state: all of it run-time, made by installing, claiming,
// releasing and removing, and read by the handler itself. It is never simply
// wiped: dispositions installed in the process refer to it, so
// ResetSignalState puts the dispositions back first and only then starts
// the state afresh. The alternate stack's memory below is no state.
struct TSignalState {
    struct sigaction previous[NSIG] {};    // what was there before the handler
    bool taken[NSIG] = {};                 // the handler was installed over previous
    bool claimed[NSIG] = {};               // given to ClaimTerminalSignal's caller
    struct sigaction claimedOver[NSIG] {}; // what the claim replaced
    bool handlersInstalled = false;
    volatile sig_atomic_t restoring = 0;
    stack_t previousAltStack{};
    bool ownAltStack = false;
};
TSignalState Sg;

struct sigaction (&previous)[NSIG] = Sg.previous;
bool (&taken)[NSIG] = Sg.taken;
bool (&claimed)[NSIG] = Sg.claimed;
struct sigaction (&claimedOver)[NSIG] = Sg.claimedOver;
bool& handlersInstalled = Sg.handlersInstalled;
volatile sig_atomic_t& restoring = Sg.restoring;
stack_t& previousAltStack = Sg.previousAltStack;
bool& ownAltStack = Sg.ownAltStack;

// The handler's own stack. A process that overflowed its stack has none
// left to run a handler on; restoring the terminal takes a few hundred
// bytes, the rest leaves room for a large signal frame (wide vector
// registers) and a sanitizer's instrumented frames.
constexpr size_t kAltStackSize = 64 * 1024;
// An alternate stack set up before (by a sanitizer, say) of at least this
// size is kept.
constexpr size_t kEnoughAltStack = 32 * 1024;
alignas(64) char altStack[kAltStackSize];

void SetUpAltStack()
{
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kEnoughAltStack)
        return;
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ss.ss_flags = 0;
    ownAltStack = sigaltstack(&ss, &previousAltStack) == 0;
}

void PutBackAltStack()
{
    if (!ownAltStack)
        return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK))
        return; // running on it: it cannot be taken away now
    sigaltstack(&previousAltStack, nullptr);
    ownAltStack = false;
}

// A fault raised by the processor comes back when the faulting instruction
// runs again; a signal that was sent (kill, raise, abort) does not.
bool FaultRecurs(int sig, const siginfo_t* info)
{
    return (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
}

// Whether the code the signal interrupted ran on the alternate signal
// stack, that is, in a signal handler: the stack state the kernel saved in
// the context says so.
bool InterruptedAHandler(const void* context)
{
    return context && (static_cast<const ucontext_t*>(context)->uc_stack.ss_flags & SS_ONSTACK);
}

bool IsHandler(const struct sigaction& sa)
{
    return (sa.sa_flags & SA_SIGINFO) || (sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN);
}

// Runs the handler found before this one as the kernel would have: under
// its mask, once only when it asked for SA_RESETHAND.
void CallPrevious(int sig, siginfo_t* info, void* context)
{
    const struct sigaction handler = previous[sig];
    if (handler.sa_flags & SA_RESETHAND) {
        previous[sig] = {};
        previous[sig].sa_handler = SIG_DFL;
    }
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &handler.sa_mask, &saved);
    if (handler.sa_flags & SA_SIGINFO)
        handler.sa_sigaction(sig, info, context);
    else
        handler.sa_handler(sig);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// Only async-signal-safe calls from here on.
//
// The terminal is restored once per way out: a signal that comes while an
// earlier one is being handled (a crash reporter's abort, say) finds it
// restored. A handler found before for a crash signal (a sanitizer's, a
// crash reporter's, the program's own) runs after the restore, right here,
// with the signal's details; when it returns it has dealt with the signal,
// the program goes on, and the restore is armed again for the next one. A
// handler that leaves with a long jump never returns here: the next signal
// then interrupts no handler, which arms the restore as well.
void OnFatalSignal(int sig, siginfo_t* info, void* context)
{
    const bool first = !restoring || !InterruptedAHandler(context);
    if (first) {
        restoring = 1;
        TermEmergencyRestore();
    }
    if (sig > 0 && sig < NSIG && taken[sig] && IsHandler(previous[sig])) {
        CallPrevious(sig, info, context);
        if (first)
            restoring = 0;
        return;
    }
    if (sig > 0 && sig < NSIG && taken[sig])
        sigaction(sig, &previous[sig], nullptr);
    else
        signal(sig, SIG_DFL);
    // A fault meets the default disposition when this handler returns and
    // the instruction faults again. Anything else is sent again: it is
    // blocked while this handler runs and delivered with the default
    // disposition as soon as the handler returns.
    if (!FaultRecurs(sig, info))
        raise(sig);
}

bool IsOurs(const struct sigaction& sa)
{
    return (sa.sa_flags & SA_SIGINFO) && sa.sa_sigaction == OnFatalSignal;
}

struct sigaction OurAction()
{
    struct sigaction sa{};
    sa.sa_sigaction = OnFatalSignal;
    // No nesting: the other fatal signals wait until this one has done its
    // work.
    sigemptyset(&sa.sa_mask);
    ForEachFatalSignal([&](int s) { sigaddset(&sa.sa_mask, s); });
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    return sa;
}

void Take(int sig)
{
    if (sig <= 0 || sig >= NSIG || claimed[sig] || taken[sig])
        return;
    struct sigaction old{};
    if (sigaction(sig, nullptr, &old) != 0)
        return;
    if (!(old.sa_flags & SA_SIGINFO)) {
        if (old.sa_handler == SIG_IGN)
            return; // ignored on purpose (nohup and the like): leave it
        if (old.sa_handler != SIG_DFL && !IsCrashSignal(sig))
            return; // the program's own use
    } else if (!IsCrashSignal(sig)) {
        return;
    }
    struct sigaction sa = OurAction();
    if (sigaction(sig, &sa, &previous[sig]) == 0)
        taken[sig] = true;
}

} // namespace

void InstallTerminalSignalHandlers()
{
    if (handlersInstalled)
        return;
    handlersInstalled = true;
    SetUpAltStack();
    ForEachFatalSignal(Take);
}

void RemoveTerminalSignalHandlers()
{
    ForEachFatalSignal([](int sig) {
        if (!taken[sig])
            return;
        taken[sig] = false;
        if (claimed[sig]) {
            claimedOver[sig] = previous[sig]; // what the release puts back
            return;
        }
        struct sigaction current{};
        if (sigaction(sig, nullptr, &current) == 0 && IsOurs(current))
            sigaction(sig, &previous[sig], nullptr);
    });
    PutBackAltStack();
    handlersInstalled = false;
}

void ResetSignalState()
{
    RemoveTerminalSignalHandlers();
    for (int sig = 1; sig < NSIG; ++sig)
        ReleaseTerminalSignal(sig);
    if (ownAltStack)
        return; // still running on it (a handler resets): keep what puts it back
    for (int sig = 1; sig < NSIG; ++sig) {
        previous[sig] = {};
        claimedOver[sig] = {};
    }
    restoring = 0;
    previousAltStack = {};
}

bool ClaimTerminalSignal(int sig, const struct sigaction& action, struct sigaction* old)
{
    if (sig <= 0 || sig >= NSIG)
        return false;
    struct sigaction replaced{};
    if (sigaction(sig, &action, &replaced) != 0)
        return false;
    claimedOver[sig] = replaced;
    claimed[sig] = true;
    if (old)
        *old = replaced;
    return true;
}

void ReleaseTerminalSignal(int sig)
{
    if (sig <= 0 || sig >= NSIG || !claimed[sig])
        return;
    claimed[sig] = false;
    // Claimed while the handlers were installed, this is the handler again;
    // claimed before, it is what was there, which is then taken as the
    // installation would have taken it.
    sigaction(sig, &claimedOver[sig], nullptr);
    if (handlersInstalled)
        Take(sig);
}

} // namespace korvane
