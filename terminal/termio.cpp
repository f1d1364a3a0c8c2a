#include "terminal/termio.h"

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace korvane {

int TerminalInputFd = 0;
int TerminalOutputFd = 1;
unsigned long TermWriteCalls = 0;

void TermWrite(std::string_view data)
{
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ++TermWriteCalls;
        ssize_t n = ::write(TerminalOutputFd, p, left);
        if (n > 0) {
            p += n;
            left -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return; // the terminal is gone or refuses output
        }
    }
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

void SafeWrite(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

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
            SafeWrite(TerminalOutputFd, restore[i].bytes, restore[i].length);
    // Settings in slot order: the keyboard holds the settings found before
    // raw mode, so they are written last.
    for (int i = 0; i < rsCount; ++i)
        if (restore[i].hasSettings)
            tcsetattr(restore[i].fd, TCSANOW, &restore[i].settings);
    errno = saved;
}

} // namespace korvane
