#include "terminal/termio.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvane {

int TerminalInputFd = 0;
int TerminalOutputFd = 1;
unsigned long TermWriteCalls = 0;

namespace {

// Writes all of n bytes, resuming after signals and short writes, and gives
// up quietly when the descriptor fails. Async-signal-safe.
void WriteAll(int fd, const char* p, size_t n, unsigned long* calls)
{
    while (n > 0) {
        if (calls)
            ++*calls;
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the terminal is gone or refuses output
        }
    }
}

} // namespace

void TermWrite(std::string_view data)
{
    WriteAll(TerminalOutputFd, data.data(), data.size(), &TermWriteCalls);
}

bool TermGetSize(int& columns, int& rows)
{
    winsize ws{};
    if (ioctl(TerminalInputFd, TIOCGWINSZ, &ws) != 0)
        return false;
    columns = ws.ws_col;
    rows = ws.ws_row;
    return true;
}

namespace {

struct TRestoreEntry {
    char bytes[256];
    size_t length;
    bool hasSettings;
    int fd;
    termios settings;
};

// Written only outside signal handlers; the handlers read a consistent
// entry because the "armed" lengths are stored last.
TRestoreEntry restore[rsCount];

} // namespace

void TermSetRestoreBytes(TRestoreSlot slot, std::string_view bytes)
{
    TRestoreEntry& e = restore[slot];
    e.length = 0;
    size_t n = bytes.size() < sizeof e.bytes ? bytes.size() : sizeof e.bytes;
    std::memcpy(e.bytes, bytes.data(), n);
    e.length = n;
}

void TermSetRestoreSettings(TRestoreSlot slot, int fd, const termios* settings)
{
    TRestoreEntry& e = restore[slot];
    e.hasSettings = false;
    if (settings) {
        e.fd = fd;
        e.settings = *settings;
        e.hasSettings = true;
    }
}

void TermClearRestore(TRestoreSlot slot)
{
    restore[slot].length = 0;
    restore[slot].hasSettings = false;
}

void TermEmergencyRestore()
{
    int saved = errno;
    for (int i = 0; i < rsCount; ++i)
        if (restore[i].length)
            WriteAll(TerminalOutputFd, restore[i].bytes, restore[i].length, nullptr);
    // Settings in slot order: the keyboard holds the settings found before
    // raw mode, so they are written last.
    for (int i = 0; i < rsCount; ++i)
        if (restore[i].hasSettings)
            tcsetattr(restore[i].fd, TCSANOW, &restore[i].settings);
    errno = saved;
}

} // namespace korvane
