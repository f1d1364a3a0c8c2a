#include "terminal/wakeup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korvane {

namespace {

// The wake-up's state. The descriptor and the SIGWINCH handler are made
// and installed once for the process and kept (the handler chains to the
// one found, and the drivers install their handlers once too); the
// run-time state is a wake-up not yet taken and the two counters, which
// ResetWakeupState begins anew. Wake and OnWinch read Fd and PreviousWinch
// from signal handlers: an atomic, and a record that only the sigaction
// call installing the handler writes.
struct TWakeupState {
    std::atomic<int> Fd{-1};
    std::once_flag Made;
    std::atomic<unsigned long> Wakeups{0};
    std::atomic<unsigned long> Waits{0};
    struct sigaction PreviousWinch {};
    bool Installed = false;
};
TWakeupState Ws;

std::atomic<int>& wakeFd = Ws.Fd;
std::atomic<unsigned long>& wakeups = Ws.Wakeups;
std::atomic<unsigned long>& waits = Ws.Waits;
struct sigaction& previousWinch = Ws.PreviousWinch;

void Drain(int fd)
{
    uint64_t value = 0;
    while (::read(fd, &value, sizeof value) > 0) {
    }
}

void OnWinch(int sig)
{
    const int saved = errno;
    Wake();
    if (!(previousWinch.sa_flags & SA_SIGINFO) && previousWinch.sa_handler != SIG_DFL &&
        previousWinch.sa_handler != SIG_IGN && previousWinch.sa_handler)
        previousWinch.sa_handler(sig);
    errno = saved;
}

} // namespace

int WakeupFd()
{
    std::call_once(Ws.Made, [] { wakeFd.store(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)); });
    return wakeFd.load();
}

void Wake()
{
    const int fd = wakeFd.load();
    if (fd < 0)
        return;
    const int saved = errno;
    const uint64_t one = 1;
    // A full counter (never in practice) is readable all the same.
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    errno = saved;
}

int WaitForFdOrWakeup(int fd, int timeoutMs)
{
    const int wake = WakeupFd();
    pollfd p[2]{};
    int n = 0;
    if (fd >= 0)
        p[n++] = pollfd{fd, POLLIN, 0};
    const int wakeIndex = n;
    if (wake >= 0)
        p[n++] = pollfd{wake, POLLIN, 0};
    waits.fetch_add(1, std::memory_order_relaxed);
    const int r = ::poll(p, nfds_t(n), timeoutMs);
    if (r <= 0)
        return 0; // time-out or a signal: the loop looks again
    if (wake >= 0 && p[wakeIndex].revents) {
        Drain(wake);
        wakeups.fetch_add(1, std::memory_order_relaxed);
    }
    return fd >= 0 && p[0].revents ? 1 : 0;
}

void InstallWakeupSignals()
{
    if (Ws.Installed)
        return;
    Ws.Installed = true;
    WakeupFd();
    struct sigaction sa {};
    sa.sa_handler = OnWinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &previousWinch);
}

unsigned long WakeupsTaken() { return wakeups.load(); }
unsigned long WaitsMade() { return waits.load(); }

void ResetWakeupState()
{
    const int fd = wakeFd.load();
    if (fd >= 0)
        Drain(fd);
    wakeups.store(0);
    waits.store(0);
}

} // namespace korvane
