/*
 * Puts a pseudo-terminal where the drivers expect the real one, so that tests can read what was
 * written and control size and modes. The constructor points the global terminal descriptors at
 * the slave, the tests read from the master, and the destructor puts the former descriptors back.
 * Overlapping instances therefore have to end in reverse order of creation. The free functions
 * serve child processes, and ScopedEnv restores a variable when it ends.
 */
#include "support/pty_terminal.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal/termio.h"

namespace korvane::test {

PtyTerminal::PtyTerminal(int columns, int rows, bool rawOutput)
    : savedIn_(TerminalInputFd), savedOut_(TerminalOutputFd)
{
    winsize ws{};
    ws.ws_col = (unsigned short)columns;
    ws.ws_row = (unsigned short)rows;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
        throw std::runtime_error("openpty failed");
    if (rawOutput) {
        termios t{};
        tcgetattr(slave_, &t);
        // Output processing could rewrite bytes on their way to the master, such as a newline into
        // carriage return and newline.
        t.c_oflag &= ~tcflag_t(OPOST);
        tcsetattr(slave_, TCSANOW, &t);
    }
    // Drain relies on this: once the master is empty, read fails with EAGAIN instead of blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Redirected only after openpty has succeeded, so a throwing constructor leaves the globals as
    // they were.
    TerminalInputFd = slave_;
    TerminalOutputFd = slave_;
}

PtyTerminal::~PtyTerminal()
{
    // Restored before closing, so the globals do not name closed descriptors.
    TerminalInputFd = savedIn_;
    TerminalOutputFd = savedOut_;
    close(slave_);
    close(master_);
}

std::string PtyTerminal::Drain()
{
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // Output written just before may still be in transit.
            pollfd p{master_, POLLIN, 0};
            // Each wait is at most 5 ms and a success returns to reading, so draining ends after a
            // quiet gap, not at the first empty read.
            if (poll(&p, 1, 5) > 0)
                continue;
        }
        break;
    }
    return out;
}

void PtyTerminal::Resize(int columns, int rows)
{
    winsize ws{};
    ws.ws_col = (unsigned short)columns;
    ws.ws_row = (unsigned short)rows;
    ioctl(slave_, TIOCSWINSZ, &ws);
}

termios PtyTerminal::Settings() const
{
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

std::string ReadUntilQuiet(int fd, int waitMs)
{
    std::string out;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The timeout starts again for each chunk: waitMs limits the silence, not the total time.
        if (poll(&p, 1, waitMs) <= 0)
            break;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, size_t(n));
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    return out;
}

void UseAsChildTerminal(int fd, bool standardError, const char* term, const char* lang)
{
    dup2(fd, 0);
    dup2(fd, 1);
    if (standardError)
        dup2(fd, 2);
    TerminalInputFd = 0;
    TerminalOutputFd = 1;
    setenv("TERM", term, 1);
    setenv("LANG", lang, 1);
    for (const char* name : {"LC_ALL", "LC_CTYPE", "COLORTERM", "ZEM_DISABLE_SGR_EXT_MODE_MOUSE",
                             "KORVANE_DISABLE_SGR_MOUSE", "KORVANE_ESC_DELAY"})
        unsetenv(name);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    // The old value is copied before the change, because setenv may invalidate the pointer from
    // getenv. had_ tells an unset variable from one set to an empty string.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_)
        old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace korvane::test
